// Another program reading the working file while a command writes it: the command refuses its
// commit with one message naming the lock, and succeeds once the reader is gone.
#include "common/database.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "common/ui/busyprogress.h"
#include "fixtures.h"
#include "itemdriver.h"
#include "layoutlines.h"
#include "reader.h"
#include "scripted.h"
#include "shell/MDIPrincipal.h"
#include "shell/startup.h"
#include "toolfixture.h"
#include "tools/frmImportacao.h"
#include "tools/core/maintenance.h"
#include "worksheets/retirement/itemwindows.h"
#include "worksheets/retirement/retirementkinds.h"
#include "worksheets/termination/terminationkind.h"
#include "worksheets/termination/terminationwindow.h"
#include "worksheets/worksheetlist.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace velkor;
using namespace Qt::StringLiterals;

namespace {

// What a command shows when another program's read of the working file refused its commit;
// `reopened` when the engine kept the transaction and the connection was opened anew.
QString lockCause(bool reopened = false)
{
    return u"3260 - O arquivo \""_s + QDir::toNativeSeparators(ProgramFolder::path(u"rur.mdb"_s))
           + u"\" está bloqueado por outro programa: feche esse programa e tente novamente."_s
           + (reopened ? u" O banco de dados foi fechado e aberto de novo; nada desta operação foi gravado."_s : QString());
}

}  // namespace

