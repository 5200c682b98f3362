#include "formkit.h"

#include "common/checks.h"
#include "common/ui/activation.h"
#include "common/ui/accessibilitybus.h"
#include "common/ui/boxtext.h"
#include "common/ui/commandgate.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QValidator>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <utility>

namespace velkor {

void setTwipsGeometry(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(tw(left), tw(top), tw(width), tw(height));
}

// ---------------------------------------------------------------- key handling

namespace {

const char *const BackKeysProperty = "velkorBackKeys";

// A box the user types into, not the box inside a combo or spin box (Enter belongs to those).
bool isTextOrDateField(const QWidget *w)
{
    const auto *box = qobject_cast<const QLineEdit *>(w);
    if (!box)
        return false;
    const QWidget *owner = box->parentWidget();
    return !qobject_cast<const QComboBox *>(owner) && !qobject_cast<const QAbstractSpinBox *>(owner);
}

// Watches every key press of the program: Enter in a text or date field of the program's
// windows (and in the form kit's fields wherever they stand) moves to the next field; Up, or
// Left at the start of the text, moves back in the fields that have the back keys. Installed
// once, before any window's own filter, so a window that gives Enter another action (a default
// button) takes the key first.
class KeyHandler final : public QObject {
public:
    static KeyHandler *instance()
    {
        static KeyHandler *h = [] {
            auto *handler = new KeyHandler(qApp);
            qApp->installEventFilter(handler);
            return handler;
        }();
        return h;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        const auto *ke = static_cast<QKeyEvent *>(event);
        const auto mods = ke->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier || !isTextOrDateField(w))
            return false;
        switch (ke->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!movesOnWithEnter(w))
                return false;
            moveFocus(w, true);
            return true;
        case Qt::Key_Up:
            if (!w->property(BackKeysProperty).toBool())
                return false;
            moveFocus(w, false);
            return true;
        case Qt::Key_Left: {
            if (!w->property(BackKeysProperty).toBool())
                return false;
            // Left goes back when the selection starts at the beginning of the text, as it does
            // right after arriving in a field (its whole text selected).
            const auto *le = static_cast<QLineEdit *>(w);
            const int start = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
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
    static bool movesOnWithEnter(const QWidget *w)
    {
        return qobject_cast<const VDialog *>(w->window()) || qobject_cast<const FieldEdit *>(w)
               || qobject_cast<const DateEdit *>(w);
    }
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

void setBackKeys(QWidget *field, bool on)
{
    KeyHandler::instance();
    field->setProperty(BackKeysProperty, on);
}

// ---------------------------------------------------------------- text from its start

void showTextFromStart(QLineEdit *box)
{
    // setText leaves the caret, and so the view, at the end of the text. A text the user
    // types keeps its caret; one the program sets is not "modified".
    QObject::connect(box, &QLineEdit::textChanged, box, [box] {
        if (!box->isModified())
            box->setCursorPosition(0);
    });
}

namespace {

void startShownOnLeave(QLineEdit *box, const QFocusEvent *e)
{
    // A context menu or another program taking the focus leaves the caret where it is.
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
        box->setCursorPosition(0);
}

}  // namespace

// ---------------------------------------------------------------- looks

void setFieldColour(QWidget *field, const QColor &colour)
{
    field->setProperty("fieldColour", colour);
    QPalette p = field->palette();
    p.setColor(QPalette::Base, colour);
    field->setPalette(p);
}

void setBrowsing(QWidget *container, bool browsing)
{
    container->setEnabled(!browsing);
    QList<QWidget *> fields;
    for (QLineEdit *e : container->findChildren<QLineEdit *>())
        fields << e;
    for (QAbstractItemView *v : container->findChildren<QAbstractItemView *>())
        fields << v;
    const QColor grey = container->palette().color(QPalette::Active, QPalette::Window);
    for (QWidget *w : std::as_const(fields)) {
        w->setProperty("browsing", browsing);
        const QPalette usual = QApplication::palette(w);
        const QVariant own = w->property("fieldColour");
        QPalette p = w->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            if (browsing) {
                p.setColor(group, QPalette::Base, grey);
                p.setColor(group, QPalette::Text, Qt::black);
            } else {
                p.setColor(group, QPalette::Base, own.isValid() ? own.value<QColor>() : usual.color(group, QPalette::Base));
                p.setColor(group, QPalette::Text, usual.color(group, QPalette::Text));
            }
        }
        w->setPalette(p);
    }
}

QIcon fadedWhenDisabled(const QIcon &icon, const QSize &size)
{
    QIcon faded;
    const QPixmap normal = icon.pixmap(size);
    faded.addPixmap(normal, QIcon::Normal);
    // A grey, mostly transparent copy: dark pictures fade as much as coloured ones.
    QImage image = normal.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = 96 + qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 5);
        }
    }
    QPixmap disabled = QPixmap::fromImage(image);
    disabled.setDevicePixelRatio(normal.devicePixelRatio());
    faded.addPixmap(disabled, QIcon::Disabled);
    return faded;
}

