#pragma once

#include <QDBusError>
#include <QString>
#include <QVariantList>

#include <optional>

class QAccessibleInterface;
class QDBusMessage;

namespace velkor {

// What a screen reader's request does to the program.
enum class RequestUse {
    Reads,    // names, texts, states, children, positions, properties
    Acts,     // a press, the focus, the caret, a text's selection, the clipboard
    Selects,  // a list's row or cell chosen: a cell's action (Toggle), the table's row or column selection
    Edits,    // a box's text or a value changed
};

// A request from the accessibility bus, judged before Qt's bridge sees it. The bridge reads the
// arguments of a method without checking that they came or that they have the method's types,
// and calls on the object's interface without checking that the object has it: one call without
// its arguments, or naming an interface the object lacks, ends the program. A request passes when
// its member is one the bridge serves on that interface, its arguments are exactly that member's,
// its object exists and has the interface, and the table cell or text length an argument names
// is one the bridge can take; every offset into a text lies within the text (the bridge walks
// every offset of a range, and adds to them without a bound). A request that acts or edits is
// refused where keys and clicks are: on a disabled control (a field of a window that browses, a
// list while its window edits), and an edit on a read-only box. What the bridge would never answer
// is answered here: a read of the text's items that Qt's walk cannot end, and a call it takes
// without replying. A press (an action, the focus) is answered before it is carried out: the
// window it opens runs its whole event loop inside the bridge's handling, and the caller would
// wait for the window to close.
struct RequestVerdict {
    QDBusError::ErrorType error = QDBusError::NoError;  // the error to answer with, if refused
    QString reason;
    RequestUse use = RequestUse::Reads;
    std::optional<QVariantList> answer = std::nullopt;  // answered with these values, the bridge never asked
    bool replyAfter = false;  // the bridge takes it without a reply: one is sent after
    // Answered with these values at once, then carried out by the bridge, whose own reply is dropped.
    std::optional<QVariantList> answerFirst = std::nullopt;

    bool passes() const { return error == QDBusError::NoError; }
};

RequestVerdict judgeAccessibleRequest(const QDBusMessage &message);

}  // namespace velkor
