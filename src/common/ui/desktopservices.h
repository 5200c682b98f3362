#pragma once

#include "common/services.h"

namespace velkor {

// The real services: Qt message boxes with Portuguese buttons, the file dialog, the desktop's
// document viewer and the system clock.
void installDesktopServices();

// Maps the fonts the layouts name onto metric-compatible fonts installed on Linux.
void installFontSubstitutions();

}  // namespace velkor
