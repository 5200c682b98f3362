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
#include "delivery/frmEnviar1.h"
#include "tools/frmImportacao.h"
#include "tools/core/maintenance.h"
#include "worksheets/retirement/itemwindows.h"
#include "worksheets/retirement/retirementkinds.h"
#include "worksheets/termination/terminationkind.h"
#include "worksheets/termination/terminationwindow.h"
#include "worksheets/worksheetlist.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

using namespace velkor;
using namespace Qt::StringLiterals;

namespace {

// What a command shows when another program's read of the working file refused its commit;
// `reopened` when the engine kept the transaction and the connection was opened anew.
QString lockedFile()
{
    return u"O arquivo \""_s + QDir::toNativeSeparators(ProgramFolder::path(u"rur.mdb"_s))
           + u"\" está bloqueado por outro programa: feche esse programa e tente novamente."_s;
}

QString lockCause(bool reopened = false)
{
    return u"3260 - "_s + lockedFile()
           + (reopened ? u" O banco de dados foi fechado e aberto de novo; nada desta operação foi gravado."_s : QString());
}

// What the main window's enabling rules tell when they cannot read the file.
QString preparaFailure()
{
    return u"3260- Erro no módulo Prepara MDI. "_s + lockedFile();
}

}  // namespace

// A working file held by another program: every command that opens a window reports the
// failure and the program goes on, without writing anything.
class TestLockedDatabase : public QObject {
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

    void commandsSurviveALockedDatabase_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *c : {"MnuCadastrar", "MnuAbrir", "MnuAposentadoria", "mnuemenda70", "mnuAposComprev"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }

    void commandsSurviveALockedDatabase()
    {
        QFETCH(QString, command);
        test::TempProgramFolder folder(false, true);
        folder.openState();
        state().db().execute(u"INSERT INTO Orgao VALUES ('0000000001', 'PREFEITURA')");
        state().CodigoOrgaoAtual = QStringLiteral("0000000001");
        state().NomeOrgaoAtual = QStringLiteral("PREFEITURA");
        state().MDIAtivado = true;
        MDIPrincipal main;
        main.show();

        auto other = Database::open(ProgramFolder::path(QStringLiteral("rur.mdb")));
        other->executeScript(u"BEGIN EXCLUSIVE;");
        const QByteArray before = test::fileHash(ProgramFolder::path(QStringLiteral("rur.mdb")));
        if (command == u"mnuAposComprev")
            m_services.messages.expect(QStringLiteral("Essa Planilha é de uso exclusivo da ALDORA."), Answer::Ok);
        // Under the program's title, as every failure of the main window and of the lists.
        m_services.messages.expect(QStringLiteral("3260 - ")).startingWith().withTitle(appTitle()).withIcon(Icon::Critical);
        // A list that could not read its rows stays open, empty while the file is held, until the
        // user leaves it.
        const bool list = command != u"MnuCadastrar" && command != u"MnuAbrir";
        if (list) {
            test::inModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
            // Back in the main window, its enabling rules cannot read the file either.
            m_services.messages.expect(preparaFailure());
        }
        // A window that did not open never left the main window: one failure, one message.
        main.runCommand(command);
        other->executeScript(u"ROLLBACK;");
        other.reset();

        QVERIFY(m_services.exits.isEmpty());
        QCOMPARE(test::fileHash(ProgramFolder::path(QStringLiteral("rur.mdb"))), before);
        // Still usable once the other program lets go.
        QCOMPARE(state().db().query(u"SELECT count(*) FROM Orgao").first().at(0).toInt(), 1);
    }

