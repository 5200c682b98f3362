/*
 * Tests the line printer: how layoutCells places cells at 1-based columns, how centredColumn
 * centres a heading on the line, and how printReport turns a LineReport into pages on a
 * RecordingSink. A small report drives the paging tests: a two-line header with HEAD and the page
 * label, then one ROW line for each row. Each paging test reads the pages the sink recorded back
 * as plain text and compares them. The cases cover an empty report, pages that fill exactly, rows
 * that wrap near the bottom edge, a failing sink, five-digit page numbers and a missing sink
 * factory.
 */
#include "delivery/core/lineprint.h"

#include <QtTest>

using namespace velkor;
using namespace Qt::Literals::StringLiterals;

namespace {

// A report of n rows "ROW i" under a two-line header, closed at count 5 (three rows a page).
LineReport smallReport(int n, std::function<Cells(int)> row = {})
{
    LineReport r;
    r.headerLines = 2;
    // Header lines count toward this limit, so two header lines plus three rows fill a page: the
    // rule follows ROW 3 and ROW 4 starts page 02.
    r.pageFullAt = 5;
    r.ruleWidth = 4;
    r.header = [](LinePrinter &p, int page) {
        // HEAD fills columns 1 to 4, so the label at column 10 follows five blanks, giving "HEAD
        // Página: 01".
        p.print({{1, QStringLiteral("HEAD")}, {10, pageLabel(page)}});
        p.emptyLine();
    };
    r.rowCount = n;
    // Without a row function, row index i prints one cell "ROW i+1" at column 1, so index 0 prints
    // as ROW 1.
    r.row = row ? row : [](int i) { return Cells{{1, QStringLiteral("ROW %1").arg(i + 1)}}; };
    return r;
}

// Keeps only each line's text, so a recorded page compares as a QStringList and other PrintedLine
// fields such as bold are ignored.
QStringList lines(const QList<PrintedLine> &page)
{
    QStringList t;
    for (const PrintedLine &l : page)
        t << l.text;
    return t;
}

}  // namespace

class TestLinePrint : public QObject {
    Q_OBJECT

private slots:
    void valuesTakeTheirColumnsOrTheNextLine_data()
    {
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("expected");
        // AB takes columns 1 and 2, so CD at column 5 follows two blanks.
        QTest::newRow("in place") << QList<int>{1, 5} << QStringList{u"AB"_s, u"CD"_s} << QStringList{u"AB  CD"_s};
        QTest::newRow("touching the column") << QList<int>{1, 3} << QStringList{u"AB"_s, u"CD"_s} << QStringList{u"ABCD"_s};
        // ABC already covers column 3, so D moves to a new line, padded out to its column.
        QTest::newRow("column taken") << QList<int>{1, 3} << QStringList{u"ABC"_s, u"D"_s}
                                      << QStringList{u"ABC"_s, u"  D"_s};
        // Fifty N starting at column 35 reach column 84, past POST's column 80, so POST goes to a
        // second line after 79 blanks.
        QTest::newRow("long name pushes the post") << QList<int>{35, 80} << QStringList{QString(50, u'N'), u"POST"_s}
                                                   << QStringList{QString(34, u' ') + QString(50, u'N'),
                                                                  QString(79, u' ') + u"POST"_s};
        QTest::newRow("column below 1") << QList<int>{0} << QStringList{u"A"_s} << QStringList{u"A"_s};
        QTest::newRow("nothing") << QList<int>{} << QStringList{} << QStringList{u""_s};
    }
    void valuesTakeTheirColumnsOrTheNextLine()
    {
        QFETCH(QList<int>, columns);
        QFETCH(QStringList, values);
        QFETCH(QStringList, expected);
        Cells cells;
        for (int i = 0; i < columns.size(); ++i)
            cells.append({columns[i], values[i]});
        QCOMPARE(layoutCells(cells), expected);
    }

