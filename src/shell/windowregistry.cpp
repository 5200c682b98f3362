/*
 * Keeps one process-wide table from window name to opener; registering a name again replaces its
 * opener, and opening an unregistered name returns false without running anything.
 */
#include "windowregistry.h"

#include <QHash>

namespace velkor {
namespace {
QHash<QString, WindowOpener> &registry()
{
    // Built on first call, so registrations made from other files' static initializers never find
    // it unconstructed.
    static QHash<QString, WindowOpener> r;
    return r;
}
}  // namespace

void registerWindow(const QString &name, WindowOpener opener)
{
    registry().insert(name, std::move(opener));
}

bool hasWindow(const QString &name)
{
    return registry().contains(name);
}

bool openWindow(const QString &name, QWidget *mainWindow)
{
    const auto it = registry().constFind(name);
    if (it == registry().constEnd())
        return false;
    (*it)(mainWindow);
    return true;
}

}  // namespace velkor
