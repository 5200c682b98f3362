#pragma once

namespace velkor {

// The search window and the duplicate PIS/PASEP report plugged into the main window, and the
// printer as the sink of their printouts.
void registerSearchWindows();

}  // namespace velkor