// ---------------------------------------------------------------- lists that fit

namespace {

class ColumnFitter final : public QObject {
public:
    ColumnFitter(QTreeView *list, const QList<int> &textColumns) : QObject(list), m_list(list), m_columns(textColumns)
    {
        // A heading is never cut: its text is the least of its column's designed width.
        QHeaderView *header = list->header();
        for (int i = 0; i < header->count(); ++i) {
            const int width = list->columnWidth(i);
            m_set.push_back(list->isColumnHidden(i) || width == 0 ? width : std::max(width, header->sectionSizeHint(i)));
        }
        // A width the user drags becomes the least of that column.
        connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
            if (!m_fitting && column < int(m_set.size()))
                m_set[size_t(column)] = width;
        });
        list->viewport()->installEventFilter(this);
        // New rows may bring longer texts: fit again once they are in.
        if (QAbstractItemModel *model = list->model()) {
            connect(model, &QAbstractItemModel::modelReset, this, &ColumnFitter::fitSoon);
            connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFitter::fitSoon);
            connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnFitter::fitSoon);
            connect(model, &QAbstractItemModel::dataChanged, this, &ColumnFitter::fitSoon);
        }
        fit();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            fit();
        return false;
    }

private:
    void fitSoon()
    {
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            fit();
        });
    }

    // Moves `amount` pixels into (sign 1) or out of (sign -1) the columns in proportion to their
    // weights, to the last pixel, none beyond its weight.
    static void shareOut(std::vector<int> &widths, const std::vector<int> &weights, int total, int amount, int sign)
    {
        if (amount <= 0 || total <= 0)
            return;
        int left = amount;
        std::vector<int> share(widths.size(), 0);
        for (size_t c = 0; c < widths.size(); ++c) {
            share[c] = int(qint64(amount) * weights[c] / total);
            left -= share[c];
        }
        for (size_t c = 0; c < widths.size() && left > 0; ++c) {
            if (share[c] < weights[c]) {
                ++share[c];
                --left;
            }
        }
        for (size_t c = 0; c < widths.size(); ++c)
            widths[c] += sign * share[c];
    }

    void fit()
    {
        QScopedValueRollback fitting(m_fitting, true);
        std::vector<int> widths = m_set;
        int used = 0;
        for (int i = 0; i < int(widths.size()); ++i) {
            if (!m_list->isColumnHidden(i))
                used += widths[size_t(i)];
        }
        int spare = std::max(0, m_list->viewport()->width() - used);
        QList<int> texts;
        for (int c : std::as_const(m_columns)) {
            if (c < int(widths.size()) && !m_list->isColumnHidden(c))
                texts << c;
        }
        // Text columns whose shown texts are cut take room: first what the list has spare, then
        // what text columns showing shorter texts than their width (empty ones above all) can
        // give without cutting their own texts or headings.
        std::vector<int> lack(widths.size(), 0);
        std::vector<int> surplus(widths.size(), 0);
        int lacking = 0;
        int giving = 0;
        for (int c : std::as_const(texts)) {
            // The tree overrides it as protected; through the base it answers all the same.
            const auto *view = static_cast<const QAbstractItemView *>(m_list);
            const int shown = std::max(view->sizeHintForColumn(c), m_list->header()->sectionSizeHint(c));
            lack[size_t(c)] = std::max(0, shown - widths[size_t(c)]);
            surplus[size_t(c)] = std::max(0, widths[size_t(c)] - shown);
            lacking += lack[size_t(c)];
            giving += surplus[size_t(c)];
        }
        if (lacking > 0 && spare + giving > 0) {
            const int given = std::min(spare + giving, lacking);
            const int taken = std::max(0, given - spare);
            shareOut(widths, lack, lacking, given, 1);
            shareOut(widths, surplus, giving, taken, -1);
            spare -= given - taken;
        }
        // What is left goes to the widest text column, as designed.
        int widest = 0;
        QList<int> takers;
        for (int c : std::as_const(texts)) {
            if (m_set[size_t(c)] > widest) {
                widest = m_set[size_t(c)];
                takers.clear();
            }
            if (m_set[size_t(c)] == widest)
                takers << c;
        }
        for (int i = 0; i < int(widths.size()); ++i) {
            int width = widths[size_t(i)];
            if (const qsizetype at = takers.indexOf(i); at >= 0)
                width += spare / int(takers.size()) + (at == 0 ? spare % int(takers.size()) : 0);
            if (m_list->columnWidth(i) != width)
                m_list->setColumnWidth(i, width);
        }
    }

    QTreeView *m_list;
    QList<int> m_columns;
    std::vector<int> m_set;
    bool m_fitting = false;
    bool m_pending = false;
};

}  // namespace

