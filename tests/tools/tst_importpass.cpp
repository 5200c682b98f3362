/*
 * Runs LayoutImporter directly on layout files built line by line against a seeded database, and
 * checks the rows it leaves in Planilhas, Itens and Apostilas for body B. Helpers build lines of
 * each record kind at their column positions, insert the rows a test starts from, and read tables
 * back as text so whole rows compare at once. The tests cover which worksheets a header replaces
 * and which code the new one takes, the step and progress reports through ImportHooks, every
 * column of every record type, and failures of the database or of a single line that leave nothing
 * behind. They also cover how field text is cleaned on the way in.
 */
#include "fixtures.h"
#include "layoutlines.h"
#include "scripted.h"
#include "tools/core/importpass.h"
#include "tools/core/layoutcheck.h"
#include "worksheetfixture.h"

#include "common/database.h"
#include "common/state.h"

#include <QDir>
#include <QtTest>

#include <tuple>
#include <utility>

using namespace velkor;
using namespace velkor::test;
using namespace Qt::StringLiterals;

namespace {

// The body under which every helper inserts and every import writes here.
const QString B = wsfix::Body;

// An item line for kinds whose items put the process at 84 and the observation at 114; its record
// type is the kind followed by 2.
QString pensionItem(QChar kind, const QString &name)
{
    return layoutLine(QString(kind) + u'2', {{3, name}, {63, Pis1}, {74, u"02/02/2002"_s}, {84, u"PROC 1"_s}, {114, u"OBS"_s}});
}

// An item line of record type 12; an empty date with a registration at 174 such as 000122011 is
// stored as NumeroRegistro 00012, as retirementAmendments checks.
QString retirementItem(const QString &name, const QString &date = u"10/10/2010"_s, const QString &registration = QString())
{
    return layoutLine(u"12"_s, {{3, name}, {63, Pis1}, {74, date}, {84, u"ART 40"_s}, {144, u"PROC"_s},
                                {174, registration}, {183, u"OBSERVACAO"_s}});
}

// Admission header, record type 61: exercise 2012, post and number, the key by which it replaces a
// worksheet, then law, day count and signers.
QString admissionHeader6(const QString &post = u"AGENTE"_s, const QString &number = u"S1"_s)
{
    return layoutLine(u"61"_s, {{3, u"2012"_s}, {7, post}, {47, number}, {67, u"LEI 1"_s}, {97, u"0090"_s},
                                {101, u"ANA"_s}, {141, u"JOSE"_s}});
}

QString admissionItem6(const QString &name)
{
    return layoutLine(u"62"_s, {{3, name}, {63, Pis1}, {74, u"01/02/2012"_s}});
}

// Inserts an Itens row for body B directly, with OrdemClassificacao equal to the item code.
void addItem(qint32 sheet, qint32 item, const QString &name = u"ANTIGO"_s)
{
    insertRow("Itens", {{"CodigoOrgao", B}, {"CodigoPlanilha", sheet}, {"CodigoItem", item},
                        {"OrdemClassificacao", item}, {"Nome", name}});
}

// Inserts a Planilhas row for body B with Demissao SIM; the tests use it for admission kinds too,
// as the worksheet an import should or should not replace.
void addTermination(qint32 code, const QString &kind, const QString &exercise, const QString &post, const QString &number)
{
    insertRow("Planilhas", {{"CodigoOrgao", B}, {"CodigoPlanilha", code}, {"ModeloPlanilha", kind},
                            {"Exercicio", exercise}, {"CargoFuncao", post}, {"NumeroConcursoSelecao", number},
                            {"Demissao", u"SIM"_s}});
}

// Every row of the three tables, to tell whether anything changed.
QStringList dump()
{
    return dumpTables(state().db());
}

// Lists worksheets as code:kind:exercise, for example 3:8:2012, filtered by a raw SQL condition
// and ordered by code; the default condition keeps every row.
QStringList sheets(const QString &where = u"1 = 1"_s)
{
    QStringList s;
    const ResultSet r = state().db().query(
        QString(u"SELECT CodigoPlanilha, ModeloPlanilha, Exercicio FROM Planilhas WHERE " + where + u" ORDER BY CodigoPlanilha"));
    for (const Record rec : r)
        s << rec.text(u"CodigoPlanilha") + u':' + rec.text(u"ModeloPlanilha") + u':' + rec.text(u"Exercicio");
    return s;
}


// Every row of a table for the body, each value as text ("NULL" for none), columns in the table's order.
const QString N = u"NULL"_s;

// Reads every row of table for body B in rowid order, each value as text, so rows compare with the
// expected lists of everyColumn.
QList<QStringList> tableRows(const QString &table)
{
    QList<QStringList> rows;
    const ResultSet r = state().db().query(QString(u"SELECT * FROM " + table + u" WHERE CodigoOrgao = ? ORDER BY rowid"), {B});
    for (int i = 0; i < r.size(); ++i) {
        QStringList cells;
        for (const QVariant &v : r.rowValues(i))
            cells << (v.isNull() ? N : v.toString());
        rows << cells;
    }
    return rows;
}

// The fields of the full-width lines below, each of its own text.
const QString Elab = filled(u"ELABORADOR"_s, 40);
const QString Resp = filled(u"RESPONSAVEL"_s, 40);
const QString Nome = filled(u"NOME D'AVILA"_s, 60);
// The name as some kinds store it, the apostrophe turned into an acute accent; kinds 7 and 9
// expect it below.
const QString NomeTratado = QString(Nome).replace(u'\'', u'´');
const QString Fund = filled(u"FUNDAMENTO"_s, 60);
const QString Proc = filled(u"PROCESSO"_s, 30);
const QString Obs = filled(u"OBSERVACAO"_s, 100);
const QString Cargo = filled(u"CARGO"_s, 40);
const QString Numero = filled(u"NUMERO"_s, 20);

// The worksheet row of a header of the kinds ".", "0" to "5" (18 columns).
QStringList benefitSheet(QChar kind, int code)
{
    return {B, QString::number(code), kind, u"2012"_s, u""_s, u""_s, u""_s, N, u""_s, N, N, u""_s, u""_s, Elab, Resp, N, N, N};
}

// A full header of the benefit kinds: exercise 2012 and the two signers, each filling its columns
// to the last position.
QString fullBenefitHeader(QChar kind)
{
    return fullLine(QString(kind) + u'1', {{3, 6, u"2012"_s}, {7, 46, Elab}, {47, 86, Resp}});
}

// An item of the kinds "1" and "4" or "2" and "5" (the letter at 84 moves the later fields on).
QString fullRegisteredItem(QChar kind, const QString &pis, const QString &date, const QString &letter,
                           const QString &number, const QString &year)
{
    // Without the letter the fields start at 84; with it each later field moves one column right,
    // for example the process from 144 to 145.
    if (letter.isEmpty())
        return fullLine(QString(kind) + u'2', {{3, 62, Nome}, {63, 73, pis}, {74, 83, date}, {84, 143, Fund},
                                               {144, 173, Proc}, {174, 178, number}, {179, 182, year}, {183, 282, Obs}});
    return fullLine(QString(kind) + u'2', {{3, 62, Nome}, {63, 73, pis}, {74, 83, date}, {84, 84, letter}, {85, 144, Fund},
                                           {145, 174, Proc}, {175, 179, number}, {180, 183, year}, {184, 283, Obs}});
}

// An amendment line, the kind followed by 3, holding only its date.
QString fullAmendment(QChar kind, const QString &date)
{
    return fullLine(QString(kind) + u'3', {{3, 12, date}});
}

}  // namespace

