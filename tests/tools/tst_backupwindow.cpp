#include "common/dbcheck.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "scripted.h"
#include "shell/mainaccess.h"
#include "toolfixture.h"
#include "tools/frmCopiaSeguranca.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QtTest>

using namespace velkor;
using namespace toolfix;

namespace {

const QString B1 = QStringLiteral("0000000001");
const QString Done = QStringLiteral("Cópia de Segurança concluída.");

}  // namespace

class TestBackupWindow : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    std::unique_ptr<test::TempProgramFolder> m_folder;

    QString file(const QString &name) const { return m_folder->path(name); }

private slots:
    void init()
    {
        m_folder = std::make_unique<test::TempProgramFolder>(false, true);
        m_folder->openState();
        Database &db = state().db();
        body(db, B1, QStringLiteral("PREFEITURA"));
        sheet(db, B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
        item(db, B1, 1, 1, QStringLiteral("ANA"), QStringLiteral("2011-01-01"));
        state().CodigoOrgaoAtual = B1;
        state().NomeOrgaoAtual = QStringLiteral("PREFEITURA");
        mainwindow::setStatusText(QStringLiteral("PREFEITURA"));
    }
    void cleanup()
    {
        const QString problems = test::finish(m_services);
        m_folder.reset();
        m_services.exits.clear();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    void windowAsDesigned()
    {
        frmCopiaSeguranca w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Cópia de Segurança"));
        // The path on a line of its own.
        QTextDocument shown;
        shown.setHtml(w.findChild<QLabel *>(QStringLiteral("SSPanel1"))->text());
        QCOMPARE(shown.toPlainText(), QStringLiteral("Uma cópia de segurança do banco de dados será gravada em: \n")
                                          + QDir::toNativeSeparators(file(QStringLiteral("Rur.Bkp")))
                                          + QStringLiteral("\n\nRecomendável: Guarde o arquivo em outra pasta."));
        auto *gravar = w.findChild<QPushButton *>(QStringLiteral("cmdgravar"));
        QCOMPARE(gravar->text(), QStringLiteral("&Gravar"));
        QCOMPARE(gravar->toolTip(), QStringLiteral("Gravar em disquete Cópia de Segurança."));
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("cmdCancelar"))->text(), QStringLiteral("&Voltar"));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_COMPARE(QApplication::focusWidget(), gravar);
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QVERIFY(!QFile::exists(file(QStringLiteral("Rur.Bkp"))));
    }

    void backupHoldsTheWorkingRows()
    {
        // A work file left by an earlier failure is no obstacle.
        {
            QFile junk(file(QStringLiteral("vkrx.mdb")));
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("restos");
        }
        for (int round = 1; round <= 2; ++round) {
            m_services.messages.expect(Done);
            frmCopiaSeguranca w;
            w.show();
            click(&w, "cmdgravar");
            QVERIFY(!w.isVisible());
            const Message &m = m_services.messages.shown.last();
            QCOMPARE(m.icon, Icon::Information);
            QCOMPARE(m.title, appTitle());

            auto backup = Database::open(file(QStringLiteral("Rur.Bkp")));
            for (const char *t : {"Orgao", "Planilhas", "Itens", "Apostilas"})
                QCOMPARE(count(*backup, QString::fromLatin1(t)), count(state().db(), QString::fromLatin1(t)));
            QCOMPARE(sheets(*backup, B1), sheets(state().db(), B1));
            QCOMPARE(backup->integrityCheck(), QStringLiteral("ok"));
            QVERIFY(!QFile::exists(file(QStringLiteral("vkrx.mdb"))));
            QCOMPARE(state().CodigoOrgaoAtual, B1);
            QCOMPARE(mainwindow::statusText(), QStringLiteral("PREFEITURA"));
            // The second backup replaces the first without a question.
            sheet(state().db(), B1, round + 1, QStringLiteral("5"), QStringLiteral("201") + QString::number(round));
        }
        QCOMPARE(m_services.exits, QList<int>());
    }

    void failedBackupChangesNothing()
    {
        {
            QFile old(file(QStringLiteral("Rur.Bkp")));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("cópia anterior");
        }
        // A folder where the backup's temporary file would go.
        QVERIFY(QDir(m_folder->root()).mkdir(QStringLiteral("Rur.Bkp.part")));
        const QByteArray working = test::fileHash(file(QStringLiteral("rur.mdb")));
        const QByteArray previous = test::fileHash(file(QStringLiteral("Rur.Bkp")));
        m_services.messages.expect(QStringLiteral("Falah ao executar cópia de segurança. Erro 75. O Sistema será finalizado."));
        frmCopiaSeguranca w;
        w.show();
        click(&w, "cmdgravar");
        QCOMPARE(m_services.messages.shown.last().icon, Icon::Critical);
        QCOMPARE(m_services.exits, QList<int>{1});
        QCOMPARE(test::fileHash(file(QStringLiteral("rur.mdb"))), working);
        QCOMPARE(test::fileHash(file(QStringLiteral("Rur.Bkp"))), previous);
        QVERIFY(!QFile::exists(file(QStringLiteral("vkrx.mdb"))));
    }
};

QTEST_MAIN(TestBackupWindow)
#include "tst_backupwindow.moc"