class TestReaderLocks : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    QTemporaryDir m_files;
    std::unique_ptr<ItemWindow> m_items;
    std::unique_ptr<TerminationWindow> m_terminations;
    bool m_reopened = false;  // the engine kept the refused transaction: the connection was opened anew

    // Runs a command as the user does, from its window, with the messages it must show: the one
    // that names the lock when `locked`, else its own success.
    void runCommand(MDIPrincipal &main, const QString &command, bool locked)
    {
        auto &messages = m_services.messages;
        if (command == u"item save") {
            if (!m_items) {
                test::openItemWindow(m_items, *retirementItemKind(u'1'), u"L"_s, 1);
                test::press(Qt::Key_F2);
                test::child<QLineEdit>(m_items.get(), "TxtNome")->setText(u"ANA"_s);
                test::child<QLineEdit>(m_items.get(), "TxtDocumento")->setText(test::PisA);
                test::child<DateEdit>(m_items.get(), "MskDataAto")->setMaskText(u"10/10/2010"_s);
            }
            if (locked)
                messages.expect(lockCause(m_reopened)).withTitle(u"RUR - ERRO"_s).withIcon(Icon::Critical);
            // The same person is saved again once the reader is gone: the window kept what was typed.
            QTest::mouseClick(test::child(m_items.get(), "CmdOK"), Qt::LeftButton);
            if (!locked)
                m_items.reset();
        } else if (command == u"termination save") {
            if (!m_terminations) {
                const TerminationKind &kind = *terminationKind(u"8"_s);
                m_terminations = std::make_unique<TerminationWindow>(kind);
                m_terminations->show();
                QVERIFY(test::activate(m_terminations.get()));
                test::press(Qt::Key_F2);
                for (const auto &[field, text] : {std::pair{u"TxtExercicio"_s, u"2011"_s}, {u"TxtNome"_s, u"ANA"_s},
                                                  {u"TxtDocumento"_s, test::PisA}, {kind.endField, u"15/03/2011"_s},
                                                  {u"txtSelecao"_s, u"01/2010"_s}, {kind.postField, u"VIGIA"_s},
                                                  {u"txtElaborador"_s, u"ANA"_s}, {u"TxtResponsavel"_s, u"BIA"_s}}) {
                    if (auto *date = m_terminations->findChild<DateEdit *>(field))
                        date->setMaskText(text);
                    else
                        test::child<QLineEdit>(m_terminations.get(), field)->setText(text);
                }
            }
            if (locked)
                messages.expect(lockCause(m_reopened));
            QVERIFY(test::activate(m_terminations.get()));
            test::press(Qt::Key_F2);
            if (!locked)
                m_terminations.reset();
        } else if (command == u"worksheet deletion") {
            WorksheetList list(aposentadoriaKind());
            list.show();
            QVERIFY(test::activate(&list));
            list.list()->setCurrentItem(list.list()->topLevelItem(0));
            messages.expect(u"Essa planilha será excluída. Confirma ?"_s, Answer::Ok);
            if (locked)
                messages.expect(u"Falha no módulo de Exclusão da Aposentadoria - "_s + lockCause(m_reopened));
            QTest::keyClick(list.list(), Qt::Key_F4);
        } else if (command == u"body registration") {
            messages.expect(locked ? u"Erro no módulo de Inclusão - "_s + lockCause(m_reopened)
                                   : u"Órgão/Entidade incluído com sucesso."_s);
            test::inModal([](QWidget *w) {
                test::click(w, "CmdIncluir");
                test::typeInto(test::child(w, "TxtNome"), u"CAMARA"_s);
                test::click(w, "CmdOK");
                w->close();
            });
            main.runCommand(u"MnuCadastrar"_s);
        } else if (command == u"restore") {
            messages.expect(u"Atenção:"_s).startingWith();
            messages.expect(locked ? u"Erro: "_s + lockCause(m_reopened) + u"\nNenhuma informação foi restaurada."_s
                                   : u"Cópia de Segurança restaurada com sucesso!"_s);
            const QString source = m_files.filePath(u"rur_outro.bkp"_s);
            test::inModal([this, source](QWidget *w) {
                m_services.files.answers << source;
                test::click(w, "CmdProcurar");
                test::click(w, "CmdRestaura");
            });
            // Afterwards the main window asks for the body again.
            test::whenModal(u"FrmOrgaoAbrir"_s, [](QWidget *w) {
                auto *bodies = test::child<QListWidget>(w, "LstOrgao");
                bodies->setCurrentRow(0);
                QTest::keyClick(bodies, Qt::Key_Return);
            });
            main.runCommand(u"MnuRestaurar"_s);
        } else if (command == u"import") {
            const QString file = m_files.filePath(u"importar.txt"_s);
            QVERIFY(test::writeOnePersonFile(file));
            messages.expect(importNotice());
            messages.expect(u"Verificação concluida. Deseja Importar os dados agora ?"_s, Answer::Yes);
            if (locked)
                messages.expect(lockCause(m_reopened) + u" Nada foi importado."_s).withTitle(appTitle());
            else
                messages.expect(u"Importação efetuada com sucesso!"_s);
            test::inModal([this, file](QWidget *w) {
                m_services.files.answers << file;
                test::click(w, "CmdProcurar");
                test::click(w, "SSCverificar");
                test::click(w, "CmdCancelar");
            });
            main.runCommand(u"MnuImportar"_s);
        } else if (command == u"delivery") {
            // An admission asks about the terminations of last year; "no" writes two declarations.
            messages.expect(u"Houve baixa de Tempo Determinado e de Concurso no exercício de 2025?"_s, Answer::No);
            messages.expect(locked ? lockCause(m_reopened)
                                   : u"Encaminhar o arquivo abaixo ao VORDA.\n\nNome do arquivo: RevEzeda.VRD\nEstá "
                                     u"gravado em: "_s + QDir::toNativeSeparators(ProgramFolder::root()));
            test::inModal([](QWidget *w) {
                test::click(w, "cmdMarcar");
                test::click(w, "CmdEnviar");
                test::click(w, "CmdCancelar");
            });
            main.runCommand(u"MnuGravar"_s);
        } else if (command == u"backup") {
            if (locked)
                messages.expect(u"Falah ao executar cópia de segurança. Erro "_s + lockCause(m_reopened).chopped(1)
                                + u". O Sistema será finalizado."_s);
            else
                messages.expect(u"Cópia de Segurança concluída."_s);
            test::inModal([](QWidget *w) { test::click(w, "cmdgravar"); });
            main.runCommand(u"MnuCopiaseguranca"_s);
        } else {
            QFAIL("unknown command");
        }
    }

    // What each command works on, written before the rows are compared.
    void seed(const QString &command)
    {
        Database &db = state().db();
        toolfix::sheet(db, test::Body, 1, u"1"_s, u"2015"_s);
        toolfix::item(db, test::Body, 1, 1, u"JOSE"_s, u"2016-01-01"_s);
        if (command == u"delivery") {
            toolfix::sheet(db, test::Body, 2, u"7"_s, u"2025"_s, u"PROFESSOR"_s, u"01/2025"_s);
            toolfix::item(db, test::Body, 2, 1);
        } else if (command == u"restore") {
            auto source = toolfix::makeFile(m_files.filePath(u"rur_outro.bkp"_s));
            toolfix::body(*source, test::Body, u"PREFEITURA"_s);
            toolfix::sheet(*source, test::Body, 1, u"1"_s, u"2018"_s, {}, {}, u"restaurada"_s);
            toolfix::item(*source, test::Body, 1, 1, u"RITA"_s);
        }
    }

