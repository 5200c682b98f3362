#include "reportprinter.h"

#include "common/report/reportdocument.h"
#include "common/ui/reportpreview.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

namespace velkor {

void ReportPrinter::run(const ReportJob &job, QObject *owner)
{
    if (job.destination != 0 && job.destination != 1) {
        throw ReportError(reporterr::BadDestination,
                          QStringLiteral("Destino de impressão inválido: %1.").arg(job.destination));
    }
    // The document is built first, so a bad template, formula or data file fails before any window.
    const ReportDocument doc(job);

    if (job.destination == 1) {
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
        if (QPrinterInfo::availablePrinters().isEmpty() || printer.isNull()) {
            throw ReportError(reporterr::NoPrinter,
                              QStringLiteral("Nenhuma impressora padrão está instalada. "
                                             "Instale ou escolha uma impressora padrão e imprima novamente."));
        }
        QPrinter device(printer, QPrinter::HighResolution);
        device.setFullPage(true);
        device.setDocName(job.title);
        doc.render(&device);
        return;
    }

    QWidget *parent = qobject_cast<QWidget *>(owner);
    if (!parent)
        parent = QApplication::activeWindow();
    ReportPreview preview(doc, parent);
    preview.setWindowTitle(job.title);
    // Large enough to read a page at once.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        preview.resize(area.width() * 9 / 10, area.height() * 9 / 10);
    }
    preview.exec();
}

}  // namespace velkor
