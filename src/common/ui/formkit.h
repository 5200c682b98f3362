#pragma once

#include <QDialog>
#include <QHash>
#include <QKeySequence>
#include <QLineEdit>
#include <QAbstractButton>
#include <QPointer>

#include <functional>

#include <vector>

class QAbstractButton;
class QAbstractItemView;
class QEventLoop;
class QIcon;
class QLabel;
class QTreeView;

namespace velkor {

// Twips of the layouts to pixels: 15 twips a pixel.
inline int tw(int twips) { return (twips + 7) / 15; }
void setTwipsGeometry(QWidget *w, int left, int top, int width, int height);

// What a field admits as the user types or pastes.
enum class CharFilter {
    Any,          // everything
    Digits,       // 0-9
    Letters,      // LetrasValidas
    FreeText,     // CaracteresValidos
    Custom,       // the set given with setAllowed()
};

// A line edit that filters what comes into it, turns letters into capitals where asked,
// selects its whole text when it gets the focus, and moves on with Enter, as every field does.
// Every change of its text, by whatever route (typing, an input method, a paste, a drop, an
// accessibility client, setText, insert), passes the field's rule: what the change brings loses
// the invisible characters, has its accents composed with their letters, loses the characters
// outside the set, is made capitals where asked, and is cut to the room the length limit leaves;
// what the field already held stays as it is. A text an accessibility client gives in place of
// the whole is all brought, however much of it the field held. Only the program's own text
// (setStoredText) is shown and kept as it is.
class FieldEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FieldEdit(QWidget *parent = nullptr, CharFilter filter = CharFilter::Any, bool upper = false,
                       int maxLength = 32767);
    void setFilter(CharFilter filter, bool upper);
    void setAllowed(const QString &chars, bool upper);
    // Up, and Left at the start, move to the previous field (on by default).
    void setBackKeys(bool on);
    CharFilter filter() const { return m_filter; }

    // The program's own text, shown and kept as it is, neither filtered nor cut: a stored value it
    // loads, or a leave rule's rewrite of the field's text (to the rule, a text trimmed at both
    // ends would be new text).
    void setStoredText(const QString &stored);

    // The filter applied to a text: characters outside the set dropped, letters made capitals.
    QString filtered(const QString &text) const;

    // The most characters that may be entered (QLineEdit's own limit would cut stored values).
    void setMaxLength(int length) { m_limit = length; }
    int maxLength() const { return m_limit; }
    // Off: getting the focus changes neither the selection nor the caret.
    void setSelectOnFocus(bool on) { m_selectOnFocus = on; }

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    class Rule;
    class Accessible;
    // An accessibility client's edit: text in place of the characters from start to end. What
    // it brings meets the rule beside what the field keeps; the whole text replaced, it is a
    // whole new text.
    void replaceRange(int start, int end, const QString &text);
    // What of an entered text the filter and the length limit let in beside the field's kept
    // characters (by default its text but the selection, which the entry replaces).
    QString admitted(const QString &typed, qsizetype kept) const;
    QString admitted(const QString &typed) const;
    // The rule on a changed text: what differs from the text the field held is admitted.
    void admitChange(QString &changed, int &caret);
    // Runs an edit that only brings back what the field held (undo, redo) as it is.
    void restoring(const std::function<void()> &edit);
    CharFilter m_filter = CharFilter::Any;
    bool m_upper = false;
    QString m_allowed;
    int m_limit = 32767;
    bool m_selectOnFocus = true;
    QString m_held;         // the text before the change the rule looks at
    bool m_asIs = false;    // a stored value, or a state the field held, comes back
};

// A masked date field "##/##/####" with "_" as prompt; its empty text is "__/__/____".
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);
    // The field's text as the user sees it, prompts included.
    QString maskText() const { return displayText(); }
    bool isBlank() const;
    void setMaskText(const QString &ddmmyyyy);  // "" empties the field
    // Up, and Left at the start, move to the previous field (on by default).
    void setBackKeys(bool on);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void selectOrStart();
};

// A box shows its text from the first character whenever the program fills it (and FieldEdit
// and DateEdit also when the focus leaves them): a long stored name never shows only its end.
void showTextFromStart(QLineEdit *box);

// A window's entry panel while it browses: it takes no input and its fields look read-only;
// while it edits, they take input and look editable. The property "browsing" on each box, list
// and masked field under container, and the palette that goes with it (the window's grey with
// black text, or the field's own colour).
void setBrowsing(QWidget *container, bool browsing);
// The background a field has while editing (the usual one when never set).
void setFieldColour(QWidget *field, const QColor &colour);

// A list whose columns leave part of it empty gives the rest to those of the named text
// columns whose shown texts are cut, then to the widest of them (equally among the widest when
// several are as wide), again whenever the list changes size or its rows change; the set
// widths, and each heading's text, stay as the least.
void fitColumns(QTreeView *list, const QList<int> &textColumns);

