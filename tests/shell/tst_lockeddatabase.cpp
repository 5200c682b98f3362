#include "common/database.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "fixtures.h"
#include "scripted.h"
#include "shell/MDIPrincipal.h"
#include "shell/startup.h"

#include <QtTest>

using namespace velkor;

// A working file held by another program: every command that opens a window reports the
// failure and the program goes on, without writing anything.
class TestLockedDatabase : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;

private slots:
    void initTestCase() { registerWindows(); }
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
        m_services.messages.expect(QStringLiteral("3260 - ")).startingWith().withTitle(QStringLiteral("RUR - ERRO")).withIcon(Icon::Critical);
        // A list that could not read its rows stays open, empty, until the user leaves it.
        const bool list = command != u"MnuCadastrar" && command != u"MnuAbrir";
        if (list)
            test::inModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
        // Back in the main window, its enabling rules cannot read the file either.
        m_services.messages.expect(QStringLiteral("3260- Erro no módulo Prepara MDI."));
        main.runCommand(command);
        other->executeScript(u"ROLLBACK;");
        other.reset();

        QVERIFY(m_services.exits.isEmpty());
        QCOMPARE(test::fileHash(ProgramFolder::path(QStringLiteral("rur.mdb"))), before);
        // Still usable once the other program lets go.
        QCOMPARE(state().db().query(u"SELECT count(*) FROM Orgao").first().at(0).toInt(), 1);
    }
};

QTEST_MAIN(TestLockedDatabase)
#include "tst_lockeddatabase.moc"
