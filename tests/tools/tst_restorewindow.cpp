#include "common/dbcheck.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "scripted.h"
#include "shell/MDIPrincipal.h"
#include "shell/mainaccess.h"
#include "shell/windowregistry.h"
#include "toolfixture.h"
#include "tools/frmRestaurarCopiaSeguranca.h"
#include "tools/registration.h"

#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace velkor;
using namespace toolfix;

namespace {

const QString &B1 = test::Body;
const QString Notice = QStringLiteral(
    "Atenção:\nAs informações já cadastradas serão substituídas pelas informações da Restauração, caso sejam do "
    "mesmo:\n- Exercício (para Aposentadorias); \n- Exercício e Cargo/Função (para Baixas); e\n- Exercício, "
    "Cargo/Função e Número de Concurso/Seleção (para Admissões)");
const QString Success = QStringLiteral("Cópia de Segurança restaurada com sucesso!");
const QString InUse = QStringLiteral("O arquivo indicado está em uso.");
const QString WrongKind = QStringLiteral("Arquivo não é do tipo esperado, favor verificar.");
const QString Incomplete = QStringLiteral(
    "O Banco de dados não está completo. Por favor, providencie outra cópia do banco de dados. O Velkor será finalizado.");
const QString Done = QStringLiteral("Cópia de Segurança concluída.");

}  // namespace

class TestRestoreWindow : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    std::unique_ptr<test::TempProgramFolder> m_folder;

    QString file(const QString &name) const { return m_folder->path(name); }
    // Chooses the file through the file dialog and restores it.
    void restore(QWidget *w, const QString &path)
    {
        m_services.files.answers << path;
        click(w, "CmdProcurar");
        click(w, "CmdRestaura");
    }
    void selectBody()
    {
        state().CodigoOrgaoAtual = B1;
        state().NomeOrgaoAtual = QStringLiteral("PREFEITURA");
        state().MDIAtivado = true;
        mainwindow::setStatusText(QStringLiteral("PREFEITURA"));
    }

