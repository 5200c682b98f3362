#pragma once

namespace velkor {

// Registers the backup and restore windows with the main window: "frmCopiaSeguranca" and
// "frmRestaurarCopiaSeguranca".
void registerToolWindows();

}  // namespace velkor
