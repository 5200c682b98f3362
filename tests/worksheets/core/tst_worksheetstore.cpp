/*
 * Tests the worksheet store on a folder seeded anew by init for each test and data row and
 * released in cleanup. Worksheets, items and amendment dates are seeded through wsfix helpers. The
 * store's functions are then called on state().db(), and the rows are read back with direct
 * queries. Pure helpers, such as key building, exercise formatting and report settings, are
 * checked against fixed strings. The database tests check numbering across kinds, separation
 * between bodies, texts stored verbatim and all-or-nothing deletion.
 */
#include "worksheetfixture.h"
#include "common/state.h"
#include "fixtures.h"
#include "worksheets/core/worksheetstore.h"

#include <QtTest>

#include <memory>

using namespace velkor;
using namespace velkor::worksheets;

using namespace wsfix;

class TestWorksheetStore : public QObject {
    Q_OBJECT
    std::unique_ptr<test::SeededFolder> m_folder;

private slots:
    void init()
    {
        m_folder = std::make_unique<test::SeededFolder>();
    }
    void cleanup() { m_folder.reset(); }

    void keysAndExerciseTexts()
    {
        // The key is X, the ten-character body, the kind and the code. The kind " . " is trimmed
        // to ".".
        QCOMPARE(worksheetKey(QStringLiteral("0000000003"), QStringLiteral("7"), 15), QStringLiteral("X0000000003715"));
        QCOMPARE(worksheetKey(Body, QStringLiteral(" . "), 12), QStringLiteral("X0000000001.12"));
        // Parsing takes the twelfth character as the kind and the rest as the code, so
        // X0000000001512 gives kind 5 and code 12.
        QCOMPARE(codeFromKey(u"X0000000001512"), 12);
        QCOMPARE(kindFromKey(u"X0000000001212"), QStringLiteral("2"));
        // The exercise is right-aligned with spaces to the given width, and a longer text such as
        // 12345 is kept whole.
        QCOMPARE(formatExercise(QStringLiteral("199"), 4), QStringLiteral(" 199"));
        QCOMPARE(formatExercise(QStringLiteral("2015"), 4), QStringLiteral("2015"));
        QCOMPARE(formatExercise(QStringLiteral("2015"), 8), QStringLiteral("    2015"));
        QCOMPARE(formatExercise(QStringLiteral("12345"), 4), QStringLiteral("12345"));
        // Only the leading digits count: an empty text and 0000 both give 0, and 20a1 stops at the
        // letter, giving 20.
        QCOMPARE(exerciseValue(u""), 0);
        QCOMPARE(exerciseValue(u"0000"), 0);
        QCOMPARE(exerciseValue(u"1969"), 1969);
        QCOMPARE(exerciseValue(u"20a1"), 20);
    }

    void numberingSpansEveryKindOfTheBody()
    {
        Database &db = state().db();
        QCOMPARE(nextWorksheetCode(db, Body), 1);
        addWorksheet(Body, 3, QStringLiteral("1"), QStringLiteral("2014"));
        addWorksheet(Body, 7, QStringLiteral("7"), QStringLiteral("2014"));
        addWorksheet(OtherBody, 30, QStringLiteral("1"), QStringLiteral("2014"));
        // The next code is the maximum over both kinds, 7, plus one. OtherBody's 30 affects only
        // its own numbering.
        QCOMPARE(nextWorksheetCode(db, Body), 8);
        QCOMPARE(nextWorksheetCode(db, OtherBody), 31);
    }