// What a row chosen through the accessibility interface does in a list. A screen reader chooses a
// row by the row's "Toggle" action or by the table's row selection; Qt carries either out on the
// selection alone and leaves the current row, the one the window acts on, where it was.
enum class RowChoice {
    Selects,  // as a click: the row becomes the current and only selected one
    Ticks,    // as a click on its tick box: the row is ticked or unticked and becomes the current one
};
// A list as a screen reader meets it: read by the caption of the frame it stands in (by its
// window's title when it stands in none), unless it has a name of its own, and a row chosen
// through the accessibility interface does what a click on it does. A list of tick boxes keeps
// no selection, its current row drawn as the selected one: Qt refuses a screen reader's Toggle of
// the only selected row of a single-selection list, and a row that is never selected takes every
// Toggle. The screen reader's requests are told apart as they pass the gate of
// accessibilitybus.h; the user's own clicks and keys, and the program's own selections, stay as
// they are. A list that takes no input (disabled, hidden, or behind a modal window) takes no
// choice either, as it takes no click. Call it once the list has its model.
void serveScreenReaders(QAbstractItemView *list, RowChoice choice = RowChoice::Selects);
// The caption of a frame or label as a screen reader names what it stands over: without its
// access-key mark and the blanks around it.
QString captionAsName(const QString &caption);

// An icon whose disabled look is a faded grey of its picture, whatever its colours.
QIcon fadedWhenDisabled(const QIcon &icon, const QSize &size);

// A label beside its box keeps a gap from it and room for its text: its right edge stays
// `gap` pixels before the box, it grows to the left up to the nearest control there, and only
// where that is not enough does the box start further right (its right edge kept). A caption
// on several lines keeps its type and its box's height: it grows to the left, and only where
// that is not enough does it take another line.
void keepLabelGap(QLabel *label, QWidget *box, int gap);

// A message's text as rich text in which a file path (from a "/" at a word's start to its
// closing quote or the end of its line) stands whole on a line of its own, with the stop or
// colon that follows it.
QString textWithPathsOnTheirLines(const QString &plain);

// Waits until a window that was just shown has been placed on the screen (at most a second),
// so that what is centred on it is centred on its real place. Events other than the user's
// are processed meanwhile.
void waitUntilPlaced(QWidget *window);

// The window a dialog over w is centred on: w's window, or while that is not shown yet the
// nearest shown window it belongs to; nullptr when none is shown.
QWidget *shownOwner(QWidget *w);

// The width a window needs for its title bar to show the whole title.
int titleWidth(const QString &title);

// Enter moves to the next field in Tab order from every text and date field of the program's
// windows (VDialog) and from every FieldEdit and DateEdit; a window that gives Enter another
// action takes the key first in its own event filter. Where the back keys are on, Up, or Left at
// the start of the text, moves to the previous field.
void setBackKeys(QWidget *field, bool on);

// Selects the whole text of a box (called when it gets the focus).
void SelecionaTexto(QLineEdit *caixa);

// No push button under root answers Enter by itself.
void clearAutoDefaults(QWidget *root);

// Base of the program's dialogs: a modal loop that survives hiding the window, function keys
// mirroring buttons, one escape button, Enter on a focused button clicking it, and the close box
// routed to closeBox().
class VDialog : public QDialog {
    Q_OBJECT
public:
    enum class KeyRule { Always, WhenEnabled, WhenEnabledAndVisible };

    explicit VDialog(QWidget *parent = nullptr);
    ~VDialog() override;

    // Shows the window modally, centred on its owner, and waits until done() is called, even
    // while it is hidden; then the window beneath takes the input again.
    int runModal();
    void centreOnOwner();
    // At least as wide as the title bar needs for the whole title; a dialog laid out by hand
    // keeps its controls centred in the added width.
    void widenForTitle();
    bool isRunning() const { return m_loop != nullptr; }

    // A function key (with or without Shift) that clicks the button under the rule.
    void bindKey(Qt::Key key, QAbstractButton *button, KeyRule rule);
    // A function key that runs an action as a command of the window; the action decides what
    // applies.
    void bindKey(Qt::Key key, std::function<void()> action);
    // Function keys and Esc act on the key alone, also with Control or Alt held (Shift is
    // always ignored).
    void setKeysIgnoreModifiers(bool on) { m_keysIgnoreModifiers = on; }
    // The button Esc clicks (none: Esc does nothing).
    void setEscapeButton(QAbstractButton *button) { m_escape = button; }
    QAbstractButton *escapeButton() const { return m_escape; }

    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *e) override;
    // The window's close box; by default the window closes as by Esc's button, else rejects.
    virtual void closeBox();

private:
    QHash<int, std::function<void()>> m_keys;
    QEventLoop *m_loop = nullptr;
    QPointer<QAbstractButton> m_escape;
    bool m_closingFromDone = false;
    bool m_keysIgnoreModifiers = false;
};

// Finds a child by objectName; nullptr when missing.
template <typename T>
T *child(QObject *root, const QString &name)
{
    return root->findChild<T *>(name);
}

}  // namespace velkor
