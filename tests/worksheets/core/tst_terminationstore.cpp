/*
 * Exercises the termination store against a freshly seeded database: init creates a new
 * test::SeededFolder before every test and every data row, and cleanup drops it, so codes such as
 * the next worksheet number start from a known state. Fixture helpers (addSheet, addTermination,
 * addDeclaration, failWrites) seed Planilhas and Itens directly. The tests then call the store
 * through db() and read the rows back with plain queries. The helper professor builds a full
 * Entry, and listed reduces listTerminations to (worksheet, item) pairs, so one comparison checks
 * both membership and order. The failure tests check that a thrown DbError leaves no partial
 * writes.
 */
#include "terminationfixture.h"
#include "common/report/reportjob.h"
#include "common/report/selectionformula.h"
#include "fixtures.h"
#include "worksheets/core/terminationstore.h"

#include <QtTest>

using namespace velkor;
using namespace velkor::terminations;
using namespace tfix;
using namespace Qt::StringLiterals;

namespace {

// Fills every field the tests read. The end date is 15/03 of the given exercise, so the default
// exercise gives 15/03/2011, which is stored as 2011-03-15.
Entry professor(const QString &name, const QString &pis, const QString &exercise = QStringLiteral("2011"))
{
    Entry e;
    e.exercise = exercise;
    e.number = QStringLiteral("01/2010");
    e.post = QStringLiteral("PROFESSOR");
    e.preparer = QStringLiteral("ANA");
    e.responsible = QStringLiteral("BIA");
    e.name = name;
    e.pis = pis;
    e.end = dateParam(QString(QStringLiteral("15/03/") + exercise));
    return e;
}

using Codes = QList<std::pair<qint32, qint32>>;  // worksheet, item

// Keeps the order in which listTerminations returns rows, so comparing against a Codes value also
// checks the sort. The body defaults to Body.
Codes listed(const QString &kind, const QString &body = Body)
{
    Codes codes;
    for (const Record r : listTerminations(state().db(), body, kind))
        codes << std::pair{qint32(r.number(u"CodigoPlanilha")), qint32(r.number(u"CodigoItem"))};
    return codes;
}

}  // namespace

class TestTerminationStore : public QObject {
    Q_OBJECT
    std::unique_ptr<test::SeededFolder> m_folder;
    static Database &db() { return state().db(); }

private slots:
    // QtTest calls init before each data row as well, so every row of a data-driven test sees an
    // empty, newly seeded folder.
    void init()
    {
        m_folder = std::make_unique<test::SeededFolder>();
    }
    void cleanup() { m_folder.reset(); }

