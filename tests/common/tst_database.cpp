#include "common/collation.h"
#include "common/database.h"
#include "common/failuretext.h"
#include "common/programfolder.h"
#include "common/schema.h"
#include "faultyreads.h"
#include "fixtures.h"
#include "reader.h"
#include "toolfixture.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <chrono>

using namespace velkor;
using velkor::test::strs;

class TestDatabase : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString fresh(const QString &name)
    {
        const QString p = m_dir.filePath(name);
        QFile::remove(p);
        QFile::copy(test::builtProgramFolder() + QStringLiteral("/Duv5.0.mdb"), p);
        QFile(p).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return p;
    }
    // The names of the bodies in name order, joined by commas.
    static QString names(Database &db)
    {
        return db.query(u"SELECT group_concat(NomeOrgao) FROM (SELECT NomeOrgao FROM Orgao ORDER BY 1)")
            .first().at(0).toString();
    }
    // A commit refused by another program's reader while the engine cannot end the transaction:
    // the connection is let go, to be opened anew. `inside` runs in the transaction.
    static void letTheConnectionGo(Database &db, const std::function<void()> &inside = {})
    {
        test::HeldReader reader(db.path());
        test::refuseRollback(db);
        try {
            Transaction t(db);
            db.execute(u"INSERT INTO Orgao VALUES ('0000000009', 'Z')");
            if (inside)
                inside();
            t.commit();
            QFAIL("the commit should have been refused");
        } catch (const DbError &e) {
            QVERIFY(e.connectionReopened());
        }
    }

    // A file of the system with one worksheet of `items` items.
    QString withItems(const QString &name, int items)
    {
        const QString path = fresh(name);
        auto db = Database::open(path);
        test::addBody(*db, test::Body, QStringLiteral("PREFEITURA"));
        toolfix::sheet(*db, test::Body, 1, QStringLiteral("1"), QStringLiteral("2010"));
        toolfix::items(*db, test::Body, 1, items);
        return path;
    }

    // The ways a connection ends under its statements, a data table.
    static void connectionEnds()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("let go after a refused commit") << "let go";
        QTest::newRow("closed") << "closed";
        QTest::newRow("destroyed") << "destroyed";
    }