    void centringRoundsHalvesToEven_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        // The expected columns fit (132 minus the trimmed length) / 2 with halves rounded to even.
        // VORDA has 5 characters, giving 63.5 and so 64. ABCDEFG gives 62.5 and so 62.
        QTest::newRow("VORDA") << "VORDA" << 64;
        QTest::newRow("title") << "VELKOR - SISTEMA DE ORVANDEL" << 52;
        QTest::newRow("short title") << "RUR - ORVANDEL" << 59;
        QTest::newRow("report heading") << "Relatório com PIS/PASEP em Duplicidade" << 47;
        QTest::newRow("7 characters: 62.5 to 62") << "ABCDEFG" << 62;
        QTest::newRow("blanks ignored") << "  VORDA " << 64;
    }
    void centringRoundsHalvesToEven()
    {
        QFETCH(QString, text);
        QFETCH(int, column);
        QCOMPARE(centredColumn(text), column);
    }

    void pagesCloseWithTheirRuleAndNoHeaderStandsAlone_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<QStringList>>("pages");
        const QStringList h1{u"HEAD     Página: 01"_s, QString()};
        const QStringList h2{u"HEAD     Página: 02"_s, QString()};
        // No rows still print the header page. Three rows end in the rule with no empty page after
        // them, and a partial last page gets no rule.
        QTest::newRow("none") << 0 << QList<QStringList>{h1};
        QTest::newRow("one") << 1 << QList<QStringList>{h1 + QStringList{u"ROW 1"_s}};
        QTest::newRow("a full page") << 3 << QList<QStringList>{h1 + QStringList{u"ROW 1"_s, u"ROW 2"_s, u"ROW 3"_s, u"===="_s}};
        QTest::newRow("one more") << 4
                                  << QList<QStringList>{h1 + QStringList{u"ROW 1"_s, u"ROW 2"_s, u"ROW 3"_s, u"===="_s},
                                                        h2 + QStringList{u"ROW 4"_s}};
        QTest::newRow("two full pages")
            << 6
            << QList<QStringList>{h1 + QStringList{u"ROW 1"_s, u"ROW 2"_s, u"ROW 3"_s, u"===="_s},
                                  h2 + QStringList{u"ROW 4"_s, u"ROW 5"_s, u"ROW 6"_s, u"===="_s}};
    }
    void pagesCloseWithTheirRuleAndNoHeaderStandsAlone()
    {
        QFETCH(int, rows);
        QFETCH(QList<QStringList>, pages);
        auto docs = std::make_shared<QList<PrintedDocument>>();
        RecordingSink sink(docs);
        printReport(sink, smallReport(rows));
        QCOMPARE(docs->size(), 1);
        QVERIFY(docs->first().ended);
        QCOMPARE(docs->first().pages.size(), pages.size());
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(lines(docs->first().pages[i]), pages[i]);
    }

    void wrappedRowsBreakBeforeTheBottomEdge()
    {
        // Eight physical lines a page: header 2, three rows of two lines would need 2 + 6 + 1.
        auto docs = std::make_shared<QList<PrintedDocument>>();
        RecordingSink sink(docs, 8);
        // Column 2 lies inside "ROW n", so WRAPPED drops to its own line and each row takes two
        // lines.
        printReport(sink, smallReport(3, [](int i) {
                        return Cells{{1, QStringLiteral("ROW %1").arg(i + 1)}, {2, QStringLiteral("WRAPPED")}};
                    }));
        const auto &pages = docs->first().pages;
        QCOMPARE(pages.size(), 2);
        // Page 1 holds 2 header lines, 4 row lines and the rule, 7 in all. A third row would make
        // 9, so the page closes early and ROW 3 starts page 02.
        QCOMPARE(lines(pages[0]), (QStringList{u"HEAD     Página: 01"_s, u""_s, u"ROW 1"_s, u" WRAPPED"_s, u"ROW 2"_s, u" WRAPPED"_s, u"===="_s}));
        QCOMPARE(lines(pages[1]), (QStringList{u"HEAD     Página: 02"_s, u""_s, u"ROW 3"_s, u" WRAPPED"_s}));
        for (const auto &page : pages)
            QVERIFY(page.size() <= 8);
    }

    void aFailureAbortsTheDocument()
    {
        auto docs = std::make_shared<QList<PrintedDocument>>();
        RecordingSink sink(docs, 60, 4);
        // The sink fails before the five rows are done: PrintFailure must escape printReport, and
        // the recorded document must be aborted and not ended.
        QVERIFY_THROWS_EXCEPTION(PrintFailure, printReport(sink, smallReport(5)));
        QVERIFY(docs->first().aborted);
        QVERIFY(!docs->first().ended);
    }

    void countersGoPastOneByteAndSixteenBits()
    {
        // 40,000 rows: page 13,334 and row 40,000 print like any other.
        auto docs = std::make_shared<QList<PrintedDocument>>();
        RecordingSink sink(docs);
        printReport(sink, smallReport(40000));
        const auto &pages = docs->first().pages;
        // 40,000 rows at three a page fill 13,333 pages and leave one row for page 13,334. The
        // page label is not held to two digits.
        QCOMPARE(pages.size(), 13334);
        QCOMPARE(pages.last().first().text, QStringLiteral("HEAD     Página: 13334"));
        QCOMPARE(pages.last().last().text, QStringLiteral("ROW 40000"));
    }

    void noSinkInstalledIsAFailure()
    {
        // With the factory cleared, makePageSink has nothing to build and must throw PrintFailure.
        setPageSinkFactory({});
        QVERIFY_THROWS_EXCEPTION(PrintFailure, makePageSink());
    }
};

QTEST_GUILESS_MAIN(TestLinePrint)
#include "tst_lineprint.moc"
