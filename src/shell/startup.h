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
    // After a failed acquire(): what stands where the lock file has to be, as a sentence;
    // empty when another instance holds the lock.
    const QString &obstacle() const { return m_obstacle; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    QString m_obstacle;
};

// Takes the single-instance lock; when another instance holds it, or something that is not a
// file stands in its place, says so and returns false.
bool claimSingleInstance(SingleInstance &instance);

// Removes what a killed or cut-off restore, backup, delivery or upgrade left in the program
// folder: their work copies with the engine's journals of them, and the temporary names of the
// files being written. Only while the single-instance lock is held, so no running command loses
// its files.
void removeLeftoverWorkFiles();

// Qt's own dialogs (print, preview, context menus) in Brazilian Portuguese; false when the
// translation is not installed.
bool installQtTranslation(QCoreApplication &app);

// Registers the windows of every feature area with the main window.
void registerWindows();

}  // namespace velkor