void fitColumns(QTreeView *list, const QList<int> &textColumns)
{
    new ColumnFitter(list, textColumns);
}

// ---------------------------------------------------------------- lists and screen readers

namespace {

// The current row of a list of tick boxes is drawn as its selected row (the list keeps none).
class CurrentRowDrawnSelected final : public QStyledItemDelegate {
public:
    explicit CurrentRowDrawnSelected(QAbstractItemView *list) : QStyledItemDelegate(list), m_list(list) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QModelIndex current = m_list->currentIndex();
        if (current.isValid() && index.row() == current.row() && index.parent() == current.parent())
            option->state |= QStyle::State_Selected;
    }

private:
    QAbstractItemView *m_list;
};

// Watches a list's selection for the changes a screen reader's request makes (Qt's accessible
// table and its cells select or deselect a row and leave the current row where it was) and gives
// them what a click on the row does.
class ReaderChoice final : public QObject {
public:
    ReaderChoice(QAbstractItemView *list, RowChoice choice) : QObject(list), m_list(list), m_choice(choice)
    {
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ReaderChoice::changed);
    }

    void setChoice(RowChoice choice) { m_choice = choice; }

private:
    void changed(const QItemSelection &selected, const QItemSelection &deselected)
    {
        if (m_inside)
            return;
        const QScopedValueRollback inside(m_inside, true);
        QItemSelectionModel *selection = m_list->selectionModel();
        if (!choosingForScreenReader()) {
            // A list of tick boxes keeps no selection, whatever selected a row.
            if (m_choice == RowChoice::Ticks && selection->hasSelection())
                selection->clearSelection();
            return;
        }
        if (!takesInput()) {
            // Nothing changes, as a click would change nothing.
            selection->select(selected, QItemSelectionModel::Deselect);
            selection->select(deselected, QItemSelectionModel::Select);
            return;
        }
        const QItemSelection &touched = selected.isEmpty() ? deselected : selected;
        if (touched.isEmpty())
            return;
        const QModelIndex current = selection->currentIndex();
        const QModelIndex chosen = m_list->model()->index(touched.first().top(), current.isValid() ? current.column() : 0,
                                                          touched.first().parent());
        if (m_choice == RowChoice::Ticks) {
            // No row is ever selected, so every Toggle selects: it ticks or unticks the row.
            if (!selected.isEmpty()) {
                const QModelIndex box = chosen.siblingAtColumn(0);
                const bool ticked = box.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                m_list->model()->setData(box, int(ticked ? Qt::Unchecked : Qt::Checked), Qt::CheckStateRole);
            }
            selection->setCurrentIndex(chosen, QItemSelectionModel::NoUpdate);
            selection->clearSelection();
            return;
        }
        selection->setCurrentIndex(chosen, QItemSelectionModel::ClearAndSelect
                                               | (m_list->selectionBehavior() == QAbstractItemView::SelectRows
                                                      ? QItemSelectionModel::Rows
                                                      : QItemSelectionModel::NoUpdate));
    }

    // Whether a click on the list would reach it.
    bool takesInput() const
    {
        if (!m_list->isEnabled() || !m_list->isVisible())
            return false;
        const QWidget *modal = QApplication::activeModalWidget();
        return !modal || modal == m_list->window();
    }

    QAbstractItemView *m_list;
    RowChoice m_choice;
    bool m_inside = false;
};

}  // namespace

