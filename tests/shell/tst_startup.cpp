#include "common/database.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "fixtures.h"
#include "scripted.h"
#include "shell/MDIPrincipal.h"
#include "shell/frmApresentacao.h"
#include "shell/frmSair.h"
#include "shell/mainload.h"
#include "shell/startup.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace velkor;

namespace {

const QStringList Required{
    QStringLiteral("Duv5.0.mdb"),   QStringLiteral("vkrapose.rpt"),  QStringLiteral("daziriri.rpt"),
    QStringLiteral("vkrconcu.rpt"), QStringLiteral("vkrconcubaixa.rpt"), QStringLiteral("vkrpbene.rpt"),
    QStringLiteral("vkrpensa.rpt"), QStringLiteral("vkrposcom.rpt"), QStringLiteral("vkrrefor.rpt"),
    QStringLiteral("vkrtempo.rpt"), QStringLiteral("vkrtempobaixa.rpt")};

const QString MissingFiles = QStringLiteral(
    "Arquivos necessários estão faltando ou o aplicativo 'Velkor.EXE' não está na pasta em que foi instalado. "
    "Verifique o atalho ou reinstale o Velkor. O sistema será finalizado");

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    std::unique_ptr<test::TempProgramFolder> m_folder;

    // A program folder as installed: template and report templates, no working database.
    void freshFolder()
    {
        m_folder = std::make_unique<test::TempProgramFolder>(true, false);
        for (const QString &n : Required) {
            if (!QFile::exists(m_folder->path(n))) {
                QFile f(m_folder->path(n));
                f.open(QIODevice::WriteOnly);
            }
        }
    }
    LoadResult load()
    {
        MDIPrincipal w;
        return MDIForm_Load(&w);
    }

private slots:
    void cleanup()
    {
        const QString problems = test::finish(m_services);
        m_folder.reset();
        m_services.exits.clear();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    void firstStartCreatesTheWorkingDatabaseOnce()
    {
        freshFolder();
        MDIPrincipal w;
        QCOMPARE(MDIForm_Load(&w), LoadResult::Completed);
        QCOMPARE(w.windowTitle(), QStringLiteral("Velkor-Sistema de Orvandel - Versão 5.4"));
        QVERIFY(ProgramFolder::exists(QStringLiteral("rur.mdb")));
        QVERIFY(state().BancoDados->isOpen());
        QFile f(ProgramFolder::path(QStringLiteral("rur.mdb")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.read(16).startsWith("SQLite format 3"));
        f.close();

        state().db().execute(u"INSERT INTO Orgao VALUES ('0000000001', 'PRIMEIRO')");
        Finalizar();
        QCOMPARE(load(), LoadResult::Completed);
        QCOMPARE(state().db().query(u"SELECT NomeOrgao FROM Orgao").first().text(u"NomeOrgao"), QStringLiteral("PRIMEIRO"));
    }

    void missingRequiredFileEndsBeforeTouchingTheDatabase()
    {
        for (const QString &name : Required) {
            freshFolder();
            QFile::copy(m_folder->path(QStringLiteral("Duv5.0.mdb")), m_folder->path(QStringLiteral("rur.mdb")));
            const QByteArray before = test::fileHash(m_folder->path(QStringLiteral("rur.mdb")));
            QVERIFY(QFile::remove(m_folder->path(name)));
            m_services.messages.expect(MissingFiles);
            QCOMPARE(load(), LoadResult::EndProgram);
            QCOMPARE(m_services.messages.shown.last().icon, Icon::Critical);
            QCOMPARE(test::fileHash(m_folder->path(QStringLiteral("rur.mdb"))), before);
            QVERIFY2(m_services.messages.verify().isEmpty(), qPrintable(name));
            m_services.messages.reset();
        }
        // Without the template and without rur.mdb, nothing is created either.
        freshFolder();
        QFile::remove(m_folder->path(QStringLiteral("vkrpbene.rpt")));
        m_services.messages.expect(MissingFiles);
        QCOMPARE(load(), LoadResult::EndProgram);
        QVERIFY(!ProgramFolder::exists(QStringLiteral("rur.mdb")));
    }

    void optionalTemplatesMayBeMissing()
    {
        freshFolder();
        QFile::remove(m_folder->path(QStringLiteral("Vkremenda70.rpt")));
        QFile::remove(m_folder->path(QStringLiteral("vkremenda70pensao.rpt")));
        QCOMPARE(load(), LoadResult::Completed);
    }

    void otherPasswordEndsTheProgram()
    {
        freshFolder();
        {
            auto other = Database::openWithKey(m_folder->path(QStringLiteral("RUR.MDB")), "outra", Database::OpenMode::Create);
            other->executeScript(u"CREATE TABLE Orgao (CodigoOrgao TEXT, NomeOrgao TEXT);");
        }
        m_services.messages.expect(QStringLiteral("Senha não confere."));
        QCOMPARE(load(), LoadResult::EndProgram);
        QCOMPARE(m_services.messages.shown.last().title, QStringLiteral("RUR - Atenção"));
    }

    void secondInstanceIsRefused()
    {
        freshFolder();
        auto first = std::make_unique<SingleInstance>();
        QVERIFY(first->acquire());
        SingleInstance second;
        QVERIFY(!second.acquire());
        first.reset();
        SingleInstance third;
        QVERIFY(third.acquire());
    }

    void crashedInstanceLeavesNoStuckLock()
    {
        freshFolder();
        // A lock written by a process that no longer runs.
        QFile lock(m_folder->path(QStringLiteral("velkor.lck")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write("2147480000\nvelkor\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        SingleInstance instance;
        QVERIFY(instance.acquire());
    }

    void splashWaitsForItsTimer()
    {
        bool mainShown = false;
        auto *splash = new frmApresentacao([&] { mainShown = true; });
        QCOMPARE(splash->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral(" versão 5.4"));
        QCOMPARE(splash->findChild<QLabel *>(QStringLiteral("SSPanel3"))->text(), QStringLiteral("Sistema de Orvandel"));
        QCOMPARE(splash->findChild<QLabel *>(QStringLiteral("SSPanel2"))->text(), QStringLiteral("VORDA"));
        QCOMPARE(splash->timer()->interval(), 3500);
        QVERIFY(!splash->timer()->isActive());
        splash->show();
        QTRY_VERIFY(splash->timer()->isActive());
        QTest::qWait(100);
        QVERIFY(!mainShown);
        // The tick itself hands over, once.
        QPointer<frmApresentacao> guard(splash);
        splash->Timer1_Timer();
        QVERIFY(mainShown);
        QTRY_VERIFY(guard.isNull());
    }

    void closingTheMainWindowAsksFirst()
    {
        freshFolder();
        MDIPrincipal w;
        QCOMPARE(MDIForm_Load(&w), LoadResult::Completed);
        state().MDIAtivado = true;
        w.show();
        // Esc keeps the program running.
        QTimer::singleShot(0, [] {
            auto *d = qobject_cast<frmSair *>(QApplication::activeModalWidget());
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("RUR"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        w.close();
        QVERIFY(w.isVisible());
        QVERIFY(m_services.exits.isEmpty());
        QVERIFY(state().BancoDados->isOpen());
        // Enter leaves: every database is closed and the program ends.
        QTimer::singleShot(0, [] {
            auto *d = qobject_cast<frmSair *>(QApplication::activeModalWidget());
            QVERIFY(d);
            QCOMPARE(d->focusWidget()->objectName(), QStringLiteral("CmdSair"));
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        });
        w.close();
        QCOMPARE(m_services.exits, QList<int>{0});
        QVERIFY(!state().BancoDados->isOpen());
        Finalizar();  // idempotent
    }

    void versionBoxOnDoubleClick()
    {
        freshFolder();
        MDIPrincipal w;
        w.show();
        m_services.messages.expect(QStringLiteral("5.4.4"));
        QTest::mouseDClick(w.centralWidget(), Qt::LeftButton);
        QCOMPARE(m_services.messages.shown.last().icon, Icon::None);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
