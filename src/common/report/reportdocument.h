#pragma once

#include "common/report/reportjob.h"
#include "common/report/reporttemplate.h"

#include <QDate>
#include <QImage>
#include <QPageLayout>
#include <QString>

#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;
class QTextFrame;

namespace velkor {

class ResultSet;

// One run of a report template laid out in pages: the rows the formula selects are read with
// one query, from the job's data file or, when it names none, from the working database.
// Pages are A4 in the template's orientation; the layout works in points (1/72 inch) and is
// scaled onto whatever device it is painted on, so preview, printer and PDF show the same pages.
class ReportDocument {
public:
    explicit ReportDocument(const ReportJob &job);  // throws ReportError
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    int pageCount() const;
    QString plainText() const;                // the pages' body, without page header and footer
    QString pageHeaderText(int page) const;   // page counted from 0
    QString pageFooterText(int page) const;
    QPageLayout pageLayout() const;           // A4, the template's orientation, full page
    const ReportTemplate &reportTemplate() const { return m_template; }

    // Paints one page; the painter works in points with its origin at the page's corner.
    void paintPage(QPainter &painter, int page) const;
    // Gives the device the page layout and paints every page; throws ReportError (PrintFailed).
    void render(QPagedPaintDevice *device) const;

private:
    void build(const ResultSet &rows);
    void keepBlocksTogether();

    ReportTemplate m_template;
    QDate m_printDate;
    QImage m_layoutDevice;  // 72 dpi: one layout unit is one point
    std::unique_ptr<QTextDocument> m_doc;
    // Tables that a page break must not cut, with the position of the last block that has to
    // stand on the same page (a worksheet's box keeps the first row of its item table).
    struct Keep {
        QTextFrame *frame;
        int lastPosition;
    };
    std::vector<Keep> m_keeps;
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
