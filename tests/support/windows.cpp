/*
 * Implements the test helpers that drive Qt windows as a user would: finding controls, activating
 * windows, focusing, typing, clicking, reading list texts, and scripting modal windows. The waits
 * poll a condition with QTest::qWaitFor or a QTimer against a WaitMs deadline instead of sleeping
 * for a fixed time. whenModal polls for the wanted modal window, activates it and runs the script.
 * After that it either ends every modal on failure or leaves a ClosingWatch that fails the test if
 * the window stays visible WaitMs longer. closeModals is the recovery step both use.
 */
#include "windows.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <utility>

namespace velkor::test {

namespace {
// Long enough for a sanitizer build on a loaded machine; only a failing test waits it out.
constexpr int WaitMs = 20000;
}  // namespace

void missingControl(const QWidget *root, const QString &name)
{
    // root may be null, in which case the message names (none) in its place.
    qFatal("missing control %s in %s", qPrintable(name), root ? qPrintable(root->objectName()) : "(none)");
}

bool activate(QWidget *window)
{
    // Waits for the application's active window, which shortcuts and the focus follow: a
    // dialog's own window handle reads as active while its hidden owner still holds the
    // focus. A request can also be lost to the owner's deactivation coming later, so it is
    // repeated until it holds.
    QWidget *top = window->window();
    const QDeadlineTimer deadline(WaitMs);
    while (QApplication::activeWindow() != top) {
        // A hidden window can never become active, so the loop gives up at once rather than
        // waiting out the deadline.
        if (!top->isVisible() || deadline.hasExpired())
            return false;
        top->activateWindow();
        // Each request gets 100 ms before it is sent again, so a lost request is repeated about
        // ten times a second until the 20 s deadline.
        if (QTest::qWaitFor([top] { return QApplication::activeWindow() == top; }, 100))
            break;
    }
    return true;
}

bool focusOn(QWidget *widget)
{
    if (!activate(widget))
        return false;
    widget->setFocus(Qt::OtherFocusReason);
    // setFocus can take effect only through the event loop, so the result is polled up to WaitMs.
    return QTest::qWaitFor([widget] { return widget->hasFocus(); }, WaitMs);
}

QString focused()
{
    const QWidget *f = QApplication::focusWidget();
    return f ? f->objectName() : QString();
}

QString heardAtFocus()
{
    QWidget *f = QApplication::focusWidget();
    QAccessibleInterface *a = f ? QAccessible::queryAccessibleInterface(f) : nullptr;
    return a ? a->text(QAccessible::Description) : QString();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget();
    // The fallbacks let a key reach a modal window or the active window that has no focused child.
    if (!target)
        target = QApplication::activeModalWidget();
    if (!target)
        target = QApplication::activeWindow();
    QTest::keyClick(target, key, modifiers);
}

void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void typeInto(QWidget *field, const QString &text)
{
    QVERIFY2(focusOn(field), qPrintable(QStringLiteral("no focus in ") + field->objectName()));
    // Only a QLineEdit gets its text selected first; other widgets keep their text and receive the
    // typing as it comes.
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
    typeText(field, text);
}

namespace {

QAccessibleInterface *accessibleText(QWidget *box)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
    // Both interfaces are needed by the callers below, which dereference them, so a widget lacking
    // either ends the run here.
    if (!iface || !iface->textInterface() || !iface->editableTextInterface())
        qFatal("%s offers no editable text to accessibility clients", qPrintable(box->objectName()));
    return iface;
}

}  // namespace

void setTextAccessibly(QWidget *box, const QString &text)
{
    QAccessibleInterface *iface = accessibleText(box);
    // Replacing from 0 up to the current character count covers the whole text, whatever its
    // length.
    iface->editableTextInterface()->replaceText(0, iface->textInterface()->characterCount(), text);
}

void insertTextAccessibly(QWidget *box, int position, const QString &text)
{
    accessibleText(box)->editableTextInterface()->insertText(position, text);
}

void click(QWidget *window, const char *name)
{
    QTest::mouseClick(child<QAbstractButton>(window, name), Qt::LeftButton);
}

void asAMessageBoxCloses(QWidget *owner)
{
    QWidget *window = owner->window();
    // The box is parented to the owner's window. Showing it, activating it and hiding it, then
    // asking that window to activate, reproduces the activation moves a real box would cause.
    QMessageBox box(window);
    box.setText(QStringLiteral("?"));
    box.show();
    QVERIFY(activate(&box));
    box.hide();
    window->activateWindow();
}

QStringList columnTexts(const QTreeWidget *list, int column)
{
    QStringList texts;
    // Only top-level items are read; child items of a tree are not listed.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

QStringList columnTexts(const QAbstractItemModel *model, int column)
{
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, column).data().toString();
    return texts;
}

QStringList rowTexts(const QAbstractItemModel *model)
{
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        // A row with cells A and 1 gives A|1.
        rows << cells.join(u'|');
    }
    return rows;
}

