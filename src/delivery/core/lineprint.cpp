/*
 * Carries line printouts from report data to a page sink. printReport drives a LinePrinter, which
 * lays each row's cells out into physical lines with layoutCells and forwards them to the sink,
 * counting lines and pages. The sink comes from the factory installed through setPageSinkFactory,
 * while RecordingSink keeps every line in memory instead. A sink receives begin before any line
 * and end or abort last. printReport keeps that order and aborts the document on any exception.
 */
#include "lineprint.h"

#include <algorithm>
#include <cmath>

namespace velkor {
namespace {

PageSinkFactory &factory()
{
    // Created on first use and replaced in place by setPageSinkFactory; an empty function means no
    // factory is installed.
    static PageSinkFactory f;
    return f;
}

}  // namespace

void setPageSinkFactory(PageSinkFactory f)
{
    factory() = std::move(f);
}

std::unique_ptr<PageSink> makePageSink()
{
    // An uninstalled factory and a factory that returns null both give the same failure, 482.
    if (!factory())
        throw PrintFailure(482, QStringLiteral("Nenhuma impressora disponível."));
    auto sink = factory()();
    if (!sink)
        throw PrintFailure(482, QStringLiteral("Nenhuma impressora disponível."));
    return sink;
}

// ---------------------------------------------------------------- recording

int PrintedDocument::columnOf(const PrintedLine &line, const QString &text)
{
    const qsizetype at = line.text.indexOf(text);
    // The first occurrence counts: "ab" in "xxab" is found at index 2 and reported as column 3.
    return at < 0 ? 0 : int(at) + 1;
}

RecordingSink::RecordingSink(std::shared_ptr<QList<PrintedDocument>> documents, int linesPerPage, int failAtLine)
    : m_documents(std::move(documents)), m_linesPerPage(linesPerPage), m_failAtLine(failAtLine)
{
}

PrintedDocument &RecordingSink::current()
{
    // Requires a begun document; only abort checks the list for emptiness.
    return m_documents->last();
}

void RecordingSink::begin(const PageSetup &setup)
{
    PrintedDocument doc;
    doc.setup = setup;
    doc.pages.append(QList<PrintedLine>());
    m_documents->append(doc);
}

void RecordingSink::printLine(const QString &text, bool bold)
{
    // m_lines counts lines over every document of this sink and is never reset. With failAtLine 5
    // the sixth line printed throws, and -1 never throws.
    if (m_failAtLine >= 0 && m_lines >= m_failAtLine)
        throw PrintFailure(482, QStringLiteral("Erro de impressora."));
    ++m_lines;
    current().pages.last().append({text, bold});
}

void RecordingSink::newPage()
{
    current().pages.append(QList<PrintedLine>());
}

void RecordingSink::end()
{
    current().ended = true;
}

void RecordingSink::abort()
{
    // abort can come before any begin, when the failure happened in begin itself.
    if (!m_documents->isEmpty())
        current().aborted = true;
}

// ---------------------------------------------------------------- layout

QStringList layoutCells(const Cells &cells)
{
    // Starts with one empty line, so an empty cell list yields one empty physical line; this is
    // how emptyLine prints a blank.
    QStringList lines{QString()};
    for (const Cell &c : cells) {
        // A column of 0 or below is placed at column 1.
        const int column = std::max(1, c.column);
        // The line reaches the column: the value starts there on the next line.
        if (lines.last().size() >= column)
            lines.append(QString());
        // With {1, "abc"} and then {3, "x"}, the first line already holds 3 characters, so "x"
        // starts a new line as "  x".
        QString &line = lines.last();
        line += QString(column - 1 - line.size(), QLatin1Char(' '));
        line += c.text;
    }
    // Blanks that only led to an empty value print nothing.
    for (QString &line : lines) {
        qsizetype end = line.size();
        while (end > 0 && line.at(end - 1) == QLatin1Char(' '))
            --end;
        line.truncate(end);
    }
    return lines;
}

int centredColumn(const QString &text)
{
    // Only the trimmed length counts. A 40-character text gives (132 - 40) / 2 = 46; 39 characters
    // give 46.5 and 41 give 45.5, and both round to 46.
    const double at = (132.0 - double(text.trimmed().size())) / 2.0;
    return int(std::nearbyint(at));  // the default rounding sends halves to the even neighbour
}

QString pageLabel(int page)
{
    // Page 3 gives "Página: 03"; page 123 keeps all three digits.
    return QStringLiteral("Página: ") + QStringLiteral("%1").arg(page, 2, 10, QLatin1Char('0'));
}

void printPageHeading(LinePrinter &p, const QString &title, int page, const QString &date)
{
    const QString court = QStringLiteral("VORDA");
    p.print({{1, QStringLiteral("DI-DROVANI")}, {centredColumn(court), court}, {120, date}});
    p.emptyLine();
    p.print({{centredColumn(title), title}, {120, pageLabel(page)}});
    p.emptyLine();
}

// ---------------------------------------------------------------- printer

void LinePrinter::begin(const PageSetup &setup)
{
    m_sink.begin(setup);
    m_page = 1;
    m_physical = 0;
    // Asked only after the sink has begun, so the sink can size the page by the setup just passed
    // to it.
    m_capacity = m_sink.linesPerPage();
}

void LinePrinter::print(const Cells &cells, bool bold)
{
    printLines(layoutCells(cells), bold);
}

void LinePrinter::printLines(const QStringList &lines, bool bold)
{
    for (const QString &l : lines) {
        m_sink.printLine(l, bold);
        ++m_physical;
    }
}

void LinePrinter::newPage()
{
    m_sink.newPage();
    ++m_page;
    m_physical = 0;
}

void printReport(PageSink &sink, const LineReport &report)
{
    LinePrinter p(sink);
    try {
        p.begin(report.setup);
        report.header(p, p.page());
        // count is the page's logical fill. It starts at headerLines whatever the header really
        // printed, and it grows by one per row however many physical lines the row took.
        int count = report.headerLines;
        const QString rule(report.ruleWidth, QLatin1Char('='));
        auto closePage = [&] {
            p.print({{1, rule}});
            p.newPage();
            report.header(p, p.page());
            count = report.headerLines;
        };
        for (int i = 0; i < report.rowCount; ++i) {
            // For the wrap check below: with capacity 60, 57 lines used and a three-line row, 57 +
            // 3 + 1 = 61 > 60, so the page closes first. The first row of a page is never moved,
            // so an oversize row cannot loop.
            const QStringList lines = layoutCells(report.row(i));
            // Wrapped lines would pass the bottom edge (with the rule): break the page first.
            if (count > report.headerLines && p.physicalLines() + int(lines.size()) + 1 > p.capacity())
                closePage();
            p.printLines(lines);
            if (report.progress)
                report.progress(i + 1, report.rowCount);
            ++count;
            // The rule after a row is printed only here, when the count reaches pageFullAt. A last
            // row that fills its page gets the rule without a following header.
            if (count >= report.pageFullAt) {
                if (i + 1 < report.rowCount) {
                    closePage();
                } else {
                    p.print({{1, rule}});
                }
            }
        }
        p.end();
    } catch (const PrintFailure &) {
        sink.abort();
        throw;
    } catch (const std::exception &e) {
        sink.abort();
        throw PrintFailure(482, QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace velkor
