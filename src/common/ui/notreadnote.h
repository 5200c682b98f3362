#pragma once

#include <QLabel>
#include <QPointer>

#include <functional>

namespace velkor {

class DbError;
class ReadAgainOnActivation;

// What a window could not read, said in the window itself, in the place of the rows or fields it
// would show: a message box goes, and a list left empty would read as one with no rows. The note
// covers that place and is what a screen reader is told of it (and of the control that has the
// focus, when that is another), until the next read succeeds. It says how to read again: the
// window's next activation, F5 while the note is shown, or a click on it, runs the read the
// window's ReadAgainOnActivation keeps. While it is shown, nothing that acts on the rows may act: the
// window sets its commands by told() whenever the note changes.
class NotReadNote final : public QLabel {
public:
    NotReadNote(QWidget *parent, ReadAgainOnActivation &again);

    // Runs read through the window's read again. When it fails, the note covers `place` saying
    // `what` was not read and why, then `message` shows the failure (once: a read again that
    // fails says nothing more); when it succeeds, the note is gone. `heard` is where the focus
    // is, when that is not the place.
    void read(QWidget *place, const QString &what, const std::function<void()> &read,
              const std::function<void(const DbError &)> &message, QWidget *heard = nullptr);

    // Covers `place` (a child of the note's parent) with `what` was not read, then the cause.
    void tell(QWidget *place, const QString &what, const DbError &cause, QWidget *heard = nullptr);
    // Read again: the place shows what it holds.
    void clear();
    bool told() const { return !isHidden(); }

    // Runs whenever the note is told or cleared.
    void onChange(std::function<void()> changed) { m_changed = std::move(changed); }

protected:
    // A click on the note reads again too.
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void describe(const QString &text);

    ReadAgainOnActivation &m_again;
    QPointer<QWidget> m_place;
    QPointer<QWidget> m_heard;
    std::function<void()> m_changed;
};

}  // namespace velkor
