// Another program reading the working file while a command writes or deletes much of it.
#include "lockedcommands.h"

using namespace velkor;
using namespace Qt::StringLiterals;
using lockfix::lockCause;

class TestLongWriteLocks : public lockfix::LockedCommands {
    Q_OBJECT

private slots:
    void cleanup() { finish(); }

    // Another program holds a read transaction (a database browser, the `sqlcipher` shell inside
    // BEGIN; SELECT …) while a command writes more than the page cache holds. The command is
    // refused with the lock message at once, not after waiting on the reader for every page, and
    // writes nothing; once the reader is gone, it goes through.
    void longWriteUnderAReaderIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *c : {"restore", "import"})
            QTest::newRow(c) << QString::fromLatin1(c);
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
    QCoreApplication app(argc, argv);
    TestLongWriteLocks tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_longwritelocks.moc"