QString captionAsName(const QString &caption)
{
    QString name;
    name.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&&" shows one "&"; a single "&" marks the access key and is not read.
        if (caption.at(i) == u'&' && ++i >= caption.size())
            break;
        name += caption.at(i);
    }
    return name.trimmed();
}

void serveScreenReaders(QAbstractItemView *list, RowChoice choice)
{
    if (list->accessibleName().isEmpty()) {
        const auto *frame = qobject_cast<const QGroupBox *>(list->parentWidget());
        list->setAccessibleName(captionAsName(frame ? frame->title() : list->window()->windowTitle()));
    }
    ReaderChoice *watcher = nullptr;
    for (QObject *o : list->children())
        watcher = watcher ? watcher : dynamic_cast<ReaderChoice *>(o);
    if (watcher)
        watcher->setChoice(choice);
    else
        new ReaderChoice(list, choice);
    if (choice == RowChoice::Ticks) {
        list->selectionModel()->clearSelection();
        if (!dynamic_cast<CurrentRowDrawnSelected *>(list->itemDelegate()))
            list->setItemDelegate(new CurrentRowDrawnSelected(list));
    }
}

// ---------------------------------------------------------------- labels

void keepLabelGap(QLabel *label, QWidget *box, int gap)
{
    QRect l = label->geometry();
    QRect b = box->geometry();
    const bool beside = b.left() >= l.left() && b.top() < l.bottom() && l.top() < b.bottom();
    if (!beside)
        return;
    const int right = std::min(l.right(), b.left() - gap - 1);
    // The nearest control to the left on the same line bounds the label's growth.
    int leftLimit = label->parentWidget() ? label->parentWidget()->contentsRect().left() + 1 : 0;
    for (QObject *o : label->parentWidget() ? label->parentWidget()->children() : QObjectList{}) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w == label || w == box || w->isHidden())
            continue;
        const QRect g = w->geometry();
        if (g.top() < l.bottom() && l.top() < g.bottom() && g.right() <= l.right() && g.left() < l.left())
            leftLimit = std::max(leftLimit, g.right() + 1 + gap);
    }
    if (label->wordWrap()) {
        // A caption on several lines keeps the lines its box was drawn for, in the window's
        // type: it takes the room to its left; where that is not enough it takes one more line
        // rather than cut its text.
        auto fits = [&](int left) { return label->heightForWidth(right + 1 - left) <= l.height(); };
        int left = l.left();
        while (!fits(left) && left > leftLimit)
            --left;
        l.setLeft(left);
        l.setRight(right);
        l.setHeight(std::max(l.height(), label->heightForWidth(l.width())));
        label->setGeometry(l);
        return;
    }
    const int needed = label->sizeHint().width();
    int left = std::min(l.left(), right + 1 - needed);
    left = std::max(left, std::min(leftLimit, l.left()));
    if (const int missing = needed - (right + 1 - left); missing > 0 && b.width() > missing) {
        b.setLeft(b.left() + missing);
        box->setGeometry(b);
        l.setRight(right + missing);
    } else {
        l.setRight(right);
    }
    l.setLeft(left);
    label->setGeometry(l);
}

