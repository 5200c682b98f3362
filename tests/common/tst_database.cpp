#include "common/collation.h"
#include "common/database.h"
#include "common/failuretext.h"
#include "common/programfolder.h"
#include "common/schema.h"
#include "fixtures.h"
#include "reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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
