/*
 * Tests for writing the delivery file, for the duplicate-document check and for creating empty
 * declarations, each run against a fresh temporary program folder whose state database has `Body`
 * selected. Rows are typed as "cell|cell|…" strings and stored through `insertStored`. `delivered`
 * turns them, with the `Format` tables, into the cells the file must hold. `plainRows` reads the
 * written file through its own sqlcipher connection, so each column's value and its engine type
 * can be compared by name. The other tests read the file back through `openDelivery`, hash it with
 * `fileHash`, or feed it to an external sqlcipher shell.
 */
#include "deliveryfixture.h"
#include "common/schema.h"
#include "delivery/core/deliverydeclaration.h"
#include "scripted.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <sqlcipher/sqlite3.h>

using namespace velkor;
using namespace velkor::delivery;
using namespace delfix;
using namespace Qt::StringLiterals;

namespace {

// How the court's file carries a column: a text as stored and a Null text as the empty text; a
// code or number as stored; a date as stored, Null staying Null; a column never delivered;
// a column a row does not name (the template gives 0 or Null).
enum class Written { Text, Bare, Date, Never, Zero, Unnamed };

// One column of a delivered table. `delivered` pairs entry i with stored cell i by position, so a
// `Format` must list the table's columns in their stored order.
struct FormatColumn {
    const char16_t *name;
    Written as;
};
using Format = QList<FormatColumn>;

// The delivery file's tables, column by column in their order.
const Format SheetFormat = {
    {u"CodigoOrgao", Written::Text},        {u"CodigoPlanilha", Written::Bare},
    {u"ModeloPlanilha", Written::Text},     {u"Exercicio", Written::Text},
    {u"Semestre", Written::Never},          {u"CargoFuncao", Written::Text},
    {u"NumeroConcursoSelecao", Written::Text}, {u"DataHomologacao", Written::Date},
    {u"NumeroVagas", Written::Text},        {u"DataInicioValidade", Written::Date},
    {u"DataFinalValidade", Written::Date},  {u"LeiAutorizadora", Written::Text},
    {u"DiasPrazoMaximo", Written::Text},    {u"Elaborador", Written::Text},
    {u"Responsavel", Written::Text},        {u"Demissao", Written::Text},
    {u"Departamento", Written::Text},       {u"ProcessoInterno", Written::Text}};
// Sixteen columns. The first three (CodigoOrgao, CodigoPlanilha, CodigoItem) are the item's key,
// and `placeholderFormat` keeps exactly those.
const Format ItemFormat = {
    {u"CodigoOrgao", Written::Text},      {u"CodigoPlanilha", Written::Bare},   {u"CodigoItem", Written::Bare},
    {u"OrdemClassificacao", Written::Bare}, {u"Nome", Written::Text},         {u"NumeroDocumento", Written::Text},
    {u"DataUm", Written::Date},           {u"DataDois", Written::Date},         {u"FundamentoLegal", Written::Text},
    {u"Processo", Written::Text},         {u"NumeroRegistro", Written::Text},   {u"AnoRegistro", Written::Text},
    {u"Observacao", Written::Text},       {u"Beneficiario", Written::Text},     {u"OutrosBeneficiarios", Written::Text},
    {u"DataDemissao", Written::Date}};
// A declaration's item carries its key alone; the template gives OrdemClassificacao 0 and
// every other column Null.
Format placeholderFormat()
{
    Format format = ItemFormat;
    // Starting at index 3 leaves the three key columns as `ItemFormat` has them. Index 3 is
    // OrdemClassificacao, which turns to Zero, and every later column turns to Unnamed.
    for (int i = 3; i < format.size(); ++i)
        format[i].as = format[i].name == QStringView(u"OrdemClassificacao") ? Written::Zero : Written::Unnamed;
    return format;
}
// A row of Apostilas is an item's key plus one date.
const Format DateFormat = {{u"CodigoOrgao", Written::Text},
                           {u"CodigoPlanilha", Written::Bare},
                           {u"CodigoItem", Written::Bare},
                           {u"DataApostilamento", Written::Date}};

// A stored row typed as "cell|cell|…", "~" for Null. The engine's column types turn the
// digits of code and number columns into numbers.
QVariantList cells(const QString &row)
{
    QVariantList out;
    // "~" yields a null QVariant and every other cell a string, digits included. An empty cell
    // stays an empty string, not Null. For example, "0000000001|17|1|~" gives four values, the
    // last one Null.
    for (const QString &c : row.split(u'|'))
        out << (c == u"~" ? QVariant() : QVariant(c));
    return out;
}

// One cell as "column=value:type", the type as the engine reports it.
QString cell(QStringView column, const QString &value, const char *type)
{
    // For example, `cell(u"CodigoPlanilha", "3", "integer")` gives "CodigoPlanilha=3:integer", the
    // same shape `plainRows` builds from the file.
    return column + u'=' + value + u':' + QLatin1String(type);
}

// What the court's file must hold for a stored row.
QStringList delivered(const Format &format, const QVariantList &stored)
{
    QStringList out;
    for (int i = 0; i < format.size(); ++i) {
        // `value(i)` past the end of `stored` gives a null QVariant, so a short row reads as Null
        // in its missing columns.
        const QVariant v = stored.value(i);
        const QStringView name(format[i].name);
        switch (format[i].as) {
        case Written::Text:
            // A Null text converts to the empty string and is still typed "text": that is how a
            // Null text becomes the empty text.
            out << cell(name, v.toString(), "text");
            break;
        case Written::Bare:
            // A present value is expected as the engine's integer whatever string it was stored
            // as. For example, stored "3" gives "CodigoPlanilha=3:integer".
            out << (v.isNull() ? cell(name, {}, "null") : cell(name, v.toString(), "integer"));
            break;
        case Written::Date:
            out << (v.isNull() ? cell(name, {}, "null") : cell(name, v.toString(), "text"));
            break;
        case Written::Zero:
            // The stored value is ignored here: the expected cell is always 0 as an integer.
            out << cell(name, u"0"_s, "integer");
            break;
        case Written::Never:
        case Written::Unnamed:
            // Never and Unnamed columns are expected Null whatever the stored row holds, so
            // Semestre's stored value never reaches the file.
            out << cell(name, {}, "null");
            break;
        }
    }
    return out;
}

// Every row of a table of a database file, in the order written, read through a connection of
// the engine's own with the system's password and cipher settings, apart from the program.
QList<QStringList> plainRows(const QString &path, const char *table)
{
    QList<QStringList> rows;
    sqlite3 *db = nullptr;
    // The guard closes the handle on every return path, including after a failed open, which can
    // still leave a handle to release.
    const auto close = qScopeGuard([&db] { sqlite3_close(db); });
    // Every failure below returns the rows gathered so far (none), which the callers' size
    // comparisons then catch.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return rows;
    // Doubling any single quote keeps the key inside the SQL string literal. The cipher settings
    // must match the file's, or the first read fails.
    const QByteArray key = "PRAGMA key = '" + databaseKey().replace('\'', "''") + "'; PRAGMA cipher_page_size = 1024; "
                           "PRAGMA kdf_iter = 64000; PRAGMA cipher_use_hmac = ON;";
    if (sqlite3_exec(db, key.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return rows;
    sqlite3_stmt *st = nullptr;
    // Ordering by rowid gives the rows in the order they were written, so tests can check
    // position.
    const QByteArray sql = QByteArray("SELECT * FROM ") + table + " ORDER BY rowid";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const QString name = QString::fromUtf8(sqlite3_column_name(st, i));
            const QString value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
            // The engine's type codes run from integer (1) to null (5), so index 0 is never used.
            // A Null column's text pointer is null and converts to an empty string, giving
            // "name=:null" to match `cell(name, {}, "null")`.
            static const char *const types[] = {"", "integer", "real", "text", "blob", "null"};
            row << cell(name, value, types[sqlite3_column_type(st, i)]);
        }
        rows << row;
    }
    sqlite3_finalize(st);
    return rows;
}

// Binds one placeholder per column of the table, so `values` must hold exactly `columnCount()`
// entries in column order.
void insertStored(const TableDef &table, const QVariantList &values)
{
    QStringList marks;
    for (int i = 0; i < table.columnCount(); ++i)
        marks << u"?"_s;
    state().db().execute(QString(u"INSERT INTO "_s + QString::fromUtf16(table.name) + u" VALUES ("_s
                                 + marks.join(u',') + u')'),
                         values);
}

}  // namespace