    // A window closed while another program holds the working file: the main window's enabling
    // rules cannot read it and say so once. The box's closing hands the input back to the main
    // window, which is no new activation: nothing more is said, and the menus work. Sair asks,
    // and going back to the system closes a dialog of the program, an activation of its own: the
    // rules run again, one message. Once the other program lets go, the next activation (the user
    // turning back to the main window) enables by the data, and the same window opens and closes
    // without a word.
    void closingAWindowUnderALockTellsOnce_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("leave");  // the button that closes the window
        QTest::newRow("a list left by Esc") << u"MnuAposentadoria"_s << u"CmdSair"_s;
        QTest::newRow("the duplicate report left by Voltar") << u"MnuPendencias"_s << u"CmdFechar"_s;
    }

    void closingAWindowUnderALockTellsOnce()
    {
        QFETCH(QString, command);
        QFETCH(QString, leave);
        test::TempProgramFolder folder(false, true);
        folder.openState();
        Database &db = state().db();
        db.execute(u"INSERT INTO Orgao VALUES ('0000000001', 'PREFEITURA')");
        toolfix::sheet(db, test::Body, 1, u"1"_s, u"2015"_s);
        state().CodigoOrgaoAtual = u"0000000001"_s;
        state().NomeOrgaoAtual = u"PREFEITURA"_s;
        state().MDIAtivado = true;
        // Each refused read waits for the lock a moment only.
        db.executeScript(u"PRAGMA busy_timeout = 50;");
        MDIPrincipal main;
        main.show();
        QVERIFY(test::activate(&main));
        QVERIFY(main.entry(u"MnuGravar"_s)->isEnabled());

        auto other = Database::open(folder.path(u"rur.mdb"_s));
        other->executeScript(u"BEGIN EXCLUSIVE;");
        auto &messages = m_services.messages;
        const QString prepara = preparaFailure();
        auto boxCloses = [&main] { test::asAMessageBoxCloses(&main); };
        // The window's own read, refused.
        messages.expect(u"3260 - "_s).startingWith();
        test::inModal([leave](QWidget *w) {
            if (leave == u"CmdSair")
                QTest::keyClick(w, Qt::Key_Escape);
            else
                test::click(w, qPrintable(leave));
        });
        messages.expect(prepara, Answer::Ok, boxCloses);
        main.runCommand(command);
        QTRY_COMPARE(QApplication::activeWindow(), &main);
        QCOMPARE(messages.shown.size(), 2);

        QVERIFY(main.entry(u"MnuSair"_s)->isEnabled());
        test::whenModal(u"frmSair"_s, [](QWidget *w) { test::click(w, "CmdCancelar"); });
        messages.expect(prepara, Answer::Ok, boxCloses);
        main.entry(u"MnuSair"_s)->trigger();
        QTRY_COMPARE(QApplication::activeWindow(), &main);
        QCOMPARE(messages.shown.size(), 3);
        QVERIFY(m_services.exits.isEmpty());

        other->executeScript(u"ROLLBACK;");
        other.reset();
        db.execute(u"DELETE FROM Planilhas");
        QWidget elsewhere;
        elsewhere.show();
        QVERIFY(test::activate(&elsewhere));
        QVERIFY(test::activate(&main));
        QVERIFY(!main.entry(u"MnuGravar"_s)->isEnabled());
        test::inModal([leave](QWidget *w) { test::click(w, qPrintable(leave)); });
        main.runCommand(command);
        QCOMPARE(messages.shown.size(), 3);
        QVERIFY(main.entry(u"MnuPlanilhas"_s)->isEnabled());
    }

    // A termination or delivery list opened while another program holds the working file says so
    // once and stays empty; activated again while the file is held it says nothing more, and at
    // its first activation after the other program let go it is filled, its first row current and
    // shown. No termination can be typed meanwhile: F2 finds the list unread and does nothing.
    void aListReadUnderALockFillsAtItsNextActivation_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("terminations of kind 9") << u"9"_s;
        QTest::newRow("terminations of kind 8") << u"8"_s;
        QTest::newRow("delivery") << u"frmEnviar1"_s;
    }

    void aListReadUnderALockFillsAtItsNextActivation()
    {
        QFETCH(QString, window);
        const bool delivery = window == u"frmEnviar1";
        test::TempProgramFolder folder(false, true);
        folder.openState();
        Database &db = state().db();
        db.execute(u"INSERT INTO Orgao VALUES ('0000000001', 'PREFEITURA')");
        state().CodigoOrgaoAtual = u"0000000001"_s;
        state().NomeOrgaoAtual = u"PREFEITURA"_s;
        for (int code : {1, 2}) {
            toolfix::sheet(db, test::Body, code, delivery ? u"1"_s : window, QString::number(2010 + code), u"VIGIA"_s);
            toolfix::item(db, test::Body, code, 1, u"ANA"_s);
        }
        // Each refused read waits for the lock a moment only.
        db.executeScript(u"PRAGMA busy_timeout = 50;");
        auto other = Database::open(folder.path(u"rur.mdb"_s));
        other->executeScript(u"BEGIN EXCLUSIVE;");
        m_services.messages.expect(lockCause());
        std::unique_ptr<QWidget> list;
        if (delivery)
            list = std::make_unique<frmEnviar1>();
        else
            list = std::make_unique<TerminationWindow>(*terminationKind(window));
        auto *rows = list->findChild<QAbstractItemView *>(delivery ? u"LvwPlanilhas"_s : u"LvwItens"_s);
        QWidget elsewhere;
        elsewhere.show();
        list->show();
        QVERIFY(test::activate(list.get()));
        QCOMPARE(rows->model()->rowCount(), 0);
        QVERIFY(test::activate(&elsewhere));
        QVERIFY(test::activate(list.get()));
        QCOMPARE(rows->model()->rowCount(), 0);

        other->executeScript(u"ROLLBACK;");
        auto *name = list->findChild<QLineEdit *>(u"TxtNome"_s);
        if (!delivery) {
            QTest::keyClick(list.get(), Qt::Key_F2);
            QVERIFY(!static_cast<TerminationWindow *>(list.get())->isEditing());
            QCOMPARE(rows->model()->rowCount(), 0);
        }
        QVERIFY(test::activate(&elsewhere));
        QVERIFY(test::activate(list.get()));
        QCOMPARE(rows->model()->rowCount(), 2);
        QCOMPARE(rows->currentIndex().row(), 0);
        QCOMPARE(m_services.messages.shown.size(), 1);
        if (!delivery) {
            QCOMPARE(name->text(), u"ANA"_s);
            QVERIFY(test::child(list.get(), "CmdAlterar")->isEnabled());
        }
    }

    // An activation that cannot read the file names the lock; the next one tries again.
    void activationNamesTheLock()
    {
        test::TempProgramFolder folder(false, true);
        folder.openState();
        state().db().execute(u"INSERT INTO Orgao VALUES ('0000000001', 'PREFEITURA')");
        MDIPrincipal main;
        auto other = Database::open(folder.path(u"rur.mdb"_s));
        other->executeScript(u"BEGIN EXCLUSIVE;");
        m_services.messages.expect(u"Falha ao ativar o Módulo Principal. - "_s + lockCause());
        main.MDIForm_Activate();
        other.reset();
        QVERIFY(!state().MDIAtivado);
        QVERIFY(m_services.exits.isEmpty());
    }

    // An activation that reads under another program's lasting lock waits for it about 2 s, and
    // the window system is served meanwhile as inside a long statement (here the window moved),
    // while no command starts (the manual, asked for from the menu during the wait) and a
    // window's close box does nothing.
    void aLockWaitServesTheWindowSystem()
    {
        test::TempProgramFolder folder(false, true);
        folder.openState();
        state().db().execute(u"INSERT INTO Orgao VALUES ('0000000001', 'PREFEITURA')"_s);
        MDIPrincipal main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QDialog beside;
        beside.show();
        QVERIFY(QTest::qWaitForWindowExposed(&beside));
        auto other = Database::open(folder.path(u"rur.mdb"_s));
        other->executeScript(u"BEGIN EXCLUSIVE;");
        bool reading = false;
        bool movedWhileReading = false;
        test::OnceOnEvent moved(&main, QEvent::Move, [&] {
            movedWhileReading = reading;
            main.entry(u"MnuAjuda"_s)->trigger();
            // The close box, as the window system reports it.
            QCloseEvent closeBox;
            QCoreApplication::sendEvent(beside.windowHandle(), &closeBox);
        });
        main.windowHandle()->setPosition(main.windowHandle()->position() + QPoint(10, 10));
        m_services.messages.expect(u"Falha ao ativar o Módulo Principal. - "_s + lockCause());
        reading = true;
        main.MDIForm_Activate();
        reading = false;
        QVERIFY(movedWhileReading);
        QCOMPARE(m_services.documents.opened, QStringList());
        QVERIFY(beside.isVisible());
        other.reset();
        main.entry(u"MnuAjuda"_s)->trigger();
        QCOMPARE(m_services.documents.opened.size(), 1);
    }

    // Another program's lock is waited for about 2 s before the statement is refused: long
    // enough for a brief write of another program to end, short enough that the user is not kept
    // waiting. A read under a writer's exclusive lock and a write whose commit meets a reader,
    // each timed with room for a busy machine: not before 2 s, well before 5.
    void aLockIsWaitedForAboutTwoSeconds_data()
    {
        QTest::addColumn<QString>("other");  // what the other program holds
        QTest::addColumn<QString>("statement");
        QTest::newRow("a read under a writer") << u"BEGIN EXCLUSIVE;"_s << u"SELECT count(*) FROM Orgao"_s;
        QTest::newRow("a write under a reader") << u"BEGIN; SELECT count(*) FROM Orgao;"_s
                                                << u"INSERT INTO Orgao VALUES ('0000000002', 'CAMARA')"_s;
    }
    void aLockIsWaitedForAboutTwoSeconds()
    {
        QFETCH(QString, other);
        QFETCH(QString, statement);
        test::TempProgramFolder folder(false, true);
        folder.openState();
        state().db().execute(u"INSERT INTO Orgao VALUES ('0000000001', 'PREFEITURA')"_s);
        auto holder = Database::open(folder.path(u"rur.mdb"_s));
        holder->executeScript(other);
        QElapsedTimer waited;
        waited.start();
        int refused = 0;
        try {
            state().db().execute(statement);
        } catch (const DbError &e) {
            refused = e.code();
        }
        const qint64 ms = waited.elapsed();
        QCOMPARE(refused, int(err::Locked));
        QVERIFY2(ms >= 1900 && ms < 4500, qPrintable(u"refused after %1 ms"_s.arg(ms)));
    }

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

QTEST_MAIN(TestLockedDatabase)
#include "tst_lockeddatabase.moc"
