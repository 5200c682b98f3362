#include "accessibilitybus.h"

#include "common/ui/accessiblerequests.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QScopedValueRollback>

#include <optional>
#include <utility>
#include <vector>

// Qt's bridge (created by the xcb and wayland platforms) connects to the accessibility bus under
// the connection name "a11y". As it turns accessibility on it registers its cache object and then
// one virtual object under which every accessible object of the program has its path; both are
// children of the bridge. A call from the bus is posted to the registered object's thread as a
// QEvent::MetaCall event for that object, which is how only these can be delivered inside a
// statement, and which object gets it is settled when the call arrives. So the gate takes the
// path before the bridge does, at the moment accessibility turns on: the bridge's own
// registration then fails, and the gate finds the bridge's object beside its cache. Where the
// bridge was there first (a gate installed late), the gate takes its place.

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

// A screen reader's request that chooses a row or cell, while it is carried out: a list's
// selection that changes meanwhile is its choice. Only while the handling is the request's own:
// an event loop started inside it (the window or message box an action opens, a processEvents)
// serves the user's clicks and keys, the program's own work and other requests. The thread's
// event dispatcher tells each time a loop goes to process events (the loop that delivered the
// request does not while the request is handled): the mark ends there, for good. A request
// served inside that loop has a mark of its own.
class ChoiceMark {
public:
    ChoiceMark() : m_outer(std::exchange(current(), this))
    {
        if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance()) {
            m_loopTurns[0] = QObject::connect(d, &QAbstractEventDispatcher::awake, [this] { m_own = false; });
            m_loopTurns[1] = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [this] { m_own = false; });
        }
    }
    ~ChoiceMark()
    {
        for (const QMetaObject::Connection &c : m_loopTurns)
            QObject::disconnect(c);
        current() = m_outer;
    }
    ChoiceMark(const ChoiceMark &) = delete;
    ChoiceMark &operator=(const ChoiceMark &) = delete;

    // The mark of the request being carried out now; null while none that chooses is.
    static ChoiceMark *&current()
    {
        static ChoiceMark *mark = nullptr;
        return mark;
    }
    bool own() const { return m_own; }

private:
    ChoiceMark *m_outer;
    QMetaObject::Connection m_loopTurns[2];
    bool m_own = true;
};

// A connection to no bus: what the bridge sends on it goes nowhere (a reply already sent).
const QDBusConnection &unanswered()
{
    static const QDBusConnection none(QStringLiteral("velkor-unanswered"));
    return none;
}

bool answerError(const QDBusMessage &message, const QDBusConnection &connection, QDBusError::ErrorType error,
                 const QString &text)
{
    connection.send(message.createErrorReply(error, text));
    return true;
}

class Gate final : public QDBusVirtualObject {
public:
    // The bridge's object when it was there first; otherwise found later.
    explicit Gate(QDBusVirtualObject *bridge)
        : QDBusVirtualObject(bridge ? static_cast<QObject *>(bridge) : QCoreApplication::instance()),
          m_bridge(bridge)
    {
    }

    ~Gate() override
    {
        for (const Held &h : std::exchange(m_held, {}))
            answerError(h.message, h.connection, QDBusError::UnknownObject,
                        QStringLiteral("O objeto deixou de existir antes que o pedido fosse atendido."));
    }

    // The bridge's cache object, registered beside it.
    QObject *cache()
    {
        if (!m_cache)
            m_cache = QDBusConnection(busName()).objectRegisteredAt(cachePath());
        return m_cache.data();
    }

