#pragma once

#include "common/report/reportjob.h"

namespace velkor {

// The program's report output: Destino 0 shows the pages in a print-preview window modal over
// the window that printed; Destino 1 sends one job to the default printer without a dialog.
// No printer installed is an error, never a silent success.
class ReportPrinter final : public ReportOutput {
public:
    void run(const ReportJob &job, QObject *owner) override;
};

}  // namespace velkor
