#pragma once

// Driving windows as the user does, and waiting for them. The helpers that open, wait for or
// type into a window first make it the application's active window (keys, access keys and the
// focus go only there), and every wait is for a condition, never for a fixed time: a test does
// not depend on which window the tests before it left active, nor on how fast the machine is.

#include <QEvent>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <source_location>

class QAbstractItemModel;
class QListWidget;
class QTreeWidget;

namespace velkor::test {

// The control named name inside root; a missing one ends the run, naming both.
[[noreturn]] void missingControl(const QWidget *root, const QString &name);
template <typename T = QWidget>
T *child(const QWidget *root, const QString &name)
{
    T *c = root->findChild<T *>(name);
    if (!c)
        missingControl(root, name);
    return c;
}
template <typename T = QWidget>
T *child(const QWidget *root, const char *name)
{
    return child<T>(root, QString::fromLatin1(name));
}

// Makes window (or the window of a widget) the active window and waits until it is; false
// when it never became active.
[[nodiscard]] bool activate(QWidget *window);
// Gives the widget the focus, its window made active first; false when it never got it.
[[nodiscard]] bool focusOn(QWidget *widget);

// The objectName of the widget with the keyboard focus, empty when none.
QString focused();
// What a screen reader is told of the control with the focus beside its name (its accessible
// description), empty when none.
QString heardAtFocus();
// A key pressed (and released) in the widget with the focus, else in the active modal
// window, else in the active window.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types text into a widget one key at a time, accented letters included.
void typeText(QWidget *widget, const QString &text);
// Gives the field the focus, selects its text and types over it.
void typeInto(QWidget *field, const QString &text);
// What a screen reader or another accessibility client does to a text box over AT-SPI, through
// the box's editable-text interface: SetTextContents replaces the whole text, InsertText puts
// text at a position.
void setTextAccessibly(QWidget *box, const QString &text);
void insertTextAccessibly(QWidget *box, int position, const QString &text);
// A left click on the button named name of the window.
void click(QWidget *window, const char *name);

QStringList columnTexts(const QTreeWidget *list, int column);
QStringList columnTexts(const QAbstractItemModel *model, int column);
// Each row as its cells joined by '|': a value shown in another row shows where.
QStringList rowTexts(const QAbstractItemModel *model);
QStringList itemTexts(const QListWidget *list);
// The named menu entries and buttons the window offers (enabled and visible), sorted.
QStringList offeredActions(const QWidget &window);
// A left click in the middle of a row of the list.
void clickRow(QTreeWidget *list, int row);

// What one of the program's message boxes does to the windows around it, for a scripted answer
// (which shows no window): the box takes the activation and, as it closes, the window system
// hands it back to owner's window (delivered by the event loop, once the message's caller goes on).
void asAMessageBoxCloses(QWidget *owner);

// Runs fn once, at the first event of the type that watched gets (before watched handles it)
// while when() holds, or at the first at all without it.
class OnceOnEvent final : public QObject {
public:
    OnceOnEvent(QObject *watched, QEvent::Type type, std::function<void()> fn, std::function<bool()> when = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QEvent::Type m_type;
    std::function<void()> m_fn;
    std::function<bool()> m_when;
};

// Runs fn on the modal window named name (any modal window when name is empty) once it is
// shown and active; fn is the script that ends it. The test fails at the place that called
// this, and every modal window is ended so that the test goes on instead of waiting forever,
// when the window never comes, when fn fails the test, or when the window is still open a
// while after fn returned.
void whenModal(const QString &name, std::function<void(QWidget *)> fn,
               std::source_location at = std::source_location::current());
// Runs fn on the next modal window.
void inModal(std::function<void(QWidget *)> fn, std::source_location at = std::source_location::current());
// Ends every modal window, innermost first.
void closeModals();

}  // namespace velkor::test