    QString introspect(const QString &path) const override
    {
        QDBusVirtualObject *b = const_cast<Gate *>(this)->bridge();
        return b ? b->introspect(path) : QString();
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const RequestVerdict verdict = judgeAccessibleRequest(message);
        if (!verdict.passes())
            return answerError(message, connection, verdict.error, verdict.reason);
        if (verdict.answer) {
            connection.send(message.createReply(*verdict.answer));
            return true;
        }
        if (verdict.use != RequestUse::Reads) {
            if (g_actsRefused > 0)
                return answerError(
                    message, connection, QDBusError::AccessDenied,
                    QStringLiteral("O Velkor está executando uma operação longa; tente de novo quando ela terminar."));
            if (g_servingInStatement) {
                hold(message, connection);
                return true;
            }
        }
        QDBusVirtualObject *b = bridge();
        if (!b)
            return answerError(message, connection, QDBusError::UnknownObject,
                               QStringLiteral("A interface de acessibilidade do Velkor não está pronta."));
        // Only a request that chooses is marked: a read served inside another's handling (from a
        // statement) is no choice of that one's either.
        const QScopedValueRollback<ChoiceMark *> unmarked(ChoiceMark::current(), nullptr);
        std::optional<ChoiceMark> choosing;
        if (verdict.use == RequestUse::Selects)
            choosing.emplace();
        if (verdict.answerFirst) {
            connection.send(message.createReply(*verdict.answerFirst));
            b->handleMessage(message, unanswered());
            return true;
        }
        const bool taken = b->handleMessage(message, connection);
        if (taken && verdict.replyAfter)
            connection.send(message.createReply());
        return taken;
    }

private:
    struct Held {
        QDBusMessage message;
        QDBusConnection connection;
    };

    // The bridge's object: the one the gate took the place of, or the bridge's own beside its
    // cache. The gate goes with it.
    QDBusVirtualObject *bridge()
    {
        if (!m_bridge) {
            QObject *owner = cache() ? cache()->parent() : nullptr;
            const auto objects = owner ? owner->findChildren<QDBusVirtualObject *>(Qt::FindDirectChildrenOnly)
                                       : QList<QDBusVirtualObject *>();
            for (QDBusVirtualObject *o : objects) {
                if (o != this) {
                    m_bridge = o;
                    setParent(o);
                    break;
                }
            }
        }
        return m_bridge.data();
    }

    // Handed to an object whose posted calls wait with every other posted event.
    void hold(const QDBusMessage &message, const QDBusConnection &connection)
    {
        if (m_held.empty())
            QMetaObject::invokeMethod(&m_later, [this] { releaseHeld(); }, Qt::QueuedConnection);
        m_held.push_back({message, connection});
    }

    // Each held request, judged again now: carried out, or answered with an error (its object
    // gone, a long command begun, or the bridge not taking it).
    void releaseHeld()
    {
        for (const Held &h : std::exchange(m_held, {})) {
            if (!handleMessage(h.message, h.connection))
                answerError(h.message, h.connection, QDBusError::Failed,
                            QStringLiteral("O pedido não pôde ser atendido."));
        }
    }

    QPointer<QDBusVirtualObject> m_bridge;
    QPointer<QObject> m_cache;
    std::vector<Held> m_held;
    QObject m_later;
};

QPointer<Gate> &installedGate()
{
    static QPointer<Gate> gate;
    return gate;
}

// Puts the gate at the bridge's path on the accessibility bus's connection, unless it is there.
Gate *install()
{
    const QDBusConnection bus(busName());
    if (!bus.isConnected())
        return nullptr;
    QPointer<Gate> &installed = installedGate();
    QObject *holder = bus.objectRegisteredAt(accessiblePath());
    if (installed && holder == installed.data())
        return installed.data();
    auto *bridge = qobject_cast<QDBusVirtualObject *>(holder);
    if (holder && !bridge)
        return nullptr;
    // The gate of an earlier connection goes with it.
    delete installed.data();
    QDBusConnection writable(bus);
    if (bridge)
        writable.unregisterObject(accessiblePath());
    auto *next = new Gate(bridge);
    if (!writable.registerVirtualObject(accessiblePath(), next, QDBusConnection::SubPath)) {
        if (bridge)
            writable.registerVirtualObject(accessiblePath(), bridge, QDBusConnection::SubPath);
        delete next;
        return nullptr;
    }
    installed = next;
    return next;
}

// The gate in front of the bridge's object; null while there is no accessibility bus (or a
// platform without a bridge). Cheap enough to ask for at every turn of a statement's progress
// handler.
Gate *gate()
{
    if (Gate *g = installedGate().data())
        return g;
    return install();
}

// Qt's bridge turns accessibility on as it connects to the accessibility bus, just before it
// registers its objects.
class BridgeAppearance final : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            install();
    }
};

}  // namespace

void installAccessibilityGate()
{
    static BridgeAppearance appearance;
    QAccessible::installActivationObserver(&appearance);
    install();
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

bool choosingForScreenReader()
{
    const ChoiceMark *mark = ChoiceMark::current();
    return mark && mark->own();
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
