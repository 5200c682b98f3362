#include "common/database.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "common/ui/busyprogress.h"
#include "fixtures.h"
#include "scripted.h"
#include "shell/MDIPrincipal.h"
#include "shell/startup.h"
#include "toolfixture.h"
#include "delivery/frmEnviar1.h"
#include "worksheets/termination/terminationkind.h"
#include "worksheets/termination/terminationwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

using namespace velkor;
using namespace Qt::StringLiterals;

namespace {

// Another program's lock on the working file, as the messages name it.
QString lockedFile()
{
    return u"O arquivo \""_s + QDir::toNativeSeparators(ProgramFolder::path(u"rur.mdb"_s))
           + u"\" está bloqueado por outro programa: feche esse programa e tente novamente."_s;
}

// What a read refused by that lock shows.
QString lockCause()
{
    return u"3260 - "_s + lockedFile();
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
};

QTEST_MAIN(TestLockedDatabase)
#include "tst_lockeddatabase.moc"
