#pragma once

namespace velkor {

// Registers the list windows of the three retirement kinds with the main window:
// "FrmConsAposentadoria", "FrmConsEmenda70" and "frmConsAposComprev".
void registerRetirementWindows();

}  // namespace velkor
