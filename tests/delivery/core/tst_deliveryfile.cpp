#include "deliveryfixture.h"
#include "common/schema.h"
#include "delivery/core/deliverydeclaration.h"
#include "scripted.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace velkor;
using namespace velkor::delivery;
using namespace delfix;

class TestDeliveryFile : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    std::unique_ptr<test::TempProgramFolder> m_folder;

    DeliverySelection selection(const QList<qint32> &sheets) const
    {
        return DeliverySelection{Body, state().NomeOrgaoAtual, sheets};
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<test::TempProgramFolder>(false);
        m_folder->openState();
        selectBody(QStringLiteral("PREFEITURA D'ÁVILA"));
    }

    void cleanup()
    {
        m_folder.reset();
        test::verifyFinished(m_services);
    }

    void writesTheSelectedRowsAsTheCourtReceivesThem()
    {
        Database &db = state().db();
        // A worksheet with every column set, Semestre among them, and one with Null texts.
        db.execute(u"INSERT INTO Planilhas VALUES (?, 1, '7', '2023', 'X', 'PROFESSOR', '12/2023', '2023-03-01', '5', "
                   u"'2023-04-01', NULL, 'LEI 1', '30', 'ANA', 'BIA', 'NAO', NULL, 'P-9')",
                   {Body});
        addSheet(Body, 2, QStringLiteral("1"), QStringLiteral("2024"));
        addSheet(Body, 3, QStringLiteral("8"), QStringLiteral("2024"), QString::fromUtf16(DeclaracaoSemBaixa));
        addSheet(Body, 4, QStringLiteral("3"), QStringLiteral("2024"));  // not selected
        addSheet(OtherBody, 2, QStringLiteral("1"), QStringLiteral("2024"));
        db.execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, "
                   u"NumeroDocumento, DataUm, DataDois, Observacao) VALUES (?, 2, 2, NULL, ?, '12345678901', NULL, "
                   u"'2020-05-06', NULL)",
                   {Body, QStringLiteral("D'ÁVILA \"JR\"")});
        addPerson(Body, 2, 1, QStringLiteral("10987654321"));
        db.execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, "
                   u"NumeroDocumento, Beneficiario, OutrosBeneficiarios) VALUES (?, 3, 1, 7, 'X', '1', '', '')",
                   {Body});
        addPerson(Body, 4, 1, QStringLiteral("55555555555"));
        addPerson(OtherBody, 2, 1, QStringLiteral("66666666666"));
        for (const char16_t *date : {u"2021-01-02", u"2020-01-02"})
            db.execute(u"INSERT INTO Apostilas VALUES (?, 2, 2, ?)", {Body, QString::fromUtf16(date)});
        db.execute(u"INSERT INTO Apostilas VALUES (?, 2, 1, NULL)", {Body});
        db.execute(u"INSERT INTO Apostilas VALUES (?, 4, 1, '2019-01-01')", {Body});

        QList<qint64> progress;
        // Worksheet 9 is gone from the database: skipped.
        writeDeliveryFile(db, selection({3, 2, 9, 1}), [&progress](qint64 done, qint64) { progress << done; });

        QVERIFY(!QFileInfo::exists(workPath()));
        auto out = openDelivery();
        QCOMPARE(out->query(u"SELECT CodigoOrgao || '|' || NomeOrgao AS o FROM Orgao").first().text(u"o"),
                 QString(Body + QStringLiteral("|PREFEITURA D'ÁVILA")));
        QCOMPARE(out->query(u"SELECT count(*) FROM Orgao").first().at(0).toInt(), 1);
        QCOMPARE(sheetsOf(*out), QStringList({QStringLiteral("8/2024"), QStringLiteral("1/2024"), QStringLiteral("7/2023")}));

        const Record full = out->query(u"SELECT * FROM Planilhas WHERE CodigoPlanilha = 1").first();
        QVERIFY(full.isNull(u"Semestre"));
        QCOMPARE(full.text(u"NumeroConcursoSelecao"), QStringLiteral("12/2023"));
        QCOMPARE(full.text(u"DataHomologacao"), QStringLiteral("2023-03-01"));
        QVERIFY(full.isNull(u"DataFinalValidade"));
        QCOMPARE(full.text(u"DiasPrazoMaximo"), QStringLiteral("30"));
        QCOMPARE(full.text(u"ProcessoInterno"), QStringLiteral("P-9"));
        QVERIFY(!full.isNull(u"Departamento"));
        QCOMPARE(full.text(u"Departamento"), QString());
        const Record sparse = out->query(u"SELECT * FROM Planilhas WHERE CodigoPlanilha = 2").first();
        for (const char16_t *text : {u"CargoFuncao", u"NumeroVagas", u"Elaborador", u"Demissao", u"ProcessoInterno"})
            QVERIFY2(!sparse.isNull(text) && sparse.text(text).isEmpty(), qPrintable(QString::fromUtf16(text)));
        QVERIFY(sparse.isNull(u"DataHomologacao"));

        // Items by code; Null numbers and dates stay Null, Null texts become empty, quotes arrive intact.
        const ResultSet items = out->query(u"SELECT * FROM Itens WHERE CodigoPlanilha = 2 ORDER BY rowid");
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].number(u"CodigoItem"), 1);
        const Record second = items[1];
        QCOMPARE(second.text(u"Nome"), QStringLiteral("D'ÁVILA \"JR\""));
        QVERIFY(second.isNull(u"OrdemClassificacao"));
        QVERIFY(second.isNull(u"DataUm"));
        QCOMPARE(second.text(u"DataDois"), QStringLiteral("2020-05-06"));
        QVERIFY(!second.isNull(u"Observacao"));
        QVERIFY(second.isNull(u"DataDemissao"));

        // A declaration's placeholder carries its key alone.
        const Record placeholder = out->query(u"SELECT * FROM Itens WHERE CodigoPlanilha = 3").first();
        QCOMPARE(placeholder.number(u"CodigoItem"), 1);
        QCOMPARE(placeholder.number(u"OrdemClassificacao"), 0);
        for (const char16_t *column : {u"Nome", u"NumeroDocumento", u"Beneficiario", u"OutrosBeneficiarios"})
            QVERIFY2(placeholder.isNull(column), qPrintable(QString::fromUtf16(column)));

        QCOMPARE(out->query(u"SELECT count(*) FROM Itens").first().at(0).toInt(), 3);
        const ResultSet dates = out->query(u"SELECT CodigoItem, DataApostilamento FROM Apostilas ORDER BY rowid");
        QCOMPARE(dates.size(), 3);
        QCOMPARE(dates[0].text(u"DataApostilamento"), QStringLiteral("2021-01-02"));
        QVERIFY(dates[2].isNull(u"DataApostilamento"));
        QCOMPARE(progress.last(), 3);
        QCOMPARE(out->integrityCheck(), QStringLiteral("ok"));
        // The template's format: the same tables and indexes.
        const QString schema = QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
        const ResultSet delivered = out->query(schema);
        const ResultSet empty = Database::open(m_folder->path(QStringLiteral("Duv5.0.mdb")))->query(schema);
        QCOMPARE(delivered.size(), empty.size());
        for (int i = 0; i < empty.size(); ++i)
            QCOMPARE(delivered.rowValues(i), empty.rowValues(i));
    }

    void opensOnlyWithTheSystemsPassword()
    {
        addSheet(Body, 1, QStringLiteral("1"), QStringLiteral("2024"));
        writeDeliveryFile(state().db(), selection({1}));
        try {
            Database::openWithKey(deliveryPath(), QByteArrayLiteral("outra senha"));
            QFAIL("opened with another password");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), err::WrongPassword);
        }
        QCOMPARE(sheetsOf(*openDelivery()), QStringList{QStringLiteral("1/2024")});
    }

    // The first failure ends the writing: a statement refused, or one after which the engine
    // ended the whole transaction by itself (as on a full disk).
    void aFailureLeavesTheOlderFileAndNoWorkCopy_data()
    {
        QTest::addColumn<QString>("raise");
        QTest::newRow("statement refused") << "ABORT";
        QTest::newRow("transaction ended by the engine") << "ROLLBACK";
    }
    void aFailureLeavesTheOlderFileAndNoWorkCopy()
    {
        QFETCH(QString, raise);
        addSheet(Body, 1, QStringLiteral("1"), QStringLiteral("2024"));
        addPerson(Body, 1, 1, QStringLiteral("12345678901"));
        addSheet(Body, 2, QStringLiteral("1"), QStringLiteral("2025"));
        addPerson(Body, 2, 1, QStringLiteral("12345678902"));
        writeDeliveryFile(state().db(), selection({1}));
        const QByteArray before = test::fileHash(deliveryPath());
        {
            // A template that refuses the second worksheet's items makes the filling fail halfway.
            auto tmpl = Database::open(m_folder->path(QStringLiteral("Duv5.0.mdb")));
            tmpl->executeScript(QString(u"CREATE TRIGGER recusa BEFORE INSERT ON Itens WHEN NEW.CodigoPlanilha = 2 "
                                        u"BEGIN SELECT RAISE(" + raise + u", 'recusado'); END;"));
        }
        try {
            writeDeliveryFile(state().db(), selection({1, 2}));
            QFAIL("the writing did not fail");
        } catch (const DbError &e) {
            QVERIFY(e.description().contains(QStringLiteral("recusado")));
        }
        QCOMPARE(test::fileHash(deliveryPath()), before);
        QVERIFY(!QFileInfo::exists(workPath()));
        QVERIFY(!state().BancoEnvio);
    }

    void aFolderInTheFilesPlaceIsReported()
    {
        addSheet(Body, 1, QStringLiteral("1"), QStringLiteral("2024"));
        QVERIFY(QDir(m_folder->root()).mkdir(QStringLiteral("revezeda.vrd")));
        QVERIFY_THROWS_EXCEPTION(CodedError, writeDeliveryFile(state().db(), selection({1})));
        QVERIFY(QFileInfo(m_folder->path(QStringLiteral("revezeda.vrd"))).isDir());
        QVERIFY(!QFileInfo::exists(workPath()));
    }

    void duplicateDocuments_data()
    {
        QTest::addColumn<QVariant>("document");
        QTest::addColumn<QString>("otherBody");     // where a second item with that number is; "" none
        QTest::addColumn<bool>("declaration");      // the selected worksheet is a declaration
        QTest::addColumn<bool>("duplicate");
        const QVariant pis = QStringLiteral("12345678901");
        QTest::newRow("number held in another body") << pis << OtherBody << false << true;
        QTest::newRow("number held in an unselected worksheet of the body") << pis << Body << false << true;
        QTest::newRow("number held once") << pis << QString() << false << false;
        QTest::newRow("empty numbers") << QVariant(QStringLiteral("")) << OtherBody << false << false;
        QTest::newRow("blank numbers") << QVariant(QStringLiteral("   ")) << OtherBody << false << false;
        QTest::newRow("Null numbers") << QVariant() << OtherBody << false << false;
        QTest::newRow("declaration placeholders") << pis << OtherBody << true << false;
    }
    void duplicateDocuments()
    {
        QFETCH(QVariant, document);
        QFETCH(QString, otherBody);
        QFETCH(bool, declaration);
        QFETCH(bool, duplicate);
        addSheet(Body, 1, QStringLiteral("9"), QStringLiteral("2024"),
                 declaration ? QVariant(QString::fromUtf16(DeclaracaoSemBaixa)) : QVariant());
        addPerson(Body, 1, 1, document);
        addSheet(Body, 2, QStringLiteral("1"), QStringLiteral("2024"));
        addPerson(Body, 2, 1, QStringLiteral("99999999999"));
        if (!otherBody.isEmpty()) {
            addSheet(otherBody, 5, QStringLiteral("1"), QStringLiteral("2020"));
            addPerson(otherBody, 5, 1, document);
        }
        QCOMPARE(hasDuplicateDocuments(state().db(), Body, {1, 2}), duplicate);
    }

    void declarationIsNumberedOverAllKindsWithItsPlaceholder()
    {
        Database &db = state().db();
        addSheet(Body, 12, QStringLiteral("1"), QStringLiteral("2020"));
        addSheet(OtherBody, 40, QStringLiteral("1"), QStringLiteral("2020"));
        QCOMPARE(createEmptyDeclaration(db, Body, QStringLiteral("9"), QStringLiteral("2024")), std::optional<qint32>(13));
        QCOMPARE(createEmptyDeclaration(db, Body, QStringLiteral("8"), QStringLiteral("2024")), std::optional<qint32>(14));
        const Record sheet = db.query(u"SELECT * FROM Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = 13", {Body}).first();
        QCOMPARE(sheet.text(u"ModeloPlanilha"), QStringLiteral("9"));
        QCOMPARE(sheet.text(u"Exercicio"), QStringLiteral("2024"));
        QCOMPARE(sheet.text(u"CargoFuncao"), QString::fromUtf16(DeclaracaoSemBaixa));
        QCOMPARE(sheet.text(u"Demissao"), QStringLiteral("SIM"));
        QVERIFY(sheet.isNull(u"Elaborador"));
        const ResultSet items = db.query(u"SELECT * FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = 13", {Body});
        QCOMPARE(items.size(), 1);
        const Record item = items.first();
        QCOMPARE(item.number(u"CodigoItem"), 1);
        for (const char16_t *column : {u"OrdemClassificacao", u"Nome", u"NumeroDocumento", u"DataUm", u"Observacao",
                                       u"DataDemissao"})
            QVERIFY2(item.isNull(column), qPrintable(QString::fromUtf16(column)));
        QCOMPARE(item.value(u"Beneficiario"), QVariant(QStringLiteral("")));
        QCOMPARE(item.value(u"OutrosBeneficiarios"), QVariant(QStringLiteral("")));

        // A worksheet of that kind and exercise already there: nothing written.
        QCOMPARE(createEmptyDeclaration(db, Body, QStringLiteral("9"), QStringLiteral("2024")), std::nullopt);
        QCOMPARE(db.query(u"SELECT count(*) FROM Planilhas").first().at(0).toInt(), 4);
    }

    void declarationIsAllOrNothing()
    {
        Database &db = state().db();
        db.executeScript(u"CREATE TRIGGER recusa BEFORE INSERT ON Itens BEGIN SELECT RAISE(ABORT, 'recusado'); END;");
        QVERIFY_THROWS_EXCEPTION(DbError, createEmptyDeclaration(db, Body, QStringLiteral("8"), QStringLiteral("2024")));
        QCOMPARE(db.query(u"SELECT count(*) FROM Planilhas").first().at(0).toInt(), 0);
    }

    void aPlainSqlcipherShellReadsTheFile()
    {
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
        if (shell.isEmpty())
            QSKIP("no sqlcipher shell installed");
        addSheet(Body, 1, QStringLiteral("1"), QStringLiteral("2024"));
        addPerson(Body, 1, 1, QStringLiteral("12345678901"), QStringLiteral("JOÃO"));
        writeDeliveryFile(state().db(), selection({1}));
        QProcess p;
        p.start(shell, {deliveryPath()});
        QVERIFY(p.waitForStarted());
        p.write(QByteArray("PRAGMA key = '" + databaseKey() + "';\n"
                           "PRAGMA cipher_page_size = 1024;\nPRAGMA kdf_iter = 64000;\nPRAGMA cipher_use_hmac = ON;\n"
                           "SELECT Nome FROM Itens;\nSELECT count(*) FROM Planilhas;\nPRAGMA integrity_check;\n"));
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished());
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList({QStringLiteral("JOÃO"), QStringLiteral("1"), QStringLiteral("ok")}));
    }
};

QTEST_MAIN(TestDeliveryFile)
#include "tst_deliveryfile.moc"
