/*
 * Installs the printer as the sink for printouts, then registers the search window and the
 * duplicate report under their names in the window registry.
 */
#include "searchregistration.h"

#include "delivery/FrmPendencias.h"
#include "delivery/FrmPesquisa.h"
#include "delivery/lineprinter.h"
#include "shell/windowregistry.h"

namespace velkor {

void registerSearchWindows()
{
    installPrinterPageSink();
    registerWindow(QStringLiteral("FrmPesquisa"), [](QWidget *mainWindow) { FrmPesquisa::open(mainWindow); });
    registerWindow(QStringLiteral("FrmPendencias"), openDuplicateReport);
}

}  // namespace velkor
