#include "boxtext.h"

#include <QLineEdit>
#include <QTextLayout>

#include <algorithm>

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

const std::vector<qreal> &BoxText::edges() const
{
    const QString shown = box()->displayText();
    const QFont font = box()->font();
    if (!m_laidOut || m_laidOut->text() != shown || m_laidOut->font() != font) {
        // As the line edit lays out its text: one line holding all of it.
        m_laidOut = std::make_unique<QTextLayout>(shown, font);
        m_laidOut->setCacheEnabled(true);
        QTextOption option;
        option.setTextDirection(box()->layoutDirection());
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        m_laidOut->setTextOption(option);
        m_laidOut->beginLayout();
        const QTextLine line = m_laidOut->createLine();
        m_laidOut->endLayout();
        m_edges.resize(size_t(shown.size()) + 1);
        for (qsizetype i = 0; i <= shown.size(); ++i)
            m_edges[size_t(i)] = line.cursorToX(int(i));
    }
    return m_edges;
}

QRect BoxText::characterRect(int offset) const
{
    QLineEdit *b = box();
    if (offset < 0 || offset >= b->displayText().size())
        return QRect();
    const std::vector<qreal> &x = edges();
    const QRect caret = b->inputMethodQuery(Qt::ImCursorRectangle).toRect();  // cursorRect()
    // Measured from the caret, whose place allows for the margins and the scrolled text.
    const qreal left = caret.center().x() + x[size_t(offset)] - x[size_t(b->cursorPosition())];
    const int width = std::max(1, qRound(x[size_t(offset) + 1] - x[size_t(offset)]));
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
