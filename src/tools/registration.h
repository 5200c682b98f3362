#pragma once

namespace velkor {

// Registers the backup, restore and import windows with the main window: "frmCopiaSeguranca",
// "frmRestaurarCopiaSeguranca" and "frmImportacao".
void registerToolWindows();

}  // namespace velkor