// ---------------------------------------------------------------- messages and windows

QString textWithPathsOnTheirLines(const QString &plain)
{
    // Paragraphs: the text around the paths wraps as usual; a path is a paragraph of its own
    // that never wraps.
    const QString wrapping = QStringLiteral("<p style=\"margin-top:0; margin-bottom:0; white-space:pre-wrap\">");
    const QString whole = QStringLiteral("<p style=\"margin-top:0; margin-bottom:0; white-space:pre\">");
    QString html;
    std::optional<QString> text;  // the text paragraph being gathered
    auto addLine = [&](const QString &line) { text = text ? *text + u'\n' + line : line; };
    auto closeText = [&] {
        // The parser drops a line break right after the opening tag: an empty first line needs two.
        if (text)
            html += wrapping + (text->startsWith(u'\n') ? QStringLiteral("\n") : QString()) + text->toHtmlEscaped()
                    + QStringLiteral("</p>");
        text.reset();
    };
    bool found = false;
    for (const QString &line : plain.split(u'\n')) {
        qsizetype start = -1;
        for (qsizetype i = 0; i < line.size() && start < 0; ++i) {
            if (line[i] == u'/' && (i == 0 || line[i - 1].isSpace() || line[i - 1] == u'"'))
                start = i > 0 && line[i - 1] == u'"' ? i - 1 : i;
        }
        if (start < 0) {
            addLine(line);
            continue;
        }
        found = true;
        qsizetype end = line.size();
        if (line[start] == u'"') {
            if (const qsizetype quote = line.indexOf(u'"', start + 1); quote > 0)
                end = quote + 1;
        }
        // The stop or colon that closes the path stays on its line: the text after it starts
        // afresh instead of on a line of its own that begins with ". " or ": ".
        while (end < line.size() && QStringView(u".,:;!?)").contains(line[end]))
            ++end;
        // The blank that led up to the path would end its line.
        if (QString before = line.left(start); !before.trimmed().isEmpty()) {
            while (before.endsWith(u' '))
                before.chop(1);
            addLine(before);
        }
        closeText();
        html += whole + line.mid(start, end - start).toHtmlEscaped() + QStringLiteral("</p>");
        if (const QString after = line.mid(end).trimmed(); !after.isEmpty())
            addLine(after);
    }
    closeText();
    return found ? html : plain;
}

void waitUntilPlaced(QWidget *window)
{
    QWindow *handle = window ? window->window()->windowHandle() : nullptr;
    if (!handle || !window->window()->isVisible())
        return;
    // The window manager places a new window shortly after it is shown; until then its
    // geometry is the one asked for, not the one on the screen.
    const QDeadlineTimer deadline(1000);
    while (!handle->isExposed() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(5);
    }
}

QWidget *shownOwner(QWidget *w)
{
    QWidget *owner = w ? w->window() : nullptr;
    while (owner && !owner->isVisible())
        owner = owner->parentWidget() ? owner->parentWidget()->window() : nullptr;
    return owner;
}

