/*
 * Turns a report job into output: a preview window for destination 0, or the default printer for
 * destination 1. Any other destination throws before anything is laid out. run builds the document
 * paced on demand and lays out page 0 first, so a bad template, formula or data file throws before
 * a window or printer is touched. printDocument then finishes the layout and renders every page
 * under a busy window, passing the render's page progress to that window.
 */
#include "reportprinter.h"

#include "common/report/reportdocument.h"
#include "common/ui/busyprogress.h"
#include "common/ui/reportpreview.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <optional>

namespace velkor {

void printDocument(ReportDocument &doc, QPagedPaintDevice *device, QWidget *owner)
{
    // Holds a busy window only when no command's busy window is up; the optional destroys it on
    // every way out, including a throw from render.
    std::optional<BusyProgress> own;
    BusyProgress *busy = BusyProgress::current();
    if (!busy)
        busy = &own.emplace(owner, QStringLiteral("Imprimindo…"));
    busy->setMaximum(0);
    // layOutMore returns true once layout is finished; keepAlive runs between slices so the busy
    // window keeps being serviced.
    while (!doc.layOutMore(200))
        busy->keepAlive();
    // The total is known only once rendering reports it, so the maximum is set on each call along
    // with the pages done.
    doc.render(device, [busy](int done, int total) {
        busy->setMaximum(total);
        busy->setValue(done);
    });
}

void ReportPrinter::run(const ReportJob &job, QObject *owner)
{
    if (job.destination != 0 && job.destination != 1) {
        throw ReportError(reporterr::BadDestination,
                          QStringLiteral("Destino de impressão inválido: %1.").arg(job.destination));
    }
    // The template, formula and data file are checked and the first page laid out before any
    // window, so a bad run fails first; the rest is laid out as the pages are wanted.
    ReportDocument doc(job, ReportDocument::Pace::OnDemand);
    doc.layOutPage(0);
    // An owner that is null or not a widget falls back to the active window, which can itself be
    // null.
    QWidget *parent = qobject_cast<QWidget *>(owner);
    if (!parent)
        parent = QApplication::activeWindow();

    if (job.destination == 1) {
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
        if (QPrinterInfo::availablePrinters().isEmpty() || printer.isNull()) {
            throw ReportError(reporterr::NoPrinter,
                              QStringLiteral("Nenhuma impressora padrão está instalada. "
                                             "Instale ou escolha uma impressora padrão e imprima novamente."));
        }
        // Full page puts the painter's origin at the paper's corner instead of the printable
        // area's.
        QPrinter device(printer, QPrinter::HighResolution);
        device.setFullPage(true);
        device.setDocName(job.title);
        printDocument(doc, &device, parent);
        return;
    }

    ReportPreview preview(doc, parent);
    preview.setWindowTitle(job.title);
    // Large enough to read a page at once.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // For example, an available area of 1920×1040 gives a 1728×936 window.
        preview.resize(area.width() * 9 / 10, area.height() * 9 / 10);
    }
    preview.exec();
}

}  // namespace velkor
