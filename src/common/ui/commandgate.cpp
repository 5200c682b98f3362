#include "commandgate.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace velkor {
namespace {

// For each command under way, innermost last: the modal window that took input when it began,
// or none when no modal window was up (then every window took input); a window destroyed since
// counts as none.
std::vector<QPointer<QWindow>> &underWay()
{
    static std::vector<QPointer<QWindow>> commands;
    return commands;
}

// How many StatementScopes live.
int g_statementScopes = 0;

}  // namespace

bool mayStartCommand(const QWidget *from)
{
    if (!from || g_statementScopes > 0)
        return false;
    // Compared as the window system's windows: a modal window need not be one of ours (a
    // platform's file dialog).
    QWindow *modal = QGuiApplication::modalWindow();
    if (modal && from->window()->windowHandle() != modal)
        return false;
    // A command that began while the same window took input is still running: this request came
    // from an event loop run inside it.
    for (const QPointer<QWindow> &inputWindow : underWay()) {
        if (inputWindow.data() == modal)
            return false;
    }
    return true;
}

CommandScope::CommandScope(const QWidget *from) : m_started(mayStartCommand(from))
{
    if (m_started)
        underWay().emplace_back(QGuiApplication::modalWindow());
}

CommandScope::~CommandScope()
{
    if (m_started)
        underWay().pop_back();
}

StatementScope::StatementScope()
{
    ++g_statementScopes;
}

StatementScope::~StatementScope()
{
    --g_statementScopes;
}

bool runAsCommand(const QWidget *from, const std::function<void()> &action)
{
    const CommandScope command(from);
    if (!command.started())
        return false;
    action();
    return true;
}

void connectCommand(QAbstractButton *button, QObject *context, std::function<void()> action)
{
    QObject::connect(button, &QAbstractButton::clicked, context,
                     [button, action = std::move(action)] { runAsCommand(button, action); });
}

}  // namespace velkor