class TestImportPass : public QObject {
    Q_OBJECT
    ScriptedServices m_services;
    // Recreated for each test with a seeded database, so every test starts from the same rows.
    std::unique_ptr<SeededFolder> m_folder;

    // Imports lines into body B without hooks; the file is built from bytes, so nothing is written
    // to disk.
    ImportOutcome import(const QStringList &lines)
    {
        LayoutImporter importer(state().db(), B);
        return importer.run(LayoutFile::fromBytes(layoutBytes(lines)));
    }
    // Every item of one worksheet of body B, in item-code order.
    ResultSet items(qint32 sheet)
    {
        return state().db().query(u"SELECT * FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ? ORDER BY CodigoItem",
                                  {B, sheet});
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<SeededFolder>(true);
    }
    void cleanup()
    {
        m_folder.reset();
        verifyFinished(m_services);
    }

    // A header replaces the first worksheet of its key with its items; the new code is the
    // body's highest after the removal, plus one.
    void replacement_data()
    {
        QTest::addColumn<int>("oldCode");
        QTest::addColumn<int>("newCode");
        // Old worksheet 5 is the highest; after its removal the highest is 4, so the new one takes
        // 5 again.
        QTest::newRow("the highest code") << 5 << 5;
        // Old worksheet 2 is removed while worksheet 5 of kind 1 stays the highest, so the new one
        // takes 5 + 1 = 6.
        QTest::newRow("a lower code") << 2 << 6;
    }
    void replacement()
    {
        QFETCH(int, oldCode);
        QFETCH(int, newCode);
        // Worksheet 4 shares the exercise but not the kind, so it keeps its item and amendment.
        wsfix::addWorksheet(B, 4, u"."_s, u"2012"_s);
        wsfix::addItemWithAmendment(B, 4, 1);
        wsfix::addWorksheet(B, oldCode, u"3"_s, u"2012"_s);
        wsfix::addItemWithAmendment(B, oldCode, 1);
        wsfix::addItemWithAmendment(B, oldCode, 2);
        if (oldCode != 5)
            wsfix::addWorksheet(B, 5, u"1"_s, u"2011"_s);
        // The same kind and exercise under another body must be left alone.
        wsfix::addWorksheet(wsfix::OtherBody, 9, u"3"_s, u"2012"_s);
        const ImportOutcome o = import({benefitHeader(u'3'), pensionItem(u'3', u"ANA"_s), pensionItem(u'3', u"BIA"_s),
                                        pensionItem(u'3', u"CAIO"_s)});
        QVERIFY2(o.ok, qPrintable(o.message));
        // Exactly one kind-3 worksheet remains for body 0000000001, and it carries the new code.
        QCOMPARE(sheets(u"CodigoOrgao = '0000000001' AND ModeloPlanilha = '3'"_s),
                 QStringList{QString::number(newCode) + u":3:2012"_s});
        const ResultSet r = items(newCode);
        QCOMPARE(r.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // Items are numbered from 1 in file order, code and classification alike.
            QCOMPARE(r[i].number(u"CodigoItem"), i + 1);
            QCOMPARE(r[i].number(u"OrdemClassificacao"), i + 1);
        }
        QCOMPARE(r[0].text(u"Nome"), u"ANA"_s);
        QCOMPARE(r[0].text(u"DataUm"), u"2002-02-02"_s);
        QCOMPARE(r[0].text(u"Processo"), u"PROC 1"_s);
        QCOMPARE(r[0].text(u"Observacao"), u"OBS"_s);
        // Fields this record type lacks come out empty or null.
        QCOMPARE(r[0].text(u"FundamentoLegal"), QString());
        QVERIFY(r[0].isNull(u"DataDemissao"));
        // No amendments under the new code: when 5 is reused, the old worksheet's amendments were
        // deleted and not linked to the new one.
        QCOMPARE(wsfix::rowsOf(u"Apostilas", B, newCode), 0);
        QCOMPARE(wsfix::rowsOf(u"Itens", B, 4), 1);
        QCOMPARE(wsfix::rowsOf(u"Apostilas", B, 4), 1);
        QCOMPARE(wsfix::rowsOf(u"Planilhas", wsfix::OtherBody, 9), 1);
        const Record header = state().db().query(u"SELECT * FROM Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = ?",
                                                 {B, newCode}).first();
        // The header's signers go to Elaborador and Responsavel, and DataHomologacao stays null
        // for this kind.
        QCOMPARE(header.text(u"Elaborador"), u"ANA PREPARADORA"_s);
        QCOMPARE(header.text(u"Responsavel"), u"JOSE RESPONSAVEL"_s);
        QVERIFY(header.isNull(u"DataHomologacao"));
    }

