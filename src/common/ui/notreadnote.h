#pragma once

#include <QLabel>
#include <QPointer>

namespace velkor {

class DbError;

// What a window could not read, said in the window itself, in the place of the rows or fields it
// would show: a message box goes, and a list left empty would read as one with no rows. The note
// covers that place and is what a screen reader is told of it, until the next read succeeds.
class NotReadNote final : public QLabel {
public:
    explicit NotReadNote(QWidget *parent);

    // Covers `place` (a child of the note's parent) with `what` was not read, then the cause.
    void tell(QWidget *place, const QString &what, const DbError &cause);
    // Read again: the place shows what it holds.
    void clear();
    bool told() const { return !isHidden(); }

private:
    QPointer<QWidget> m_place;
};

}  // namespace velkor