private slots:
    void initTestCase()
    {
        registerWindows();
        // As the program does at start.
        installLockWaitServing();
    }
    void cleanup() { test::verifyFinished(m_services); }

    // Another program reading the working file (a database browser, the `sqlcipher` shell inside
    // BEGIN; SELECT …) refuses each command's commit: one message names the lock, nothing is
    // written and the connection is left outside any transaction. Once the reader is gone, the
    // same command succeeds and what it wrote is still there after the file is opened again.
    void commandUnderAReader_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("kept");  // the engine keeps the transaction after its ROLLBACK
        QTest::addColumn<bool>("reopened");  // the message says the connection was opened anew
        for (const char *c : {"item save", "termination save", "worksheet deletion", "body registration", "restore",
                              "import", "delivery", "backup"})
            QTest::newRow(c) << QString::fromLatin1(c) << false << false;
        QTest::newRow("item save, transaction kept by the engine") << u"item save"_s << true << true;
        // The import is refused before it writes anything: there is no transaction to keep.
        QTest::newRow("import, transaction kept by the engine") << u"import"_s << true << false;
    }

    void commandUnderAReader()
    {
        QFETCH(QString, command);
        QFETCH(bool, kept);
        QFETCH(bool, reopened);
        m_reopened = reopened;
        test::TempProgramFolder folder(true, true);
        folder.openState();
        state().db().execute(u"INSERT INTO Orgao VALUES ('0000000001', 'PREFEITURA')");
        state().CodigoOrgaoAtual = u"0000000001"_s;
        state().NomeOrgaoAtual = u"PREFEITURA"_s;
        state().MDIAtivado = true;
        seed(command);
        MDIPrincipal main;
        main.show();
        const QString working = folder.path(u"rur.mdb"_s);
        const QStringList before = toolfix::allRows(*Database::open(working));

        {
            test::HeldReader reader(working);
            if (kept)
                test::refuseRollback(state().db());
            runCommand(main, command, true);
            QVERIFY2(m_services.messages.verify().isEmpty(), qPrintable(m_services.messages.verify()));
            if (state().BancoDados && state().BancoDados->isOpen())
                QVERIFY(test::engineInAutocommit(state().db()));
        }
        QCOMPARE(toolfix::allRows(*Database::open(working)), before);
        // A command that ends the program (the backup) is run again after a new start.
        const bool ended = !m_services.exits.isEmpty();
        m_services.exits.clear();
        if (!state().BancoDados || !state().BancoDados->isOpen())
            openWorkingDatabase();
        state().CodigoOrgaoAtual = u"0000000001"_s;
        state().NomeOrgaoAtual = u"PREFEITURA"_s;

        m_services.messages.reset();
        runCommand(main, command, false);
        QVERIFY2(m_services.messages.verify().isEmpty(), qPrintable(m_services.messages.verify()));
        QVERIFY(m_services.exits.isEmpty());
        const QStringList shown = toolfix::allRows(state().db());
        Finalizar();
        openWorkingDatabase();
        QCOMPARE(toolfix::allRows(state().db()), shown);
        if (command == u"backup") {
            QVERIFY(ended);
            QCOMPARE(shown, before);
            QCOMPARE(toolfix::allRows(*Database::open(backupPath())), before);
        } else {
            QVERIFY(shown != before);
        }
    }
};

QTEST_MAIN(TestReaderLocks)
#include "tst_readerlocks.moc"