private slots:
    void initTestCase() { registerToolWindows(); }
    void init()
    {
        m_folder = std::make_unique<test::TempProgramFolder>(true, true);
        m_folder->openState();
        body(state().db(), B1, QStringLiteral("PREFEITURA"));
        selectBody();
    }
    void cleanup()
    {
        test::verifyFinished(m_services);
        m_folder.reset();
    }

    void windowAsDesigned()
    {
        frmRestaurarCopiaSeguranca w;
        m_services.messages.expect(Notice);
        w.Form_Load();
        QCOMPARE(m_services.messages.shown.last().icon, Icon::None);
        QCOMPARE(w.windowTitle(), QStringLiteral("Restaura Cópia de Segurança"));
        QCOMPARE(w.findChild<QGroupBox *>(QStringLiteral("Frame1"))->title(), QStringLiteral("Restaurar Cópia de Segurança"));
        QCOMPARE(w.findChild<QGroupBox *>(QStringLiteral("fraArquivo"))->title(), QStringLiteral("Cópia a ser restaurada"));
        auto *restaura = w.findChild<QPushButton *>(QStringLiteral("CmdRestaura"));
        auto *file1 = w.findChild<QLineEdit *>(QStringLiteral("File1"));
        QCOMPARE(restaura->toolTip(), QStringLiteral("Restaurar Cópia de Segurança."));
        QVERIFY(!restaura->isEnabled());
        m_services.files.answers << QString();  // the user gives up
        click(&w, "CmdProcurar");
        QVERIFY(!restaura->isEnabled());
        m_services.files.answers << file(QStringLiteral("Rur.Bkp"));
        click(&w, "CmdProcurar");
        QVERIFY(restaura->isEnabled());
        QCOMPARE(file1->text(), QDir::toNativeSeparators(file(QStringLiteral("Rur.Bkp"))));

        click(&w, "CmdLayout");
        QCOMPARE(m_services.documents.opened, QStringList{file(QStringLiteral("RURManOpRestaura.pdf"))});
        QFile manual(m_services.documents.opened.first());
        QVERIFY(manual.open(QIODevice::ReadOnly));
        QVERIFY(manual.read(4) == "%PDF");

        w.show();
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    void offeredFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("offered");
        QTest::newRow("backup") << "Rur.Bkp" << true;
        QTest::newRow("dated backup") << "RUR2010.BKP" << true;
        QTest::newRow("database copy") << "rur_copia.MDB" << true;
        QTest::newRow("delivery file") << "RevEzeda.VRD" << true;
        QTest::newRow("other vrd") << "rur1.vrd" << true;
        QTest::newRow("foreign database") << "dados.mdb" << false;
        QTest::newRow("text") << "rur.txt" << false;
    }

    void offeredFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, offered);
        const QString filter = frmRestaurarCopiaSeguranca::fileFilter();
        const QString patterns = filter.section(u'(', 1).section(u')', 0, 0);
        QCOMPARE(QDir::match(patterns.split(u' '), name), offered);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("ends");
        QTest::newRow("working file through a link") << "link" << InUse << false;
        QTest::newRow("work file") << "workfile" << InUse << false;
        QTest::newRow("text file") << "text" << WrongKind << false;
        QTest::newRow("items without worksheets") << "items" << Incomplete << true;
    }

    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(bool, ends);
        sheet(state().db(), B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
        QString chosen = file(QStringLiteral("rur1.bkp"));
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(file(QStringLiteral("rur.mdb")), chosen));
        } else if (kind == QLatin1String("workfile")) {
            chosen = file(QStringLiteral("VKRX.mdb"));
            QVERIFY(QFile::copy(file(QStringLiteral("rur.mdb")), chosen));
        } else if (kind == QLatin1String("text")) {
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Isto não é um banco de dados.\n");
        } else {
            auto s = makeFile(chosen);
            item(*s, B1, 1, 1);
        }
        const QByteArray before = test::fileHash(file(QStringLiteral("rur.mdb")));
        frmRestaurarCopiaSeguranca w;
        w.show();
        m_services.messages.expect(message);
        restore(&w, chosen);
        QCOMPARE(m_services.messages.shown.last().icon, message == WrongKind ? Icon::Information : Icon::Critical);
        QCOMPARE(m_services.exits, ends ? QList<int>{1} : QList<int>());
        QCOMPARE(test::fileHash(file(QStringLiteral("rur.mdb"))), before);
        QVERIFY(!QFile::exists(file(QString::fromUtf16(ProbeCopyName))));
        if (!ends) {
            // The window stays for another choice, on a usable working database and the same body.
            QVERIFY(w.isVisible());
            QCOMPARE(sheets(state().db(), B1), strs({"1|1|2010||||"}));
            QCOMPARE(state().CodigoOrgaoAtual, B1);
        }
    }

    void restoreLeavesNoBodySelected()
    {
        {
            auto s = makeFile(file(QStringLiteral("RevEzeda.VRD")));
            body(*s, B1, QStringLiteral("PREFEITURA"));
            sheet(*s, B1, 1, QStringLiteral("7"), QStringLiteral("2012"), QStringLiteral("PROF"), QStringLiteral("01"));
            item(*s, B1, 1, 1);
        }
        frmRestaurarCopiaSeguranca w;
        w.show();
        m_services.messages.expect(Success);
        restore(&w, file(QStringLiteral("RevEzeda.VRD")));
        QCOMPARE(m_services.messages.shown.last().icon, Icon::Information);
        QVERIFY(!w.isVisible());
        QCOMPARE(state().CodigoOrgaoAtual, QString());
        QCOMPARE(state().NomeOrgaoAtual, QString());
        QVERIFY(!state().MDIAtivado);
        QCOMPARE(mainwindow::statusText(), QString());
        QCOMPARE(sheets(state().db(), B1), strs({"1|7|2012|PROF|01||1"}));
    }

    void failedWorksheetGivesNoSuccess()
    {
        state().db().executeScript(
            u"CREATE TRIGGER falha BEFORE INSERT ON Itens WHEN NEW.Nome = 'FALHA' BEGIN SELECT RAISE(ABORT, 'x'); END;");
        {
            auto s = makeFile(file(QStringLiteral("rur2.bkp")));
            body(*s, B1, QStringLiteral("PREFEITURA"));
            sheet(*s, B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
            item(*s, B1, 1, 1, QStringLiteral("FALHA"));
            sheet(*s, B1, 2, QStringLiteral("5"), QStringLiteral("2011"));
        }
        frmRestaurarCopiaSeguranca w;
        w.show();
        m_services.messages.expect(QStringLiteral("Falha ao incluir Planilha na Restauração."));
        restore(&w, file(QStringLiteral("rur2.bkp")));
        QVERIFY(!w.isVisible());
        QCOMPARE(state().CodigoOrgaoAtual, QString());
        QCOMPARE(sheets(state().db(), B1), strs({"1|5|2011||||"}));
    }

    // As a new user would: back up, delete a worksheet, get it back from the backup, then try a
    // text file that only looks like a backup.
    void backupAndRestoreThroughTheMainWindow()
    {
        Database &db = state().db();
        sheet(db, B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
        item(db, B1, 1, 1, QStringLiteral("ANA"), QStringLiteral("2010-05-05"));
        sheet(db, B1, 2, QStringLiteral("9"), QStringLiteral("2011"), QStringLiteral("VIGIA"));
        item(db, B1, 2, 1, QStringLiteral("BIA"));
        auto main = std::make_unique<MDIPrincipal>();
        main->show();
        mainwindow::setStatusText(QStringLiteral("PREFEITURA"));
        main->MDIForm_Activate();
        QVERIFY(main->entry(QStringLiteral("MnuCopiaseguranca"))->isEnabled());
        QVERIFY(main->button(QStringLiteral("Restaurarcopia"))->isEnabled());

        m_services.messages.expect(Done);
        test::inModal([](QWidget *w) {
            QCOMPARE(w->objectName(), QStringLiteral("frmCopiaSeguranca"));
            click(w, "cmdgravar");
        });
        main->button(QStringLiteral("Copiaseguranca"))->trigger();
        QCOMPARE(main->statusText(), QStringLiteral("PREFEITURA"));

        state().db().execute(u"DELETE FROM Itens WHERE CodigoPlanilha = 1");
        state().db().execute(u"DELETE FROM Apostilas WHERE CodigoPlanilha = 1");
        state().db().execute(u"DELETE FROM Planilhas WHERE CodigoPlanilha = 1");

        m_services.messages.expect(Notice);
        m_services.messages.expect(Success);
        const QString backup = file(QStringLiteral("Rur.Bkp"));
        test::inModal([this, backup](QWidget *w) {
            QCOMPARE(w->objectName(), QStringLiteral("frmRestaurarCopiaSeguranca"));
            restore(w, backup);
        });
        QVERIFY(openWindow(QStringLiteral("frmRestaurarCopiaSeguranca"), main.get()));
        QCOMPARE(main->statusText(), QString());
        // The next activation asks for the body again.
        QString asked;
        test::inModal([&asked](QWidget *w) {
            asked = w->objectName();
            auto *list = w->findChild<QListWidget *>(QStringLiteral("LstOrgao"));
            list->setCurrentRow(0);
            QTest::keyClick(list, Qt::Key_Return);
        });
        main->MDIForm_Activate();
        QCOMPARE(asked, QStringLiteral("FrmOrgaoAbrir"));
        QCOMPARE(state().CodigoOrgaoAtual, B1);
        QCOMPARE(contents(state().db(), B1), strs({"1|2010||||1", "9|2011|VIGIA|||1"}));
        QCOMPARE(count(state().db(), QStringLiteral("Apostilas")), 1);

        {
            QFile text(file(QStringLiteral("rur1.bkp")));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("nomes e datas\n");
        }
        m_services.messages.expect(Notice);
        m_services.messages.expect(WrongKind);
        const QString fake = file(QStringLiteral("rur1.bkp"));
        test::inModal([this, fake](QWidget *w) {
            restore(w, fake);
            QVERIFY(w->isVisible());
            click(w, "CmdCancelar");
        });
        main->entry(QStringLiteral("MnuRestaurar"))->trigger();
        QCOMPARE(state().CodigoOrgaoAtual, B1);
        QCOMPARE(main->statusText(), QStringLiteral("PREFEITURA"));
        QCOMPARE(contents(state().db(), B1), strs({"1|2010||||1", "9|2011|VIGIA|||1"}));
    }
};

QTEST_MAIN(TestRestoreWindow)
#include "tst_restorewindow.moc"
