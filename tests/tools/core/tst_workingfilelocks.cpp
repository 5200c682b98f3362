#include "common/dbcheck.h"
#include "common/failuretext.h"
#include "common/programfolder.h"
#include "common/schema.h"
#include "common/state.h"
#include "layoutlines.h"
#include "reader.h"
#include "scripted.h"
#include "shell/core/bodies.h"
#include "toolfixture.h"
#include "tools/core/importpass.h"
#include "tools/core/layoutfile.h"
#include "tools/core/maintenance.h"
#include "tools/core/restoremerge.h"
#include "worksheets/core/itemstore.h"
#include "worksheets/core/worksheetstore.h"

#include <QDir>
#include <QScopeGuard>
#include <QtTest>

using namespace velkor;
using namespace Qt::StringLiterals;

namespace {

QString lockCause(const QString &file)
{
    return causeOf(DbError(err::Locked, QString()), file);
}

}  // namespace

// Another program on the working file while a command replaces it or writes much of it.
class TestWorkingFileLocks : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    std::unique_ptr<test::TempProgramFolder> m_folder;

    QString working() const { return m_folder->path(u"rur.mdb"_s); }
    QString source() const { return m_folder->path(u"rur_fonte.bkp"_s); }

    // A restore source of `sheets` worksheets of `items` items each, every item with an amendment
    // date.
    void writeSource(int sheets, int items)
    {
        auto db = toolfix::makeFile(source());
        Transaction t(*db);
        toolfix::body(*db, test::Body, u"PREFEITURA"_s);
        for (int s = 1; s <= sheets; ++s) {
            toolfix::sheet(*db, test::Body, s, u"1"_s, QString::number(1700 + s), {}, {}, u"restaurada"_s);
            for (int i = 1; i <= items; ++i)
                toolfix::item(*db, test::Body, s, i, u"PESSOA RESTAURADA NUMERO %1"_s.arg(i), u"2011-01-01"_s);
        }
        t.commit();
    }

    // A layout file of one retirement worksheet with `items` items.
    static LayoutFile layout(int items)
    {
        QStringList lines{test::benefitHeader(u'1', u"2019"_s)};
        for (int i = 1; i <= items; ++i) {
            lines << test::layoutLine(u"12"_s, {{3, u"PESSOA IMPORTADA NUMERO %1"_s.arg(i)}, {63, test::Pis1},
                                                {74, u"10/10/2010"_s}});
        }
        return LayoutFile::fromBytes(test::layoutBytes(lines));
    }

    // The working file as each command finds it.
    void prepare(const QString &command)
    {
        m_folder = std::make_unique<test::TempProgramFolder>(false, true);
        if (command == u"upgrade") {
            // Body codes of an older version.
            auto db = Database::open(working());
            toolfix::body(*db, u"1"_s, u"PREFEITURA"_s);
            toolfix::sheet(*db, u"1"_s, 1, u"1"_s, u"2015"_s);
            toolfix::item(*db, u"1"_s, 1, 1);
            state().TemDemissao = true;
            state().TemDepartamento = true;
        } else if (command == u"schema conversion") {
            // Names declared with the program's own collation, as an earlier build did.
            QFile::remove(working());
            auto db = Database::open(working(), Database::OpenMode::Create);
            createSchema(*db);
            db->executeScript(u"DROP INDEX IxOrgaoNome; ALTER TABLE Orgao RENAME TO OrgaoVelho;"
                              u"CREATE TABLE Orgao (CodigoOrgao TEXT NOT NULL PRIMARY KEY, NomeOrgao TEXT COLLATE PTBR);"
                              u"DROP TABLE OrgaoVelho; CREATE INDEX IxOrgaoNome ON Orgao (NomeOrgao);");
            toolfix::body(*db, test::Body, u"PREFEITURA"_s);
            db.reset();
            openWorkingDatabase();
        } else {
            m_folder->openState();
            toolfix::body(state().db(), test::Body, u"PREFEITURA"_s);
            if (command == u"restore")
                writeSource(1, 3);
        }
    }

    // How many turns of waiting for another program's lock `work` made.
    static int lockWaitTurns(const std::function<void()> &work)
    {
        int turns = 0;
        Database::setLockWaitHandler([&turns] { ++turns; });
        const auto counted = qScopeGuard([] { Database::setLockWaitHandler({}); });
        work();
        return turns;
    }

    // Runs the command; false when another program's lock refused it, with the lock message.
    bool run(const QString &command)
    {
        if (command == u"backup") {
            try {
                writeBackup();
            } catch (const DbError &e) {
                if (e.code() != err::Locked || e.description() != lockCause(working()))
                    QTest::qFail(qPrintable(e.description()), __FILE__, __LINE__);
                return false;
            }
            return true;
        }
        if (command == u"restore") {
            const MergeResult r = p1000_Restaurar(source(), {});
            if (r.outcome == MergeOutcome::Completed)
                return true;
            if (!r.message.text.contains(lockCause(working())))
                QTest::qFail(qPrintable(r.message.text), __FILE__, __LINE__);
            return false;
        }
        // The message the start-up shows before it ends, when it is refused.
        m_services.messages.expect(u"Erro: 3260-"_s + lockCause(working()));
        const bool done = command == u"upgrade" ? CompatibilizaBanco(working())
                                                 : checkWorkingDatabase() == CheckOutcome::Upgraded;
        if (m_services.messages.pending.isEmpty() == done)
            QTest::qFail("the upgrade was refused without the lock message", __FILE__, __LINE__);
        m_services.messages.reset();
        return done;
    }

