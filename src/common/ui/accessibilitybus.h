#pragma once

namespace velkor {

// A screen reader talks to the program over the desktop's accessibility bus. Qt's bridge receives
// each request on its bus connection's own thread and hands it to the GUI thread as a posted call
// to the bridge's object; there it reads or acts on the windows through their accessible
// interfaces. A gate of ours stands in front of the bridge's object and answers with a D-Bus
// error every request the bridge could not take (accessiblerequests.h), and every request that
// acts where keys and clicks would be refused. Requests that only read (names, texts, states,
// children, positions) are answered whenever they come; requests that act (a press, a text edit,
// a selection, the focus, a value) follow the rules below. Every request gets an answer, a press
// (an action, the focus) before the window it opens takes over.

// Puts the gate in front of the bridge from the bridge's first appearance on: the bridge appears
// when accessibility turns on, as Qt connects to the accessibility bus some time after start.
// Called once at start, before any window shows.
void installAccessibilityGate();

// Puts a gate of ours in front of the bridge's object, when the bridge is there and the gate is
// not: every request then passes the gate. Cheap when it is there already.
void installAccessibilityGate();

// Answers the bridge's waiting requests, and only those: for code running inside an engine
// statement, where every other posted event waits. A request that acts is not carried out there:
// it waits for the next ordinary turn of the event loop, and is answered then (with an error when
// its object is gone by then).
void serveAccessibilityReads();

// Whether a screen reader's request that chooses a list's row or cell (a cell's Toggle action, the
// table's row or column selection) is being carried out now, in its own handling: a selection
// that changes meanwhile is the screen reader's choice. Not while an event loop started inside a
// request runs (the window or message box an action opens): what changes there is the user's
// keys and clicks, the program's own doing, or another request's.
bool choosingForScreenReader();

// While one lives no window takes input (the window of a long command is up): a screen reader's
// requests that act are refused, as keys and clicks are dropped.
class AccessibleActsRefused {
public:
    AccessibleActsRefused();
    ~AccessibleActsRefused();
    AccessibleActsRefused(const AccessibleActsRefused &) = delete;
    AccessibleActsRefused &operator=(const AccessibleActsRefused &) = delete;
};

}  // namespace velkor
