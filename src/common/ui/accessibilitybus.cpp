#include "accessibilitybus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QScopedValueRollback>

// Qt's bridge (created by the xcb and wayland platforms) connects to the accessibility bus under
// the connection name "a11y" and registers one virtual object under which every accessible object
// of the program has its path. A call from the bus is posted to that object's thread as a
// QEvent::MetaCall event for that object, which is how only these can be delivered inside a
// statement. The object is put behind a gate of ours, registered in its place, which tells the
// requests that read from those that act by their D-Bus member.

namespace velkor {
namespace {

const QString &busName()
{
    static const QString name = QStringLiteral("a11y");
    return name;
}

const QString &accessiblePath()
{
    static const QString path = QStringLiteral("/org/a11y/atspi/accessible");
    return path;
}

// The bridge's cache of objects, which the screen reader asks for when it first meets the program.
const QString &cachePath()
{
    static const QString path = QStringLiteral("/org/a11y/atspi/cache");
    return path;
}

int g_actsRefused = 0;
bool g_servingInStatement = false;
int g_acting = 0;

// AT-SPI names its queries Get…, Is… and Contains (properties are read through Get and GetAll);
// every other member acts: DoAction, GrabFocus, SetTextContents, InsertText, SelectChild,
// SetCaretOffset, ScrollTo, a property's Set.
bool onlyReads(const QDBusMessage &message)
{
    const QString member = message.member();
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties"))
        return member != QLatin1String("Set");
    return member.startsWith(QLatin1String("Get")) || member.startsWith(QLatin1String("Is"))
           || member == QLatin1String("Contains") || member == QLatin1String("Introspect");
}

class Gate final : public QDBusVirtualObject {
public:
    explicit Gate(QDBusVirtualObject *bridge) : QDBusVirtualObject(bridge), m_bridge(bridge) {}

    // The bridge's cache object, registered beside it (before it, by Qt).
    QObject *cache()
    {
        if (!m_cache)
            m_cache = QDBusConnection(busName()).objectRegisteredAt(cachePath());
        return m_cache.data();
    }

    QString introspect(const QString &path) const override { return m_bridge->introspect(path); }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (!onlyReads(message)) {
            if (g_actsRefused > 0) {
                connection.send(message.createErrorReply(
                    QDBusError::AccessDenied,
                    QStringLiteral("O Velkor está executando uma operação longa; tente de novo quando ela terminar.")));
                return true;
            }
            if (g_servingInStatement) {
                // Handed to an object whose posted calls wait with every other posted event.
                QMetaObject::invokeMethod(
                    &m_later, [this, message, connection] { handleMessage(message, connection); },
                    Qt::QueuedConnection);
                return true;
            }
        }
        const QScopedValueRollback acting(g_acting, g_acting + (onlyReads(message) ? 0 : 1));
        return m_bridge->handleMessage(message, connection);
    }

private:
    QDBusVirtualObject *m_bridge;
    QPointer<QObject> m_cache;
    QObject m_later;
};

// The gate in front of the bridge's object, put there the first time the bridge is found; null
// while there is no bridge (no accessibility bus, or a platform without one). Cheap enough to ask
// for at every turn of a statement's progress handler.
Gate *gate()
{
    static QPointer<Gate> installed;
    if (installed)
        return installed.data();
    const QDBusConnection bus(busName());
    if (!bus.isConnected())
        return nullptr;
    auto *bridge = qobject_cast<QDBusVirtualObject *>(bus.objectRegisteredAt(accessiblePath()));
    if (!bridge)
        return nullptr;
    QDBusConnection writable(bus);
    auto *next = new Gate(bridge);
    writable.unregisterObject(accessiblePath());
    if (!writable.registerVirtualObject(accessiblePath(), next, QDBusConnection::SubPath)) {
        writable.registerVirtualObject(accessiblePath(), bridge, QDBusConnection::SubPath);
        delete next;
        return nullptr;
    }
    installed = next;
    return next;
}

}  // namespace

void installAccessibilityGate()
{
    gate();
}

void serveAccessibilityReads()
{
    Gate *g = gate();
    if (!g)
        return;
    const QScopedValueRollback inside(g_servingInStatement, true);
    QCoreApplication::sendPostedEvents(g, QEvent::MetaCall);
    if (QObject *cache = g->cache())
        QCoreApplication::sendPostedEvents(cache, QEvent::MetaCall);
}

bool actingForScreenReader()
{
    return g_acting > 0;
}

AccessibleActsRefused::AccessibleActsRefused()
{
    ++g_actsRefused;
    gate();
}

AccessibleActsRefused::~AccessibleActsRefused()
{
    --g_actsRefused;
}

}  // namespace velkor
