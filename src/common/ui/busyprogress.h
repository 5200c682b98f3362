#pragma once

#include "common/ui/accessibilitybus.h"

#include <QDialog>
#include <QElapsedTimer>

class QEventLoop;
class QLabel;
class QProgressBar;

namespace velkor {

class Database;

// The window of a long command (restore, backup, import, delivery, printing). It shows at once
// with a busy pointer, painted before the command goes on, and stays until the command ends; then
// the window beneath takes the input again (activation.h). Esc and the close box do nothing, there
// is no cancel, and while it is up no other window of the program takes input. Being the modal
// window, it also keeps every other window's commands from starting (commandgate.h), whatever
// delivers them while the event loop is served.
class BusyProgress final : public QDialog {
    Q_OBJECT
public:
    BusyProgress(QWidget *owner, const QString &text, const QString &objectName = QStringLiteral("PrgOcupado"));
    ~BusyProgress() override;

    // The step under way, named to the user ("Compactando…").
    void setStep(const QString &text);
    QString step() const;
    // 0 shows a busy bar; otherwise setValue() counts up to it.
    void setMaximum(int total);
    void setValue(int done);
    int value() const;
    int maximum() const;

    // Keeps the window painted and answering; cheap enough to call for every row.
    void keepAlive();

    // For use inside an engine statement: paints the window and answers the window system (the
    // window manager's ping, exposure, the close box, which is refused), while input is dropped
    // and timers, queued calls and every other posted event wait for the statement to end, since
    // their handlers might use the database. The window system is served at most every 100 ms,
    // a screen reader's requests at every call (windowsystemonly.h).
    void paintNow();

    // While it lives, the engine's long statements on db keep the window painted and answering.
    class Watch {
    public:
        Watch(BusyProgress &busy, Database &db);
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;

    private:
        Database &m_db;
    };

    // The window of the command under way, if any.
    static BusyProgress *current();

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pump();
    // Serves the event loop until the window system has shown the window and it is painted.
    void waitUntilPainted();
    // Drops the clicks and keys that came since the last look (the window filters them), serving
    // every other event but timers.
    void serve();
    QLabel *m_label;
    QProgressBar *m_bar;
    QElapsedTimer m_sincePump;
    QElapsedTimer m_sincePaint;
    BusyProgress *m_outer;
    bool m_ending = false;
    bool m_serving = false;
    bool m_painted = false;
    QEventLoop *m_paintWait = nullptr;
    // A screen reader still reads the window's step, but presses and edits nothing meanwhile.
    AccessibleActsRefused m_actsRefused;
};

// Makes every wait for another program's lock (up to 2 s per statement) keep the windows
// answering as a long statement does: through the progress window of the command under way, or
// else serving the window system while input waits (windowsystemonly.h). Installed once, at start.
void installLockWaitServing();

}  // namespace velkor
