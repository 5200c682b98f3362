/*
 * Tests the search and duplicate queries against the search fixture, and the start-up step that
 * restores the search indexes. init gives each test function and data row a fresh Fixture. The
 * test adds any extra worksheets and items through the fixture's sheet and item helpers. It then
 * runs search::find, the choice lists or duplicates::find on state().db(). Results are reduced to
 * QStringLists by the local helpers, so QCOMPARE reports differences cell by cell.
 */
#include "searchfixture.h"
#include "delivery/core/duplicates.h"
#include "delivery/core/search.h"

#include "shell/mainload.h"

#include <QWidget>
#include <QtTest>

using namespace velkor;
using namespace Qt::Literals::StringLiterals;
using namespace searchfix;

namespace {

// Takes cell c of every row in the order the query returned them; callers pass search::Planilha or
// search::Nome.
QStringList column(const std::vector<search::Row> &rows, int c)
{
    QStringList t;
    for (const search::Row &r : rows)
        t << r[c];
    return t;
}

// Sorts a copy, for results whose row order the test leaves open.
QStringList sorted(QStringList t)
{
    t.sort();
    return t;
}

QStringList choiceTexts(const QList<search::Choice> &choices)
{
    QStringList t;
    for (const search::Choice &c : choices)
        t << c.text;
    return t;
}

}  // namespace

class TestSearchQueries : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> m_fixture;

