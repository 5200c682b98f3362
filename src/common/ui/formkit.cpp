#include "formkit.h"

#include "common/checks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace velkor {

void setTwipsGeometry(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(tw(left), tw(top), tw(width), tw(height));
}

// ---------------------------------------------------------------- key handling

namespace {

class KeyHandler final : public QObject {
public:
    static KeyHandler *instance()
    {
        static KeyHandler *h = new KeyHandler(qApp);
        return h;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        const auto *ke = static_cast<QKeyEvent *>(event);
        const auto mods = ke->modifiers() & ~Qt::KeypadModifier;
        if (!w || (mods != Qt::NoModifier))
            return false;
        switch (ke->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            moveFocus(w, true);
            return true;
        case Qt::Key_Up:
            if (w->property("velkorEnterOnly").toBool())
                return false;
            moveFocus(w, false);
            return true;
        case Qt::Key_Left: {
            if (w->property("velkorEnterOnly").toBool())
                return false;
            // Left goes back when the selection starts at the beginning of the text, as it does
            // right after arriving in a field (its whole text selected).
            auto *le = qobject_cast<QLineEdit *>(w);
            const int start = !le ? -1 : le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
            if (start == 0) {
                moveFocus(w, false);
                return true;
            }
            return false;
        }
        default:
            return false;
        }
    }

private:
    using QObject::QObject;
    static void moveFocus(QWidget *from, bool next)
    {
        // Moves along the window's tab chain, as Tab and Shift+Tab would.
        QWidget *w = from;
        for (int guard = 0; guard < 500; ++guard) {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == from)
                return;
            if (w->window() == from->window() && w->isVisibleTo(from->window()) && w->isEnabled()
                && (w->focusPolicy() & Qt::TabFocus) && w->isVisible()) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return;
            }
        }
    }
};

}  // namespace

void installKeyHandling(QWidget *field, bool backKeys)
{
    field->setProperty("velkorEnterOnly", !backKeys);
    field->installEventFilter(KeyHandler::instance());
}

void removeKeyHandling(QWidget *field)
{
    field->removeEventFilter(KeyHandler::instance());
}

void SelecionaTexto(QLineEdit *caixa)
{
    caixa->setSelection(0, int(caixa->text().size()));
}

void clearAutoDefaults(QWidget *root)
{
    const auto buttons = root->findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

// ---------------------------------------------------------------- fields

FieldEdit::FieldEdit(QWidget *parent, CharFilter filter, bool upper, int maxLength)
    : QLineEdit(parent), m_limit(maxLength)
{
    setFilter(filter, upper);
    installKeyHandling(this);
}

QString FieldEdit::admitted(const QString &typed) const
{
    QString accepted = filtered(dropControlCharacters(typed));
    qsizetype room = std::max<qsizetype>(0, m_limit - (text().size() - selectedText().size()));
    if (accepted.size() > room) {
        // Never half of a character that takes two code units.
        if (room > 0 && accepted.at(room - 1).isHighSurrogate())
            --room;
        accepted.truncate(room);
    }
    return accepted;
}

void FieldEdit::insertAdmitted(const QString &typed)
{
    const QString accepted = admitted(typed);
    if (!accepted.isEmpty() || hasSelectedText())
        insert(accepted);
}

void FieldEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->matches(QKeySequence::Paste)) {
        pasteAdmitted();
        e->accept();
        return;
    }
    const QString typed = e->text();
    const auto mods = e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (typed.isEmpty() || !typed.at(0).isPrint() || mods != Qt::NoModifier || isReadOnly()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QString accepted = admitted(typed);
    if (!accepted.isEmpty())
        insert(accepted);
    e->accept();
}

void FieldEdit::inputMethodEvent(QInputMethodEvent *e)
{
    if (e->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    QInputMethodEvent admittedEvent(e->preeditString(), e->attributes());
    admittedEvent.setCommitString(admitted(e->commitString()), e->replacementStart(), e->replacementLength());
    QLineEdit::inputMethodEvent(&admittedEvent);
}

void FieldEdit::pasteAdmitted()
{
    if (isReadOnly())
        return;
    const QString clip = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    insertAdmitted(clip);
}

void FieldEdit::contextMenuEvent(QContextMenuEvent *e)
{
    // The menu's Paste goes through the filter like the keyboard's.
    QMenu *menu = createStandardContextMenu();
    for (QAction *a : menu->actions()) {
        if (a->objectName() == QLatin1String("edit-paste")) {
            disconnect(a, &QAction::triggered, nullptr, nullptr);
            connect(a, &QAction::triggered, this, &FieldEdit::pasteAdmitted);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void FieldEdit::dropEvent(QDropEvent *e)
{
    if (isReadOnly() || !e->mimeData()->hasText()) {
        e->ignore();
        return;
    }
    setCursorPosition(cursorPositionAt(e->position().toPoint()));
    insertAdmitted(e->mimeData()->text());
    e->acceptProposedAction();
    setFocus(Qt::MouseFocusReason);
}

void FieldEdit::setFilter(CharFilter filter, bool upper)
{
    m_filter = filter;
    m_upper = upper;
}

void FieldEdit::setAllowed(const QString &chars, bool upper)
{
    m_filter = CharFilter::Custom;
    m_allowed = chars;
    m_upper = upper;
}

void FieldEdit::setKeyHandling(bool on, bool backKeys)
{
    removeKeyHandling(this);
    if (on)
        installKeyHandling(this, backKeys);
    else
        removeKeyHandling(this);
}

QString FieldEdit::filtered(const QString &text) const
{
    const QString *set = nullptr;
    static const QString digits = QStringLiteral("0123456789");
    switch (m_filter) {
    case CharFilter::Any: break;
    case CharFilter::Digits: set = &digits; break;
    case CharFilter::Letters: set = &LetrasValidas(); break;
    case CharFilter::FreeText: set = &CaracteresValidos(); break;
    case CharFilter::Custom: set = &m_allowed; break;
    }
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (set && !set->contains(c))
            continue;
        out += m_upper ? c.toUpper() : c;
    }
    return out;
}

void FieldEdit::focusInEvent(QFocusEvent *e)
{
    const int caret = cursorPosition();
    const bool selected = hasSelectedText();
    QLineEdit::focusInEvent(e);
    if (!m_selectOnFocus) {
        // Nothing happens on getting the focus, not even the selection Qt makes on Tab: the
        // first key typed must not replace what the field holds.
        if (!selected && hasSelectedText()) {
            deselect();
            setCursorPosition(caret);
        }
        return;
    }
    // After a mouse click Qt places the caret itself; select once the click is done.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            SelecionaTexto(this);
    });
    SelecionaTexto(this);
}

DateEdit::DateEdit(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
    installKeyHandling(this);
}

bool DateEdit::isBlank() const
{
    return maskText().trimmed() == QStringView(u"__/__/____");
}

void DateEdit::setMaskText(const QString &ddmmyyyy)
{
    setText(ddmmyyyy);
}

void DateEdit::setKeyHandling(bool on)
{
    if (on)
        installKeyHandling(this);
    else
        removeKeyHandling(this);
}

void DateEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            selectOrStart();
    });
    selectOrStart();
}