int titleWidth(const QString &title)
{
    // Title bars use a bold font, often larger than the windows' own; the rest is the icon,
    // the close box and the bar's margins.
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(std::max(font.pointSizeF(), 10.0));
    return QFontMetrics(font).horizontalAdvance(title) + 110;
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

// Qt hands a line edit's text to its validator on every change, whatever route made it (keys,
// input methods, paste, drop, setText, insert, the accessibility interface), before the change
// is shown or signalled, and takes the text the validator gives back: the one gate every route
// passes. A load marked as such, and undo and redo, pass it as they are.
class FieldEdit::Rule final : public QValidator {
public:
    explicit Rule(FieldEdit *field) : QValidator(field), m_field(field) {}
    State validate(QString &input, int &pos) const override
    {
        m_field->admitChange(input, pos);
        return Acceptable;
    }

private:
    FieldEdit *m_field;
};

// What accessibility clients (a screen reader, a test tool) see of a field and edit in it. Qt's own
// interface for line edits makes each of their edits a setText of the whole resulting text, so the
// rule could only guess what an edit brought from what the text had before: a whole new text
// "ana maria" over "maria" kept "maria" as it was. This one hands the field the part an edit
// replaces and the text it puts there.
class FieldEdit::Accessible final : public BoxText {
public:
    using BoxText::BoxText;

    static QAccessibleInterface *factory(const QString &, QObject *object)
    {
        auto *field = qobject_cast<FieldEdit *>(object);
        return field ? new Accessible(field) : nullptr;
    }

protected:
    void replace(int start, int end, const QString &text) override
    {
        static_cast<FieldEdit *>(box())->replaceRange(start, end, text);
    }
};

FieldEdit::FieldEdit(QWidget *parent, CharFilter filter, bool upper, int maxLength)
    : QLineEdit(parent), m_limit(maxLength)
{
    static const bool accessible = [] {
        QAccessible::installFactory(&Accessible::factory);
        return true;
    }();
    Q_UNUSED(accessible);
    setFilter(filter, upper);
    setValidator(new Rule(this));
    velkor::setBackKeys(this, true);
    showTextFromStart(this);
}

void FieldEdit::replaceRange(int start, int end, const QString &text)
{
    const QString held = this->text();
    const qsizetype from = std::clamp<qsizetype>(start, 0, held.size());
    const qsizetype to = std::clamp<qsizetype>(end, from, held.size());
    // What the edit brings meets the rule beside what it keeps, and only that: in place of the
    // whole text it is a whole new text, stored letters or not.
    QString changed = held;
    changed.replace(from, to - from, admitted(text, held.size() - (to - from)));
    QScopedValueRollback asIs(m_asIs, true);
    setText(changed);
}

void FieldEdit::setStoredText(const QString &stored)
{
    QScopedValueRollback asIs(m_asIs, true);
    setText(stored);
}

void FieldEdit::restoring(const std::function<void()> &edit)
{
    QScopedValueRollback asIs(m_asIs, true);
    edit();
}

void FieldEdit::admitChange(QString &changed, int &caret)
{
    // The text the field held before: what every text the gate passes leaves behind.
    const QString held = std::exchange(m_held, changed);
    if (m_asIs)
        return;
    // What the change brought is what stands between the characters it kept at either end.
    const qsizetype shorter = std::min(held.size(), changed.size());
    qsizetype start = 0;
    while (start < shorter && held.at(start) == changed.at(start))
        ++start;
    qsizetype end = 0;
    while (end < shorter - start && held.at(held.size() - 1 - end) == changed.at(changed.size() - 1 - end))
        ++end;
    // A character of two halves is taken whole.
    if (start > 0 && changed.at(start - 1).isHighSurrogate())
        --start;
    if (end > 0 && changed.at(changed.size() - end).isLowSurrogate())
        --end;
    const qsizetype length = changed.size() - start - end;
    if (length == 0)
        return;  // characters were only taken away
    const QString brought = changed.mid(start, length);
    const QString accepted = admitted(brought, changed.size() - length);
    if (accepted == brought)
        return;
    changed.replace(start, length, accepted);
    m_held = changed;
    if (caret >= start + length)
        caret -= int(length - accepted.size());
    else if (caret > start)
        caret = int(start + std::min<qsizetype>(caret - start, accepted.size()));
}

QString FieldEdit::admitted(const QString &typed, qsizetype kept) const
{
    // A text from a file or another program may write an accent as a mark of its own after its
    // letter: composed first, "E" and the mark are the "É" the set holds, and take one place.
    QString accepted = filtered(dropControlCharacters(typed).normalized(QString::NormalizationForm_C));
    cutWhole(accepted, std::max<qsizetype>(0, m_limit - kept));
    return accepted;
}

QString FieldEdit::admitted(const QString &typed) const
{
    return admitted(typed, text().size() - selectedText().size());
}

void FieldEdit::keyPressEvent(QKeyEvent *e)
{
    // Undo and redo bring back what the field held, a stored value's characters among them.
    if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) {
        restoring([this, e] { QLineEdit::keyPressEvent(e); });
        return;
    }
    const QString typed = e->text();
    const auto mods = e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    // Keys that edit or move (Backspace, Enter, Tab, Esc) carry a control character; any other
    // text goes through the filter here, so that a key the field does not take leaves the
    // selection in place (the rule alone would let the key replace it with nothing).
    if (typed.isEmpty() || typed.at(0).category() == QChar::Other_Control || mods != Qt::NoModifier
        || isReadOnly()) {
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

void FieldEdit::contextMenuEvent(QContextMenuEvent *e)
{
    // The menu's Undo and Redo, like the keyboard's, bring back what the field held (its Paste,
    // like every other route, meets the rule). The standard menu's actions carry no names
    // (Qt 6.4): they are known by their labels, translated as the menu translates them.
    QMenu *menu = createStandardContextMenu();
    const auto is = [](const QAction *a, const char *label) {
        return a->text().section(u'\t', 0, 0) == QLineEdit::tr(label);
    };
    for (QAction *a : menu->actions()) {
        if (is(a, "&Undo") || is(a, "&Redo")) {
            const bool undo = is(a, "&Undo");
            disconnect(a, &QAction::triggered, nullptr, nullptr);
            connect(a, &QAction::triggered, this, [this, undo] {
                restoring([this, undo] { undo ? QLineEdit::undo() : QLineEdit::redo(); });
            });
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
    insert(e->mimeData()->text());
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

void FieldEdit::setBackKeys(bool on)
{
    velkor::setBackKeys(this, on);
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
    static const bool accessible = [] {
        QAccessible::installFactory([](const QString &, QObject *object) -> QAccessibleInterface * {
            auto *date = qobject_cast<DateEdit *>(object);
            return date ? new MaskedBoxText(date) : nullptr;
        });
        return true;
    }();
    Q_UNUSED(accessible);
    setInputMask(QStringLiteral("99/99/9999;_"));
    velkor::setBackKeys(this, true);
    showTextFromStart(this);
}

bool DateEdit::isBlank() const
{
    return maskText().trimmed() == QStringView(u"__/__/____");
}

void DateEdit::setMaskText(const QString &ddmmyyyy)
{
    setText(ddmmyyyy);
}

void DateEdit::setBackKeys(bool on)
{
    velkor::setBackKeys(this, on);
}

void FieldEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    startShownOnLeave(this, e);
}

void DateEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    startShownOnLeave(this, e);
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
    // Enter in a field is looked at after the window's own keys (installed later, seen first).
    KeyHandler::instance();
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
    // The button's click runs its command, through the same check as any other click.
    QPointer<QAbstractButton> b(button);
    m_keys.insert(key, [b, rule] {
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
    m_keys.insert(key, [this, action = std::move(action)] { runAsCommand(this, action); });
}

void VDialog::centreOnOwner()
{
    // Own geometry first: a dialog laid out in code may not have its final size yet.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    widenForTitle();
    const QWidget *owner = shownOwner(parentWidget());
    if (!owner)
        return;
    const QRect area = owner->frameGeometry();
    move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}

void VDialog::widenForTitle()
{
    const int extra = titleWidth(windowTitle()) - width();
    if (windowTitle().isEmpty() || extra <= 0)
        return;
    const bool fixed = minimumWidth() == maximumWidth();
    if (fixed)
        setFixedWidth(width() + extra);
    else
        resize(width() + extra, height());
    if (layout())
        return;
    for (QObject *o : children()) {
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
            w->move(w->x() + extra / 2, w->y());
    }
}

void VDialog::showEvent(QShowEvent *e)
{
    // The control Enter acts on shows its focus frame at once, not only after the first Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
    // A window without a caption of its own shows none: the platform would put the
    // program's name in an empty title bar.
    if (windowTitle().isEmpty() && windowHandle())
        windowHandle()->setTitle(QStringLiteral(" "));
    QDialog::showEvent(e);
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
    handInputBack(this);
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