QStringList itemTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QStringList offeredActions(const QWidget &window)
{
    QStringList on;
    for (QAction *a : window.findChildren<QAction *>()) {
        // Unnamed actions and separators are left out, so the list holds only entries a test can
        // name.
        if (!a->objectName().isEmpty() && !a->isSeparator() && a->isEnabled() && a->isVisible())
            on << a->objectName();
    }
    // Sorting makes the result independent of the order in which the actions were created.
    on.sort();
    return on;
}

void clickRow(QTreeWidget *list, int row)
{
    QTreeWidgetItem *item = list->topLevelItem(row);
    // The click goes to the viewport, which holds the rows, at the centre of the row's rectangle
    // in viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

namespace {

void failAt(const QString &what, const std::source_location &at)
{
    // The failure is reported at the caller's file and line, not here.
    QTest::qFail(qPrintable(what), at.file_name(), int(at.line()));
}

// Watches a modal window whose script has run: it must close soon after. Lives as the window's
// child, so it goes with it; a window hidden is a window closed.
class ClosingWatch final : public QObject {
public:
    ClosingWatch(QWidget *window, const QString &what, const std::source_location &at)
        : QObject(window), m_what(what), m_at(at)
    {
        window->installEventFilter(this);
        // The single shot has the watch as its context, so it is dropped when the watch is deleted
        // on Hide.
        QTimer::singleShot(WaitMs, this, [this] {
            if (m_closed)
                return;
            failAt(m_what + QStringLiteral(" still open after its script ended"), m_at);
            // After reporting, every modal window is ended so the test does not hang on it.
            closeModals();
            deleteLater();
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window that is hidden counts as closed, whether or not it is destroyed.
        if (watched == parent() && event->type() == QEvent::Hide && !m_closed) {
            m_closed = true;
            deleteLater();
        }
        // The event is never consumed, so the window handles its Hide as usual.
        return false;
    }

private:
    bool m_closed = false;
    QString m_what;
    std::source_location m_at;
};

}  // namespace

void whenModal(const QString &name, std::function<void(QWidget *)> fn, std::source_location at)
{
    // An unnamed wait is for a window that opens later, not the one already open.
    const QPointer<QWidget> already = name.isEmpty() ? QApplication::activeModalWidget() : nullptr;
    // The timer is parented to qApp, not to a test object. It keeps polling after whenModal
    // returns, including inside the modal loop a later key press starts, and deletes itself once
    // done.
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    const QDeadlineTimer deadline(WaitMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, already, fn = std::move(fn), deadline, at] {
        QWidget *w = QApplication::activeModalWidget();
        // With a name, a modal window of another name keeps the timer waiting; if none matches by
        // the deadline, the wait fails instead.
        const bool shown = w && w != already && w->isVisible() && (name.isEmpty() || w->objectName() == name);
        if (!shown && !deadline.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        const QString what = name.isEmpty() ? QStringLiteral("a modal window") : name;
        if (!shown) {
            failAt(what + QStringLiteral(" never became modal"), at);
            closeModals();
            return;
        }
        // Keys and access keys reach only the active window.
        if (!activate(w)) {
            failAt(what + QStringLiteral(" never became active"), at);
            closeModals();
            return;
        }
        const QPointer<QWidget> window = w;
        fn(w);
        // A failed test ends every modal. A window still visible gets a ClosingWatch. A window
        // that fn already closed or destroyed, which the QPointer shows, needs nothing.
        if (QTest::currentTestFailed())
            closeModals();
        else if (window && window->isVisible())
            new ClosingWatch(window, window->objectName().isEmpty() ? what : window->objectName(), at);
    });
    timer->start();
}

void inModal(std::function<void(QWidget *)> fn, std::source_location at)
{
    whenModal(QString(), std::move(fn), at);
}

void closeModals()
{
    // At most ten rounds, each ending the current active modal window, so a window that will not
    // close cannot keep the loop going forever.
    for (int guard = 0; guard < 10; ++guard) {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        // done(Rejected) ends a dialog's exec loop as a cancel; other widgets are simply closed.
        if (auto *d = qobject_cast<QDialog *>(w))
            d->done(QDialog::Rejected);
        else
            w->close();
    }
}

OnceOnEvent::OnceOnEvent(QObject *watched, QEvent::Type type, std::function<void()> fn, std::function<bool()> when)
    : m_type(type), m_fn(std::move(fn)), m_when(std::move(when))
{
    // The filter stays installed for this object's lifetime; only the function is dropped once it
    // has run.
    watched->installEventFilter(this);
}

bool OnceOnEvent::eventFilter(QObject *, QEvent *event)
{
    // std::exchange empties m_fn before calling it, so fn runs at most once even if it causes the
    // same event again; events before when() holds are let through and do not use it up.
    if (event->type() == m_type && m_fn && (!m_when || m_when()))
        std::exchange(m_fn, {})();
    // Returning false lets watched handle every event, the triggering one included.
    return false;
}

}  // namespace velkor::test
