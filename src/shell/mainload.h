#pragma once

#include <functional>

class QString;
class QWidget;

namespace velkor {

enum class LoadResult {
    Completed,   // the working database is open: show the main window
    Stopped,     // the load stopped after its message: show the main window without a database
    Damaged,     // the working file is damaged (told, BancoDanificado set): show the main window with
                 // only the restore, after which it works as after a start
    EndProgram,  // the message was acknowledged: end the program without showing the main window
};

struct LoadHooks {
    std::function<void()> opened;  // the working file is open for the check, not yet read
};

// The main window's load: caption, required files, creation of rur.mdb from the template,
// opening, the start-up check and upgrade, reopening; failures shown as the system shows them.
LoadResult MDIForm_Load(QWidget *mainWindow, const LoadHooks &hooks = {});

// The message of a start-up, activation or enabling failure that finds a file missing: the
// program runs from a folder it was not installed in.
QString localIndevido();

// The caption of the main window.
QString mainCaption();

}  // namespace velkor
