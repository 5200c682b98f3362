/*
 * Draws line printouts with Qt's printing classes. begin opens an A4 landscape job on the default
 * printer or in a PDF file and works out how many lines of the fixed-pitch font fit on a page.
 * printLine sets each line on its own baseline and breaks the page when that count is reached, and
 * end or abort closes the job. Every failure throws through fail, and the destructor aborts a job
 * that was left open. printWithProgress wraps a printout in the busy pointer and a progress
 * window.
 */
#include "lineprinter.h"

#include "common/ui/busyprogress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>

#include <cmath>
#include <optional>

namespace velkor {
namespace {

// The layouts' fixed-pitch font, else the system's fixed-pitch one.
QFont fixedFont(const QString &family, int pointSize)
{
    QFont f(family);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSize(pointSize);
    // The family may resolve to a proportional face. In that case the system's fixed font is used,
    // and its size is set again because that font comes with its own.
    if (!QFontInfo(f).fixedPitch()) {
        f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setPointSize(pointSize);
    }
    return f;
}

// The least margin on each side, in millimetres; begin raises it to the printer's own minimum.
constexpr qreal MarginMm = 4.0;

}  // namespace

PrinterPageSink::PrinterPageSink(const QString &pdfPath) : m_pdfPath(pdfPath) {}

PrinterPageSink::~PrinterPageSink()
{
    // An active painter here means the job was neither ended nor aborted, as when fail threw
    // halfway, so the partial job is cancelled.
    if (m_painter && m_painter->isActive())
        abort();
}

void PrinterPageSink::fail(const QString &why)
{
    throw PrintFailure(482, why);
}

void PrinterPageSink::begin(const PageSetup &setup)
{
    // With no PDF path the job goes to the default printer, and a machine with no printers or no
    // default one fails before anything is sent.
    if (m_pdfPath.isEmpty()) {
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
        if (QPrinterInfo::availablePrinters().isEmpty() || printer.isNull())
            fail(QStringLiteral("Nenhuma impressora padrão está instalada."));
        m_printer = std::make_unique<QPrinter>(printer, QPrinter::HighResolution);
    } else {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(m_pdfPath);
    }
    m_printer->setDocName(setup.documentName);
    // Full page, so the margins below are measured from the paper's edge: a printer whose least
    // left margin is 6.35 mm gets 6.35, one with 3 mm gets 4.
    m_printer->setFullPage(true);
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(), QPageLayout::Millimeter);
    // Never closer to the edge than the printer can print.
    const QMarginsF least = m_printer->pageLayout().minimumMargins();
    const QMarginsF margins(std::max(MarginMm, least.left()), std::max(MarginMm, least.top()),
                            std::max(MarginMm, least.right()), std::max(MarginMm, least.bottom()));
    layout.setMargins(margins);
    if (!m_printer->setPageLayout(layout))
        fail(QStringLiteral("A impressora não aceita papel A4 em paisagem."));

    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get()))
        fail(QStringLiteral("A impressora não pôde iniciar o documento."));
    m_font = fixedFont(setup.fontFamily, setup.pointSize);
    m_painter->setFont(m_font);
    const QFontMetricsF metrics(m_font, m_printer.get());
    m_lineHeight = metrics.lineSpacing();
    m_ascent = metrics.ascent();
    const QRectF area = m_printer->pageLayout().paintRectPixels(m_printer->resolution());
    m_linesPerPage = std::max(1, int(std::floor(area.height() / m_lineHeight)));
    m_painter->setClipRect(area);
    m_line = 0;
}

void PrinterPageSink::printLine(const QString &text, bool bold)
{
    if (!m_painter || !m_painter->isActive())
        fail(QStringLiteral("O documento não foi iniciado."));
    if (m_line >= m_linesPerPage)
        newPage();  // past the bottom edge: the printer breaks the page itself
    // Each line starts from the plain font, so bold never carries over to the next line.
    QFont f = m_font;
    f.setBold(bold);
    m_painter->setFont(f);
    const QRectF area = m_printer->pageLayout().paintRectPixels(m_printer->resolution());
    // Text past the right edge is clipped by the page, never wrapped.
    m_painter->drawText(QPointF(area.left(), area.top() + m_line * m_lineHeight + m_ascent), text);
    ++m_line;
    // The printer is checked after every line, so a refusal stops the printout at that line.
    if (m_printer->printerState() == QPrinter::Error)
        fail(QStringLiteral("A impressora recusou a página."));
}

void PrinterPageSink::newPage()
{
    if (!m_printer->newPage() || m_printer->printerState() == QPrinter::Error)
        fail(QStringLiteral("A impressora recusou a página."));
    m_line = 0;
}

void PrinterPageSink::end()
{
    if (!m_painter->end() || m_printer->printerState() == QPrinter::Error)
        fail(QStringLiteral("A impressora não concluiu o documento."));
}

void PrinterPageSink::abort()
{
    if (m_printer)
        m_printer->abort();
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

void installPrinterPageSink()
{
    // The factory builds sinks without a PDF path, so the printouts go to the default printer.
    setPageSinkFactory([] { return std::make_unique<PrinterPageSink>(); });
}

void printWithProgress(QWidget *owner, const std::function<void(const PrintProgress &)> &print)
{
    // A short printout would only flash the window.
    constexpr qint64 MomentMs = 250;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor even when the printout throws.
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    QElapsedTimer started;
    started.start();
    std::optional<BusyProgress> busy;
    // Reports that arrive before the moment has passed are ignored, so a printout that ends sooner
    // never shows a window. The first later report opens it, with that report's total as its
    // maximum. The window closes when busy goes out of scope on return.
    print([&](int done, int total) {
        if (!busy) {
            if (started.elapsed() < MomentMs)
                return;
            busy.emplace(owner, QStringLiteral("Imprimindo…"));
            busy->setMaximum(total);
        }
        busy->setValue(done);
    });
}

}  // namespace velkor