private slots:
    void templateIsEncryptedWithTheSchema()
    {
        const QString path = test::builtProgramFolder() + QStringLiteral("/Duv5.0.mdb");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.read(16).startsWith("SQLite format 3"));
        f.close();

        auto db = Database::open(path);
        for (const TableDef *t : allTables()) {
            QStringList expected;
            for (int i = 0; i < t->columnCount(); ++i)
                expected << t->columnName(i);
            QCOMPARE(db->columns(QString::fromUtf16(t->name)), expected);
            QCOMPARE(db->query(QString(QStringLiteral("SELECT count(*) FROM ") + QString::fromUtf16(t->name)))
                         .first().at(0).toInt(), 0);
        }
        QCOMPARE(tableOrgao().columnCount(), 2);
        QCOMPARE(tablePlanilhas().columnCount(), 18);
        QCOMPARE(tableItens().columnCount(), 16);
        QCOMPARE(tableApostilas().columnCount(), 4);
    }

    void openFailuresHaveDistinctCodes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::newRow("missing") << "missing" << err::DbFileNotFound;
        QTest::newRow("other password") << "password" << err::WrongPassword;
        QTest::newRow("text file") << "text" << err::NotADatabase;
        QTest::newRow("plain sqlite") << "plain" << err::NotADatabase;
        QTest::newRow("empty file") << "empty" << err::NotADatabase;
    }

    void openFailuresHaveDistinctCodes()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        const QString path = m_dir.filePath(kind + QStringLiteral(".mdb"));
        QFile::remove(path);
        if (kind == QLatin1String("password")) {
            auto other = Database::openWithKey(path, "outra-senha", Database::OpenMode::Create);
            createSchema(*other);
        } else if (kind == QLatin1String("text")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            for (int i = 0; i < 200; ++i)
                f.write("0010000000001 linha de texto de um arquivo de importacao\n");
        } else if (kind == QLatin1String("plain")) {
            auto plain = Database::openPlain(path, Database::OpenMode::Create);
            plain->executeScript(u"CREATE TABLE Orgao (CodigoOrgao TEXT);");
        } else if (kind == QLatin1String("empty")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        try {
            Database::open(path);
            QFAIL("open should have failed");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), code);
            QVERIFY(!e.description().toUtf8().contains(databaseKey()));
        }
    }

    // Once the key has opened a file's first page, a page of it that does not decrypt is damage,
    // opened or attached, whichever statement meets it first and whatever meets it after in the
    // same transaction; the engine words these as a malformed file, as not a database, or as a
    // bare logic error.
    void pageThatDoesNotDecryptIsDamage_data()
    {
        QTest::addColumn<bool>("attached");
        QTest::addColumn<QString>("first");  // the statement that reads the spoiled page first
        const std::pair<const char *, const char *> statements[] = {
            {"a query", "SELECT * FROM %1Orgao"},
            {"the integrity check", "PRAGMA %1integrity_check"},
            {"the quick check", "PRAGMA %1quick_check"},
            {"an insert", "INSERT INTO %1Orgao VALUES ('0000000001', 'A')"},
        };
        for (const bool attached : {false, true}) {
            for (const auto &[name, sql] : statements)
                QTest::addRow("%s, %s first", attached ? "attached" : "opened", name) << attached << QString::fromLatin1(sql);
        }
    }

    void pageThatDoesNotDecryptIsDamage()
    {
        QFETCH(bool, attached);
        QFETCH(QString, first);
        const QString spoiled = fresh(QStringLiteral("spoiled.mdb"));
        QVERIFY(test::damagePage(spoiled, 2));  // the root of Orgao
        std::unique_ptr<Database> db = Database::open(attached ? fresh(QStringLiteral("main.mdb")) : spoiled);
        QString schema;
        if (attached) {
            db->attach(spoiled, QStringLiteral("x"));
            schema = QStringLiteral("x.");
        }
        // A check may instead give its findings as rows.
        auto damaged = [&](const QString &sql) {
            try {
                const ResultSet found = db->query(sql.arg(schema));
                QVERIFY2(sql.contains(u"_check") && found.first().at(0).toString() != u"ok",
                         qPrintable(sql + QStringLiteral(" read the spoiled page")));
            } catch (const DbError &e) {
                QVERIFY2(e.code() == err::Corrupt, qPrintable(QString::number(e.code()) + u' ' + e.description()));
            }
        };
        Transaction t(*db);
        damaged(first);
        damaged(QStringLiteral("SELECT * FROM %1Orgao"));
        damaged(QStringLiteral("SELECT * FROM %1Planilhas"));
    }

    void failingStatementChangesNothing()
    {
        auto db = Database::open(fresh(QStringLiteral("fail.mdb")));
        db->execute(u"INSERT INTO Orgao VALUES (?, ?)", {QStringLiteral("0000000001"), QStringLiteral("A")});
        // The second row collides on the key: the whole statement fails and writes no row.
        try {
            db->execute(u"INSERT INTO Orgao SELECT '0000000002', 'B' UNION ALL SELECT '0000000001', 'C'");
            QFAIL("duplicate key should fail");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), err::DuplicateKey);
        }
        QCOMPARE(db->query(u"SELECT count(*) FROM Orgao").first().at(0).toInt(), 1);

        try {
            db->query(u"SELECT Demissao2 FROM Planilhas");
            QFAIL("unknown column should fail");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), err::UnknownColumn);
        }
    }

    void transactionRollsBackOnError()
    {
        auto db = Database::open(fresh(QStringLiteral("tx.mdb")));
        try {
            Transaction t(*db);
            db->execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A')");
            db->execute(u"INSERT INTO Orgao VALUES ('0000000001', 'B')");
            t.commit();
        } catch (const DbError &) {
        }
        QCOMPARE(db->query(u"SELECT count(*) FROM Orgao").first().at(0).toInt(), 0);
        {
            Transaction t(*db);
            db->execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A')");
            t.commit();
        }
        QCOMPARE(db->query(u"SELECT count(*) FROM Orgao").first().at(0).toInt(), 1);
    }

    // The engine may end a transaction by itself (full disk, I/O error); nothing may then run
    // on as if it were still open, since every statement would commit on its own.
    void transactionEndedByTheEngineStopsEveryLaterStatement()
    {
        auto db = Database::open(fresh(QStringLiteral("lost.mdb")));
        {
            Transaction all(*db);
            db->execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A')");
            {
                Transaction sheet(*db);
                db->executeScript(u"ROLLBACK");  // what the engine does on SQLITE_FULL
                QVERIFY(db->transactionLost());
                QVERIFY_THROWS_EXCEPTION(DbError, db->execute(u"INSERT INTO Orgao VALUES ('0000000002', 'B')"));
                QVERIFY_THROWS_EXCEPTION(DbError, db->query(u"SELECT count(*) FROM Orgao"));
                QVERIFY_THROWS_EXCEPTION(DbError, Transaction inner(*db));
                QVERIFY_THROWS_EXCEPTION(DbError, sheet.commit());
            }
            QVERIFY_THROWS_EXCEPTION(DbError, all.commit());
        }
        QVERIFY(!db->transactionLost());
        QCOMPARE(db->query(u"SELECT count(*) FROM Orgao").first().at(0).toInt(), 0);
        Transaction again(*db);
        db->execute(u"INSERT INTO Orgao VALUES ('0000000003', 'C')");
        again.commit();
        QCOMPARE(db->query(u"SELECT count(*) FROM Orgao").first().at(0).toInt(), 1);
    }

    // The machine's failures keep their numbers and are told in Portuguese, naming the file.
    void machineFailuresAreToldInPortuguese_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("full disk") << "full" << err::DiskFull
                                   << "Não há espaço no disco para gravar o arquivo \"%1\": libere espaço no disco e "
                                      "tente novamente.";
        QTest::newRow("another program reading") << "reader" << err::Locked
                                                 << "O arquivo \"%1\" está bloqueado por outro programa: feche esse "
                                                    "programa e tente novamente.";
    }

    void machineFailuresAreToldInPortuguese()
    {
        QFETCH(QString, fault);
        QFETCH(int, code);
        QFETCH(QString, text);
        const QString path = fresh(QStringLiteral("machine.mdb"));
        auto db = Database::open(path);
        std::unique_ptr<test::HeldReader> reader;
        if (fault == u"full")
            db->executeScript(u"PRAGMA max_page_count = 1");
        else
            reader = std::make_unique<test::HeldReader>(path);
        try {
            db->execute(u"INSERT INTO Orgao VALUES ('0000000001', ?)", {QString(5000, u'A')});
            QFAIL("the insert should have been refused");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), code);
            QCOMPARE(e.description(), text.arg(QDir::toNativeSeparators(path)));
        }
        QVERIFY(test::engineInAutocommit(*db));
        reader.reset();
        QCOMPARE(db->query(u"SELECT count(*) FROM Orgao").first().at(0).toInt(), 0);
    }

    // Another program reading the file refuses the commit. Whichever level or path meets the
    // refusal, the transaction is undone whole, the connection is left outside any transaction,
    // and once the reader is gone the same work commits for good.
    void refusedCommitLeavesNoTransaction_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("outermost commit") << "commit";
        QTest::newRow("outer commit after a nested one") << "nested";
        QTest::newRow("outermost given up") << "abandon";
        QTest::newRow("nested given up inside the outermost") << "nested-abandon";
    }

    void refusedCommitLeavesNoTransaction()
    {
        QFETCH(QString, path);
        const QString file = fresh(QStringLiteral("reader.mdb"));
        auto db = Database::open(file);
        db->execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A')");
        auto rows = [&db] {
            QStringList out;
            for (const Record r : db->query(u"SELECT CodigoOrgao || ' ' || NomeOrgao FROM Orgao ORDER BY 1"))
                out << r.at(0).toString();
            return out;
        };
        const QStringList before = rows();
        const DbError givenUp(err::Generic, QStringLiteral("desistência"));
        auto work = [&] {
            Transaction outer(*db);
            db->execute(u"INSERT INTO Orgao VALUES ('0000000002', 'B')");
            if (path.startsWith(u"nested")) {
                Transaction inner(*db);
                db->execute(u"UPDATE Orgao SET NomeOrgao = 'Z' WHERE CodigoOrgao = '0000000001'");
                if (path == u"nested-abandon")
                    throw givenUp;
                inner.commit();
            }
            if (path == u"abandon")
                throw givenUp;
            outer.commit();
        };
        {
            test::HeldReader reader(file);
            try {
                work();
                QFAIL("the commit should have been refused");
            } catch (const DbError &e) {
                if (path.contains(u"abandon")) {
                    QCOMPARE(e.description(), givenUp.description());
                } else {
                    QCOMPARE(e.code(), err::Locked);
                    QCOMPARE(e.description(), causeOf(e, file));
                    QVERIFY(!e.connectionReopened());
                }
            }
            QVERIFY(test::engineInAutocommit(*db));
            QVERIFY(!db->transactionLost());
            QCOMPARE(rows(), before);
        }
        if (path.contains(u"abandon"))
            path.remove(QStringLiteral("abandon"));
        work();
        db.reset();
        db = Database::open(file);
        QCOMPARE(rows(), path.startsWith(u"nested") ? strs({"0000000001 Z", "0000000002 B"})
                                                    : strs({"0000000001 A", "0000000002 B"}));
    }

    // When the engine keeps the transaction even after a plain ROLLBACK, the connection is let go
    // and opened anew at its next use, with its progress handler; the error says so, and what
    // follows runs on a clean connection.
    void transactionTheEngineKeepsReopensTheConnection()
    {
        const QString file = fresh(QStringLiteral("kept.mdb"));
        auto db = Database::open(file);
        int ticks = 0;
        db->setProgressHandler([&ticks] {
            ++ticks;
            return true;
        }, 1);
        {
            test::HeldReader reader(file);
            test::refuseRollback(*db);
            try {
                Transaction t(*db);
                db->execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A')");
                t.commit();
                QFAIL("the commit should have been refused");
            } catch (const DbError &e) {
                QCOMPARE(e.code(), err::Locked);
                QVERIFY(e.connectionReopened());
                const QString told = QStringLiteral("O arquivo \"%1\" está bloqueado por outro programa: feche esse "
                                                    "programa e tente novamente. O banco de dados foi fechado e aberto "
                                                    "de novo; nada desta operação foi gravado.")
                                         .arg(QDir::toNativeSeparators(file));
                QCOMPARE(e.description(), told);
                QCOMPARE(causeOf(e, file), told);
            }
            QVERIFY(db->isOpen());
            QVERIFY(db->autocommit());
            QVERIFY(!db->transactionLost());
        }
        ticks = 0;
        QCOMPARE(db->query(u"SELECT count(*) FROM Orgao").first().at(0).toInt(), 0);
        QVERIFY(ticks > 0);
        QVERIFY(test::engineInAutocommit(*db));
        // The new connection rolls back as any other.
        try {
            Transaction t(*db);
            db->execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A')");
            throw DbError(err::Generic, QString());
        } catch (const DbError &) {
        }
        QVERIFY(test::engineInAutocommit(*db));
        Transaction t(*db);
        db->execute(u"INSERT INTO Orgao VALUES ('0000000002', 'B')");
        t.commit();
        db.reset();
        db = Database::open(file);
        QCOMPARE(db->query(u"SELECT group_concat(NomeOrgao) FROM Orgao").first().at(0).toString(), QStringLiteral("B"));
    }

    // The outermost level can take the lock that keeps readers out before it writes anything. It
    // keeps every guarantee of the other: refused at once by another program's reader, undone
    // whole when its commit is refused or the engine ends it, nested levels undone alone.
    void exclusiveTransactionKeepsEveryGuarantee_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("another program reading when it begins") << "reader";
        QTest::newRow("commit refused") << "commit";
        QTest::newRow("transaction ended by the engine") << "ended";
        QTest::newRow("nested level given up") << "nested";
    }

    void exclusiveTransactionKeepsEveryGuarantee()
    {
        QFETCH(QString, fault);
        const QString file = fresh(QStringLiteral("exclusive.mdb"));
        auto db = Database::open(file);
        db->execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A')");
        auto work = [&](bool faulty) {
            Transaction outer(*db, Transaction::Lock::Exclusive);
            db->execute(u"INSERT INTO Orgao VALUES ('0000000002', 'B')");
            {
                Transaction inner(*db);
                db->execute(u"INSERT INTO Orgao VALUES ('0000000003', 'C')");
                if (faulty && fault == u"ended")
                    db->executeScript(u"ROLLBACK");  // what the engine does on SQLITE_FULL
                if (!faulty || fault != u"nested")
                    inner.commit();
            }
            outer.commit();
        };
        {
            std::unique_ptr<test::HeldReader> reader;
            if (fault == u"reader")
                reader = std::make_unique<test::HeldReader>(file);
            if (fault == u"commit")
                test::refuse(*db, test::Refused::Commit);
            if (fault == u"nested") {
                work(true);
                QCOMPARE(names(*db), QStringLiteral("A,B"));
                return;
            }
            try {
                work(true);
                QFAIL("the transaction should have failed");
            } catch (const DbError &e) {
                if (fault == u"reader") {
                    QCOMPARE(e.code(), err::Locked);
                    QCOMPARE(e.description(), causeOf(e, file));
                }
            }
            QVERIFY(test::engineInAutocommit(*db));
            QVERIFY(!db->transactionLost());
            QCOMPARE(names(*db), QStringLiteral("A"));
        }
        // The same work commits once the cause is gone.
        db = Database::open(file);
        work(false);
        QCOMPARE(names(*db), QStringLiteral("A,B,C"));
    }

    // A nested level given up whose undoing fails (its ROLLBACK TO or its RELEASE refused) takes
    // the whole transaction with it: the outer levels cannot commit the half that is left, and the
    // connection goes on outside any transaction.
    void nestedLevelThatCannotBeUndoneEndsTheWhole_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("exclusive");
        for (const char *f : {"ROLLBACK TO refused", "RELEASE refused"}) {
            QTest::addRow("%s", f) << QString::fromLatin1(f) << false;
            QTest::addRow("%s, outermost exclusive", f) << QString::fromLatin1(f) << true;
        }
    }

    void nestedLevelThatCannotBeUndoneEndsTheWhole()
    {
        QFETCH(QString, fault);
        QFETCH(bool, exclusive);
        const QString file = fresh(QStringLiteral("nested.mdb"));
        auto db = Database::open(file);
        db->execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A')");
        {
            Transaction outer(*db, exclusive ? Transaction::Lock::Exclusive : Transaction::Lock::Deferred);
            db->execute(u"INSERT INTO Orgao VALUES ('0000000002', 'B')");
            {
                Transaction inner(*db);
                db->execute(u"INSERT INTO Orgao VALUES ('0000000003', 'C')");
                test::refuse(*db, fault.startsWith(u"RELEASE") ? test::Refused::Release : test::Refused::RollbackTo);
            }  // given up
            test::refuseNothing(*db);
            QVERIFY(db->transactionLost());
            QVERIFY_THROWS_EXCEPTION(DbError, db->execute(u"INSERT INTO Orgao VALUES ('0000000004', 'D')"));
            QVERIFY_THROWS_EXCEPTION(DbError, outer.commit());
        }
        QVERIFY(test::engineInAutocommit(*db));
        QVERIFY(!db->transactionLost());
        QCOMPARE(names(*db), QStringLiteral("A"));
        Transaction again(*db);
        db->execute(u"INSERT INTO Orgao VALUES ('0000000005', 'E')");
        again.commit();
        QCOMPARE(names(*db), QStringLiteral("A,E"));
    }

    // A connection set aside to be opened anew, whose file cannot be opened at that moment, is
    // tried again at each later use, not lost until the program starts again.
    void failedReopenIsTriedAgainAtTheNextUse()
    {
        const QString file = fresh(QStringLiteral("reopen.mdb"));
        const QString away = file + QStringLiteral(".fora");
        auto db = Database::open(file);
        letTheConnectionGo(*db);
        QVERIFY(QFile::rename(file, away));
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                db->query(u"SELECT count(*) FROM Orgao");
                QFAIL("the file is not there");
            } catch (const DbError &e) {
                QCOMPARE(e.code(), err::DbFileNotFound);
            }
            QVERIFY(db->isOpen());
        }
        QVERIFY(QFile::rename(away, file));
        QCOMPARE(db->query(u"SELECT count(*) FROM Orgao").first().at(0).toInt(), 0);
        db->execute(u"INSERT INTO Orgao VALUES ('0000000002', 'B')");
        QCOMPARE(db->query(u"SELECT count(*) FROM Orgao").first().at(0).toInt(), 1);
    }

    // A statement still prepared when its connection is let go (a refused commit the engine keeps),
    // closed or destroyed would keep that connection, its transaction and its locks alive. It is
    // finalized with it: another connection writes at once, and the statement, used again, says
    // its database was closed.
    void statementsGoWithTheirConnection_data() { connectionEnds(); }

    void statementsGoWithTheirConnection()
    {
        QFETCH(QString, end);
        const QString file = fresh(QStringLiteral("statements.mdb"));
        auto db = Database::open(file);
        db->execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A'), ('0000000002', 'B')");
        std::optional<Statement> reading;
        auto startReading = [&] {
            reading.emplace(db->prepare(u"SELECT NomeOrgao FROM Orgao ORDER BY 1"));
            reading->start({});
            QVERIFY(reading->next());  // halfway through its rows
        };
        if (end == u"let go") {
            letTheConnectionGo(*db, startReading);
        } else {
            db->executeScript(u"BEGIN; INSERT INTO Orgao VALUES ('0000000003', 'C');");
            startReading();
            if (end == u"closed")
                db->close();
            else
                db.reset();
        }
        // Each turn of a wait for a lock, counted where the engine makes it.
        int lockWaits = 0;
        Database::setLockWaitHandler([&lockWaits] { ++lockWaits; });
        const auto counted = qScopeGuard([] { Database::setLockWaitHandler({}); });
        auto other = Database::open(file);
        other->execute(u"INSERT INTO Orgao VALUES ('0000000004', 'D')");
        QVERIFY2(lockWaits == 0, "the other connection waited for a lock");
        QCOMPARE(names(*other), QStringLiteral("A,B,D"));
        try {
            reading->next();
            QFAIL("the statement went on after its connection");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), err::HandleClosed);
        }
        reading.reset();
    }

    // A row handler may end the connection the rows come from: the walk stops after that row with
    // the closed-handle error and reads nothing more, whatever ended it.
    void rowHandlerThatEndsTheConnectionStopsTheWalk_data() { connectionEnds(); }

    void rowHandlerThatEndsTheConnectionStopsTheWalk()
    {
        QFETCH(QString, end);
        const QString file = fresh(QStringLiteral("walk.mdb"));
        auto db = Database::open(file);
        db->execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A'), ('0000000002', 'B'), ('0000000003', 'C')");
        Statement walk = db->prepare(u"SELECT NomeOrgao FROM Orgao ORDER BY 1");
        QStringList seen;
        try {
            walk.forEachRow({}, [&](const Record &r) {
                seen << r.text(u"NomeOrgao");
                if (end == u"closed")
                    db->close();
                else if (end == u"destroyed")
                    db.reset();
                else
                    letTheConnectionGo(*db);
            });
            QFAIL("the walk went on after its connection");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), err::HandleClosed);
        }
        QCOMPARE(seen, QStringList{QStringLiteral("A")});
        try {
            walk.forEachRow({}, [](const Record &) {});
            QFAIL("the statement ran again after its connection");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), err::HandleClosed);
        }
        if (end == u"let go")
            QCOMPARE(names(*db), QStringLiteral("A,B,C"));  // opened anew, nothing of the refused commit
    }

    // The hold of a file for its replacement: from the moment it is taken no other connection,
    // of this program or another, reads or writes the file, while the holder checks it and copies
    // it (byte for byte, or compacted); nothing is written to it, and every other program gets
    // the file back when the holder closes.
    void heldFileIsOnlyTheHoldersUntilItCloses()
    {
        const QString file = fresh(QStringLiteral("held.mdb"));
        auto db = Database::open(file);
        db->execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A')");
        db.reset();
        const QByteArray before = test::fileHash(file);
        auto shell = [&file](const char *statement) {
            return test::runPlainShell(file, QString::fromLatin1(statement)).output.trimmed();
        };
        if (test::runPlainShell(file, QString()).shell.isEmpty())
            QSKIP("the sqlcipher shell is not installed");
        const QString locked = QStringLiteral("database is locked");

        auto held = Database::openHeld(file);
        auto other = Database::open(fresh(QStringLiteral("other.mdb")));
        const QString copy = m_dir.filePath(QStringLiteral("held-copy.mdb"));
        const QString compacted = m_dir.filePath(QStringLiteral("held-compacted.mdb"));
        held->copyFileTo(copy);
        QCOMPARE(test::fileHash(copy), before);
        QCOMPARE(held->integrityCheck(), QStringLiteral("ok"));
        held->exportTo(compacted);
        QCOMPARE(Database::open(compacted)->query(u"SELECT NomeOrgao FROM Orgao").first().text(u"NomeOrgao"),
                 QStringLiteral("A"));
        // Another program, after all the holder did.
        QVERIFY2(shell("SELECT count(*) FROM Orgao;").contains(locked), "another program read the held file");
        QVERIFY2(shell("INSERT INTO Orgao VALUES ('0000000002', 'B');").contains(locked),
                 "another program wrote to the held file");
        // Another connection of this program.
        try {
            auto mine = Database::open(file);
            mine->execute(u"INSERT INTO Orgao VALUES ('0000000003', 'C')");
            QFAIL("a connection of this program wrote to the held file");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), err::Locked);
        }
        held.reset();
        QCOMPARE(test::fileHash(file), before);
        QCOMPARE(shell("INSERT INTO Orgao VALUES ('0000000002', 'B'); SELECT count(*) FROM Orgao;"), QStringLiteral("2"));
    }

    // Another program reading or writing the file when the hold is asked for: the hold waits as a
    // statement waits for a lock, then says the file is locked, naming it.
    void holdIsRefusedWhileAnotherProgramHasTheFile_data()
    {
        QTest::addColumn<QString>("other");
        QTest::newRow("reader") << "reader";
        QTest::newRow("writer") << "writer";
    }

    void holdIsRefusedWhileAnotherProgramHasTheFile()
    {
        QFETCH(QString, other);
        const QString file = fresh(QStringLiteral("taken.mdb"));
        std::unique_ptr<test::HeldReader> reader;
        std::unique_ptr<Database> writer;
        if (other == u"reader") {
            reader = std::make_unique<test::HeldReader>(file);
        } else {
            writer = Database::open(file);
            writer->executeScript(u"BEGIN IMMEDIATE; INSERT INTO Orgao VALUES ('0000000001', 'A');");
        }
        try {
            Database::openHeld(file);
            QFAIL("the hold should have been refused");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), err::Locked);
            QCOMPARE(e.description(), causeOf(e, file));
        }
        if (writer)
            writer->executeScript(u"COMMIT;");
        reader.reset();
        writer.reset();
        QVERIFY(Database::openHeld(file));
    }

    void valuesRoundTripVerbatim()
    {
        const QString path = fresh(QStringLiteral("values.mdb"));
        const QString nasty = QStringLiteral("D'ÁVILA \"X\"; DROP TABLE Orgao; -- | ´");
        {
            auto db = Database::open(path);
            db->execute(u"INSERT INTO Orgao VALUES (?, ?)", {QStringLiteral("0000000001"), nasty});
            db->execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, Departamento) "
                        u"VALUES (?, ?, ?, ?, ?)",
                        {QStringLiteral("0000000001"), 1, QStringLiteral("1"), QStringLiteral("2015"), QVariant()});
        }
        auto db = Database::open(path);
        const ResultSet r = db->query(u"SELECT * FROM Orgao");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.first().text(u"nomeorgao"), nasty);       // names read without regard to case
        QCOMPARE(r.first().text(u"NOMEORGAO"), nasty);
        const ResultSet p = db->query(u"SELECT * FROM Planilhas");
        QVERIFY(p.first().isNull(u"Departamento"));
        QVERIFY(p.first().isNull(u"Semestre"));
        QCOMPARE(p.first().text(u"exercicio"), QStringLiteral("2015"));
        QVERIFY_THROWS_EXCEPTION(DbError, p.first().value(u"NaoExiste"));
    }

    void storedTextIsNotPlainOnDisk()
    {
        const QString path = fresh(QStringLiteral("secret.mdb"));
        {
            auto db = Database::open(path);
            db->execute(u"INSERT INTO Orgao VALUES (?, ?)",
                        {QStringLiteral("0000000001"), QStringLiteral("PREFEITURA MUNICIPAL DE SEGREDOLANDIA")});
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(!bytes.contains("SEGREDOLANDIA"));
        QVERIFY(!bytes.contains("Orgao"));
    }

    void exportMakesAnEncryptedSoundCopy()
    {
        const QString path = fresh(QStringLiteral("export.mdb"));
        const QString copy = m_dir.filePath(QStringLiteral("export-copy.mdb"));
        auto db = Database::open(path);
        db->execute(u"INSERT INTO Orgao VALUES ('0000000001', 'ÁGUA')");
        db->exportTo(copy);
        auto c = Database::open(copy);
        QCOMPARE(c->query(u"SELECT NomeOrgao FROM Orgao").first().text(u"NomeOrgao"), QStringLiteral("ÁGUA"));
        QCOMPARE(c->integrityCheck(), QStringLiteral("ok"));
        QVERIFY(c->hasColumn(QStringLiteral("Planilhas"), QStringLiteral("demissao")));
        QVERIFY(!c->hasColumn(QStringLiteral("Planilhas"), QStringLiteral("Beneficiario")));
        QVERIFY(!QFile::exists(copy + QStringLiteral(".tmp")));
    }

    // The engine checks a whole file in one step of its program, which a progress handler never
    // sees. With a tick set, the check runs on another thread and the tick goes on being called
    // on this one all the while: a check of a few seconds (a slow disk here) makes no long run of
    // reads without a tick.
    void wholeCheckKeepsTheTickGoing_data()
    {
        QTest::addColumn<bool>("quick");
        QTest::newRow("integrity_check") << false;
        QTest::newRow("quick_check") << true;
    }

    void wholeCheckKeepsTheTickGoing()
    {
        using namespace std::chrono;
        QFETCH(bool, quick);
        const QString path = withItems(QStringLiteral("slow.mdb"), 2000);
        test::FaultyReads disk;
        auto db = Database::open(path);
        const qint64 pages = db->query(u"PRAGMA page_count").first().at(0).toLongLong();
        // Each page is read once: about 2 s in all.
        disk.slowReadsOf(QStringLiteral("slow.mdb"), milliseconds(std::max<qint64>(1, 2000 / pages)));
        std::vector<int> ticks;  // the reads made by each tick
        bool elsewhere = false;
        db->setProgressHandler([&] {
            ticks.push_back(disk.slowed().reads);
            elsewhere = elsewhere || QThread::currentThread() != thread();
            return true;
        });
        QCOMPARE(quick ? db->quickCheck() : db->integrityCheck(), QStringLiteral("ok"));
        const test::FaultyReads::Slowed slowed = disk.slowed();
        db.reset();
        QVERIFY2(slowed.last - slowed.first >= milliseconds(1500), "the check was too quick to tell");
        QVERIFY(!elsewhere);
        // A tick every 20 ms, a few reads: none for a sixth of them is a tick that stopped.
        const int run = test::longestRun(slowed, ticks);
        QVERIFY2(run <= slowed.reads / 6,
                 qPrintable(QStringLiteral("%1 of the check's %2 reads without a tick").arg(run).arg(slowed.reads)));
    }

    // What the check meets on its thread comes back as on the calling thread: its findings, or the
    // engine's failure as the same error. A tick that says stop ends it as it ends a statement,
    // and the connection goes on.
    void wholeCheckTellsWhatItMet_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("sound") << "";
        QTest::newRow("an index lost entries") << "index";
        QTest::newRow("a page cannot be read") << "read";
    }

    void wholeCheckTellsWhatItMet()
    {
        QFETCH(QString, fault);
        const QString path = withItems(QStringLiteral("met.mdb"), 200);
        if (fault == u"index")
            toolfix::loseItemIndexEntries(path, QStringLiteral("CodigoItem <= 20"));
        test::FaultyReads disk;
        auto here = Database::open(path);
        auto apart = Database::open(path);
        if (fault == u"read")
            disk.failReadsOf(QStringLiteral("met.mdb"));
        auto outcome = [](Database &db) {
            try {
                const QString found = db.integrityCheck();
                return QStringList{QStringLiteral("found"), found};
            } catch (const DbError &e) {
                return QStringList{QString::number(e.code()), e.description(), QString::number(e.engineCode())};
            }
        };
        const QStringList expected = outcome(*here);
        apart->setProgressHandler([] { return true; });
        QCOMPARE(outcome(*apart), expected);
        disk.failReadsOf(QString());
        here.reset();
        apart.reset();
        if (fault.isEmpty())
            QCOMPARE(expected, QStringList({QStringLiteral("found"), QStringLiteral("ok")}));
        else if (fault == u"index")
            QVERIFY2(expected.value(1).contains(QStringLiteral("missing from index")), qPrintable(expected.join(u'|')));
        else
            QCOMPARE(expected.value(0), QString::number(err::DiskError));
    }

    void wholeCheckStopsWhenTheTickSays()
    {
        const QString path = withItems(QStringLiteral("stop.mdb"), 500);
        test::FaultyReads disk;
        auto db = Database::open(path);
        // However the threads are scheduled, the check is under way when told to stop, and has
        // not ended: its first read waits, and the tick says stop once that read has begun; the
        // disk answers from the tick after.
        disk.slowReadsOf(QStringLiteral("stop.mdb"), std::chrono::milliseconds(0));
        disk.holdSlowedReads();
        bool told = false;
        db->setProgressHandler([&] {
            if (told)
                disk.releaseSlowedReads();
            else
                told = disk.slowed().first != std::chrono::steady_clock::time_point();
            return !told;
        });
        try {
            db->integrityCheck();
            QFAIL("the check was not stopped");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), err::Interrupted);
        }
        QVERIFY(told);
        disk.slowReadsOf(QString(), {});
        QCOMPARE(db->query(u"SELECT count(*) FROM Itens").first().at(0).toInt(), 500);
        db->setProgressHandler([] { return true; });
        QCOMPARE(db->integrityCheck(), QStringLiteral("ok"));
        db.reset();
    }

    void namesSortInPortugueseOrder()
    {
        auto db = Database::open(fresh(QStringLiteral("order.mdb")));
        const QStringList names{QStringLiteral("BANCO"), QStringLiteral("ÁGUA"), QStringLiteral("ESCOLA"),
                                QStringLiteral("ÉDEN"), QStringLiteral("AGUA"), QStringLiteral("CÂMARA"),
                                QStringLiteral("ZOO"), QStringLiteral("ÇA")};
        int i = 0;
        for (const QString &n : names)
            db->execute(u"INSERT INTO Orgao VALUES (?, ?)", {QStringLiteral("%1").arg(++i, 10, 10, QLatin1Char('0')), n});
        QStringList got;
        for (const Record r : db->query(u"SELECT NomeOrgao FROM Orgao ORDER BY NomeOrgao COLLATE PTBR"))
            got << r.text(u"NomeOrgao");
        QCOMPARE(got, (QStringList{QStringLiteral("AGUA"), QStringLiteral("ÁGUA"), QStringLiteral("BANCO"),
                                   QStringLiteral("ÇA"), QStringLiteral("CÂMARA"), QStringLiteral("ÉDEN"),
                                   QStringLiteral("ESCOLA"), QStringLiteral("ZOO")}));
        // Different names never compare equal, so the register's duplicate check stays exact.
        QCOMPARE(db->query(u"SELECT count(*) FROM Orgao WHERE NomeOrgao = 'AGUA'").first().at(0).toInt(), 1);
        QVERIFY(comparePtBr(u"ÁGUA", u"AGUA") != 0);
    }

    // The engine's collation compares the stored UTF-8 texts in the order of comparePtBr.
    void collationOfStoredTexts_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        const QList<std::pair<const char *, const char *>> pairs{
            {"ANA", "ANA"}, {"ANA", "ANB"}, {"ana", "ANB"}, {"ANA", "ANA MARIA"}, {"\xc3\x81" "GUA", "AGUA"},
            {"AGUA", "\xc3\x81" "GUA"}, {"JOS\xc3\x89", "JOSE"}, {"JOS\xc3\x89 A", "JOSE B"}, {"Z\xc3\x89", "\xc3\x81" "BACO"},
            {"\xc3\x87" "A", "CB"}, {"N\xc2\xba 5", "N\xc2\xaa 5"}, {"\xe2\x82\xac", "E"}, {"\xff", "A"}, {"", "A"}};
        for (const auto &[a, b] : pairs)
            QTest::addRow("%s | %s", a, b) << QByteArray(a) << QByteArray(b);
    }

    void collationOfStoredTexts()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        auto sign = [](int v) { return (v > 0) - (v < 0); };
        const int expected = sign(comparePtBr(QString::fromUtf8(a), QString::fromUtf8(b)));
        QCOMPARE(sign(comparePtBrUtf8(a.constData(), a.size(), b.constData(), b.size())), expected);
        QCOMPARE(sign(comparePtBrUtf8(b.constData(), b.size(), a.constData(), a.size())), -expected);
    }

    void caseInsensitiveProgramFolder()
    {
        QTemporaryDir dir;
        ProgramFolder::setRoot(dir.path());
        QFile f(dir.filePath(QStringLiteral("Rur.mdb")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        QCOMPARE(ProgramFolder::path(QStringLiteral("rur.mdb")), dir.filePath(QStringLiteral("Rur.mdb")));
        QCOMPARE(ProgramFolder::path(QStringLiteral("\\RUR.mdb")), dir.filePath(QStringLiteral("Rur.mdb")));
        QVERIFY(ProgramFolder::exists(QStringLiteral("RUR.MDB")));
        QVERIFY(!ProgramFolder::exists(QStringLiteral("Duv5.0.mdb")));
        QCOMPARE(ProgramFolder::path(QStringLiteral("Novo.mdb")), dir.filePath(QStringLiteral("Novo.mdb")));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
