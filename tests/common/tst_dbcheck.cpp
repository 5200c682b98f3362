/*
 * Tests the start-up check of the working rur.mdb file, and the probe and upgrade behind it,
 * through a Qt Test class whose slots build a file in a fresh temporary program folder, run the
 * check, and then compare the outcome, the messages shown and the file's hash. init makes a new
 * folder before each test. cleanup drops the folder and hands the scripted services to
 * test::verifyFinished, so each test queues its expected messages on m_services before it runs the
 * check. writeOldFile builds files in an older column shape, and workFiles lists the work copies
 * left behind. probeFailureText turns a thrown DbError into the text the start-up reports.
 */
#include "common/database.h"
#include "common/dbcheck.h"
#include "common/failuretext.h"
#include "common/programfolder.h"
#include "common/schema.h"
#include "common/state.h"
#include "fixtures.h"
#include "rows.h"
#include "scripted.h"
#include "toolfixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>

using namespace velkor;

namespace {

// The upgrade warning on its own; the missing-column and failed-upgrade tests expect exactly this,
// while the short-code upgrade expects Notice, which appends one sentence to it.
const QString MessageA = QStringLiteral(
    "O banco de dados está corrompido ou desatualizado, será efetuado uma tentativa para recuperá-lo. Se essa "
    "mensagem for exibida novamente, favor efetuar os procedimentos de segurança dos dados e reinstalar o sistema.");
const QString Notice = MessageA + QStringLiteral(" Esse processamento pode demorar alguns minutos.");
// Expected only when the file has items but no worksheets; the file is then left untouched and the
// outcome is Refused.
const QString Refusal = QStringLiteral(
    "O Banco de dados não está completo. Por favor, providencie outra cópia do banco de dados. O Velkor será finalizado.");

// Which column pairs writeOldFile keeps; the default keeps both pairs, so Shape{} gives every
// current column name.
struct Shape {
    // False drops Demissao and DataDemissao from whichever tables have them.
    bool demissao = true;
    // False drops Departamento and ProcessoInterno from whichever tables have them.
    bool departamento = true;
};

// Writes rur.mdb in an older shape: the current tables less the columns the shape lacks.
void writeOldFile(const QString &path, Shape shape)
{
    // The fixture folder already holds a rur.mdb (tests that skip writeOldFile open it directly),
    // so it is removed before Create builds the file from nothing.
    QFile::remove(path);
    auto db = Database::open(path, Database::OpenMode::Create);
    // The tables get bare column names with no types, keys or constraints, so tests can insert
    // duplicate worksheets that a current file would reject.
    for (const TableDef *t : allTables()) {
        QStringList cols;
        for (int i = 0; i < t->columnCount(); ++i) {
            const QString c = t->columnName(i);
            // The filter goes by column name in every table, so Demissao in Planilhas and
            // DataDemissao in Itens drop together.
            if (!shape.demissao && (c == QLatin1String("Demissao") || c == QLatin1String("DataDemissao")))
                continue;
            if (!shape.departamento && (c == QLatin1String("Departamento") || c == QLatin1String("ProcessoInterno")))
                continue;
            cols << c;
        }
        // With Shape{false, false}, for example, Planilhas is created with every current column
        // except Demissao, Departamento and ProcessoInterno.
        db->executeScript(QString(QStringLiteral("CREATE TABLE ") + QString::fromUtf16(t->name) + u'(' +
                                  cols.join(u',') + QStringLiteral(");")));
    }
}

}  // namespace

