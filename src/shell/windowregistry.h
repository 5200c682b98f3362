#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace velkor {

// Windows of the other feature areas plug into the main window by name: the main window's
// command runs the opener registered under the window's name (e.g. "FrmConsAposentadoria").
// A command whose window has no opener stays disabled.
using WindowOpener = std::function<void(QWidget *mainWindow)>;

void registerWindow(const QString &name, WindowOpener opener);
bool hasWindow(const QString &name);
// Runs the opener; false when none is registered.
bool openWindow(const QString &name, QWidget *mainWindow);

}  // namespace velkor
