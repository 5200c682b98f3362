#pragma once

#include "common/services.h"

class QAbstractProxyModel;
class QObject;

namespace velkor {

// The real services: Qt message boxes with Portuguese buttons, the file dialog, the desktop's
// document viewer and the system clock.
void installDesktopServices();

// Maps the fonts the layouts name onto metric-compatible fonts installed on Linux.
void installFontSubstitutions();

// Brazilian Portuguese for everything Qt formats: numbers, dates, the type names of files.
void installPortugueseLocale();

// Over a file dialog's model: sizes and dates written in the program's locale (the dialog
// itself writes them in the machine's, whatever the program asks).
QAbstractProxyModel *makeLocalFileColumns(QObject *parent);

}  // namespace velkor