class TestDbCheck : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    // Recreated by init for every test, so no file or work copy carries over between tests.
    std::unique_ptr<test::TempProgramFolder> m_folder;

    QString rur() const { return m_folder->path(QStringLiteral("rur.mdb")); }
    // Reports which of the five work-file names the check may create still exist in the folder;
    // most tests require the list to be empty after a check, and a failed upgrade leaves only the
    // original copy.
    QStringList workFiles() const
    {
        QStringList left;
        for (const char16_t *n : {ProbeCopyName, OriginalCopyName, UpgradeSourceName, UpgradeTargetName, CompactedName}) {
            if (QFile::exists(m_folder->path(QString::fromUtf16(n))))
                left << QString::fromUtf16(n);
        }
        return left;
    }
    // Opens the working database and then checks it; hooks default to none, and only the lock test
    // passes any.
    CheckOutcome runCheck(const ProbeHooks &hooks = {})
    {
        openWorkingDatabase();
        return checkWorkingDatabase(hooks);
    }
    // What the start-up tells of the probe's failure (after "Falha no Sistema - "): the failure
    // as it names its file. Empty, and the test failed, when nothing was thrown.
    static QString probeFailureText(const std::function<void()> &probe)
    {
        try {
            probe();
        } catch (const DbError &e) {
            // A DbError that names no file gets a marker prefix, so a comparison against an
            // expected text that names the file fails visibly.
            return e.file().isEmpty() ? QStringLiteral("(no file named) ") + e.description() : failureCause(e, e.file());
        }
        // qFail records the failure and the empty string is returned only so the comparison in the
        // caller can run.
        QTest::qFail("the probe's failure was not thrown", __FILE__, __LINE__);
        return QString();
    }
    // A working file of the current shape with a body whose termination worksheet has every
    // column an upgrade would lose filled in.
    void writeTerminationBody()
    {
        // Opened without Create on the fixture file, so it has the current shape and columns.
        auto db = Database::open(rur());
        test::insertRow(*db, "Orgao", {{"CodigoOrgao", test::Body}, {"NomeOrgao", QStringLiteral("PREFEITURA")}});
        test::insertRow(*db, "Planilhas",
                        {{"CodigoOrgao", test::Body}, {"CodigoPlanilha", 1}, {"ModeloPlanilha", QStringLiteral("8")},
                         {"Exercicio", QStringLiteral("2015")}, {"Semestre", QStringLiteral("1")},
                         {"CargoFuncao", QStringLiteral("GARI")}, {"Demissao", QStringLiteral("SIM")},
                         {"Departamento", QStringLiteral("OBRAS")}, {"ProcessoInterno", QStringLiteral("77/2015")}});
        test::insertRow(*db, "Itens",
                        {{"CodigoOrgao", test::Body}, {"CodigoPlanilha", 1}, {"CodigoItem", 1}, {"Nome", QStringLiteral("ANA")},
                         {"DataUm", QStringLiteral("2001-02-03")}, {"DataDemissao", QStringLiteral("2015-06-07")},
                         {"Beneficiario", QStringLiteral("B")}});
    }

