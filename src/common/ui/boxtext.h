#pragma once

#include <QAccessibleWidget>
#include <QFont>

#include <vector>

class QLineEdit;

namespace velkor {

// What accessibility clients (a screen reader, a test tool) see of a box and edit in it: one text,
// the one the box shows (a masked box's prompts and separators included), for its length, its
// caret, its selection and every read and edit by offsets. Qt's own interface for line edits reads
// a masked box's text without its prompts ("//" for "__/__/____") while the caret moves over the
// prompts: its offsets then lie past the text it reads. Each character's place is measured once
// for the text shown, and only as far into it as asked, so that reading a range (which the bridge
// does character by character) costs in proportion to the range. How an edit reaches the box is
// the box's own.
class BoxText : public QAccessibleWidget,
                public QAccessibleTextInterface,
                public QAccessibleEditableTextInterface {
public:
    explicit BoxText(QLineEdit *box);
    ~BoxText() override;

    void *interface_cast(QAccessible::InterfaceType t) override;
    QString text(QAccessible::Text t) const override;
    // The value given is the box's whole new text.
    void setText(QAccessible::Text t, const QString &text) override;
    QAccessible::State state() const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

protected:
    QLineEdit *box() const;
    // An edit: text in place of the shown characters from start to end (offsets into the shown
    // text, cut to it).
    virtual void replace(int start, int end, const QString &text) = 0;

private:
    // Where the place before an offset of the shown text (0 to its length) lies, from the
    // text's start.
    qreal edge(int offset) const;
    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable std::vector<qreal> m_edges;  // the places measured so far, from the text's start
};

// A masked box (a date "__/__/____"): an edit is typed over the prompts as keys type, its
// length fixed by the mask.
class MaskedBoxText final : public BoxText {
public:
    using BoxText::BoxText;

protected:
    void replace(int start, int end, const QString &text) override;
};

}  // namespace velkor
