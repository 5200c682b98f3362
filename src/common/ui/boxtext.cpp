#include "boxtext.h"

#include <QLineEdit>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace velkor {

BoxText::BoxText(QLineEdit *box) : QAccessibleWidget(box, QAccessible::EditableText)
{
    addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
}

BoxText::~BoxText() = default;

QLineEdit *BoxText::box() const
{
    return static_cast<QLineEdit *>(widget());
}

void *BoxText::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (t == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

QString BoxText::text(QAccessible::Text t) const
{
    QString str = t == QAccessible::Value ? box()->displayText() : QString();
    if (str.isEmpty())
        str = QAccessibleWidget::text(t);
    if (str.isEmpty() && t == QAccessible::Description)
        str = box()->placeholderText();
    return str;
}

void BoxText::setText(QAccessible::Text t, const QString &text)
{
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    replace(0, characterCount(), text);
}

QAccessible::State BoxText::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.readOnly = box()->isReadOnly();
    state.passwordEdit = box()->echoMode() != QLineEdit::Normal;
    state.selectableText = true;
    return state;
}

void BoxText::deleteText(int startOffset, int endOffset)
{
    replace(startOffset, endOffset, {});
}

void BoxText::insertText(int offset, const QString &text)
{
    replace(offset, offset, text);
}

void BoxText::replaceText(int startOffset, int endOffset, const QString &text)
{
    replace(startOffset, endOffset, text);
}

void BoxText::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0)
        return;
    // -1 without a selection: the bridge then answers the caret's place.
    *startOffset = box()->selectionStart();
    *endOffset = *startOffset + box()->selectionLength();
}

int BoxText::selectionCount() const
{
    return box()->hasSelectedText() ? 1 : 0;
}

void BoxText::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void BoxText::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        box()->deselect();
}

// A range past the text is cut to it: the line edit takes no start outside it, and adds the
// length to the start without a bound.
void BoxText::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const qsizetype length = box()->displayText().size();
    const auto start = int(std::clamp<qsizetype>(startOffset, 0, length));
    const auto end = int(std::clamp<qsizetype>(endOffset, 0, length));
    box()->setSelection(start, end - start);
}

int BoxText::cursorPosition() const
{
    return box()->cursorPosition();
}

void BoxText::setCursorPosition(int position)
{
    box()->setCursorPosition(position);
}

// Offsets come from strangers: end - start is counted wide.
QString BoxText::text(int startOffset, int endOffset) const
{
    return startOffset > endOffset ? QString()
                                   : box()->displayText().mid(startOffset, qsizetype(endOffset) - startOffset);
}

// -2 is the caret's place.
QString BoxText::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                  int *endOffset) const
{
    return QAccessibleTextInterface::textBeforeOffset(offset == -2 ? cursorPosition() : offset, boundaryType,
                                                      startOffset, endOffset);
}

QString BoxText::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                 int *endOffset) const
{
    return QAccessibleTextInterface::textAfterOffset(offset == -2 ? cursorPosition() : offset, boundaryType,
                                                     startOffset, endOffset);
}

QString BoxText::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                              int *endOffset) const
{
    return QAccessibleTextInterface::textAtOffset(offset == -2 ? cursorPosition() : offset, boundaryType,
                                                  startOffset, endOffset);
}

int BoxText::characterCount() const
{
    return int(box()->displayText().size());
}

namespace {

// One line of text laid out as the line edit lays out its own: the whole text on one line.
std::unique_ptr<QTextLayout> laidOutLine(const QString &text, const QFont &font, Qt::LayoutDirection direction)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    layout->setCacheEnabled(true);
    QTextOption option;
    option.setTextDirection(direction);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout->setTextOption(option);
    layout->beginLayout();
    layout->createLine();
    layout->endLayout();
    return layout;
}

bool runsRightToLeft(QChar c)
{
    switch (c.direction()) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Qt measures a place on a line by adding up the line's characters before it: every character
// of a long text measured so costs the square of its length (20,000 took a third of a second,
// and each doubling four times as much). Text that runs left to right is measured word by word
// instead, each word laid out on its own after those before it (kept under 64 characters), as
// far into the text as a place was asked for. Text holding any right-to-left character is placed
// by the whole line's order, and measured on the whole line.
qreal BoxText::edge(int offset) const
{
    const QString shown = box()->displayText();
    const QFont font = box()->font();
    if (m_measuredText != shown || m_measuredFont != font) {
        m_measuredText = shown;
        m_measuredFont = font;
        m_edges.assign(1, 0.0);
        if (std::any_of(shown.begin(), shown.end(), runsRightToLeft)) {
            const auto whole = laidOutLine(shown, font, box()->layoutDirection());
            for (qsizetype i = 1; i <= shown.size(); ++i)
                m_edges.push_back(whole->lineAt(0).cursorToX(int(i)) - whole->lineAt(0).cursorToX(0));
        }
    }
    offset = int(std::clamp<qsizetype>(offset, 0, shown.size()));
    while (qsizetype(m_edges.size()) <= offset) {
        const qsizetype from = qsizetype(m_edges.size()) - 1;
        qsizetype to = from + 1;
        while (to < shown.size() && to - from < 64 && !shown.at(to - 1).isSpace())
            ++to;
        // A character's second half, or a mark on it, stays with it.
        while (to < shown.size() && (shown.at(to).isLowSurrogate() || shown.at(to).isMark()))
            ++to;
        const auto word = laidOutLine(shown.mid(from, to - from), font, Qt::LeftToRight);
        const qreal start = m_edges.back();
        for (qsizetype i = 1; i <= to - from; ++i)
            m_edges.push_back(start + word->lineAt(0).cursorToX(int(i)));
    }
    return m_edges[size_t(offset)];
}

QRect BoxText::characterRect(int offset) const
{
    QLineEdit *b = box();
    if (offset < 0 || offset >= b->displayText().size())
        return QRect();
    const QRect caret = b->inputMethodQuery(Qt::ImCursorRectangle).toRect();  // cursorRect()
    // Measured from the caret, whose place allows for the margins and the scrolled text.
    // A character that runs right to left ends left of where it starts.
    const qreal start = edge(offset);
    const qreal end = edge(offset + 1);
    const qreal left = caret.center().x() + std::min(start, end) - edge(b->cursorPosition());
    const int width = std::max(1, qRound(std::abs(end - start)));
    QRect r(qRound(left), caret.top(), width, QFontMetrics(b->font()).height());
    r.moveTo(b->mapToGlobal(r.topLeft()));
    return r;
}

int BoxText::offsetAtPoint(const QPoint &point) const
{
    return box()->cursorPositionAt(box()->mapFromGlobal(point));
}

void BoxText::scrollToSubstring(int startIndex, int endIndex)
{
    box()->setCursorPosition(endIndex);
    box()->setCursorPosition(startIndex);
}

QString BoxText::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    return QString();
}

void MaskedBoxText::replace(int start, int end, const QString &text)
{
    QLineEdit *b = box();
    if (b->isReadOnly())
        return;
    const qsizetype length = b->displayText().size();
    const auto from = int(std::clamp<qsizetype>(start, 0, length));
    const auto to = int(std::clamp<qsizetype>(end, from, length));
    if (from == to && text.isEmpty())
        return;
    // As the keys do: the range chosen, then typed over; what it loses goes back to prompts.
    b->setSelection(from, to - from);
    if (text.isEmpty())
        b->del();
    else
        b->insert(text);
}

}  // namespace velkor
