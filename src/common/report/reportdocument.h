#pragma once

#include "common/report/reportjob.h"
#include "common/report/reporttemplate.h"

#include <QDate>
#include <QList>
#include <QRectF>
#include <QPageLayout>
#include <QString>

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
    explicit ReportDocument(const ReportJob &job);  // throws ReportError
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    int pageCount() const;
    QString plainText() const;                // the body once, without page furniture or repeated heads
    QString pageText(int page) const;         // one page's body as printed, repeated heads included
    // What stands on one page's body, top to bottom, where, and whether a table row closes its
    // table there with the outline's bottom rule.
    struct PagePart {
        enum Kind { Title, Row, Signatures, Message, WorksheetLine };
        Kind kind;
        QRectF rect;
        QString text;
        bool repeated = false;   // a table head or worksheet line repeated on a following page
        bool closesTable = false;
    };
    QList<PagePart> pageParts(int page) const;
    QString pageHeaderText(int page) const;   // page counted from 0
    QString pageFooterText(int page) const;
    QPageLayout pageLayout() const;           // A4, the template's orientation, full page
    QRectF bodyRect() const;                  // where the body may draw, in points
    const ReportTemplate &reportTemplate() const { return m_template; }

    // Paints one page; the painter works in points with its origin at the page's corner.
    void paintPage(QPainter &painter, int page) const;
    // Gives the device the page layout and paints every page; throws ReportError (PrintFailed).
    void render(QPagedPaintDevice *device) const;

    struct Layout;

private:
    // Lays out the rows that readRows hands over one by one, in report order.
    void build(const std::function<void(const std::function<void(const Record &)> &)> &readRows);

    ReportTemplate m_template;
    QDate m_printDate;
    std::unique_ptr<Layout> m_layout;
};

// The document's body text and page count.
struct ReportText {
    QString text;
    int pages = 0;
};
ReportText reportText(const ReportJob &job);  // throws ReportError

// Writes the job's pages to a PDF file; throws ReportError.
void renderPdf(const ReportJob &job, const QString &path);

}  // namespace velkor