    // A replaced worksheet's deletion is a step of its own: named, its rows counted as they go in
    // slices, then the writing of the lines goes on. Only that worksheet's rows go.
    void replacedWorksheetIsDeletedAsAStep()
    {
        wsfix::addWorksheet(B, 1, u"3"_s, u"2012"_s);
        // The step's total checked below, 2500 + 500, counts every row addManyItems puts under
        // worksheet 1.
        wsfix::addManyItems(B, 1, 2500, 5);
        // Worksheet 2 of another exercise and worksheet 1 of another body must both survive; the
        // comparison with others at the end checks it.
        wsfix::addWorksheet(B, 2, u"3"_s, u"2011"_s);
        wsfix::addManyItems(B, 2, 3, 1);
        wsfix::addWorksheet(wsfix::OtherBody, 1, u"3"_s, u"2012"_s);
        wsfix::addManyItems(wsfix::OtherBody, 1, 3, 1);
        // Every row but those of one worksheet of the body.
        auto without = [](qint32 sheet) {
            QStringList rows = dump();
            // A dumped row starts with the body, a bar, the worksheet code and a bar, which is how
            // the rows of one worksheet are picked out.
            rows.removeIf([&](const QString &r) { return r.startsWith(B + u'|' + QString::number(sheet) + u'|'); });
            return rows;
        };
        // Taken before the import: every row except those of the worksheet to be replaced.
        const QStringList others = without(1);
        struct Told {
            QString step;
            int done;
            int total;
        };
        QList<Told> told;
        QString step = u"writing"_s;
        ImportHooks hooks;
        // Each named step is logged with counts of -1; an empty name marks the return to writing
        // the lines.
        hooks.step = [&](const QString &s) { told << Told{step = s.isEmpty() ? u"writing"_s : s, -1, -1}; };
        // Progress reports are logged under the step last named.
        hooks.progress = [&](int done, int total) { told << Told{step, done, total}; };
        const QStringList lines{benefitHeader(u'3'), pensionItem(u'3', u"ANA"_s), pensionItem(u'3', u"BIA"_s)};
        const ImportOutcome o = LayoutImporter(state().db(), B).run(LayoutFile::fromBytes(layoutBytes(lines)), hooks);
        QVERIFY2(o.ok, qPrintable(o.message));

        const QString deleting = u"Excluindo a Planilha substituída…"_s;
        qsizetype at = 0;
        while (at < told.size() && told[at].step != deleting)
            ++at;
        // at must be above 0 because the entry before the name is checked: a progress report of 0
        // done out of the total, sent just before the step is named.
        QVERIFY2(at > 0 && at < told.size(), "the deletion was not named");
        // The bar stands at none of the rows when the step is named, then counts them to the last.
        const int rows = 2500 + 500;
        QCOMPARE(told[at - 1].done, 0);
        QCOMPARE(told[at - 1].total, rows);
        QList<int> counted;
        // Collects the counts reported while the deletion is the step; there must be at least
        // three, in rising order, ending at 3000.
        for (++at; at < told.size() && told[at].step == deleting; ++at) {
            QCOMPARE(told[at].total, rows);
            counted << told[at].done;
        }
        QVERIFY2(counted.size() >= 3, "the bar did not move during the deletion");
        QVERIFY(std::is_sorted(counted.cbegin(), counted.cend()));
        QCOMPARE(counted.last(), rows);
        // Then the writing again, its bar counting the lines.
        QVERIFY(at < told.size());
        QCOMPARE(told[at].step, u"writing"_s);
        // The last report counts all three lines of the file, header included, both as done and as
        // total.
        QCOMPARE(told.last().done, lines.size());
        QCOMPARE(told.last().total, lines.size());

        // The new worksheet takes 3, one more than the remaining highest code 2, and holds the
        // file's two items.
        QCOMPARE(sheets(u"CodigoOrgao = '0000000001'"_s), (QStringList{u"2:3:2011"_s, u"3:3:2012"_s}));
        QCOMPARE(wsfix::rowsOf(u"Itens", B, 3), 2);
        // Every other row is as it was: worksheet 1's rows are gone and those of 3 are the new
        // ones.
        QCOMPARE(without(3), others);
    }