private slots:
    // QtTest runs init and cleanup around every test function and data row, so rows one case
    // inserts never reach the next.
    void init() { m_fixture = std::make_unique<Fixture>(); }
    void cleanup() { m_fixture.reset(); }

    void searchesEveryBody_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QStringList>("names");
        const QString concurso = QStringLiteral("Concurso Público/Processo Seletivo");
        // Rows by body, worksheet and item code; a declaration at its worksheet's place.
        QTest::newRow("exercise") << int(search::Mode::Exercise) << "2024"
                                  << QStringList{concurso, concurso, u"Baixa por Concurso Público/Processo Seletivo"_s,
                                                 u"Pensão Mensal"_s}
                                  << QStringList{u"ANA LIMA"_s, u"BRUNO ALVES"_s, u""_s, u"DIANA REIS"_s};
        QTest::newRow("post") << int(search::Mode::Post) << "PROFESSOR" << QStringList{concurso, concurso}
                              << QStringList{u"ANA LIMA"_s, u"BRUNO ALVES"_s};
        // An empty post matches only worksheets without a post, here the Aposentadoria and Pensão
        // Mensal ones.
        QTest::newRow("empty post, kinds without one")
            << int(search::Mode::Post) << "" << QStringList{u"Aposentadoria"_s, u"Pensão Mensal"_s}
            << QStringList{u"CARLOS DIAS"_s, u"DIANA REIS"_s};
        QTest::newRow("kind") << int(search::Mode::Kind) << "3" << QStringList{u"Pensão Mensal"_s}
                              << QStringList{u"DIANA REIS"_s};
        QTest::newRow("document in two bodies") << int(search::Mode::Document) << X
                                                << QStringList{u"Aposentadoria"_s, u"Pensão Mensal"_s}
                                                << QStringList{u"CARLOS DIAS"_s, u"DIANA REIS"_s};
        // A declaration has no name; its declaration text sits where a post would and is matched
        // as the post.
        QTest::newRow("declaration by post") << int(search::Mode::Post) << QString::fromUtf16(DeclaracaoSemBaixa)
                                             << QStringList{u"Baixa por Concurso Público/Processo Seletivo"_s}
                                             << QStringList{u""_s};
        // Matching is exact: the trailing blank is not trimmed, so nothing is found.
        QTest::newRow("document not trimmed") << int(search::Mode::Document) << X + u' ' << QStringList{}
                                              << QStringList{};
        // Quotes in the value are matched as plain text and find no row.
        QTest::newRow("quote in the document") << int(search::Mode::Document) << "' OR '1'='1" << QStringList{}
                                               << QStringList{};
        // 0 is the value behind the (Nenhum) exercise choice and selects nothing, as do an empty
        // kind and Mode::None.
        QTest::newRow("exercise (Nenhum)") << int(search::Mode::Exercise) << "0" << QStringList{} << QStringList{};
        QTest::newRow("no kind chosen") << int(search::Mode::Kind) << "" << QStringList{} << QStringList{};
        QTest::newRow("no parameter") << int(search::Mode::None) << "" << QStringList{} << QStringList{};
    }
    void searchesEveryBody()
    {
        QFETCH(int, mode);
        QFETCH(QString, value);
        QFETCH(QStringList, kinds);
        QFETCH(QStringList, names);
        const auto rows = search::find(state().db(), search::Mode(mode), value);
        QCOMPARE(column(rows, search::Planilha), kinds);
        QCOMPARE(column(rows, search::Nome), names);
    }

    void rowsShowTheWorksheetAndNullsAsEmptyCells()
    {
        const auto rows = search::find(state().db(), search::Mode::Exercise, QStringLiteral("2024"));
        QCOMPARE(rows.size(), size_t(4));
        for (const search::Row &r : rows) {
            if (r[search::Nome] == u"ANA LIMA") {
                // Every row has ten cells in a fixed order, and a Null field comes back as an
                // empty string rather than a missing cell.
                QCOMPARE(QStringList(r.cells.begin(), r.cells.end()),
                         (QStringList{u"Concurso Público/Processo Seletivo"_s, u"2024"_s, u"CONCURSO 001/2024"_s, u"ANA LIMA"_s,
                                      u"10000000001"_s, u"PROFESSOR"_s, u"01/03/2024"_s, u""_s, u"PI-7"_s, u"EDUCACAO"_s}));
                QVERIFY(!r.declaration);
            } else if (r.declaration) {
                // The declaration's text fills the sixth cell, where ANA LIMA's row has the post
                // PROFESSOR. Every cell except kind and exercise is empty.
                QCOMPARE(QStringList(r.cells.begin(), r.cells.end()),
                         (QStringList{u"Baixa por Concurso Público/Processo Seletivo"_s, u"2024"_s, u""_s, u""_s, u""_s,
                                      QString::fromUtf16(DeclaracaoSemBaixa), u""_s, u""_s, u""_s, u""_s}));
            }
        }
        // Worksheets with Nulls where the windows write texts, an item without its worksheet.
        state().db().execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha) VALUES (?, 9, '6')",
                             {BodyB});
        item(BodyB, 9, 1, QVariant(), QStringLiteral("555"));
        item(BodyB, 77, 1, QStringLiteral("SEM PLANILHA"), QStringLiteral("555"));
        const auto loose = search::find(state().db(), search::Mode::Document, QStringLiteral("555"));
        // Both items are found: the Null name shows as an empty name, and the item without a
        // worksheet shows an empty kind. Model 6 shows as Tempo Determinado.
        QCOMPARE(sorted(column(loose, search::Nome)), (QStringList{u""_s, u"SEM PLANILHA"_s}));
        QCOMPARE(sorted(column(loose, search::Planilha)), (QStringList{u""_s, u"Tempo Determinado"_s}));
        // A kind search reaches only the item whose worksheet exists.
        QCOMPARE(search::find(state().db(), search::Mode::Kind, QStringLiteral("6")).size(), size_t(1));
    }

    void choiceListsAreSortedAndListPostsPerWorksheetWithItems()
    {
        QCOMPARE(choiceTexts(search::exerciseChoices(state().db())), (QStringList{u"(Nenhum)"_s, u"2023"_s, u"2024"_s}));
        // (Nenhum) heads the list with value 0, which the Exercise search treats as no exercise.
        QCOMPARE(search::exerciseChoices(state().db()).first().value, QStringLiteral("0"));
        // One entry per worksheet that has items: B's PROFESSOR has none, the two without a post do.
        QCOMPARE(choiceTexts(search::postChoices(state().db())),
                 (QStringList{u""_s, u""_s, u"(Nenhum)"_s, QString::fromUtf16(DeclaracaoSemBaixa), u"PROFESSOR"_s}));
        // This worksheet's lowercase post agente gets one entry. mid(2) skips the two empty posts,
        // and agente sorting before PROFESSOR shows the order ignores case.
        sheet({BodyB, 5, QStringLiteral("6"), QStringLiteral("2022"), QStringLiteral("agente")});
        item(BodyB, 5, 1, QStringLiteral("EVA"), QStringLiteral("1"));
        QCOMPARE(choiceTexts(search::postChoices(state().db())).mid(2),
                 (QStringList{u"(Nenhum)"_s, u"agente"_s, QString::fromUtf16(DeclaracaoSemBaixa), u"PROFESSOR"_s}));
        // kindChoices takes no database; it returns nine kinds in alphabetical order.
        QCOMPARE(search::kindChoices(),
                 (QStringList{u"Aposentadoria"_s, u"Aposentadoria/Comprev Estadual"_s,
                              u"Baixa por Concurso Público/Processo Seletivo"_s, u"Baixa por Tempo Determinado"_s,
                              u"Complementação de Aposentadoria/Pensão"_s, u"Concurso Público/Processo Seletivo"_s,
                              u"Pensão Mensal"_s, u"Reforma/Transferência para Reserva"_s, u"Tempo Determinado"_s}));
    }

    void duplicatesGroupEveryBodyLeavingBlankNumbersOut()
    {
        // X on three items in two bodies, Y on one, two placeholders with '' and one with blanks.
        item(BodyB, 1, 2, QStringLiteral("ELIAS"), X);
        item(BodyB, 1, 3, QStringLiteral("FABIO"), QStringLiteral("19999999999"));
        sheet({BodyB, 3, QStringLiteral("8"), QStringLiteral("2024"), QString::fromUtf16(DeclaracaoSemBaixa)});
        // These placeholders carry empty, blank or Null numbers, and none of them may form a
        // group, though several share a value.
        item(BodyB, 3, 1, QString(), QString());
        item(BodyB, 3, 2, QString(), QStringLiteral("  "));
        item(BodyB, 3, 3, QString(), QVariant());
        item(BodyB, 3, 4, QString(), QVariant());
        // An item whose worksheet and body are gone still shows, with empty cells.
        item(QStringLiteral("0000000009"), 1, 1, QStringLiteral("ORFAO"), QStringLiteral("10000000002"));
        // Model '.' shows as Pensão Mensal Emenda 70; the Null post and selection number show as
        // empty cells.
        state().db().execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio) "
                             u"VALUES (?, 8, '.', '2020')", {BodyA});
        item(BodyA, 8, 1, QStringLiteral("GIL"), QStringLiteral("10000000002"));

        const auto rows = duplicates::find(state().db());
        QStringList got;
        for (const duplicates::Row &r : rows)
            got << QStringList(r.cells.begin(), r.cells.end()).join(u'|');
        // Groups come in ascending number order, with the number only on each group's first row.
        // FABIO's number is held once and forms no group.
        QCOMPARE(got, (QStringList{
                          u"10000000002|PREFEITURA DE ALVORADA|BRUNO ALVES|Concurso Público/Processo Seletivo|2024|"_s
                          u"PROFESSOR|CONCURSO 001/2024"_s,
                          u"|PREFEITURA DE ALVORADA|GIL|Pensão Mensal Emenda 70|2020||"_s,
                          u"||ORFAO||||"_s,
                          u"12345678901|PREFEITURA DE ALVORADA|CARLOS DIAS|Aposentadoria|2023||"_s,
                          u"|CAMARA DE BURITI|DIANA REIS|Pensão Mensal|2024||"_s,
                          u"|CAMARA DE BURITI|ELIAS|Pensão Mensal|2024||"_s,
                      }));
    }

    void startUpAddsTheSearchIndexesAFileLacks()
    {
        // Dropping both indexes and closing the database leaves a file without them; that file is
        // copied into a fresh program folder for start-up to open.
        state().db().executeScript(u"DROP INDEX IxPlanilhasExercicio; DROP INDEX IxPlanilhasTipo;");
        state().BancoDados->close();
        test::TempProgramFolder withReports(true, false);
        QFile::copy(m_fixture->folder.path(QStringLiteral("rur.mdb")), withReports.path(QStringLiteral("rur.mdb")));
        QWidget main;
        QCOMPARE(MDIForm_Load(&main), LoadResult::Completed);
        const ResultSet r = state().db().query(
            u"SELECT name FROM sqlite_master WHERE type = 'index' AND name IN ('IxPlanilhasExercicio', 'IxPlanilhasTipo')");
        QCOMPARE(r.size(), 2);
        const ResultSet plan = state().db().query(
            u"EXPLAIN QUERY PLAN SELECT * FROM Planilhas p WHERE p.Exercicio = ?", {QStringLiteral("2024")});
        // The last column of SQLite's EXPLAIN QUERY PLAN is the detail text, which names the index
        // used to filter on Exercicio.
        QVERIFY(plan.first().at(plan.columns().size() - 1).toString().contains(u"IxPlanilhasExercicio"));
    }
};

QTEST_MAIN(TestSearchQueries)
#include "tst_searchqueries.moc"
