#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace velkor {

class DbError;

// A window's rows that could not be read (another program held the working file) are read again
// when the window next becomes active, and at each activation after that until a read succeeds:
// once the other program lets go, the list fills without the window being opened again. The
// failure was shown once; a read again that fails says nothing more. The activation a message
// box's closing hands back is no new one (activation.h), nor one delivered while a command runs.
// Nor one while waitWhile() holds: a window with an edit open reads nothing until the edit ends,
// so that the rows and the fields stay those the edit began on; the window then calls readNow().
class ReadAgainOnActivation final : public QObject {
public:
    explicit ReadAgainOnActivation(QWidget *window, std::function<bool()> waitWhile = {});

    // Runs read, which throws DbError when it cannot read. A failure is shown by tell, and read
    // is kept for the window's next activation in place of any read kept before.
    void run(const std::function<void()> &read, const std::function<void(const DbError &)> &tell);
    // Whether a read waits for the next activation.
    bool pending() const { return bool(m_again); }
    // Runs the read that waits, now, for a command that needs the rows: true once they are read
    // (also when none waited); false, saying nothing, when the read failed again and still waits.
    bool readNow();
    // The read that waits, run now because the user asked for it (a key, a click): only where
    // an activation would run it (no command under way, no edit open).
    void readOnRequest(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool mayReadNow(QWidget *window) const;

    std::function<void()> m_again;
    std::function<bool()> m_waitWhile;
};

}  // namespace velkor
