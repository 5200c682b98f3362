#pragma once

#include "common/report/reportjob.h"

class QPagedPaintDevice;
class QWidget;

namespace velkor {

class ReportDocument;

// The program's report output: Destino 0 shows the pages in a print-preview window modal over
// the window that printed; Destino 1 sends one job to the default printer without a dialog.
// No printer installed is an error, never a silent success.
class ReportPrinter final : public ReportOutput {
public:
    void run(const ReportJob &job, QObject *owner) override;
};

// Lays out what is left of the document and sends every page to the device as a long command:
// under the busy window of the command under way, or one of its own, so nothing else of the
// program takes input until the last page is out. Throws ReportError.
void printDocument(ReportDocument &doc, QPagedPaintDevice *device, QWidget *owner);

}  // namespace velkor
