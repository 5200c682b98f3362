#pragma once

#include "common/report/reportjob.h"
#include "common/report/reporttemplate.h"

#include <QDate>
#include <QList>
#include <QRectF>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace velkor {

class Record;

// One run of a report template laid out in pages: the rows the formula selects are read with
// one query, from the job's data file or, when it names none, from the working database.
// Pages are A4 in the template's orientation; the layout works in points (1/72 inch) and is
// scaled onto whatever device it is painted on, so preview, printer and PDF show the same pages.
// Each row is measured once and placed on its page; a page paints only its own rows, so the
// work grows with the rows, not with rows times pages.
class ReportDocument {
public:
    // Whole: every row is laid out before the constructor returns. OnDemand: rows are read and
    // laid out as pages are asked for (layOutPage) or a slice at a time (layOutMore), so a
    // preview shows its first page without waiting for the rest of a large worksheet.
    enum class Pace { Whole, OnDemand };
    explicit ReportDocument(const ReportJob &job, Pace pace = Pace::Whole);  // throws ReportError
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    // Lays out rows until the page (counted from 0) is finished or the rows end; false when
    // the document has no such page. Throws ReportError.
    bool layOutPage(int page);
    // Lays out at most `rows` more rows; returns isComplete(). Throws ReportError.
    bool layOutMore(int rows);
    bool isComplete() const;

    int pageCount() const;                    // the pages finished so far; all once complete
    QString plainText() const;                // the body once, without page furniture or repeated heads
    QString pageText(int page) const;         // one page's body as printed, repeated heads included
    // What stands on one page's body, top to bottom, where, and whether a table row opens or
    // closes its table there with the outline's rule.
    struct PagePart {
        enum Kind { Title, Row, Signatures, Message, WorksheetLine };
        Kind kind;
        QRectF rect;
        QString text;
        bool repeated = false;   // a table head or worksheet line repeated on a following page
        bool closesTable = false;
        bool opensTable = false;
        QList<QStringList> cells;  // each cell's text in the lines it prints on
    };
    QList<PagePart> pageParts(int page) const;
    QString pageHeaderText(int page) const;   // page counted from 0
    QString pageFooterText(int page) const;   // "Página N de M" once the count is known
    QPageLayout pageLayout() const;           // A4, the template's orientation, full page
    QRectF bodyRect() const;                  // where the body may draw, in points
    const ReportTemplate &reportTemplate() const { return m_template; }

    // Paints one page; the painter works in points with its origin at the page's corner.
    void paintPage(QPainter &painter, int page) const;
    // Lays out what is left, gives the device the page layout and paints every page, telling
    // `progress` each page done (counted from 1) and the total; throws ReportError (PrintFailed).
    void render(QPagedPaintDevice *device, const std::function<void(int done, int total)> &progress = {});

    struct Layout;
    struct Builder;

private:
    ReportTemplate m_template;
    QDate m_printDate;
    std::unique_ptr<Layout> m_layout;
    std::unique_ptr<Builder> m_builder;  // the rows still to read; gone once complete
};

// The statements a job's rows are read with: the rows in report order, and, for a template that
// shows amendment dates, the dates of one item (its body, worksheet and item code bound) read as
// each item row is laid out. What the report reads, for measuring the report beside it.
struct ReportStatement {
    QString sql;
    QVariantList params;
    QString amendmentsSql;  // empty when the template shows no amendment dates
};
ReportStatement reportStatement(const ReportJob &job);

// The document's body text and page count.
struct ReportText {
    QString text;
    int pages = 0;
};
ReportText reportText(const ReportJob &job);  // throws ReportError

// Writes the job's pages to a PDF file; throws ReportError.
void renderPdf(const ReportJob &job, const QString &path);

}  // namespace velkor
