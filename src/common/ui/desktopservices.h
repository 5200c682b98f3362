#pragma once

#include "common/services.h"

class QAbstractProxyModel;
class QFileDialog;
class QFileInfo;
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
// The type column's text of a file or folder: "Pasta", or "Arquivo" and the suffix in capitals.
QString fileTypeText(const QFileInfo &file);

// The file dialog as the program shows it: Qt's own dialog in detail view, patterns matching
// without regard to case, and the local columns, each wide enough for its texts.
void prepareFileDialog(QFileDialog &dialog);

}  // namespace velkor