void DateEdit::selectOrStart()
{
    // An empty date is typed from its first position, wherever the box was entered.
    if (isBlank())
        setCursorPosition(0);
    else
        selectAll();
}

void DateEdit::mousePressEvent(QMouseEvent *e)
{
    QLineEdit::mousePressEvent(e);
    if (isBlank())
        setCursorPosition(0);
}

void DateEdit::mouseReleaseEvent(QMouseEvent *e)
{
    QLineEdit::mouseReleaseEvent(e);
    if (isBlank())
        setCursorPosition(0);
}

// ---------------------------------------------------------------- dialogs

VDialog::VDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Function keys and Esc are taken before any field sees them, for the whole window.
    qApp->installEventFilter(this);
}

VDialog::~VDialog()
{
    if (m_loop)
        m_loop->quit();
}

bool VDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    if (w->window() != this || !isVisible())
        return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    const auto mods = ke->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (mods != Qt::NoModifier && !m_keysIgnoreModifiers)
        return false;
    if (ke->key() == Qt::Key_Escape) {
        if (!ke->isAutoRepeat() && m_escape && m_escape->isEnabled() && m_escape->isVisible())
            m_escape->click();
        return true;
    }
    const auto it = m_keys.constFind(ke->key());
    if (it == m_keys.constEnd())
        return false;
    if (!ke->isAutoRepeat())
        (*it)();
    return true;
}

void VDialog::bindKey(Qt::Key key, QAbstractButton *button, KeyRule rule)
{
    QPointer<QAbstractButton> b(button);
    bindKey(key, [b, rule] {
        if (!b)
            return;
        switch (rule) {
        case KeyRule::Always:
            if (b->isEnabled())
                b->click();
            else
                QMetaObject::invokeMethod(b, "clicked", Q_ARG(bool, false));
            break;
        case KeyRule::WhenEnabled:
            if (b->isEnabled())
                b->click();
            break;
        case KeyRule::WhenEnabledAndVisible:
            if (b->isEnabled() && b->isVisible())
                b->click();
            break;
        }
    });
}

void VDialog::bindKey(Qt::Key key, std::function<void()> action)
{
    m_keys.insert(key, std::move(action));
}

void VDialog::centreOnOwner()
{
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        return;
    // Own geometry first: a dialog laid out in code may not have its final size yet.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    const QRect area = owner->frameGeometry();
    move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}

int VDialog::runModal()
{
    setWindowModality(Qt::ApplicationModal);
    centreOnOwner();
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    m_loop = &loop;
    QPointer<VDialog> guard(this);
    loop.exec(QEventLoop::DialogExec);
    if (!guard)
        return QDialog::Rejected;
    m_loop = nullptr;
    return result();
}

void VDialog::done(int r)
{
    m_closingFromDone = true;
    QDialog::done(r);
    m_closingFromDone = false;
    if (m_loop)
        m_loop->quit();
}

void VDialog::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        // Esc belongs to the escape button alone (its shortcut); never an implicit reject.
        e->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (auto *b = qobject_cast<QAbstractButton *>(focusWidget())) {
            if (b->isEnabled())
                b->click();
            e->accept();
            return;
        }
        const auto buttons = findChildren<QPushButton *>();
        for (QPushButton *pb : buttons) {
            if (pb->isDefault() && pb->isVisible() && pb->isEnabled()) {
                pb->click();
                e->accept();
                return;
            }
        }
        e->accept();
        return;
    }
    default:
        QDialog::keyPressEvent(e);
    }
}

void VDialog::closeEvent(QCloseEvent *e)
{
    if (m_closingFromDone || !isVisible()) {
        e->accept();
        return;
    }
    e->ignore();
    closeBox();
}

void VDialog::closeBox()
{
    reject();
}

}  // namespace velkor
