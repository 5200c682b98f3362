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
class QEventLoop;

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

// A line edit that filters typed and pasted text, turns letters into capitals where asked,
// selects its whole text when it gets the focus, and moves on with Enter. Only what the user
// enters is filtered and held to the length limit: text the program sets (a stored value) is
// shown and kept as it is.
class FieldEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FieldEdit(QWidget *parent = nullptr, CharFilter filter = CharFilter::Any, bool upper = false,
                       int maxLength = 32767);
    void setFilter(CharFilter filter, bool upper);
    void setAllowed(const QString &chars, bool upper);
    // Enter as Tab and (backKeys) Up/Left back; off for fields without key handling.
    void setKeyHandling(bool on, bool backKeys = true);
    CharFilter filter() const { return m_filter; }

    // The filter applied to a text: characters outside the set dropped, letters made capitals.
    QString filtered(const QString &text) const;

    // The most characters the user may enter (QLineEdit's own limit would cut stored values).
    void setMaxLength(int length) { m_limit = length; }
    int maxLength() const { return m_limit; }
    // Off: getting the focus changes neither the selection nor the caret.
    void setSelectOnFocus(bool on) { m_selectOnFocus = on; }

protected:
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    // What of an entered text the filter and the length limit let in.
    QString admitted(const QString &typed) const;
    void insertAdmitted(const QString &typed);
    void pasteAdmitted();
    CharFilter m_filter = CharFilter::Any;
    bool m_upper = false;
    QString m_allowed;
    int m_limit = 32767;
    bool m_selectOnFocus = true;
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
    void setKeyHandling(bool on);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void selectOrStart();
};

// Enter moves to the next field; Up, or Left at the start of the text, to the previous one.
// backKeys false: Enter only.
void installKeyHandling(QWidget *field, bool backKeys = true);
void removeKeyHandling(QWidget *field);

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
    // while it is hidden.
    int runModal();
    void centreOnOwner();
    bool isRunning() const { return m_loop != nullptr; }

    // A function key (with or without Shift) that clicks the button under the rule.
    void bindKey(Qt::Key key, QAbstractButton *button, KeyRule rule);
    // A function key that runs an action; the action decides what applies.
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