private slots:
    void cleanup()
    {
        Finalizar();
        m_folder.reset();
        test::verifyFinished(m_services);
    }

    // Another program commits a row whenever it can get the lock while a command copies the
    // working file and puts the copy in its place. Each of its rows is refused or is there
    // afterwards: a row written to the old file after it was copied would be lost with it.
    void writerDuringAReplacementIsNeverLost_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *c : {"backup", "restore", "upgrade", "schema conversion"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }

    void writerDuringAReplacementIsNeverLost()
    {
        QFETCH(QString, command);
        int completed = 0;
        // The gap the writer must not find is short: a few rounds make a miss unlikely.
        for (int round = 0; round < 4; ++round) {
            prepare(command);
            test::EagerWriter writer(working());
            if (run(command))
                ++completed;
            const QStringList committed = writer.stop();
            QVERIFY(!committed.isEmpty());
            Finalizar();
            const QStringList present = test::bodyCodes(working());
            for (const QString &code : committed)
                QVERIFY2(present.contains(code), qPrintable(u"lost row "_s + code + u" in round "_s + QString::number(round)));
        }
        // The writer may win the lock now and then; the command must still get its turn.
        QVERIFY(completed > 0);
    }

    // Another program holds a read transaction (a database browser, the `sqlcipher` shell inside
    // BEGIN; SELECT …) while a command writes more than the page cache holds. The command is
    // refused with the lock message at once, not after waiting on the reader for every page, and
    // writes nothing; once the reader is gone, it goes through.
    void longWriteUnderAReaderIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("restore") << u"restore"_s;
        QTest::newRow("import") << u"import"_s;
    }

    void longWriteUnderAReaderIsRefusedAtOnce()
    {
        QFETCH(QString, command);
        prepare(command);
        // Many statements, each of which would wait on the reader when it spills.
        const int items = 1500;
        const LayoutFile file = layout(items);
        if (command == u"restore")
            writeSource(300, items / 300);
        // A small cache stands for a large change: the work has to spill pages to the file.
        const int cachePages = 20;
        const QString shrink = u"PRAGMA cache_size = %1"_s.arg(cachePages);
        auto pages = [this] { return Database::open(working())->query(u"PRAGMA page_count").first().at(0).toInt(); };
        auto runCommand = [&] {
            state().db().executeScript(shrink);
            if (command == u"restore") {
                const MergeResult r = p1000_Restaurar(source(), {});
                return r.outcome == MergeOutcome::Completed ? QString() : r.message.text;
            }
            const ImportOutcome o = LayoutImporter(state().db(), test::Body).run(file);
            return o.ok ? QString() : o.message;
        };
        const QStringList before = toolfix::allRows(*Database::open(working()));
        const int pagesBefore = pages();
        {
            test::HeldReader reader(working());
            // "At once" counted in the turns of the waits for the lock, not in time: no more than
            // twice those of one statement's wait, where waiting for every page would make many.
            int oneRefused = 0;
            const int oneWait = lockWaitTurns([&oneRefused] {
                try {
                    state().db().execute(u"INSERT INTO Orgao VALUES ('9999999999', 'OUTRO')");
                } catch (const DbError &e) {
                    oneRefused = e.code();
                }
            });
            QCOMPARE(oneRefused, int(err::Locked));
            QString refused;
            const int waited = lockWaitTurns([&] { refused = runCommand(); });
            QVERIFY2(oneWait > 0 && waited <= 2 * oneWait,
                     qPrintable(u"%1 turns waiting for the lock, %2 for one statement"_s.arg(waited).arg(oneWait)));
            const QString cause = u"3260 - "_s + lockCause(working());
            const QString told = command == u"restore" ? QString(u"Erro: "_s + cause + u"\nNenhuma informação foi restaurada."_s)
                                                       : QString(cause + u" Nada foi importado."_s);
            QCOMPARE(refused, told);
            QVERIFY(test::engineInAutocommit(state().db()));
        }
        QCOMPARE(toolfix::allRows(*Database::open(working())), before);

        QCOMPARE(runCommand(), QString());
        QCOMPARE(toolfix::count(*Database::open(working()), u"Itens"_s), items);
        QVERIFY2(pages() - pagesBefore > cachePages, "the change fits in the cache: nothing was spilled");
    }

    // The same for the deletions, which can take a whole body or worksheet with them: refused
    // before they delete a row. Taken in the form that lets readers in until the commit, the lock
    // would refuse them only then, after every row was deleted and every spill of the cache had
    // waited on the reader.
    void longDeletionUnderAReaderIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("deletion");
        for (const char *d : {"body", "worksheet", "items"})
            QTest::newRow(d) << QString::fromLatin1(d);
    }

    void longDeletionUnderAReaderIsRefusedAtOnce()
    {
        QFETCH(QString, deletion);
        prepare(u"import"_s);
        const int items = 1500;
        const ImportOutcome imported = LayoutImporter(state().db(), test::Body).run(layout(items));
        QVERIFY2(imported.ok, qPrintable(imported.message));
        const qint32 sheet = qint32(state().db().query(u"SELECT CodigoPlanilha FROM Planilhas").first().number(u"CodigoPlanilha"));
        // What the program's connection changed so far, rolled back or not.
        auto changes = [] { return state().db().query(u"SELECT total_changes()").first().at(0).toLongLong(); };
        auto runDeletion = [&] {
            Database &db = state().db();
            // A short wait for the lock: whether a row was deleted tells the refusal's place.
            db.executeScript(u"PRAGMA cache_size = 20; PRAGMA busy_timeout = 50;");
            if (deletion == u"body")
                excluirOrgao(db, test::Body);
            else if (deletion == u"worksheet")
                worksheets::deleteWorksheet(db, test::Body, sheet, true);
            else
                items::deleteItems(db, test::Body, sheet, {1}, true);  // the rest renumbered
        };
        const QStringList before = toolfix::allRows(*Database::open(working()));
        {
            test::HeldReader reader(working());
            const qint64 changedBefore = changes();
            try {
                runDeletion();
                QFAIL("deleted under a reader");
            } catch (const DbError &e) {
                QCOMPARE(e.code(), err::Locked);
            }
            QCOMPARE(changes(), changedBefore);
            QVERIFY(test::engineInAutocommit(state().db()));
        }
        QCOMPARE(toolfix::allRows(*Database::open(working())), before);
        runDeletion();
        const qint64 left = toolfix::count(*Database::open(working()), u"Itens"_s);
        QCOMPARE(left, deletion == u"items" ? items - 1 : 0);
    }
};

int main(int argc, char *argv[])
{
    if (const int writer = test::EagerWriter::runIfAsked(argc, argv); writer >= 0)
        return writer;
    QCoreApplication app(argc, argv);
    TestWorkingFileLocks tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_workingfilelocks.moc"
