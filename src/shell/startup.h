#pragma once

#include <QString>

#include <memory>

class QCoreApplication;
class QLockFile;

namespace velkor {

// The program's entry: single instance, splash, main window.
int runProgram(int argc, char **argv);

// Only one instance runs: a lock file in the program folder, which a crashed instance does not
// leave stuck (a lock whose process is gone is taken over).
class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    bool acquire();

private:
    std::unique_ptr<QLockFile> m_lock;
};

// Takes the single-instance lock; when another instance holds it, says so and returns false.
bool claimSingleInstance(SingleInstance &instance);

// Qt's own dialogs (print, preview, context menus) in Brazilian Portuguese; false when the
// translation is not installed.
bool installQtTranslation(QCoreApplication &app);

// Registers the windows of every feature area with the main window.
void registerWindows();

}  // namespace velkor