    // One full-width line of every record type of every kind, each field filled to its last
    // position, imported and compared column by column with the positions of the layout manual.
    void everyColumn_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<QStringList>>("sheets");
        QTest::addColumn<QList<QStringList>>("items");
        QTest::addColumn<QList<QStringList>>("amendments");
        // Ten spaces: a date field left empty, stored as null.
        const QString none(10, u' ');
        for (QChar kind : {u'.', u'3'}) {
            // Dates written day/month/year are stored as year-month-day; 02/03/2004 becomes
            // 2004-03-02. These kinds have neither amendments nor a letter.
            QTest::addRow("kind %c", char(kind.unicode()))
                << QStringList{fullBenefitHeader(kind),
                               fullLine(QString(kind) + u'2', {{3, 62, Nome}, {63, 73, Pis1}, {74, 83, u"02/03/2004"_s},
                                                               {84, 113, Proc}, {114, 213, Obs}})}
                << QList<QStringList>{benefitSheet(kind, 1)}
                << QList<QStringList>{{B, u"1"_s, u"1"_s, u"1"_s, Nome, Pis1, u"2004-03-02"_s, N, u""_s, Proc, u""_s, u""_s,
                                       Obs, u""_s, u""_s, N}}
                << QList<QStringList>{};
        }
        const QString obs50 = filled(u"OBSERVACAO"_s, 50);
        // Kind 0 carries the amendment date on the item line itself, at 233, which makes the
        // Apostilas row of item 1.
        QTest::newRow("kind 0")
            << QStringList{fullBenefitHeader(u'0'),
                           fullLine(u"02"_s, {{3, 62, Nome}, {63, 73, Pis1}, {74, 83, u"02/03/2004"_s}, {84, 143, Fund},
                                              {144, 173, Proc}, {174, 178, u"12345"_s}, {179, 182, u"2011"_s},
                                              {183, 232, obs50}, {233, 242, u"05/06/2007"_s}})}
            << QList<QStringList>{benefitSheet(u'0', 1)}
            << QList<QStringList>{{B, u"1"_s, u"1"_s, u"1"_s, Nome, Pis1, u"2004-03-02"_s, N, Fund, Proc, u"12345"_s,
                                   u"2011"_s, obs50, u""_s, u""_s, N}}
            << QList<QStringList>{{B, u"1"_s, u"1"_s, u"2007-06-05"_s}};
        for (QChar kind : {u'1', u'4'}) {
            // Registration 00000/0000 is stored as empty text, while 12345/2011 is kept; the
            // undated second item stores null. Each amendment line goes to the item above it: one
            // to item 1, two to item 2.
            QTest::addRow("kind %c", char(kind.unicode()))
                << QStringList{fullBenefitHeader(kind),
                               fullRegisteredItem(kind, Pis1, u"02/03/2004"_s, {}, u"00000"_s, u"0000"_s),
                               fullAmendment(kind, u"05/06/2007"_s),
                               fullRegisteredItem(kind, Pis2, none, {}, u"12345"_s, u"2011"_s),
                               fullAmendment(kind, u"06/07/2008"_s), fullAmendment(kind, u"08/09/2010"_s)}
                << QList<QStringList>{benefitSheet(kind, 1)}
                << QList<QStringList>{{B, u"1"_s, u"1"_s, u"1"_s, Nome, Pis1, u"2004-03-02"_s, N, Fund, Proc, u""_s, u""_s,
                                       Obs, u""_s, u""_s, N},
                                      {B, u"1"_s, u"2"_s, u"2"_s, Nome, Pis2, N, N, Fund, Proc, u"12345"_s, u"2011"_s,
                                       Obs, u""_s, u""_s, N}}
                << QList<QStringList>{{B, u"1"_s, u"1"_s, u"2007-06-05"_s},
                                      {B, u"1"_s, u"2"_s, u"2008-07-06"_s},
                                      {B, u"1"_s, u"2"_s, u"2010-09-08"_s}};
        }
        // The first letter files the date as DataUm, the second as DataDois.
        for (const auto &[kind, first, second] : {std::tuple{u'2', u"R"_s, u"T"_s}, std::tuple{u'5', u"A"_s, u"P"_s}}) {
            // The third item has no date and keeps its registration; only the first item's
            // amendment line gives an Apostilas row.
            QTest::addRow("kind %c", char(kind))
                << QStringList{fullBenefitHeader(kind),
                               fullRegisteredItem(kind, Pis1, u"02/03/2004"_s, first, u"00000"_s, u"0000"_s),
                               fullAmendment(kind, u"05/06/2007"_s),
                               fullRegisteredItem(kind, Pis2, u"03/04/2005"_s, second, u"00000"_s, u"0000"_s),
                               fullRegisteredItem(kind, Pis1, none, first, u"12345"_s, u"2011"_s)}
                << QList<QStringList>{benefitSheet(kind, 1)}
                << QList<QStringList>{{B, u"1"_s, u"1"_s, u"1"_s, Nome, Pis1, u"2004-03-02"_s, N, Fund, Proc, u""_s, u""_s,
                                       Obs, u""_s, u""_s, N},
                                      {B, u"1"_s, u"2"_s, u"2"_s, Nome, Pis2, N, u"2005-04-03"_s, Fund, Proc, u""_s, u""_s,
                                       Obs, u""_s, u""_s, N},
                                      {B, u"1"_s, u"3"_s, u"3"_s, Nome, Pis1, N, N, Fund, Proc, u"12345"_s, u"2011"_s,
                                       Obs, u""_s, u""_s, N}}
                << QList<QStringList>{{B, u"1"_s, u"1"_s, u"2007-06-05"_s}};
        }
        const QString lei = filled(u"LEI"_s, 30);
        // Kind 6 stores the end date at 84 as the item's second date, and the law and 0365 in
        // their header columns, LeiAutorizadora and DiasPrazoMaximo, as kind0AndAdmissionItems
        // checks by name.
        QTest::newRow("kind 6")
            << QStringList{fullLine(u"61"_s, {{3, 6, u"2012"_s}, {7, 46, Cargo}, {47, 66, Numero}, {67, 96, lei},
                                              {97, 100, u"0365"_s}, {101, 140, Elab}, {141, 180, Resp}}),
                           fullLine(u"62"_s, {{3, 62, Nome}, {63, 73, Pis1}, {74, 83, u"01/02/2012"_s},
                                              {84, 93, u"31/12/2012"_s}, {94, 193, Obs}})}
            << QList<QStringList>{{B, u"1"_s, u"6"_s, u"2012"_s, u""_s, Cargo, Numero, N, u""_s, N, N, lei, u"0365"_s,
                                   Elab, Resp, N, N, N}}
            << QList<QStringList>{{B, u"1"_s, u"1"_s, u"1"_s, Nome, Pis1, u"2012-02-01"_s, u"2012-12-31"_s, u""_s, u""_s,
                                   u""_s, u""_s, Obs, u""_s, u""_s, N}}
            << QList<QStringList>{};
        // Kind 7 puts the number before the post; its item starts with a five-digit
        // classification, 12345, stored as OrdemClassificacao while CodigoItem counts 1, and the
        // name gets the acute accent for its apostrophe.
        QTest::newRow("kind 7")
            << QStringList{fullLine(u"71"_s, {{3, 6, u"2012"_s}, {7, 26, Numero}, {27, 36, u"10/01/2012"_s}, {37, 76, Cargo},
                                              {77, 81, u"00010"_s}, {82, 91, u"11/01/2014"_s}, {92, 101, u"12/01/2016"_s},
                                              {102, 141, Elab}, {142, 181, Resp}}),
                           fullLine(u"72"_s, {{3, 7, u"12345"_s}, {8, 67, Nome}, {68, 78, Pis2}, {79, 88, u"01/03/2012"_s},
                                              {89, 188, Obs}})}
            << QList<QStringList>{{B, u"1"_s, u"7"_s, u"2012"_s, u""_s, Cargo, Numero, u"2012-01-10"_s, u"00010"_s,
                                   u"2014-01-11"_s, u"2016-01-12"_s, u""_s, u""_s, Elab, Resp, N, N, N}}
            << QList<QStringList>{{B, u"1"_s, u"1"_s, u"12345"_s, NomeTratado, Pis2, u"2012-03-01"_s, N, u""_s, u""_s,
                                   u""_s, u""_s, Obs, u""_s, u""_s, N}}
            << QList<QStringList>{};
        // The two termination kinds differ in the order of post and number, and in the name.
        for (QChar kind : {u'8', u'9'}) {
            // The NAO at 147 is stored in the column where a declaration stores SIM; items get
            // classification 0, the date at 184 goes to the last column, and only kind 9 changes
            // the name's apostrophe.
            const bool eight = kind == u'8';
            const QString header = eight ? fullLine(u"81"_s, {{3, 6, u"2012"_s}, {7, 46, Cargo}, {47, 66, Numero},
                                                              {67, 106, Elab}, {107, 146, Resp}, {147, 149, u"NAO"_s}})
                                         : fullLine(u"91"_s, {{3, 6, u"2012"_s}, {7, 26, Numero}, {27, 66, Cargo},
                                                              {67, 106, Elab}, {107, 146, Resp}, {147, 149, u"NAO"_s}});
            QTest::addRow("kind %c", char(kind.unicode()))
                << QStringList{header, fullLine(QString(kind) + u'2', {{3, 62, Nome}, {63, 73, Pis1}, {74, 83, u"01/02/2012"_s},
                                                                       {84, 183, Obs}, {184, 193, u"15/03/2012"_s}})}
                << QList<QStringList>{{B, u"1"_s, kind, u"2012"_s, N, Cargo, Numero, N, N, N, N, N, N, Elab, Resp, u"NAO"_s, N, N}}
                << QList<QStringList>{{B, u"1"_s, u"1"_s, u"0"_s, eight ? Nome : NomeTratado, Pis1, u"2012-02-01"_s, N, N, N,
                                       N, N, Obs, N, N, u"2012-03-15"_s}}
                << QList<QStringList>{};
        }
        const QString declared = QStringLiteral("NÃO HOUVE BAIXA NESTE EXERCÍCIO");
        // The declaration text padded to the 40 positions of the post field; it is stored trimmed,
        // with SIM and a placeholder item of classification 0 and empty texts.
        const QString declarationText = declared + QString(40 - declared.size(), u' ');
        QTest::newRow("declarations")
            << QStringList{fullLine(u"81"_s, {{3, 6, u"2012"_s}, {7, 46, declarationText}, {47, 86, Elab}, {87, 126, Resp}}),
                           fullLine(u"91"_s, {{3, 6, u"2011"_s}, {7, 46, declarationText}, {47, 86, Elab}, {87, 126, Resp}})}
            << QList<QStringList>{{B, u"1"_s, u"8"_s, u"2012"_s, N, declared, N, N, N, N, N, N, N, N, N, u"SIM"_s, N, N},
                                  {B, u"2"_s, u"9"_s, u"2011"_s, N, declared, N, N, N, N, N, N, N, N, N, u"SIM"_s, N, N}}
            << QList<QStringList>{{B, u"1"_s, u"1"_s, u"0"_s, u""_s, u""_s, N, N, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s,
                                   u""_s, N},
                                  {B, u"2"_s, u"1"_s, u"0"_s, u""_s, u""_s, N, N, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s,
                                   u""_s, N}}
            << QList<QStringList>{};
    }
    // The lines must pass verification without any message before they are imported, so a mismatch
    // below comes from the import and not from a rejected line.
    void everyColumn()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<QStringList>, sheets);
        QFETCH(QList<QStringList>, items);
        QFETCH(QList<QStringList>, amendments);
        const LayoutFile file = LayoutFile::fromBytes(layoutBytes(lines));
        LayoutVerifier verifier;
        const VerifyOutcome checked = verifier.verify(file);
        QVERIFY2(checked.messages.isEmpty(), qPrintable(checked.messages.value(0).text));
        const ImportOutcome o = LayoutImporter(state().db(), B).run(file);
        QVERIFY2(o.ok, qPrintable(o.message));
        for (const auto &[table, expected] : {std::pair{u"Planilhas"_s, sheets}, std::pair{u"Itens"_s, items},
                                              std::pair{u"Apostilas"_s, amendments}}) {
            const QList<QStringList> rows = tableRows(table);
            QCOMPARE(rows.size(), expected.size());
            const QStringList columns = state().db().columns(table);
            for (int r = 0; r < rows.size(); ++r) {
                for (int c = 0; c < columns.size(); ++c)
                    QVERIFY2(rows[r].value(c) == expected[r].value(c),
                             qPrintable(table + u" row "_s + QString::number(r + 1) + u' ' + columns[c] + u": "_s
                                        + rows[r].value(c) + u" instead of "_s + expected[r].value(c)));
            }
        }
    }

    // Post or function and number of the admission and termination keys compare without regard
    // to case, accented letters too; the exercise and the kind as written.
    void replacementKeys_data()
    {
        QTest::addColumn<QChar>("kind");
        QTest::addColumn<QString>("post");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("replaced");
        for (QChar kind : {u'6', u'7', u'8', u'9'}) {
            const char k = char(kind.unicode());
            // The file writes Auxiliar de serviço and sel 01: the same post and number in another
            // case, Ç included, so the worksheet is replaced.
            QTest::addRow("kind %c, other case", k) << kind << u"AUXILIAR DE SERVIÇO"_s << u"SEL 01"_s << true;
            QTest::addRow("kind %c, other number", k) << kind << u"AUXILIAR DE SERVIÇO"_s << u"SEL 02"_s << false;
            QTest::addRow("kind %c, other post", k) << kind << u"AUXILIAR"_s << u"SEL 01"_s << false;
        }
    }
    void replacementKeys()
    {
        QFETCH(QChar, kind);
        QFETCH(QString, post);
        QFETCH(QString, number);
        QFETCH(bool, replaced);
        // Worksheet 1, with one item, holds the key under test for 2012; worksheet 2 is of 2011
        // and must stay either way.
        addTermination(1, QString(kind), u"2012"_s, post, number);
        addItem(1, 1);
        wsfix::addWorksheet(B, 2, QString(kind), u"2011"_s);
        const QString p = u"Auxiliar de serviço"_s;
        const QString n = u"sel 01"_s;
        QStringList file;
        switch (kind.unicode()) {
        case u'6': file = {admissionHeader6(p, n), admissionItem6(u"ANA"_s)}; break;
        case u'7':
            file = {layoutLine(u"71"_s, {{3, u"2012"_s}, {7, n}, {27, u"10/01/2012"_s}, {37, p}, {82, u"10/01/2014"_s}}),
                    layoutLine(u"72"_s, {{3, u"00001"_s}, {8, u"ANA"_s}, {68, Pis1}, {79, u"01/03/2012"_s}})};
            break;
        default: file = {terminationHeader(kind, u"2012"_s, p, n), terminationItem(kind, u"ANA"_s, u"15/03/2012"_s)};
        }
        const ImportOutcome o = import(file);
        QVERIFY2(o.ok, qPrintable(o.message));
        // Replaced: only the new 2012 worksheet is left and worksheet 1 has lost its item;
        // otherwise both 2012 worksheets remain. In both cases the new one takes code 3.
        QCOMPARE(sheets(u"Exercicio = '2012'"_s).size(), replaced ? 1 : 2);
        QCOMPARE(wsfix::rowsOf(u"Itens", B, 1), replaced ? 0 : 1);
        QCOMPARE(sheets(u"Exercicio = '2012'"_s).last(), u"3:"_s + kind + u":2012"_s);
    }

    // A failure of the machine, not of the file, is named as it is; either way nothing of the
    // pass stays, and the next import goes through once the cause is gone.
    void machineFailures_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("fileFault");
        QTest::newRow("full disk") << u"full"_s
                                   << u"3026 - Não há espaço no disco para gravar o arquivo \"%1\": libere espaço no disco e "
                                      u"tente novamente. Nada foi importado."_s
                                   << false;
        QTest::newRow("lock") << u"lock"_s
                              << u"3260 - O arquivo \"%1\" está bloqueado por outro programa: feche esse programa e tente "
                                 u"novamente. Nada foi importado."_s
                              << false;
        // A trigger raising ROLLBACK undoes the transaction itself and is named as the database
        // undoing the import.
        QTest::newRow("transaction undone by the database")
            << u"rollback"_s
            << u"3022 - O banco de dados \"%1\" interrompeu a gravação e desfez a importação. Nada foi importado."_s << false;
        QTest::newRow("statement refused")
            << u"abort"_s
            << u"Erro inesperado na Importação: 3022. Uma informação prevista não foi consistida pelo programa. Linha 302"_s
            << true;
    }
    void machineFailures()
    {
        QFETCH(QString, cause);
        QFETCH(QString, message);
        QFETCH(bool, fileFault);
        Database &db = state().db();
        addTermination(1, u"6"_s, u"2012"_s, u"AGENTE"_s, u"S1"_s);
        addItem(1, 1);
        // 500 items under one admission header; the item at index 300 is named FALHA so the
        // triggers below fire on it alone.
        QStringList file{admissionHeader6()};
        for (int i = 0; i < 500; ++i)
            file << admissionItem6((i == 300 ? u"FALHA"_s : u"PESSOA NUMERO "_s) + QString(40, QChar(u'A' + i % 26)));
        const QStringList before = dump();
        std::unique_ptr<Database> other;
        // full caps the database at its current page count; lock has a second connection hold a
        // write transaction opened with BEGIN IMMEDIATE; any other cause adds a trigger on the
        // FALHA item.
        if (cause == u"full") {
            db.executeScript(QString(u"PRAGMA max_page_count = "_s + db.query(u"PRAGMA page_count").first().at(0).toString()));
        } else if (cause == u"lock") {
            other = Database::open(db.path());
            other->executeScript(u"BEGIN IMMEDIATE; INSERT INTO Orgao VALUES ('0000000099', 'OUTRO');");
        } else {
            db.executeScript(QString(u"CREATE TRIGGER falha BEFORE INSERT ON Itens WHEN NEW.Nome LIKE 'FALHA%' BEGIN SELECT RAISE("_s
                                     + (cause == u"rollback" ? u"ROLLBACK"_s : u"ABORT"_s) + u", 'recusado'); END;"_s));
        }
        const ImportOutcome o = import(file);
        QVERIFY(!o.ok);
        // Machine failures fill %1 with the database path in native separators; the refused
        // statement names the line instead.
        QCOMPARE(o.message, fileFault ? message : message.arg(QDir::toNativeSeparators(db.path())));
        // The import window's failures all carry the program's title.
        QCOMPARE(o.title, QString());
        // Only failures of the machine carry the critical icon.
        QCOMPARE(o.icon, fileFault ? Icon::None : Icon::Critical);
        // dump matches what it was before, so not even the deletion of the replaced worksheet
        // stayed.
        QCOMPARE(dump(), before);

        // Clears every cause: rolls back the other connection, lifts the cap and drops the
        // trigger.
        if (other)
            other->executeScript(u"ROLLBACK");
        db.executeScript(u"PRAGMA max_page_count = 1073741823; DROP TRIGGER IF EXISTS falha;");
        const ImportOutcome again = import(file);
        QVERIFY2(again.ok, qPrintable(again.message));
        // The same file now imports all 500 items; worksheet 1 was the body's only one, so after
        // its removal the new one takes 0 + 1 = 1.
        QCOMPARE(wsfix::rowsOf(u"Itens", B, 1), 500);
    }

    // Control characters of a layout file never reach the database; accented letters do.
    void controlCharactersDropped()
    {
        // One item line with no header, as bytes, so it can be patched below.
        QByteArray item = layoutBytes({pensionItem(u'3', u"X"_s)});
        // Overwrites 12 bytes from offset 2, where the name field starts, with raw bytes; the name
        // stored must read JOSÉ.
        item.replace(2, 12, "\x81J\x8DO\x8F\x90\x9DS\xC9\x01\t ");
        // Overwrites 3 bytes from offset 113, where the observation starts, with six raw bytes
        // around OBS; the observation stored must read OBS.
        item.replace(113, 3, "\x1BOBS\x7F\n");
        // Header and patched item are joined as bytes, so the patched bytes reach the importer as
        // they are.
        const ImportOutcome o = LayoutImporter(state().db(), B).run(LayoutFile::fromBytes(layoutBytes({benefitHeader(u'3')}) + item));
        QVERIFY2(o.ok, qPrintable(o.message));
        const Record r = items(1).first();
        QCOMPARE(r.text(u"Nome"), u"JOSÉ"_s);
        QCOMPARE(r.text(u"Observacao"), u"OBS"_s);
    }

    // A failing line undoes the whole pass, the replaced worksheet included.
    void atomicity()
    {
        state().db().executeScript(u"CREATE TRIGGER falha BEFORE INSERT ON Itens WHEN NEW.Nome = 'FALHA' "
                                   u"BEGIN SELECT RAISE(ABORT, 'falha'); END;");
        addTermination(3, u"6"_s, u"2012"_s, u"AGENTE"_s, u"S1"_s);
        addItem(3, 1);
        addItem(3, 2);
        const QStringList before = dump();
        const ImportOutcome o = import({admissionHeader6(), admissionItem6(u"ANA"_s), admissionItem6(u"FALHA"_s),
                                        admissionItem6(u"RUI"_s)});
        QVERIFY(!o.ok);
        QVERIFY2(o.message.startsWith(u"Erro inesperado na Importação: "_s), qPrintable(o.message));
        QVERIFY2(o.message.endsWith(u". Uma informação prevista não foi consistida pelo programa. Linha 3"_s),
                 qPrintable(o.message));
        QCOMPARE(o.line, 3);
        QCOMPARE(dump(), before);
    }

    void reformDates_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QVariant>("dataUm");
        QTest::addColumn<QVariant>("dataDois");
        const QVariant null;
        // R files the date as DataUm, T as DataDois, and lower-case r works as R; with no date, a
        // registration is given and both dates stay null.
        QTest::newRow("R") << u"10/10/2010"_s << u"R"_s << QVariant(u"2010-10-10"_s) << null;
        QTest::newRow("T") << u"10/10/2010"_s << u"T"_s << null << QVariant(u"2010-10-10"_s);
        QTest::newRow("r") << u"10/10/2010"_s << u"r"_s << QVariant(u"2010-10-10"_s) << null;
        QTest::newRow("no date") << QString() << u"T"_s << null << null;
    }
    void reformDates()
    {
        QFETCH(QString, date);
        QFETCH(QString, letter);
        QFETCH(QVariant, dataUm);
        QFETCH(QVariant, dataDois);
        // An undated item gets a registration: 000122011 splits into number 00012 and year 2011.
        const QString registration = date.isEmpty() ? u"000122011"_s : QString();
        const ImportOutcome o = import({benefitHeader(u'2'), layoutLine(u"22"_s, {{3, u"RUI"_s}, {63, Pis1}, {74, date},
                                                                                 {84, letter}, {85, u"ART"_s},
                                                                                 {175, registration}, {184, u"OBS"_s}})});
        QVERIFY2(o.ok, qPrintable(o.message));
        const Record r = items(1).first();
        QCOMPARE(r.value(u"DataUm"), dataUm);
        QCOMPARE(r.value(u"DataDois"), dataDois);
        QCOMPARE(r.text(u"FundamentoLegal"), u"ART"_s);
        QCOMPARE(r.text(u"Observacao"), u"OBS"_s);
        QCOMPARE(r.text(u"NumeroRegistro"), date.isEmpty() ? u"00012"_s : QString());
        QCOMPARE(r.text(u"AnoRegistro"), date.isEmpty() ? u"2011"_s : QString());
    }

    // Amendment lines go to the item above them; a padded exercise still finds its worksheet.
    void retirementAmendments()
    {
        // The header's exercise is 11 followed by two spaces; it is stored as 11 and found again
        // by the second round.
        const QStringList file{benefitHeader(u'1', u"11  "_s), retirementItem(u"ANA"_s),
                               layoutLine(u"13"_s, {{3, u"01/01/2011"_s}}), layoutLine(u"13"_s, {{3, u"02/01/2011"_s}}),
                               retirementItem(u"BIA"_s, QString(), u"000122011"_s),
                               layoutLine(u"13"_s, {{3, u"03/01/2011"_s}})};
        // Importing twice leaves one worksheet with code 1, so the second round replaced the first
        // instead of adding to it.
        for (int round = 0; round < 2; ++round) {
            const ImportOutcome o = import(file);
            QVERIFY2(o.ok, qPrintable(o.message));
        }
        QCOMPARE(sheets(), QStringList{u"1:1:11"_s});
        const ResultSet a = state().db().query(
            u"SELECT CodigoItem, DataApostilamento FROM Apostilas WHERE CodigoOrgao = ? ORDER BY CodigoItem, DataApostilamento",
            {B});
        // Three amendments: two under item 1, ANA, and the last under item 2, BIA.
        QCOMPARE(a.size(), 3);
        QCOMPARE(a[0].number(u"CodigoItem"), 1);
        QCOMPARE(a[1].number(u"CodigoItem"), 1);
        QCOMPARE(a[2].number(u"CodigoItem"), 2);
        QCOMPARE(a[2].text(u"DataApostilamento"), u"2011-01-03"_s);
        const ResultSet r = items(1);
        QCOMPARE(r.size(), 2);
        QCOMPARE(r[0].text(u"FundamentoLegal"), u"ART 40"_s);
        QCOMPARE(r[0].text(u"Processo"), u"PROC"_s);
        QCOMPARE(r[0].text(u"Observacao"), u"OBSERVACAO"_s);
        QVERIFY(r[1].isNull(u"DataUm"));
        QCOMPARE(r[1].text(u"NumeroRegistro"), u"00012"_s);
    }

    void kind0AndAdmissionItems()
    {
        // A kind 0 item with registration 000000000 stores an empty number and year, and no date
        // means null, while 000122011 gives 00012; each line's date at 233 makes one amendment.
        ImportOutcome o = import({benefitHeader(u'0'),
                                  layoutLine(u"02"_s, {{3, u"ANA"_s}, {63, Pis1}, {174, u"000000000"_s},
                                                       {183, u"NOTA"_s}, {233, u"05/05/2012"_s}}),
                                  layoutLine(u"02"_s, {{3, u"BIA"_s}, {63, Pis1}, {74, u"01/01/2001"_s},
                                                       {174, u"000122011"_s}, {233, u"06/05/2012"_s}})});
        QVERIFY2(o.ok, qPrintable(o.message));
        ResultSet r = items(1);
        QCOMPARE(r[0].text(u"Observacao"), u"NOTA"_s);
        QCOMPARE(r[0].text(u"NumeroRegistro"), QString());
        QCOMPARE(r[0].text(u"AnoRegistro"), QString());
        QVERIFY(r[0].isNull(u"DataUm"));
        QCOMPARE(r[1].text(u"NumeroRegistro"), u"00012"_s);
        QCOMPARE(wsfix::rowsOf(u"Apostilas", B, 1), 2);

        // Admission names keep their apostrophe, and the worksheet takes code 2.
        o = import({admissionHeader6(), admissionItem6(u"D'AVILA"_s), admissionItem6(u"RUI"_s)});
        QVERIFY2(o.ok, qPrintable(o.message));
        r = items(2);
        QCOMPARE(r[0].text(u"Nome"), u"D'AVILA"_s);
        QCOMPARE(r[1].number(u"OrdemClassificacao"), 2);
        QVERIFY(r[0].isNull(u"DataDois"));
        const Record h = state().db().query(u"SELECT * FROM Planilhas WHERE CodigoPlanilha = 2").first();
        QCOMPARE(h.text(u"CargoFuncao"), u"AGENTE"_s);
        QCOMPARE(h.text(u"LeiAutorizadora"), u"LEI 1"_s);
        QCOMPARE(h.text(u"DiasPrazoMaximo"), u"0090"_s);

        // Kind 7 with no signers; the date at 82 does not fill DataFinalValidade.
        o = import({layoutLine(u"71"_s, {{3, u"2012"_s}, {7, u"C1"_s}, {27, u"10/01/2012"_s}, {37, u"PROF"_s},
                                         {77, u"00010"_s}, {82, u"10/01/2014"_s}}),
                    layoutLine(u"72"_s, {{3, u"00007"_s}, {8, u"D'AVILA|\"X\";"_s}, {68, Pis2}, {79, u"01/03/2012"_s}})});
        QVERIFY2(o.ok, qPrintable(o.message));
        r = items(3);
        // The apostrophe and both double quotes become acute accents and the bar and the semicolon
        // become spaces: D'AVILA|"X"; is stored as D´AVILA ´X´ followed by a space.
        QCOMPARE(r[0].text(u"Nome"), u"D´AVILA ´X´ "_s);
        QCOMPARE(r[0].number(u"CodigoItem"), 1);
        // CodigoItem counts 1 while the line's classification 00007 is stored as 7.
        QCOMPARE(r[0].number(u"OrdemClassificacao"), 7);
        const Record h7 = state().db().query(u"SELECT * FROM Planilhas WHERE CodigoPlanilha = 3").first();
        QCOMPARE(h7.text(u"DataHomologacao"), u"2012-01-10"_s);
        QVERIFY(h7.isNull(u"DataFinalValidade"));
        QCOMPARE(h7.text(u"NumeroVagas"), u"00010"_s);
    }

    // A declaration replaces every worksheet of its kind and exercise and carries its placeholder item.
    void declarations()
    {
        addTermination(1, u"9"_s, u"2012"_s, u"PROFESSOR"_s, u"01"_s);
        addItem(1, 1);
        addTermination(2, u"9"_s, u"2012"_s, u"MOTORISTA"_s, u"02"_s);
        addItem(2, 1);
        addTermination(3, u"8"_s, u"2012"_s, u"AGENTE"_s, u"S1"_s);
        addItem(3, 1);
        addTermination(4, u"9"_s, u"2011"_s, u"PROFESSOR"_s, u"01"_s);
        // Two identical declarations: the first removes worksheets 1 and 2 and, with 4 the highest
        // left, takes code 5; the second removes that 5 and takes 5 again, so one worksheet
        // remains.
        const ImportOutcome o = import({test::declaration(u'9', u"2012"_s), test::declaration(u'9', u"2012"_s)});
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(sheets(u"ModeloPlanilha = '9' AND Exercicio = '2012'"_s), QStringList{u"5:9:2012"_s});
        const Record d = state().db().query(u"SELECT * FROM Planilhas WHERE CodigoPlanilha = 5").first();
        QCOMPARE(d.text(u"CargoFuncao"), u"NÃO HOUVE BAIXA NESTE EXERCÍCIO"_s);
        QCOMPARE(d.text(u"Demissao"), u"SIM"_s);
        const ResultSet placeholder = items(5);
        QCOMPARE(placeholder.size(), 1);
        QCOMPARE(placeholder[0].number(u"CodigoItem"), 1);
        QCOMPARE(placeholder[0].number(u"OrdemClassificacao"), 0);
        // The kind-8 worksheet of the same exercise and the kind-9 worksheet of 2011 are
        // untouched.
        QCOMPARE(wsfix::rowsOf(u"Itens", B, 3), 1);
        QCOMPARE(sheets(u"CodigoPlanilha IN (3, 4)"_s), (QStringList{u"3:8:2012"_s, u"4:9:2011"_s}));
    }

    // A termination header removes every worksheet of its key and leaves a declaration alone.
    void terminationHeaders()
    {
        addTermination(1, u"8"_s, u"2012"_s, u"AGENTE"_s, u"S1"_s);
        addItem(1, 1);
        addTermination(2, u"8"_s, u"2012"_s, u"AGENTE"_s, u"S1"_s);
        addTermination(3, u"8"_s, u"2012"_s, u"AGENTE"_s, u"S2"_s);
        addTermination(4, u"8"_s, u"2013"_s, u"NÃO HOUVE BAIXA NESTE EXERCÍCIO"_s, QString());
        // Header 8 AGENTE S1 removes worksheets 1 and 2 but leaves 3 (number S2) and 4 (the 2013
        // declaration), so it takes 4 + 1 = 5 and the kind-9 header then takes 6.
        const ImportOutcome o = import({terminationHeader(u'8', u"2012"_s, u"AGENTE"_s, u"S1"_s),
                                        terminationItem(u'8', u"ANA"_s, u"15/03/2012"_s, u"01/01/2012"_s),
                                        terminationItem(u'8', u"RUI"_s, u"16/03/2012"_s),
                                        terminationHeader(u'9', u"2012"_s, u"PROF"_s, u"C1"_s),
                                        terminationItem(u'9', u"O'HARA"_s, u"15/03/2012"_s)});
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(sheets(), (QStringList{u"3:8:2012"_s, u"4:8:2013"_s, u"5:8:2012"_s, u"6:9:2012"_s}));
        const ResultSet r = items(5);
        QCOMPARE(r.size(), 2);
        QCOMPARE(r[0].text(u"DataDemissao"), u"2012-03-15"_s);
        QCOMPARE(r[0].text(u"DataUm"), u"2012-01-01"_s);
        QCOMPARE(r[0].text(u"Observacao"), u"OBS"_s);
        QVERIFY(r[1].isNull(u"DataUm"));
        // A termination item's classification is 0 or null.
        QVERIFY(r[0].isNull(u"OrdemClassificacao") || r[0].number(u"OrdemClassificacao") == 0);
        // Kind 9 turns the name's apostrophe into an acute accent.
        QCOMPARE(items(6)[0].text(u"Nome"), u"O´HARA"_s);
        const Record h = state().db().query(u"SELECT * FROM Planilhas WHERE CodigoPlanilha = 6").first();
        QCOMPARE(h.text(u"CargoFuncao"), u"PROF"_s);
        QCOMPARE(h.text(u"NumeroConcursoSelecao"), u"C1"_s);
        QCOMPARE(h.text(u"Demissao"), u"SIM"_s);
    }

    void firstLineAndEmptyFile()
    {
        // An empty file succeeds and writes nothing; a file starting with an item instead of a
        // header fails with the record-type message and writes no worksheet.
        ImportOutcome o = import({});
        QVERIFY(o.ok);
        o = import({pensionItem(u'3', u"ANA"_s)});
        QVERIFY(!o.ok);
        QCOMPARE(o.message, u"Tipo de Registro incorreto, verifique."_s);
        QCOMPARE(sheets(), QStringList{});
    }
};

// No widgets are shown here, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestImportPass)
#include "tst_importpass.moc"