private slots:
    // The folder is created per test; its constructor arguments are taken as they stand.
    void init() { m_folder = std::make_unique<test::TempProgramFolder>(false, true); }
    void cleanup()
    {
        // The folder goes first, then the scripted services are checked for what the test left
        // unfinished.
        m_folder.reset();
        test::verifyFinished(m_services);
    }

    void emptyDatabaseIsNeitherProbedNorUpgraded()
    {
        // An old-shape file with no rows at all: the check finds it Current, shows no message and
        // changes no byte.
        writeOldFile(rur(), Shape{false, false});
        const QByteArray before = test::fileHash(rur());
        QCOMPARE(runCheck(), CheckOutcome::Current);
        QCOMPARE(test::fileHash(rur()), before);
    }

    // A current file with one body, worksheet and item must come out Current with the same hash,
    // no work files and the working connection closed.
    void currentFileIsLeftByteIdentical()
    {
        {
            auto db = Database::open(rur());
            db->execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A')");
            db->execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio) VALUES ('0000000001', 1, '1', '2015')");
            db->execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, Nome) VALUES ('0000000001', 1, 1, 'X')");
        }
        const QByteArray before = test::fileHash(rur());
        QCOMPARE(runCheck(), CheckOutcome::Current);
        QCOMPARE(test::fileHash(rur()), before);
        QVERIFY(workFiles().isEmpty());
        // After the check, the state's BancoDados connection must be closed.
        QVERIFY(!state().BancoDados->isOpen());
    }

    void shortCodesAreUpgradedWithTheirRows()
    {
        // Every column is present but there are no keys, so the short code '1' and the duplicate
        // rows below can be stored.
        writeOldFile(rur(), Shape{});
        {
            auto db = Database::open(rur());
            // Doubled single quotes and embedded double quotes check that text survives the copy
            // intact.
            db->execute(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES ('1', 'D''ÁVILA \"X\"')");
            db->execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, Departamento, Demissao) "
                        u"VALUES ('1', 1, '1', '2015', 'DEP ''1''', NULL)");
            // The same worksheet twice: copied once.
            db->execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, Departamento, Demissao) "
                        u"VALUES ('1', 1, '1', '2015', 'DEP ''1''', NULL)");
            // A declaration worksheet with no items, which the upgrade must give a placeholder
            // item.
            db->execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, CargoFuncao, Demissao) "
                        u"VALUES ('1', 2, '9', '2014', 'NÃO HOUVE BAIXA NESTE EXERCÍCIO', 'SIM')");
            db->execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, Demissao) "
                        u"VALUES ('1', 3, '9', '2014', 'SIM')");
            db->execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, DataUm, Beneficiario) "
                        u"VALUES ('1', 1, 1, 1, 'ANA', '2010-03-15', 'B')");
            db->execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, DataUm, DataDemissao) "
                        u"VALUES ('1', 3, 1, 1, 'BIA', '2001-02-01', '2014-05-06')");
            // Two addenda for the same item; both are copied, giving the count of 2 checked later.
            db->execute(u"INSERT INTO Apostilas VALUES ('1', 1, 1, '2011-12-01')");
            db->execute(u"INSERT INTO Apostilas VALUES ('1', 1, 1, '2010-03-15')");
            // Rows of a worksheet whose body is not registered are not copied.
            db->execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio) VALUES ('7', 1, '1', '2015')");
        }
        // The upgrade warning with the extra sentence is the one expected here.
        m_services.messages.expect(Notice);
        QCOMPARE(runCheck(), CheckOutcome::Upgraded);
        QVERIFY2(workFiles().isEmpty(), qPrintable(workFiles().join(u',')));

        auto db = Database::open(rur());
        // The short code '1' is padded to ten digits, giving '0000000001'.
        QCOMPARE(db->query(u"SELECT CodigoOrgao, NomeOrgao FROM Orgao").first().text(u"CodigoOrgao"), QStringLiteral("0000000001"));
        QCOMPARE(db->query(u"SELECT NomeOrgao FROM Orgao").first().text(u"NomeOrgao"), QStringLiteral("D'ÁVILA \"X\""));
        // Five worksheet rows become 3: the duplicate of worksheet 1 collapses, and the row of
        // unregistered body '7' is dropped.
        QCOMPARE(db->query(u"SELECT count(*) FROM Planilhas").first().at(0).toInt(), 3);
        QCOMPARE(db->query(u"SELECT count(*) FROM Planilhas WHERE CodigoOrgao = '0000000001'").first().at(0).toInt(), 3);
        const Record p1 = db->query(u"SELECT * FROM Planilhas WHERE CodigoPlanilha = 1").first();
        QCOMPARE(p1.text(u"Departamento"), QStringLiteral("DEP '1'"));
        QCOMPARE(p1.text(u"Exercicio"), QStringLiteral("2015"));
        const Record i1 = db->query(u"SELECT * FROM Itens WHERE CodigoPlanilha = 1").first();
        QCOMPARE(i1.text(u"CodigoOrgao"), QStringLiteral("0000000001"));
        QCOMPARE(i1.text(u"DataUm"), QStringLiteral("2010-03-15"));
        // Beneficiario is set in the old row but comes back null after the upgrade.
        QVERIFY(i1.isNull(u"Beneficiario"));  // not copied
        const Record term = db->query(u"SELECT * FROM Itens WHERE CodigoPlanilha = 3").first();
        QCOMPARE(term.text(u"DataDemissao"), QStringLiteral("2014-05-06"));
        QCOMPARE(term.text(u"DataUm"), QStringLiteral("2001-02-01"));
        QCOMPARE(db->query(u"SELECT count(*) FROM Apostilas WHERE CodigoOrgao = '0000000001' AND CodigoItem = 1")
                     .first().at(0).toInt(), 2);
        // The declaration without items got its placeholder.
        const ResultSet ph = db->query(u"SELECT * FROM Itens WHERE CodigoPlanilha = 2");
        // Exactly one placeholder item: CodigoItem 1, OrdemClassificacao 0, an empty Nome and a
        // null DataUm.
        QCOMPARE(ph.size(), 1);
        QCOMPARE(ph.first().number(u"CodigoItem"), 1);
        QCOMPARE(ph.first().number(u"OrdemClassificacao"), 0);
        QCOMPARE(ph.first().text(u"Nome"), QString());
        QVERIFY(ph.first().isNull(u"DataUm"));
        QCOMPARE(db->integrityCheck(), QStringLiteral("ok"));

        // The upgraded file passes the next check untouched.
        db.reset();
        // Rehashed after the connection is released, so the second check is compared against the
        // upgraded file.
        const QByteArray after = test::fileHash(rur());
        QCOMPARE(runCheck(), CheckOutcome::Current);
        QCOMPARE(test::fileHash(rur()), after);
    }

    void missingColumnsComeBackNull_data()
    {
        // Both rows lack Departamento; the first also lacks Demissao.
        QTest::addColumn<bool>("demissao");
        QTest::addColumn<bool>("departamento");
        QTest::newRow("without Demissao") << false << false;
        QTest::newRow("with Demissao, without Departamento") << true << false;
    }

    void missingColumnsComeBackNull()
    {
        QFETCH(bool, demissao);
        QFETCH(bool, departamento);
        writeOldFile(rur(), Shape{demissao, departamento});
        {
            auto db = Database::open(rur());
            db->execute(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES ('0000000002', 'B')");
            // The code is already ten digits long, so padding alone would not trigger an upgrade;
            // the missing columns do.
            db->execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio) VALUES ('0000000002', 4, '9', '2012')");
            db->execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, Nome) VALUES ('0000000002', 4, 1, 'C')");
            // Demissao is set only when the old file has the column.
            if (demissao)
                db->execute(u"UPDATE Planilhas SET Demissao = 'SIM'");
        }
        // This path expects the shorter warning, without the sentence about time.
        m_services.messages.expect(MessageA);
        QCOMPARE(runCheck(), CheckOutcome::Upgraded);
        auto db = Database::open(rur());
        const Record p = db->query(u"SELECT * FROM Planilhas").first();
        QCOMPARE(p.number(u"CodigoPlanilha"), 4);
        // Demissao survives only if the old file had it; Departamento and ProcessoInterno come
        // back null in both rows.
        QCOMPARE(p.isNull(u"Demissao"), !demissao);
        QVERIFY(p.isNull(u"Departamento"));
        QVERIFY(p.isNull(u"ProcessoInterno"));
        // DataDemissao is never filled in either row, so it is null whether or not the old file
        // had the column.
        QVERIFY(db->query(u"SELECT * FROM Itens").first().isNull(u"DataDemissao"));
        QVERIFY(workFiles().isEmpty());
    }

    void incompleteFiles_data()
    {
        // True gives a file with items but no worksheets; false gives a worksheet with no items.
        QTest::addColumn<bool>("itemsWithoutWorksheets");
        QTest::newRow("items without worksheets: refused") << true;
        QTest::newRow("worksheets without items: accepted") << false;
    }

    void incompleteFiles()
    {
        QFETCH(bool, itemsWithoutWorksheets);
        {
            auto db = Database::open(rur());
            db->execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A')");
            if (itemsWithoutWorksheets)
                db->execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem) VALUES ('0000000001', 1, 1)");
            else
                db->execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio) VALUES ('0000000001', 1, '1', '2015')");
        }
        const QByteArray before = test::fileHash(rur());
        // Only the refused case shows a message; the accepted one stays silent and reports
        // Current.
        if (itemsWithoutWorksheets)
            m_services.messages.expect(Refusal);
        QCOMPARE(runCheck(), itemsWithoutWorksheets ? CheckOutcome::Refused : CheckOutcome::Current);
        // In both cases the file keeps its bytes and no work file is left.
        QCOMPARE(test::fileHash(rur()), before);
        QVERIFY(workFiles().isEmpty());
    }

    void failedUpgradeLeavesTheWorkingFile()
    {
        // Two worksheets that differ but share a key cannot both be copied.
        writeOldFile(rur(), Shape{false, false});
        {
            auto db = Database::open(rur());
            db->execute(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES ('0000000001', 'A')");
            db->execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio) VALUES ('0000000001', 1, '1', '2015')");
            // Same body and worksheet number as the row above but a different model and year, so
            // the rows do not collapse and the second insert fails on the upgraded table's key.
            db->execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio) VALUES ('0000000001', 1, '0', '2016')");
            db->execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem) VALUES ('0000000001', 1, 1)");
        }
        const QByteArray before = test::fileHash(rur());
        // The warning comes first, then the error that names the worksheet, the body code and the
        // underlying constraint text.
        m_services.messages.expect(MessageA);
        m_services.messages.expect(QStringLiteral(
            "Erro: 3022-registro repetido na atualização: Planilha 1 do Órgão/Entidade de código \"0000000001\" "
            "(UNIQUE constraint failed: Planilhas.CodigoOrgao, Planilhas.CodigoPlanilha)"));
        QCOMPARE(runCheck(), CheckOutcome::Failed);
        QCOMPARE(test::fileHash(rur()), before);
        // Only the original copy remains, byte-identical to the file before the check, while
        // rur.mdb itself is untouched.
        QCOMPARE(workFiles(), QStringList{QString::fromUtf16(OriginalCopyName)});
        QCOMPARE(test::fileHash(m_folder->path(QString::fromUtf16(OriginalCopyName))), before);
    }

    void upgradeNamesBodiesThatCollideOncePadded()
    {
        writeOldFile(rur(), Shape{false, false});
        {
            auto db = Database::open(rur());
            db->execute(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES ('1', 'PREFEITURA')");
            // '1' and '01' both pad to '0000000001', so the second body collides with the first
            // once padded.
            db->execute(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES ('01', 'CAMARA')");
        }
        const QByteArray before = test::fileHash(rur());
        // Same text as Notice; here the longer warning comes first and the shorter one follows
        // before the error.
        m_services.messages.expect(MessageA + QStringLiteral(" Esse processamento pode demorar alguns minutos."));
        m_services.messages.expect(MessageA);
        m_services.messages
            .expect(QStringLiteral("Erro: 3022-registro repetido na atualização: Órgão/Entidade de código \"01\" (CAMARA)"))
            .startingWith();
        QCOMPARE(runCheck(), CheckOutcome::Failed);
        QCOMPARE(test::fileHash(rur()), before);
    }

    // A text file: the restore's probe tells it is not of the kind; the start-up's, which only
    // ever meets a file it has just opened, stops naming it (nothing is upgraded on a guess).
    void probeModes_data()
    {
        // modo selects restore ("Rest") or start-up ("MDI"); tabelas is the expected
        // TabelasComDados afterwards; %1 in a start-up message takes the file's native path.
        QTest::addColumn<QString>("modo");
        QTest::addColumn<int>("tabelas");
        QTest::addColumn<QString>("message");
        QTest::newRow("restore") << "Rest" << 9 << "Arquivo não é do tipo esperado, favor verificar.";
        QTest::newRow("start-up") << "MDI" << 0 << "3343 - O arquivo \"%1\" não é um banco de dados do Velkor.";
    }

    void probeModes()
    {
        QFETCH(QString, modo);
        QFETCH(int, tabelas);
        QFETCH(QString, message);
        const QString text = m_folder->path(QStringLiteral("dados.txt"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Plain text rather than a database file.
        f.write("1110000000001ABC\n");
        f.close();
        // In restore mode the probe shows its message and returns; in start-up mode it throws, and
        // the thrown text is compared instead.
        if (modo == u"Rest") {
            m_services.messages.expect(message);
            VerificaBanco(modo, text);
        } else {
            QCOMPARE(probeFailureText([&] { VerificaBanco(modo, text); }), message.arg(QDir::toNativeSeparators(text)));
        }
        // Restore leaves TabelasComDados at 9, start-up at 0, and TemDemissao is false in both, so
        // no file is taken as having columns.
        QCOMPARE(state().TabelasComDados, tabelas);
        QVERIFY(!state().TemDemissao);
        QVERIFY(!QFile::exists(m_folder->path(QString::fromUtf16(ProbeCopyName))));
    }

    // A file whose tables are views, or missing, only looks like ours: the probe reads none of
    // them (a view may never end).
    void probeRefusesTablesThatAreNotTables_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("tabelas");
        QTest::addColumn<QString>("message");
        // The recursive part has no stopping condition and the outer WHERE matches nothing, so
        // reading this view would keep recursing.
        const QString view = QStringLiteral(
            "DROP TABLE Itens; CREATE VIEW Itens AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
            "SELECT n AS CodigoItem FROM r WHERE n < 0;");
        QTest::newRow("restore: a view") << "Rest" << view << 9 << "Arquivo não é do tipo esperado, favor verificar.";
        QTest::newRow("restore: a table missing") << "Rest" << "DROP TABLE Apostilas;" << 9
                                                  << "Arquivo não é do tipo esperado, favor verificar.";
        // Start-up mode names the four tables it needs in its message.
        QTest::newRow("start-up: a view")
            << "MDI" << view << 0
            << "3078 - O arquivo \"%1\" não pôde ser verificado: As tabelas Orgao, Planilhas, Itens e Apostilas não "
               "estão todas no arquivo.";
    }

    void probeRefusesTablesThatAreNotTables()
    {
        QFETCH(QString, modo);
        QFETCH(QString, change);
        QFETCH(int, tabelas);
        QFETCH(QString, message);
        // The change goes into a copy, so the working rur.mdb keeps its tables.
        const QString file = m_folder->path(QStringLiteral("rur1.bkp"));
        QVERIFY(QFile::copy(rur(), file));
        // The temporary connection is released at the end of the statement, before the probe opens
        // the copy.
        Database::open(file)->executeScript(change);
        if (modo == u"Rest") {
            m_services.messages.expect(message);
            VerificaBanco(modo, file);
        } else {
            QCOMPARE(probeFailureText([&] { VerificaBanco(modo, file); }), message.arg(QDir::toNativeSeparators(file)));
        }
        QCOMPARE(state().TabelasComDados, tabelas);
        QVERIFY(!state().TemDemissao);
    }

    // The file is probed where it is, unchanged, with no work copy; one left by an older
    // version is cleared away.
    void probeReadsTheFileInPlace()
    {
        {
            auto db = Database::open(rur());
            // Rows in Planilhas and Itens only, so the probe counts 2 tables with data.
            db->execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio) VALUES ('0000000001', 1, '1', '2015')");
            db->execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, Nome) VALUES ('0000000001', 1, 1, 'X')");
        }
        // A leftover probe copy with junk content, which the probe must delete.
        const QString stale = m_folder->path(QString::fromUtf16(ProbeCopyName));
        QFile f(stale);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("restos de uma verificação antiga");
        f.close();
        const QByteArray before = test::fileHash(rur());
        // The working database is opened first so the probe runs beside a live connection.
        openWorkingDatabase();
        VerificaBanco(QStringLiteral("MDI"), rur());
        QCOMPARE(state().TabelasComDados, 2);
        QVERIFY(state().TemDemissao && state().TemDepartamento);
        QCOMPARE(test::fileHash(rur()), before);
        QVERIFY(!QFile::exists(stale));
        // The probe has a connection of its own: the working database stays open and usable.
        QCOMPARE(state().db().query(u"SELECT count(*) FROM Itens").first().at(0).toInt(), 1);
        // A file that is not there is still the caller's failure.
        QVERIFY_THROWS_EXCEPTION(DbError, VerificaBanco(QStringLiteral("MDI"), m_folder->path(QStringLiteral("nada.mdb"))));
        // The stale copy stays gone even though this call throws.
        QVERIFY(!QFile::exists(stale));
    }

    void probeOfFreshTemplate()
    {
        // The untouched template has no rows but has both column pairs.
        VerificaBanco(QStringLiteral("MDI"), rur());
        QCOMPARE(state().TabelasComDados, 0);
        QVERIFY(state().TemDemissao);
        QVERIFY(state().TemDepartamento);
    }

    // Another program's lock taken at any step of the start-up's probe: the start-up stops
    // telling so, naming the working file, and nothing is upgraded or refused on what the probe
    // could not read (the file stays byte for byte, no work file is made). Once the lock is gone,
    // the same file is found current.
    void lockedProbeStopsTheStartUp_data()
    {
        // The step at which the hook takes the lock; each row covers one step of the probe.
        QTest::addColumn<int>("step");
        QTest::newRow("as it opens the file") << int(ProbeStep::Open);
        QTest::newRow("as it looks for the tables") << int(ProbeStep::Tables);
        QTest::newRow("as it reads the items") << int(ProbeStep::Itens);
        QTest::newRow("as it reads the worksheets") << int(ProbeStep::Planilhas);
        QTest::newRow("as it asks for Demissao") << int(ProbeStep::Demissao);
        QTest::newRow("as it asks for Departamento") << int(ProbeStep::Departamento);
    }

    void lockedProbeStopsTheStartUp()
    {
        QFETCH(int, step);
        writeTerminationBody();
        const QByteArray before = test::fileHash(rur());
        std::unique_ptr<Database> other;
        ProbeHooks hooks;
        // The hook acts only at the chosen step, and only once, since other is set after the first
        // lock.
        hooks.before = [&](ProbeStep at) {
            if (int(at) != step || other)
                return;
            other = Database::open(rur());
            // An exclusive transaction on a second connection keeps the probe from reading the
            // file.
            other->executeScript(u"BEGIN EXCLUSIVE;");
        };
        // The start-up reports the lock, naming rur.mdb by its native path.
        QCOMPARE(probeFailureText([&] { runCheck(hooks); }),
                 QStringLiteral("3260 - O arquivo \"") + QDir::toNativeSeparators(rur())
                     + QStringLiteral("\" está bloqueado por outro programa: feche esse programa e tente novamente."));
        // Confirms that the hook actually reached the chosen step.
        QVERIFY(other);
        // Rolling back and closing releases the lock before the file is rehashed and checked
        // again.
        other->executeScript(u"ROLLBACK;");
        other.reset();
        QCOMPARE(test::fileHash(rur()), before);
        QVERIFY2(workFiles().isEmpty(), qPrintable(workFiles().join(u',')));
        // With no lock, and no hooks passed, the same file is found Current and still
        // byte-identical.
        QCOMPARE(runCheck(), CheckOutcome::Current);
        QCOMPARE(test::fileHash(rur()), before);
    }

    // The upgrade copies each column an older file may lack whenever its own copy of the file has
    // it, whatever the probe's findings say: a current file upgraded after a probe that found
    // nothing keeps every termination value, and a file without Departamento is upgraded too.
    void upgradeReadsTheShapeFromItsCopy_data()
    {
        QTest::addColumn<bool>("demissao");      // the file has Demissao and DataDemissao
        QTest::addColumn<bool>("departamento");  // the file has Departamento and ProcessoInterno
        QTest::addColumn<bool>("found");         // the probe's findings in the state
        QTest::newRow("current file, nothing found") << true << true << false;
        QTest::newRow("without Departamento, everything found") << true << false << true;
        QTest::newRow("without Demissao, with Departamento") << false << true << false;
    }

    void upgradeReadsTheShapeFromItsCopy()
    {
        QFETCH(bool, demissao);
        QFETCH(bool, departamento);
        QFETCH(bool, found);
        writeOldFile(rur(), Shape{demissao, departamento});
        {
            auto db = Database::open(rur());
            // Only columns the old file has are named, so the insert matches its shape.
            QStringList columns{QStringLiteral("CodigoOrgao"), QStringLiteral("CodigoPlanilha"), QStringLiteral("ModeloPlanilha"),
                                QStringLiteral("Exercicio"), QStringLiteral("CargoFuncao")};
            QVariantList values{test::Body, 1, QStringLiteral("8"), QStringLiteral("2015"), QStringLiteral("GARI")};
            if (demissao) {
                columns << QStringLiteral("Demissao");
                values << QStringLiteral("SIM");
            }
            if (departamento) {
                columns << QStringLiteral("Departamento") << QStringLiteral("ProcessoInterno");
                values << QStringLiteral("OBRAS") << QStringLiteral("77/2015");
            }
            db->execute(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES (?, 'PREFEITURA')", {test::Body});
            // parameterMarks supplies one mark per column, bound to values in the same order.
            db->execute(QString(u"INSERT INTO Planilhas (" + columns.join(u',') + u") VALUES ("
                                + parameterMarks(columns.size()) + u')'),
                        values);
            db->execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, Nome) VALUES (?, 1, 1, 'ANA')",
                        {test::Body});
            if (demissao)
                db->execute(u"UPDATE Itens SET DataDemissao = '2015-06-07'");
        }
        // The findings are set contrary to the file's shape, so the results can only come from the
        // upgrade reading its own copy.
        state().TemDemissao = found;
        state().TemDepartamento = found;
        // The upgrade is called directly, with no check and no expected messages.
        QVERIFY(CompatibilizaBanco(rur()));
        auto db = Database::open(rur());
        const Record p = db->query(u"SELECT * FROM Planilhas").first();
        // An absent column comes back as a null QVariant; a present one keeps its value.
        QCOMPARE(p.value(u"Demissao"), demissao ? QVariant(QStringLiteral("SIM")) : QVariant());
        QCOMPARE(p.value(u"Departamento"), departamento ? QVariant(QStringLiteral("OBRAS")) : QVariant());
        QCOMPARE(p.value(u"ProcessoInterno"), departamento ? QVariant(QStringLiteral("77/2015")) : QVariant());
        QCOMPARE(db->query(u"SELECT DataDemissao FROM Itens").first().at(0),
                 demissao ? QVariant(QStringLiteral("2015-06-07")) : QVariant());
        QVERIFY(workFiles().isEmpty());
    }

    // A table whose rows are gone while an index of it keeps its entries is damage, not an empty
    // table: the start-up stops telling so, and neither refuses the file as incomplete nor takes
    // it for a file with fewer rows.
    void tableEmptiedBesideItsIndexIsDamage_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("items") << "Itens";
        QTest::newRow("worksheets") << "Planilhas";
    }

    void tableEmptiedBesideItsIndexIsDamage()
    {
        QFETCH(QString, table);
        writeTerminationBody();
        // The table's rows are removed by toolfix::emptyTable, and the hash is taken afterwards.
        QVERIFY(toolfix::emptyTable(rur(), table));
        const QByteArray before = test::fileHash(rur());
        // The start-up reports the file as damaged, naming it by its native path.
        QCOMPARE(probeFailureText([&] { runCheck(); }),
                 QStringLiteral("3049 - O arquivo \"") + QDir::toNativeSeparators(rur()) + QStringLiteral("\" está danificado."));
        QCOMPARE(test::fileHash(rur()), before);
        QVERIFY(workFiles().isEmpty());
    }

    void placeholderOnlyWhereMissing()
    {
        auto db = Database::open(rur());
        const QString decl = QString::fromUtf16(DeclaracaoSemBaixa);
        // Four worksheets with the declaration text: sheet 1 model 8, sheets 2 and 3 model 9, and
        // sheet 4 model 1 with a null Demissao; only sheet 3 gets an item.
        db->execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, CargoFuncao, Demissao) VALUES "
                    u"('0000000001', 1, '8', '2014', ?, 'SIM'), ('0000000001', 2, '9', '2014', ?, 'SIM'), "
                    u"('0000000001', 3, '9', '2013', ?, 'SIM'), ('0000000001', 4, '1', '2013', ?, NULL)",
                    {decl, decl, decl, decl});
        db->execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, Nome) VALUES ('0000000001', 3, 1, '')");
        // Running it twice shows the placeholder is added only where a worksheet has no item.
        QVERIFY(VerificaRegistroDeBaixa(*db));
        QVERIFY(VerificaRegistroDeBaixa(*db));  // a second run changes nothing
        // Every sheet ends with exactly one item numbered 1: sheet 3 keeps its own, and the
        // others, sheet 4 included, get one placeholder each.
        for (int sheet : {1, 2, 3, 4}) {
            const ResultSet r = db->query(u"SELECT CodigoItem FROM Itens WHERE CodigoPlanilha = ?", {sheet});
            QCOMPARE(r.size(), 1);
            QCOMPARE(r.first().number(u"CodigoItem"), 1);
        }
    }
};

// Runs the test class without a GUI application.
QTEST_GUILESS_MAIN(TestDbCheck)
#include "tst_dbcheck.moc"