    void rowKeyPadsToFourDigitsAndNeverCuts_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("key");
        // The item comes first, then the worksheet, each zero-padded to four digits after X. The
        // five-digit item keeps all its digits, so the key grows longer instead of being cut.
        QTest::newRow("small") << 1 << 6 << "X00010006";
        QTest::newRow("four digits") << 1234 << 9999 << "X12349999";
        QTest::newRow("five digits") << 12345 << 7 << "X123450007";
    }
    void rowKeyPadsToFourDigitsAndNeverCuts()
    {
        QFETCH(int, item);
        QFETCH(int, sheet);
        QFETCH(QString, key);
        QCOMPARE(terminationKey(item, sheet), key);
    }

    // The join lists items only, of the body and kind, by worksheet and then item code.
    void listJoinsItemsInWorksheetAndItemOrder()
    {
        addSheet(Body, 4, u"9"_s, u"2012"_s, u"GARI"_s);
        addSheet(Body, 2, u"9"_s, u"2011"_s, u"PROFESSOR"_s);
        addSheet(Body, 3, u"9"_s, u"2011"_s, u"MOTORISTA"_s);  // no item
        addSheet(Body, 5, u"8"_s, u"2011"_s, u"VIGIA"_s);
        // Worksheet code 2 also exists under OtherBody, and its item F must not appear in Body's
        // list.
        addSheet(OtherBody, 2, u"9"_s, u"2011"_s, u"PROFESSOR"_s);
        addTermination(Body, 4, 1, u"D"_s, PisA, u"01/02/2012"_s);
        addTermination(Body, 2, 2, u"B"_s, PisA, u"01/02/2011"_s);
        addTermination(Body, 2, 1, u"A"_s, PisA, u"01/02/2011"_s);
        addTermination(Body, 5, 1, u"E"_s, PisA, u"01/02/2011"_s);
        addTermination(OtherBody, 2, 1, u"F"_s, PisA, u"01/02/2011"_s);
        // Sheet 4 was added before sheet 2, and item 2 before item 1, so the expected order comes
        // from the listing, not from insertion. Sheet 3 has no item, and sheet 5 belongs to kind
        // 8.
        QCOMPARE(listed(u"9"_s), (Codes{{2, 1}, {2, 2}, {4, 1}}));
        QCOMPARE(listed(u"8"_s), (Codes{{5, 1}}));
    }

    // A new worksheet takes the body's highest code over every kind plus one; the next entry
    // with the same exercise, post and number joins it, whatever else was typed.
    void filingFindsOrCreatesTheWorksheet()
    {
        addSheet(Body, 5, u"1"_s, u"2011"_s, u"PROFESSOR"_s);     // another kind
        addSheet(OtherBody, 9, u"9"_s, u"2011"_s, u"PROFESSOR"_s);  // another body

        // Body's highest code is 5, and it belongs to kind 1. The new kind-9 worksheet is
        // therefore 6; OtherBody's code 9 is ignored.
        const Filed first = fileTermination(db(), Body, u"9"_s, professor(u"ANA"_s, PisA));
        QCOMPARE(first.worksheet, 6);
        QCOMPARE(first.item, 1);
        QVERIFY(first.createdWorksheet);
        const Record sheet = db().query(u"SELECT * FROM Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = 6", {Body}).first();
        QCOMPARE(sheet.text(u"ModeloPlanilha"), u"9"_s);
        QCOMPARE(sheet.text(u"Demissao"), u"SIM"_s);
        QCOMPARE(sheet.text(u"Exercicio"), u"2011"_s);
        // Columns the entry does not supply are left null, not empty.
        QVERIFY(sheet.isNull(u"Semestre"));
        QVERIFY(sheet.isNull(u"DataHomologacao"));
        const Record item = db().query(u"SELECT * FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = 6", {Body}).first();
        // DataUm stays null because professor never sets a start date.
        QVERIFY(item.isNull(u"DataUm"));
        QCOMPARE(item.text(u"DataDemissao"), u"2011-03-15"_s);
        QCOMPARE(item.number(u"OrdemClassificacao"), 0);  // the column's default

        // This entry has the same exercise, post and number as the first but a different preparer.
        // It joins sheet 6 as item 2, and the worksheet keeps ANA as Elaborador.
        Entry second = professor(u"BRUNO"_s, PisB);
        second.preparer = u"OUTRO"_s;
        second.number = u"01/2010"_s;
        const Filed next = fileTermination(db(), Body, u"9"_s, second);
        QCOMPARE(next.worksheet, 6);
        QCOMPARE(next.item, 2);
        QVERIFY(!next.createdWorksheet);
        QCOMPARE(db().query(u"SELECT Elaborador FROM Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = 6", {Body})
                     .first()
                     .text(u"Elaborador"),
                 u"ANA"_s);

        // Another exercise or another kind: a worksheet of its own.
        QCOMPARE(fileTermination(db(), Body, u"9"_s, professor(u"C"_s, PisC, u"2012"_s)).worksheet, 7);
        // A different kind is numbered from the body-wide maximum too: after 7, it gets 8.
        QCOMPARE(fileTermination(db(), Body, u"8"_s, professor(u"D"_s, PisC)).worksheet, 8);
    }

    void lookupMatchesTextsWithoutRegardToCaseAndTakesTheLowestCode_data()
    {
        QTest::addColumn<QString>("post");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("sheet");
        // Sheets 2 and 3 both match, and 2 is chosen although 3 was added first. 01/2010-a matches
        // sheet 4's 01/2010-A despite the case difference. 02/2010 matches nothing, so worksheet 5
        // is created, one past the highest code, 4.
        QTest::newRow("same texts") << "PROFESSOR" << "01/2010" << 2;
        QTest::newRow("number in other case") << "PROFESSOR" << "01/2010-a" << 4;
        QTest::newRow("post in other case") << "professor" << "01/2010" << 2;
        QTest::newRow("other number") << "PROFESSOR" << "02/2010" << 5;
    }
    void lookupMatchesTextsWithoutRegardToCaseAndTakesTheLowestCode()
    {
        QFETCH(QString, post);
        QFETCH(QString, number);
        QFETCH(int, sheet);
        addSheet(Body, 3, u"9"_s, u"2011"_s, u"PROFESSOR"_s);
        addSheet(Body, 2, u"9"_s, u"2011"_s, u"PROFESSOR"_s);
        addSheet(Body, 4, u"9"_s, u"2011"_s, u"PROFESSOR"_s, u"01/2010-A"_s);
        Entry e = professor(u"ANA"_s, PisA);
        e.post = post;
        e.number = number;
        QCOMPARE(fileTermination(db(), Body, u"9"_s, e).worksheet, sheet);
    }

    // Quotes and SQL words typed into the unfiltered fields are plain text.
    void valuesAreStoredVerbatim()
    {
        Entry e = professor(u"ANA"_s, PisA);
        e.number = u"01/2010' OR 'X"_s;
        e.department = u"D\"E'P; --"_s;
        fileTermination(db(), Body, u"9"_s, e);
        const Record r = db().query(u"SELECT * FROM Planilhas WHERE CodigoOrgao = ?", {Body}).first();
        QCOMPARE(r.text(u"NumeroConcursoSelecao"), u"01/2010' OR 'X"_s);
        QCOMPARE(r.text(u"Departamento"), u"D\"E'P; --"_s);
        // Filing the same entry again must find the stored worksheet through the quoted number
        // instead of creating a second one.
        QCOMPARE(fileTermination(db(), Body, u"9"_s, e).worksheet, r.number(u"CodigoPlanilha"));
    }

    void aFailedItemInsertLeavesNoWorksheet()
    {
        // Only the item insert is made to fail. The empty Planilhas then shows that the worksheet
        // insert was undone along with it.
        failWrites("Itens", "INSERT");
        QVERIFY_THROWS_EXCEPTION(DbError, fileTermination(db(), Body, u"9"_s, professor(u"ANA"_s, PisA)));
        QCOMPARE(count(u"SELECT count(*) FROM Planilhas"), 0);
    }

    void changeRewritesWorksheetAndItemOrNothing()
    {
        addSheet(Body, 1, u"9"_s, u"2011"_s, u"PROFESSOR"_s);
        addTermination(Body, 1, 1, u"ANA"_s, PisA, u"01/02/2011"_s);
        addTermination(Body, 1, 2, u"BRUNO"_s, PisB, u"01/02/2011"_s);
        // Item 1 gets a new name, PIS, exercise and start date, while sheet 1 still holds BRUNO as
        // item 2.
        Entry e = professor(u"ANA MARIA"_s, PisC, u"2012"_s);
        e.start = dateParam(u"01/01/2012"_s);
        QVERIFY(changeTermination(db(), Body, u"9"_s, {1, 1}, e));
        const Record item = db().query(u"SELECT * FROM Itens WHERE CodigoOrgao = ? AND CodigoItem = 1", {Body}).first();
        QCOMPARE(item.text(u"Nome"), u"ANA MARIA"_s);
        QCOMPARE(item.text(u"DataUm"), u"2012-01-01"_s);
        // The whole worksheet moves to the new exercise.
        QCOMPARE(count(u"SELECT count(*) FROM Planilhas WHERE Exercicio = '2012'"), 1);

        // Item gone behind the window, or the worksheet of another kind: nothing written.
        db().execute(u"DELETE FROM Itens WHERE CodigoItem = 2");
        Entry later = professor(u"X"_s, PisA, u"2013"_s);
        // Item 2 was removed directly, so the change finds nothing and returns false.
        QVERIFY(!changeTermination(db(), Body, u"9"_s, {1, 2}, later));
        // Sheet 1 is of kind 9, so asking for it under kind 8 also returns false.
        QVERIFY(!changeTermination(db(), Body, u"8"_s, {1, 1}, later));
        // Neither refused call wrote anything: there is no 2013 worksheet and no item named X.
        QCOMPARE(count(u"SELECT count(*) FROM Planilhas WHERE Exercicio = '2013'"), 0);
        QCOMPARE(count(u"SELECT count(*) FROM Itens WHERE Nome = 'X'"), 0);
    }

    void deletionRemovesEmptiedWorksheets_data()
    {
        QTest::addColumn<Codes>("deleted");
        QTest::addColumn<QList<int>>("sheetsLeft");
        QTest::addColumn<Codes>("itemsLeft");
        // Setup: Body has sheet 1 with items 1 and 2, sheet 2 with item 1, and declaration 3,
        // which listed reports as (3, 1). A worksheet is removed only when its last listed row is
        // deleted.
        QTest::newRow("one of two") << Codes{{1, 1}} << QList<int>{1, 2, 3} << Codes{{1, 2}, {2, 1}, {3, 1}};
        QTest::newRow("both of one worksheet") << Codes{{1, 1}, {1, 2}} << QList<int>{2, 3} << Codes{{2, 1}, {3, 1}};
        QTest::newRow("rows of several worksheets") << Codes{{1, 2}, {2, 1}} << QList<int>{1, 3} << Codes{{1, 1}, {3, 1}};
        // The declaration's single row counts as an item, so deleting (3, 1) also removes
        // worksheet 3.
        QTest::newRow("a declaration") << Codes{{3, 1}} << QList<int>{1, 2} << Codes{{1, 1}, {1, 2}, {2, 1}};
        QTest::newRow("none") << Codes{} << QList<int>{1, 2, 3} << Codes{{1, 1}, {1, 2}, {2, 1}, {3, 1}};
    }
    void deletionRemovesEmptiedWorksheets()
    {
        QFETCH(Codes, deleted);
        QFETCH(QList<int>, sheetsLeft);
        QFETCH(Codes, itemsLeft);
        addSheet(Body, 1, u"9"_s, u"2011"_s, u"PROFESSOR"_s);
        addSheet(Body, 2, u"9"_s, u"2012"_s, u"GARI"_s);
        addDeclaration(Body, 3, u"9"_s, u"2013"_s);
        addSheet(OtherBody, 1, u"9"_s, u"2011"_s, u"PROFESSOR"_s);  // same codes, other body
        addTermination(OtherBody, 1, 1, u"Z"_s, PisA, u"01/02/2011"_s);
        addTermination(Body, 1, 1, u"A"_s, PisA, u"01/02/2011"_s);
        addTermination(Body, 1, 2, u"B"_s, PisB, u"01/02/2011"_s);
        addTermination(Body, 2, 1, u"C"_s, PisC, u"01/02/2012"_s);
        QList<Ref> refs;
        for (const auto &[sheet, item] : deleted)
            refs << Ref{sheet, item};
        deleteTerminations(db(), Body, refs);
        QList<int> sheets;
        for (const Record r : db().query(u"SELECT CodigoPlanilha FROM Planilhas WHERE CodigoOrgao = ? ORDER BY 1", {Body}))
            sheets << int(r.number(u"CodigoPlanilha"));
        QCOMPARE(sheets, sheetsLeft);
        QCOMPARE(listed(u"9"_s), itemsLeft);
        // OtherBody's item, with the same codes as Body's (1, 1), survives in every row.
        QCOMPARE(count(u"SELECT count(*) FROM Itens WHERE CodigoOrgao = ?", {OtherBody}), 1);
    }

    void aFailedDeletionDeletesNothing()
    {
        addSheet(Body, 1, u"9"_s, u"2011"_s, u"PROFESSOR"_s);
        addTermination(Body, 1, 1, u"A"_s, PisA, u"01/02/2011"_s);
        addSheet(Body, 2, u"9"_s, u"2012"_s, u"GARI"_s);
        addTermination(Body, 2, 1, u"B"_s, PisB, u"01/02/2012"_s);
        // Both refs empty their worksheets, so a Planilhas delete is attempted. The check below
        // shows that the item deletions were undone with it.
        failWrites("Planilhas", "DELETE");
        QVERIFY_THROWS_EXCEPTION(DbError, deleteTerminations(db(), Body, {{1, 1}, {2, 1}}));
        QCOMPARE(listed(u"9"_s), (Codes{{1, 1}, {2, 1}}));
    }

    void declarationCountsForItsBodyKindAndExerciseOnly_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("exercise");
        QTest::addColumn<bool>("declared");
        QTest::newRow("declared") << Body << "9" << "2011" << true;
        QTest::newRow("other kind") << Body << "8" << "2011" << false;
        // Sheet 2 is an ordinary 2012 worksheet, not a declaration, so it does not make 2012 count
        // as declared.
        QTest::newRow("other exercise") << Body << "9" << "2012" << false;
        QTest::newRow("other body") << OtherBody << "9" << "2011" << false;
    }
    void declarationCountsForItsBodyKindAndExerciseOnly()
    {
        QFETCH(QString, body);
        QFETCH(QString, kind);
        QFETCH(QString, exercise);
        QFETCH(bool, declared);
        addDeclaration(Body, 1, u"9"_s, u"2011"_s);
        addSheet(Body, 2, u"9"_s, u"2012"_s, u"PROFESSOR"_s);
        QCOMPARE(hasEmptyDeclaration(db(), body, kind, exercise), declared);
    }

    void exercisesAreDistinctSortedAndOfTheKind()
    {
        addSheet(Body, 1, u"8"_s, u"2012"_s, u"VIGIA"_s);
        addSheet(Body, 2, u"8"_s, u"2010"_s, u"VIGIA"_s);
        addSheet(Body, 3, u"8"_s, u"2012"_s, u"GARI"_s);
        addDeclaration(Body, 4, u"8"_s, u"2011"_s);
        addSheet(Body, 5, u"9"_s, u"2013"_s, u"PROFESSOR"_s);
        addSheet(OtherBody, 1, u"8"_s, u"2014"_s, u"VIGIA"_s);
        // 2012 appears on two sheets but is listed once, and the declaration's 2011 is included.
        // Kind 9's 2013 and OtherBody's 2014 are left out.
        QCOMPARE(terminationExercises(db(), Body, u"8"_s), (QStringList{u"2010"_s, u"2011"_s, u"2012"_s}));
        QCOMPARE(terminationExercises(db(), Body, u"9"_s), QStringList{u"2013"_s});
    }

    void formulaOfEachKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("exercises");
        QTest::addColumn<QString>("formula");
        QTest::newRow("8, two exercises")
            << "8" << QStringList{u"2010"_s, u"2011"_s}
            << "{Planilhas.CodigoOrgao} = '0000000001' AND {Planilhas.ModeloPlanilha} = '8' And {Planilhas.Exercicio} In ['2010', '2011']";
        // Unlike the kind-8 text, the kind-9 text has two spaces before the Exercicio term, and
        // the comparison requires exactly that spacing.
        QTest::newRow("9, one exercise")
            << "9" << QStringList{u"2012"_s}
            << "{Planilhas.CodigoOrgao} = '0000000001' AND {Planilhas.ModeloPlanilha} = '9' And  {Planilhas.Exercicio} In ['2012']";
    }
    void formulaOfEachKind()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, exercises);
        QFETCH(QString, formula);
        QCOMPARE(terminationFormula(Body, kind, exercises), formula);
        // The report engine understands it.
        QCOMPARE(SelectionFormula::parse(formula).conditions.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestTerminationStore)
#include "tst_terminationstore.moc"
