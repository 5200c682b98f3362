#pragma once

#include <functional>

class QAbstractButton;
class QObject;
class QWidget;

namespace velkor {

// One command at a time. A command (a button's click, a function key, a list's activation, a
// menu entry or toolbar button) starts only from the window that takes input now: the active
// modal window when there is one (a dialog, a question, the progress window of a long command),
// any window otherwise; and never while a command started from that same window is still under
// way. This holds whatever delivers the request: the mouse, a key, an accessibility action (a
// screen reader's "press" reaches buttons of blocked windows), a queued call or a timer that the
// event loop serves in the middle of a long command. A request refused so is dropped.

// Whether a command from from's window may start now.
bool mayStartCommand(const QWidget *from);

// While it lives, a command of from's window is under way, when started() says it began.
class CommandScope {
public:
    explicit CommandScope(const QWidget *from);
    ~CommandScope();
    CommandScope(const CommandScope &) = delete;
    CommandScope &operator=(const CommandScope &) = delete;
    bool started() const { return m_started; }

private:
    bool m_started;
};

// While one lives, events are served from inside an engine statement (a long statement, a wait
// for another program's lock): no command starts, from any window, since none may use the
// database there.
class StatementScope {
public:
    StatementScope();
    ~StatementScope();
    StatementScope(const StatementScope &) = delete;
    StatementScope &operator=(const StatementScope &) = delete;
};

// Runs action as a command of from's window; false, without running it, when refused.
bool runAsCommand(const QWidget *from, const std::function<void()> &action);

// A command button: each click, however it is delivered, runs action as a command of the
// button's window. The connection lives as long as context.
void connectCommand(QAbstractButton *button, QObject *context, std::function<void()> action);

}  // namespace velkor
