#pragma once

#include "common/codederror.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace velkor {

// A line printout that could not be produced: no printer, a refused page, a failed job.
class PrintFailure : public CodedError {
public:
    using CodedError::CodedError;
};

// How the pages of a line printout are set up: A4 landscape in a fixed-pitch font.
struct PageSetup {
    QString fontFamily = QStringLiteral("Courier New");
    int pointSize = 9;
    QString documentName;
};

// Where the lines of a printout go, one physical line at a time. A sink throws PrintFailure
// when it cannot go on.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void begin(const PageSetup &setup) = 0;
    // Physical lines that fit on one page in the set-up's font.
    virtual int linesPerPage() const = 0;
    virtual void printLine(const QString &text, bool bold) = 0;
    virtual void newPage() = 0;
    virtual void end() = 0;
    // Gives up the document begun: what was produced is not delivered.
    virtual void abort() = 0;
};

// Told after each row of a printout: the rows printed and the rows in all.
using PrintProgress = std::function<void(int done, int total)>;

// The sink the printouts use. The program installs its printer; tests install a recorder.
using PageSinkFactory = std::function<std::unique_ptr<PageSink>()>;
void setPageSinkFactory(PageSinkFactory factory);
// A new sink from the installed factory; throws PrintFailure when none is installed.
std::unique_ptr<PageSink> makePageSink();

// What a recording sink kept of its documents.
struct PrintedLine {
    QString text;
    bool bold = false;
};
struct PrintedDocument {
    PageSetup setup;
    QList<QList<PrintedLine>> pages;
    bool ended = false;
    bool aborted = false;
    // Where a text starts on a line (1-based column), 0 when the line does not hold it.
    static int columnOf(const PrintedLine &line, const QString &text);
};

// Keeps every line instead of printing it; can be told to fail at a given line.
class RecordingSink final : public PageSink {
public:
    explicit RecordingSink(std::shared_ptr<QList<PrintedDocument>> documents, int linesPerPage = 60,
                           int failAtLine = -1);
    void begin(const PageSetup &setup) override;
    int linesPerPage() const override { return m_linesPerPage; }
    void printLine(const QString &text, bool bold) override;
    void newPage() override;
    void end() override;
    void abort() override;

private:
    PrintedDocument &current();
    std::shared_ptr<QList<PrintedDocument>> m_documents;
    int m_linesPerPage;
    int m_failAtLine;
    int m_lines = 0;
};

// A value printed from a 1-based character column.
struct Cell {
    int column;
    QString text;
};
using Cells = QList<Cell>;

// Places values at their columns: a value whose column the line already reaches moves to that
// column on the next physical line. Nothing is cut here; the page's edge clips.
QStringList layoutCells(const Cells &cells);

// The column from which a text stands centred in 132 columns: (132 - length) / 2, a half going
// to the even neighbour.
int centredColumn(const QString &text);

// The first `count` characters of a text (all of it when shorter).
inline QString cut(const QString &text, int count) { return text.left(count); }

// Writes the lines of one printout to a sink and keeps the page and line counters.
class LinePrinter {
public:
    explicit LinePrinter(PageSink &sink) : m_sink(sink) {}

    void begin(const PageSetup &setup);
    void print(const Cells &cells, bool bold = false);
    void printLines(const QStringList &lines, bool bold = false);
    void emptyLine() { print({}); }
    void newPage();
    void end() { m_sink.end(); }

    int page() const { return m_page; }                     // pages begun, 1 for the first
    int physicalLines() const { return m_physical; }        // lines on the current page
    int capacity() const { return m_capacity; }

private:
    PageSink &m_sink;
    int m_page = 0;
    int m_physical = 0;
    int m_capacity = 0;
};

// A report of rows under a page header, closed on each full page by a rule of "=".
struct LineReport {
    PageSetup setup;
    int headerLines = 8;    // what the header counts for on the page
    int pageFullAt = 49;    // the page's count at which it is closed
    int ruleWidth = 132;
    std::function<void(LinePrinter &, int page)> header;
    int rowCount = 0;
    std::function<Cells(int row)> row;
    PrintProgress progress;  // optional
};

// Prints the report. A page is closed by its rule after its last row and the next header is
// printed only when another row follows; a row that would not fit on the physical page (wrapped
// lines) starts a new page instead. On failure the document is aborted and PrintFailure thrown.
void printReport(PageSink &sink, const LineReport &report);

// "Página: " and the page number in at least two digits.
QString pageLabel(int page);

// The first four lines of every page of a line printout: the department mark, the court's name
// centred and the date; an empty line; the title centred and the page number; an empty line.
void printPageHeading(LinePrinter &p, const QString &title, int page, const QString &date);

}  // namespace velkor