    void duplicateIsPerBodyKindAndExercise_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("exercise");
        QTest::addColumn<int>("exclude");  // 0: none
        QTest::addColumn<bool>("duplicate");
        QTest::newRow("same body, kind and exercise") << Body << "1" << "2015" << 0 << true;
        QTest::newRow("another exercise") << Body << "1" << "2017" << 0 << false;
        QTest::newRow("another kind") << Body << "0" << "2015" << 0 << false;
        QTest::newRow("another body") << OtherBody << "1" << "2015" << 0 << false;
        // Excluding sheet 4, the only 2015 worksheet, leaves no duplicate. Excluding sheet 5 still
        // leaves sheet 4 holding 2015.
        QTest::newRow("change keeping its own exercise") << Body << "1" << "2015" << 4 << false;
        QTest::newRow("change to another's exercise") << Body << "1" << "2015" << 5 << true;
    }
    void duplicateIsPerBodyKindAndExercise()
    {
        QFETCH(QString, body);
        QFETCH(QString, kind);
        QFETCH(QString, exercise);
        QFETCH(int, exclude);
        QFETCH(bool, duplicate);
        addWorksheet(Body, 4, QStringLiteral("1"), QStringLiteral("2015"));
        addWorksheet(Body, 5, QStringLiteral("1"), QStringLiteral("2016"));
        // The duplicate check compares only the column values passed in, here just Exercicio.
        const QList<ColumnValue> keys{{QStringLiteral("Exercicio"), exercise}};
        QCOMPARE(worksheetDuplicate(state().db(), body, kind, keys,
                                    exclude ? std::optional<qint32>(exclude) : std::nullopt),
                 duplicate);
    }

    void insertWritesAllColumnsAndTextsVerbatim()
    {
        const QString department = QStringLiteral("Sec. d'Água \"Norte\"; |x|");
        insertWorksheet(state().db(), Body, 8, QStringLiteral("1"),
                        {{QStringLiteral("Exercicio"), QStringLiteral("2015")},
                         {QStringLiteral("Elaborador"), QStringLiteral("ANA")},
                         {QStringLiteral("Responsavel"), QStringLiteral("BIA")},
                         {QStringLiteral("Departamento"), department},
                         {QStringLiteral("ProcessoInterno"), QStringLiteral("")}});
        const ResultSet r = state().db().query(u"SELECT * FROM Planilhas WHERE CodigoOrgao = ?", {Body});
        QCOMPARE(r.size(), 1);
        const Record w = r.first();
        QCOMPARE(w.number(u"CodigoPlanilha"), 8);
        QCOMPARE(w.text(u"ModeloPlanilha"), QStringLiteral("1"));
        QCOMPARE(w.text(u"Exercicio"), QStringLiteral("2015"));
        QCOMPARE(w.text(u"Departamento"), department);
        // An empty value that is passed in is stored as empty text, not null.
        QVERIFY(!w.isNull(u"ProcessoInterno"));
        QCOMPARE(w.text(u"ProcessoInterno"), QString());
        // These columns are neither passed in nor in the empty-text set below, so they stay null.
        for (const char16_t *nullColumn : {u"Semestre", u"DataHomologacao", u"DataInicioValidade", u"DataFinalValidade"})
            QVERIFY2(w.isNull(nullColumn), qPrintable(QString::fromUtf16(nullColumn)));
        // These columns are not passed in, yet they are written as empty text rather than null.
        for (const char16_t *emptyColumn : {u"CargoFuncao", u"NumeroConcursoSelecao", u"NumeroVagas", u"LeiAutorizadora",
                                            u"DiasPrazoMaximo", u"Demissao"}) {
            QVERIFY2(!w.isNull(emptyColumn) && w.text(emptyColumn).isEmpty(),
                     qPrintable(QString::fromUtf16(emptyColumn)));
        }
        // A kind may give its own value for a column the header does not edit.
        insertWorksheet(state().db(), Body, 9, QStringLiteral("6"),
                        {{QStringLiteral("Exercicio"), QStringLiteral("2015")}, {QStringLiteral("Semestre"), QStringLiteral("")}});
        const ResultSet six = state().db().query(u"SELECT Semestre FROM Planilhas WHERE CodigoPlanilha = 9");
        // Kind 6's empty Semestre replaces the null that insert would otherwise leave.
        QVERIFY(!six.first().isNull(u"Semestre"));
    }

    void updateSetsOnlyTheGivenColumns()
    {
        addWorksheet(Body, 4, QStringLiteral("1"), QStringLiteral("2015"));
        addWorksheet(OtherBody, 4, QStringLiteral("1"), QStringLiteral("2015"));
        updateWorksheet(state().db(), Body, 4,
                        {{QStringLiteral("Exercicio"), QStringLiteral("2016")},
                         {QStringLiteral("ProcessoInterno"), QStringLiteral("P'1 \"A\"")}});
        const ResultSet ra = state().db().query(u"SELECT * FROM Planilhas WHERE CodigoOrgao = ?", {Body});
        const Record a = ra.first();
        QCOMPARE(a.text(u"Exercicio"), QStringLiteral("2016"));
        QCOMPARE(a.text(u"ProcessoInterno"), QStringLiteral("P'1 \"A\""));
        // Columns not passed to the update keep what addWorksheet seeded.
        QCOMPARE(a.text(u"Elaborador"), QStringLiteral("ANA"));
        QCOMPARE(a.text(u"ModeloPlanilha"), QStringLiteral("1"));
        const ResultSet rb = state().db().query(u"SELECT * FROM Planilhas WHERE CodigoOrgao = ?", {OtherBody});
        // The row with code 4 under OtherBody is untouched.
        QCOMPARE(rb.first().text(u"Exercicio"), QStringLiteral("2015"));
    }

    void deletionTakesItemsAndAmendmentDatesAllOrNothing()
    {
        Database &db = state().db();
        for (qint32 code : {1, 2}) {
            addWorksheet(Body, code, QStringLiteral("1"), QStringLiteral("2015"));
            addItemWithAmendment(Body, code, 1);
            addItemWithAmendment(Body, code, 2);
        }
        addWorksheet(OtherBody, 1, QStringLiteral("1"), QStringLiteral("2015"));
        addItemWithAmendment(OtherBody, 1, 1);

        // Passing true removes the Apostilas rows together with the worksheet and its items.
        deleteWorksheet(db, Body, 1, true);
        for (QStringView table : {u"Planilhas", u"Itens", u"Apostilas"}) {
            QCOMPARE(rowsOf(table, Body, 1), 0);
            QCOMPARE(rowsOf(table, OtherBody, 1), 1);  // same code in another body stays
        }

        // The worksheet row refuses to go: its items and amendment dates stay with it.
        db.executeScript(u"CREATE TRIGGER keep2 BEFORE DELETE ON Planilhas WHEN old.CodigoPlanilha = 2 "
                         u"BEGIN SELECT RAISE(ABORT, 'kept'); END;");
        QVERIFY_THROWS_EXCEPTION(DbError, deleteWorksheet(db, Body, 2, true));
        QCOMPARE(rowsOf(u"Planilhas", Body, 2), 1);
        QCOMPARE(rowsOf(u"Itens", Body, 2), 2);
        QCOMPARE(rowsOf(u"Apostilas", Body, 2), 2);
    }

    void deletionWithoutAmendmentDatesLeavesThem()
    {
        addWorksheet(Body, 1, QStringLiteral("3"), QStringLiteral("2015"));
        addItemWithAmendment(Body, 1, 1);
        // Passing false deletes the items but leaves the Apostilas row in place.
        deleteWorksheet(state().db(), Body, 1, false);
        QCOMPARE(rowsOf(u"Itens", Body, 1), 0);
        QCOMPARE(rowsOf(u"Apostilas", Body, 1), 1);
    }

    void listHoldsTheBodysKindInExerciseOrder()
    {
        addWorksheet(Body, 1, QStringLiteral("1"), QStringLiteral("2012"));
        addWorksheet(Body, 2, QStringLiteral("1"), QStringLiteral("2010"));
        addWorksheet(Body, 3, QStringLiteral("0"), QStringLiteral("2011"));
        addWorksheet(OtherBody, 4, QStringLiteral("1"), QStringLiteral("2009"));
        addWorksheet(QStringLiteral("0000000009"), 5, QStringLiteral("1"), QStringLiteral("2008"));  // no such body
        // The listing must return this null as null, not as empty text.
        state().db().execute(u"UPDATE Planilhas SET Departamento = NULL WHERE CodigoPlanilha = 2");
        const ResultSet r = listWorksheets(state().db(), Body, QStringLiteral("1"),
                                           {QStringLiteral("Exercicio"), QStringLiteral("Departamento")},
                                           {QStringLiteral("Exercicio")});
        // Only Body's kind-1 worksheets are returned, sorted by Exercicio: 2010 (code 2) before
        // 2012 (code 1).
        QCOMPARE(r.size(), 2);
        QCOMPARE(r[0].number(u"CodigoPlanilha"), 2);
        QCOMPARE(r[1].number(u"CodigoPlanilha"), 1);
        QVERIFY(r[0].isNull(u"Departamento"));
    }

    void onlyColumnsOfPlanilhasReachAStatement()
    {
        try {
            // The column name is rejected with UnknownColumn, and the Itens table still existing
            // afterwards shows the appended statement never ran.
            listWorksheets(state().db(), Body, QStringLiteral("1"), {QStringLiteral("Exercicio; DROP TABLE Itens")}, {});
            QFAIL("an unknown column was accepted");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), err::UnknownColumn);
        }
        QVERIFY(state().db().hasTable(QStringLiteral("Itens")));
    }

    void reportSettings()
    {
        // With true, the sort field becomes the name field whatever is given; with false, the
        // given field is returned unchanged.
        QCOMPARE(reportSortField(true, QStringLiteral("+{Itens.ORDEMCLASSIFICACAO}")), QStringLiteral("+{Itens.NOME}"));
        QCOMPARE(reportSortField(false, QStringLiteral("+{Itens.ORDEMCLASSIFICACAO}")),
                 QStringLiteral("+{Itens.ORDEMCLASSIFICACAO}"));
        // The formula restricts by body and worksheet code; the code is written without quotes.
        QCOMPARE(reportSelectionFormula(Body, 12),
                 QStringLiteral("{Planilhas.CodigoOrgao} = '0000000001' AND {Planilhas.CodigoPlanilha} = 12"));
    }
};

QTEST_GUILESS_MAIN(TestWorksheetStore)
#include "tst_worksheetstore.moc"