class TestDeliveryFile : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    // Recreated in `init` and reset in `cleanup`, so every test starts from a fresh folder and
    // state.
    std::unique_ptr<test::TempProgramFolder> m_folder;

    // The selection carries the worksheet codes in the order given.
    // `writesTheSelectedRowsAsTheCourtReceivesThem` shows the file following that order.
    DeliverySelection selection(const QList<qint32> &sheets) const
    {
        return DeliverySelection{Body, state().NomeOrgaoAtual, sheets};
    }

private slots:
    void init()
    {
        // Each test opens a new folder's state and selects a body whose name carries a single
        // quote, which the delivered Orgao row must keep intact.
        m_folder = std::make_unique<test::TempProgramFolder>(false);
        m_folder->openState();
        selectBody(QStringLiteral("PREFEITURA D'ÁVILA"));
    }

    void cleanup()
    {
        // The folder goes first, then `test::verifyFinished` checks the scripted services.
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
        // Worksheet 3 is a declaration: its item, inserted with values below, must still arrive as
        // a bare placeholder.
        addSheet(Body, 3, QStringLiteral("8"), QStringLiteral("2024"), QString::fromUtf16(DeclaracaoSemBaixa));
        addSheet(Body, 4, QStringLiteral("3"), QStringLiteral("2024"));  // not selected
        addSheet(OtherBody, 2, QStringLiteral("1"), QStringLiteral("2024"));
        // Item 2 is stored before item 1, yet the file lists item 1 first. Its Null
        // OrdemClassificacao and DataUm must stay Null, and the quotes in its name must arrive
        // unchanged.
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
        // Item 2 gets two dates and item 1 a Null date. The date of worksheet 4 stays out of the
        // file because that worksheet is not selected.
        for (const char16_t *date : {u"2021-01-02", u"2020-01-02"})
            db.execute(u"INSERT INTO Apostilas VALUES (?, 2, 2, ?)", {Body, QString::fromUtf16(date)});
        db.execute(u"INSERT INTO Apostilas VALUES (?, 2, 1, NULL)", {Body});
        db.execute(u"INSERT INTO Apostilas VALUES (?, 4, 1, '2019-01-01')", {Body});

        QStringList steps;
        DeliveryHooks hooks;
        // Records each step as "step/count name", for example "1/8 Gravando as planilhas…".
        hooks.step = [&steps](int step, int count, const QString &name) {
            steps << QString::number(step) + u'/' + QString::number(count) + u' ' + name;
        };
        // Worksheet 9 is gone from the database: skipped.
        writeDeliveryFile(db, selection({3, 2, 9, 1}), hooks);
        // Selecting 3, 2, 9, 1 yields eight steps numbered 0 to 7. Below, `sheetsOf` gives 8/2024,
        // 1/2024, 7/2023, which are worksheets 3, 2, 1 in selection order, with 9 dropped.
        QCOMPARE(steps, QStringList({u"0/8 Copiando o modelo do banco de dados…"_s, u"1/8 Gravando as planilhas…"_s,
                                     u"2/8 Gravando os itens…"_s, u"3/8 Gravando as datas das apostilas…"_s,
                                     u"4/8 Criando os índices…"_s, u"5/8 Gravando RevEzeda.MDB…"_s,
                                     u"6/8 Conferindo o arquivo…"_s, u"7/8 Gravando RevEzeda.VRD…"_s}));

        // A successful writing leaves no working copy behind.
        QVERIFY(!QFileInfo::exists(workPath()));
        auto out = openDelivery();
        QCOMPARE(out->query(u"SELECT CodigoOrgao || '|' || NomeOrgao AS o FROM Orgao").first().text(u"o"),
                 QString(Body + QStringLiteral("|PREFEITURA D'ÁVILA")));
        // Only the selected body is delivered, even though OtherBody has rows too.
        QCOMPARE(out->query(u"SELECT count(*) FROM Orgao").first().at(0).toInt(), 1);
        QCOMPARE(sheetsOf(*out), QStringList({QStringLiteral("8/2024"), QStringLiteral("1/2024"), QStringLiteral("7/2023")}));

        const Record full = out->query(u"SELECT * FROM Planilhas WHERE CodigoPlanilha = 1").first();
        QVERIFY(full.isNull(u"Semestre"));
        QCOMPARE(full.text(u"NumeroConcursoSelecao"), QStringLiteral("12/2023"));
        QCOMPARE(full.text(u"DataHomologacao"), QStringLiteral("2023-03-01"));
        QVERIFY(full.isNull(u"DataFinalValidade"));
        QCOMPARE(full.text(u"DiasPrazoMaximo"), QStringLiteral("30"));
        QCOMPARE(full.text(u"ProcessoInterno"), QStringLiteral("P-9"));
        // Departamento was stored Null, and the file holds it as a non-Null empty text.
        QVERIFY(!full.isNull(u"Departamento"));
        QCOMPARE(full.text(u"Departamento"), QString());
        const Record sparse = out->query(u"SELECT * FROM Planilhas WHERE CodigoPlanilha = 2").first();
        // These texts were left Null by `addSheet`, and each must arrive as an empty text rather
        // than Null.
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

        // Two items of worksheet 2 plus the declaration's placeholder. Worksheet 4's item and
        // OtherBody's item are left out.
        QCOMPARE(out->query(u"SELECT count(*) FROM Itens").first().at(0).toInt(), 3);
        const ResultSet dates = out->query(u"SELECT CodigoItem, DataApostilamento FROM Apostilas ORDER BY rowid");
        // The two dates of item 2 come first, 2021-01-02 ahead of 2020-01-02, and item 1's Null
        // date comes last and stays Null.
        QCOMPARE(dates.size(), 3);
        QCOMPARE(dates[0].text(u"DataApostilamento"), QStringLiteral("2021-01-02"));
        QVERIFY(dates[2].isNull(u"DataApostilamento"));
        QCOMPARE(out->integrityCheck(), QStringLiteral("ok"));
        // The template's format: the same tables and indexes.
        const QString schema = QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
        const ResultSet delivered = out->query(schema);
        // The template in the program folder. Its sqlite_master rows must equal the delivered
        // file's, row by row, so no table or index is added, dropped or altered.
        const ResultSet empty = Database::open(m_folder->path(QStringLiteral("Duv5.0.mdb")))->query(schema);
        QCOMPARE(delivered.size(), empty.size());
        for (int i = 0; i < empty.size(); ++i)
            QCOMPARE(delivered.rowValues(i), empty.rowValues(i));
    }

    // One worksheet and one item of each group of kinds, a distinct value in every column, read
    // back from the file column by column: a column dropped, altered or swapped with another
    // shows by name.
    void everyColumnIsDelivered_data()
    {
        // Each sheet row has 18 cells and each item row 16, matching `SheetFormat` and
        // `ItemFormat`. Every row uses its own worksheet code.
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("dates");
        QTest::newRow("retirement")
            << u"0000000001|3|1|2019|S1|AUXILIAR DE SERVIÇOS|SEM NÚMERO 1|2019-01-11|V1|2019-02-12|2019-03-13|"
               u"LEI 101/2019|D1|ANA ELABORADORA|BRUNO RESPONSÁVEL|NÃO|SECRETARIA DE SAÚDE|PI-1/2019"_s
            << u"0000000001|3|4|5|CARLOS APOSENTADO|10000000008|2019-04-14|2019-05-15|ART. 40 CF|PROC 11/2019|"
               u"1234|2018|OBSERVAÇÃO UM|BENEFICIÁRIO UM|OUTROS UM|2019-06-16"_s
            << QStringList{u"2019-07-17"_s, u"2019-08-18"_s};
        QTest::newRow("admission")
            << u"0000000001|5|7|2020|S2|PROFESSOR|01/2020|2020-01-21|12|2020-02-22|2022-02-21|LEI 202/2020|365|"
               u"DORA ELABORADORA|EDU RESPONSÁVEL|NÃO HOUVE|EDUCAÇÃO|PI-2/2020"_s
            << u"0000000001|5|2|7|FÁBIO ADMITIDO|10000000016|2020-03-23|2020-04-24|EDITAL 1|PROC 22/2020|"
               u"5678|2017|OBSERVAÇÃO DOIS|BENEFICIÁRIO DOIS|OUTROS DOIS|2020-05-25"_s
            << QStringList{u"2020-06-26"_s};
        QTest::newRow("termination")
            << u"0000000001|8|9|2021|S3|VIGIA|03/2019|2021-01-05|3|2021-02-06|2021-03-07|LEI 303/2021|90|"
               u"GIL ELABORADOR|HELENA RESPONSÁVEL|SIM|OBRAS|PI-3/2021"_s
            << u"0000000001|8|6|9|IVO DESLIGADO|10000000024|2021-04-08|2021-05-09|EXONERAÇÃO|PROC 33/2021|"
               u"9012|2016|OBSERVAÇÃO TRÊS|BENEFICIÁRIO TRÊS|OUTROS TRÊS|2021-10-31"_s
            << QStringList{u"2021-11-01"_s};
        QTest::newRow("pension")
            << u"0000000001|11|3|2022|S4|PENSIONISTA|SEM NÚMERO 4|2022-01-15|V4|2022-02-16|2022-03-17|LEI 404/2022|"
               u"D4|JOANA ELABORADORA|LUCAS RESPONSÁVEL|NÃO CONSTA|PREVIDÊNCIA|PI-4/2022"_s
            << u"0000000001|11|12|13|MARIA INSTITUIDORA|10000000032|2022-04-18|2022-05-19|ART. 40 § 7|PROC 44/2022|"
               u"3456|2015|OBSERVAÇÃO QUATRO|NINA BENEFICIÁRIA|OTO E PAULA|2022-06-20"_s
            << QStringList{u"2022-07-21"_s, u"2022-08-22"_s};
        QTest::newRow("reform")
            << u"0000000001|14|2|2023|S5|SOLDADO|SEM NÚMERO 5|2023-01-25|V5|2023-02-26|2023-03-27|LEI 505/2023|D5|"
               u"QUITÉRIA ELABORADORA|RUI RESPONSÁVEL|NÃO SE APLICA|POLÍCIA MILITAR|PI-5/2023"_s
            << u"0000000001|14|15|16|SÉRGIO REFORMADO|10000000040|2023-04-28|2023-05-29|LEI 6.880|PROC 55/2023|"
               u"7890|2014|OBSERVAÇÃO CINCO|BENEFICIÁRIO CINCO|OUTROS CINCO|2023-06-30"_s
            << QStringList{u"2023-07-31"_s};
        // Every cell that is not part of the key is Null, so texts must arrive empty and bare
        // codes, numbers and dates Null.
        QTest::newRow("Null wherever a column takes it")
            << u"0000000001|17|~|~|~|~|~|~|~|~|~|~|~|~|~|~|~|~"_s << u"0000000001|17|1|~|~|~|~|~|~|~|~|~|~|~|~|~"_s
            << QStringList{u"~"_s};
        // When this CargoFuncao equals `DeclaracaoSemBaixa`, the test expects the item in
        // placeholder form despite its values.
        QTest::newRow("empty-termination declaration")
            << u"0000000001|18|8|2024|S6|NÃO HOUVE BAIXA NESTE EXERCÍCIO|06/2024|2024-01-02|V6|2024-02-03|"
               u"2024-03-04|LEI 606|D6|TÂNIA ELABORADORA|UBALDO RESPONSÁVEL|SIM|RH|PI-6/2024"_s
            << u"0000000001|18|1|19|VERA|10000000059|2024-04-05|2024-05-06|F6|P6|R6|A6|O6|B6|OB6|2024-06-07"_s
            << QStringList{u"2024-07-08"_s};
    }
    void everyColumnIsDelivered()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, item);
        QFETCH(QStringList, dates);
        const QVariantList sheetRow = cells(sheet);
        const QVariantList itemRow = cells(item);
        insertStored(tablePlanilhas(), sheetRow);
        insertStored(tableItens(), itemRow);
        QList<QStringList> expectedDates;
        for (const QString &date : dates) {
            // An amendment's row is the item's first three cells plus the date. For example, the
            // retirement item with "2019-07-17" gives "0000000001|3|4|2019-07-17".
            const QVariantList row = cells(item.section(u'|', 0, 2) + u'|' + date);
            insertStored(tableApostilas(), row);
            expectedDates << delivered(DateFormat, row);
        }
        // Rows of another body under the same codes stay out of its file.
        const QString other = sheetRow.at(1).toString();
        // OtherBody gets a worksheet, an item and an amendment under the same worksheet and item
        // codes. Each table's count below proves that they stay out of the file.
        addSheet(OtherBody, other.toInt(), u"1"_s, u"2000"_s);
        addPerson(OtherBody, other.toInt(), itemRow.at(2).toInt(), test::PisA);
        test::addAmendment(state().db(), OtherBody, other.toInt(), itemRow.at(2).toInt(), u"2000-01-01"_s);

        writeDeliveryFile(state().db(), selection({qint32(sheetRow.at(1).toInt())}));

        const QString file = deliveryPath();
        const QList<QStringList> bodies = plainRows(file, "Orgao");
        QCOMPARE(bodies.size(), 1);
        QCOMPARE(bodies[0], QStringList({cell(u"CodigoOrgao", Body, "text"),
                                         cell(u"NomeOrgao", u"PREFEITURA D'ÁVILA"_s, "text")}));
        const QList<QStringList> sheets = plainRows(file, "Planilhas");
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets[0], delivered(SheetFormat, sheetRow));
        // Cell 5 is CargoFuncao in `SheetFormat`'s order.
        const bool declaration = sheetRow.at(5) == QString::fromUtf16(DeclaracaoSemBaixa);
        const QList<QStringList> items = plainRows(file, "Itens");
        QCOMPARE(items.size(), 1);
        // A declaration's item is checked against `placeholderFormat`, so only its key and a 0
        // OrdemClassificacao may survive.
        QCOMPARE(items[0], delivered(declaration ? placeholderFormat() : ItemFormat, itemRow));
        const QList<QStringList> amendments = plainRows(file, "Apostilas");
        QCOMPARE(amendments.size(), expectedDates.size());
        for (int i = 0; i < amendments.size(); ++i)
            QCOMPARE(amendments[i], expectedDates[i]);
    }

    void opensOnlyWithTheSystemsPassword()
    {
        addSheet(Body, 1, QStringLiteral("1"), QStringLiteral("2024"));
        writeDeliveryFile(state().db(), selection({1}));
        try {
            // Any other key must be refused with `err::WrongPassword`. Opening without an error
            // fails the test.
            Database::openWithKey(deliveryPath(), QByteArrayLiteral("outra senha"));
            QFAIL("opened with another password");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), err::WrongPassword);
        }
        // The right key, through `openDelivery`, opens the same file.
        QCOMPARE(sheetsOf(*openDelivery()), QStringList{QStringLiteral("1/2024")});
    }

    // The first failure ends the writing: a statement refused, or one after which the engine
    // ended the whole transaction by itself (as on a full disk).
    void aFailureLeavesTheOlderFileAndNoWorkCopy_data()
    {
        QTest::addColumn<QString>("raise");
        // RAISE(ABORT) refuses only the statement that fired it.
        QTest::newRow("statement refused") << "ABORT";
        // RAISE(ROLLBACK) ends the whole transaction from inside the engine.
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
        // The hash of the first good delivery. The failed second delivery must leave this file
        // byte for byte as it was.
        const QByteArray before = test::fileHash(deliveryPath());
        {
            // A template that refuses the second worksheet's items makes the filling fail halfway.
            auto tmpl = Database::open(m_folder->path(QStringLiteral("Duv5.0.mdb")));
            // The trigger is placed in the template, so the file copied from it refuses worksheet
            // 2's items after worksheet 1's have been written.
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
        // The working connection is as it was: out of any transaction, the copy let go.
        Database &db = state().db();
        // A non-zero autocommit means no transaction is still open on the working connection.
        QVERIFY(sqlite3_get_autocommit(db.handle()));
        QStringList schemas;
        for (const Record r : db.query(u"PRAGMA database_list"))
            schemas << r.text(u"name");
        // Only attached schemas matter here. "temp" may be listed and is removed, leaving "main"
        // alone once the work copy is detached.
        schemas.removeAll(u"temp"_s);
        QCOMPARE(schemas, QStringList{u"main"_s});
        // and the next delivery goes through.
        Database::open(m_folder->path(QStringLiteral("Duv5.0.mdb")))->executeScript(u"DROP TRIGGER recusa");
        writeDeliveryFile(db, selection({1, 2}));
        QCOMPARE(sheetsOf(*openDelivery()), QStringList({u"1/2024"_s, u"1/2025"_s}));
    }

    void aFolderInTheFilesPlaceIsReported()
    {
        addSheet(Body, 1, QStringLiteral("1"), QStringLiteral("2024"));
        // A folder stands where the delivery file goes. The writing must throw `CodedError`, leave
        // the folder in place and leave no working copy.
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
        // Here `otherBody` is Body itself, so the second item sits in Body's worksheet 5, which is
        // not selected.
        QTest::newRow("number held in an unselected worksheet of the body") << pis << Body << false << true;
        QTest::newRow("number held once") << pis << QString() << false << false;
        // Empty, blank and Null numbers never count as duplicates, even when another body holds
        // the same value.
        QTest::newRow("empty numbers") << QVariant(QStringLiteral("")) << OtherBody << false << false;
        QTest::newRow("blank numbers") << QVariant(QStringLiteral("   ")) << OtherBody << false << false;
        QTest::newRow("Null numbers") << QVariant() << OtherBody << false << false;
        // A declaration's item is not checked for duplicates even though its number appears in
        // another body.
        QTest::newRow("declaration placeholders") << pis << OtherBody << true << false;
    }
    void duplicateDocuments()
    {
        QFETCH(QVariant, document);
        QFETCH(QString, otherBody);
        QFETCH(bool, declaration);
        QFETCH(bool, duplicate);
        // Worksheet 1's CargoFuncao is `DeclaracaoSemBaixa` only in the declaration case, and is
        // otherwise left Null.
        addSheet(Body, 1, QStringLiteral("9"), QStringLiteral("2024"),
                 declaration ? QVariant(QString::fromUtf16(DeclaracaoSemBaixa)) : QVariant());
        addPerson(Body, 1, 1, document);
        addSheet(Body, 2, QStringLiteral("1"), QStringLiteral("2024"));
        // Worksheet 2's number is held nowhere else, so only worksheet 1's number can be
        // duplicated.
        addPerson(Body, 2, 1, QStringLiteral("99999999999"));
        if (!otherBody.isEmpty()) {
            addSheet(otherBody, 5, QStringLiteral("1"), QStringLiteral("2020"));
            addPerson(otherBody, 5, 1, document);
        }
        QCOMPARE(hasDuplicateDocuments(state().db(), Body, {1, 2}), duplicate);
    }

    // The check reads the selected worksheets in parts of a few hundred: a number held twice is
    // found wherever its worksheet stands in a selection of 1,200, at either end of a part, and
    // between two selected worksheets of different parts.
    void duplicateDocumentsOverManyWorksheets_data()
    {
        // 499, 500 and 999 sit at the edges of parts of 500, as the row names say.
        QTest::addColumn<int>("at");     // the selected worksheet whose number another item holds; -1 none
        QTest::addColumn<int>("alsoAt"); // a second selected worksheet that holds it; -1: another body does
        QTest::newRow("no number held twice") << -1 << -1;
        QTest::newRow("first selected") << 0 << -1;
        QTest::newRow("last of the first part") << 499 << -1;
        QTest::newRow("first of the second part") << 500 << -1;
        QTest::newRow("last of the second part") << 999 << -1;
        QTest::newRow("last selected") << 1199 << -1;
        QTest::newRow("two selected worksheets of different parts") << 10 << 700;
    }
    void duplicateDocumentsOverManyWorksheets()
    {
        QFETCH(int, at);
        QFETCH(int, alsoAt);
        constexpr int Count = 1200;
        // Selected in an order of their own, not their codes': the parts follow the selection.
        QList<qint32> selected;
        for (int i = 0; i < Count; ++i)
            selected << qint32((i * 7) % Count + 1);
        // A distinct 11-character number per index, for example `number(7)` is "10000000007".
        auto number = [](int i) { return QStringLiteral("1%1").arg(i, 10, 10, QLatin1Char('0')); };
        {
            // One transaction around the 1,200 worksheets and their items.
            Transaction tx(state().db());
            for (int i = 0; i < Count; ++i) {
                addSheet(Body, selected[i], QStringLiteral("1"), QStringLiteral("2024"));
                // Only when `i == alsoAt` does a second selected worksheet receive `number(at)`,
                // making the number held twice within the selection.
                addPerson(Body, selected[i], 1, number(i == alsoAt ? at : i));
            }
            // The worksheets after the selected ones are not delivered.
            addSheet(Body, Count + 1, QStringLiteral("1"), QStringLiteral("2024"));
            // Worksheet 1201's number, built from index 1201, matches no selected one.
            addPerson(Body, Count + 1, 1, number(Count + 1));
            // With no second selected worksheet, OtherBody holds the number instead. With `at ==
            // -1`, nothing is shared and the check must find nothing.
            if (at >= 0 && alsoAt < 0) {
                addSheet(OtherBody, 1, QStringLiteral("1"), QStringLiteral("2020"));
                addPerson(OtherBody, 1, 1, number(at));
            }
            tx.commit();
        }
        QCOMPARE(hasDuplicateDocuments(state().db(), Body, selected), at >= 0);
    }

    void declarationIsNumberedOverAllKindsWithItsPlaceholder()
    {
        Database &db = state().db();
        addSheet(Body, 12, QStringLiteral("1"), QStringLiteral("2020"));
        addSheet(OtherBody, 40, QStringLiteral("1"), QStringLiteral("2020"));
        // Numbering skips past Body's worksheet 12 whatever its kind, giving 13 and then 14.
        // OtherBody's worksheet 40 does not count.
        QCOMPARE(createEmptyDeclaration(db, Body, QStringLiteral("9"), QStringLiteral("2024")), std::optional<qint32>(13));
        QCOMPARE(createEmptyDeclaration(db, Body, QStringLiteral("8"), QStringLiteral("2024")), std::optional<qint32>(14));
        const Record sheet = db.query(u"SELECT * FROM Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = 13", {Body}).first();
        QCOMPARE(sheet.text(u"ModeloPlanilha"), QStringLiteral("9"));
        QCOMPARE(sheet.text(u"Exercicio"), QStringLiteral("2024"));
        QCOMPARE(sheet.text(u"CargoFuncao"), QString::fromUtf16(DeclaracaoSemBaixa));
        // The declaration is written with Demissao "SIM" and Null Elaborador, alongside the kind
        // and exercise passed in.
        QCOMPARE(sheet.text(u"Demissao"), QStringLiteral("SIM"));
        QVERIFY(sheet.isNull(u"Elaborador"));
        const ResultSet items = db.query(u"SELECT * FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = 13", {Body});
        QCOMPARE(items.size(), 1);
        const Record item = items.first();
        QCOMPARE(item.number(u"CodigoItem"), 1);
        for (const char16_t *column : {u"OrdemClassificacao", u"Nome", u"NumeroDocumento", u"DataUm", u"Observacao",
                                       u"DataDemissao"})
            QVERIFY2(item.isNull(column), qPrintable(QString::fromUtf16(column)));
        // The placeholder's beneficiary columns are empty strings, not Null, unlike its other
        // non-key columns.
        QCOMPARE(item.value(u"Beneficiario"), QVariant(QStringLiteral("")));
        QCOMPARE(item.value(u"OutrosBeneficiarios"), QVariant(QStringLiteral("")));

        // A worksheet of that kind and exercise already there: nothing written.
        QCOMPARE(createEmptyDeclaration(db, Body, QStringLiteral("9"), QStringLiteral("2024")), std::nullopt);
        QCOMPARE(db.query(u"SELECT count(*) FROM Planilhas").first().at(0).toInt(), 4);
    }

    void declarationIsAllOrNothing()
    {
        Database &db = state().db();
        // Any insert into Itens is refused, so the declaration's placeholder cannot be written.
        db.executeScript(u"CREATE TRIGGER recusa BEFORE INSERT ON Itens BEGIN SELECT RAISE(ABORT, 'recusado'); END;");
        QVERIFY_THROWS_EXCEPTION(DbError, createEmptyDeclaration(db, Body, QStringLiteral("8"), QStringLiteral("2024")));
        // The worksheet row is not left behind without its item. This test has no other
        // worksheets, so the count must be 0.
        QCOMPARE(db.query(u"SELECT count(*) FROM Planilhas").first().at(0).toInt(), 0);
    }

    void aPlainSqlcipherShellReadsTheFile()
    {
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
        // Without a shell on the PATH, the test is skipped rather than failed.
        if (shell.isEmpty())
            QSKIP("no sqlcipher shell installed");
        addSheet(Body, 1, QStringLiteral("1"), QStringLiteral("2024"));
        addPerson(Body, 1, 1, QStringLiteral("12345678901"), QStringLiteral("JOÃO"));
        writeDeliveryFile(state().db(), selection({1}));
        QProcess p;
        p.start(shell, {deliveryPath()});
        QVERIFY(p.waitForStarted());
        // The key and cipher settings are sent as the shell's first commands, then three queries
        // whose output lines the test compares.
        p.write(QByteArray("PRAGMA key = '" + databaseKey() + "';\n"
                           "PRAGMA cipher_page_size = 1024;\nPRAGMA kdf_iter = 64000;\nPRAGMA cipher_use_hmac = ON;\n"
                           "SELECT Nome FROM Itens;\nSELECT count(*) FROM Planilhas;\nPRAGMA integrity_check;\n"));
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished());
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // Expected lines: the item's name, one worksheet, and "ok" from the integrity check.
        QCOMPARE(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList({QStringLiteral("JOÃO"), QStringLiteral("1"), QStringLiteral("ok")}));
    }
};

QTEST_MAIN(TestDeliveryFile)
#include "tst_deliveryfile.moc"
