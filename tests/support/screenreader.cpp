#include "screenreader.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QDBusServer>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTest>

namespace velkor::test {
namespace {

const QString &bridgePath()
{
    static const QString path = QStringLiteral("/org/a11y/atspi/accessible");
    return path;
}

QString pathOf(QAccessibleInterface *object)
{
    return bridgePath() + u'/' + QString::number(object ? QAccessible::uniqueId(object) : 0);
}

QDBusMessage call(QAccessibleInterface *object, const char *interface, const char *member, const QVariantList &args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(QString(), pathOf(object), QString::fromLatin1(interface),
                                                    QString::fromLatin1(member));
    m.setArguments(args);
    return m;
}

QDBusMessage request(QAccessibleInterface *object, const QString &interface, const QString &member,
                     const QVariantList &args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(QString(), pathOf(object), interface, member);
    m.setArguments(args);
    return m;
}

}  // namespace

// Answers as Qt's bridge does, for the calls the tests make.
class StandInBridge final : public QDBusVirtualObject {
public:
    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        bool known = false;
        const QAccessible::Id id = message.path().mid(bridgePath().size() + 1).toUInt(&known);
        QAccessibleInterface *object = known ? QAccessible::accessibleInterface(id) : nullptr;
        if (!object || !object->isValid())
            return false;
        const QVariantList args = message.arguments();
        const QString interface = message.interface();
        const QString member = message.member();
        if (interface == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("Get")
            && args.value(1).toString() == QLatin1String("Name"))
            return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(object->text(QAccessible::Name)))));
        if (interface == QLatin1String("org.a11y.atspi.Action") && member == QLatin1String("DoAction")
            && object->actionInterface()) {
            const QStringList names = object->actionInterface()->actionNames();
            const int index = args.value(0).toInt();
            if (index >= 0 && index < names.size())
                object->actionInterface()->doAction(names.at(index));
            return connection.send(message.createReply(true));
        }
        if (interface == QLatin1String("org.a11y.atspi.EditableText") && member == QLatin1String("SetTextContents")
            && object->editableTextInterface() && object->textInterface()) {
            object->editableTextInterface()->replaceText(0, object->textInterface()->characterCount(),
                                                         args.value(0).toString());
            return connection.send(message.createReply(true));
        }
        if (interface == QLatin1String("org.a11y.atspi.Table") && member == QLatin1String("AddRowSelection")
            && object->tableInterface())
            return connection.send(message.createReply(object->tableInterface()->selectRow(args.value(0).toInt())));
        return false;
    }
};

ScreenReader::ScreenReader()
    // A short folder of a fixed name: a socket's address holds at most 107 bytes, and a long
    // TMPDIR leaves no room for the socket's own name.
    : m_server(std::make_unique<QDBusServer>(QStringLiteral("unix:tmpdir=/tmp"))),
      m_bridge(std::make_unique<StandInBridge>()),
      m_program(QString()), m_reader(QString())
{
    QObject::connect(m_server.get(), &QDBusServer::newConnection, m_bridge.get(),
                     [this](const QDBusConnection &reader) { m_reader = reader; });
    m_program = QDBusConnection::connectToPeer(m_server->address(), QStringLiteral("a11y"));
    m_program.registerVirtualObject(bridgePath(), m_bridge.get(), QDBusConnection::SubPath);
    // The screen reader's end comes as a queued signal; connected() tells a failure.
    (void)QTest::qWaitFor([this] { return m_reader.isConnected(); }, 10000);
}

ScreenReader::~ScreenReader()
{
    m_program.unregisterObject(bridgePath());
    QDBusConnection::disconnectFromPeer(m_program.name());
    if (m_reader.isConnected())
        QDBusConnection::disconnectFromPeer(m_reader.name());
    m_bridge.reset();
    m_server.reset();
}

bool ScreenReader::connected() const
{
    return m_program.isConnected() && m_reader.isConnected();
}

QDBusMessage ScreenReader::readName(QAccessibleInterface *object)
{
    return call(object, "org.freedesktop.DBus.Properties", "Get",
                {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")});
}

QDBusMessage ScreenReader::press(QAccessibleInterface *object)
{
    QAccessibleActionInterface *actions = object ? object->actionInterface() : nullptr;
    const int index = actions ? int(actions->actionNames().indexOf(QAccessibleActionInterface::pressAction())) : 0;
    return call(object, "org.a11y.atspi.Action", "DoAction", {qMax(index, 0)});
}

QDBusMessage ScreenReader::setText(QAccessibleInterface *object, const QString &text)
{
    return call(object, "org.a11y.atspi.EditableText", "SetTextContents", {text});
}

QDBusMessage ScreenReader::readName(QObject *object)
{
    return readName(QAccessible::queryAccessibleInterface(object));
}

QDBusMessage ScreenReader::press(QObject *object)
{
    return press(QAccessible::queryAccessibleInterface(object));
}

QDBusMessage ScreenReader::setText(QObject *object, const QString &text)
{
    return setText(QAccessible::queryAccessibleInterface(object), text);
}

QAccessibleInterface *ScreenReader::cell(QAbstractItemView *list, int row, int column)
{
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(list);
    return table && table->tableInterface() ? table->tableInterface()->cellAt(row, column) : nullptr;
}

QDBusMessage ScreenReader::toggle(QAccessibleInterface *cell)
{
    QAccessibleActionInterface *actions = cell ? cell->actionInterface() : nullptr;
    const int index = actions ? int(actions->actionNames().indexOf(QAccessibleActionInterface::toggleAction())) : 0;
    return request(cell, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {qMax(index, 0)});
}

QDBusMessage ScreenReader::selectRow(QAbstractItemView *list, int row)
{
    return request(QAccessible::queryAccessibleInterface(list), QStringLiteral("org.a11y.atspi.Table"),
                   QStringLiteral("AddRowSelection"), {row});
}

QDBusMessage ScreenReader::chooseRow(QAbstractItemView *list, int row, const QString &way)
{
    return way == QLatin1String("Toggle") ? toggle(cell(list, row)) : selectRow(list, row);
}

void ScreenReader::send(const QList<QDBusMessage> &calls)
{
    for (const QDBusMessage &m : calls)
        m_calls << m_reader.asyncCall(m, 60000);
}

bool ScreenReader::answered() const
{
    for (const QDBusPendingCall &c : m_calls) {
        if (!c.isFinished())
            return false;
    }
    return true;
}

QStringList ScreenReader::answers() const
{
    QStringList texts;
    for (const QDBusPendingCall &c : m_calls) {
        if (!c.isFinished()) {
            texts << QString();
            continue;
        }
        const QDBusMessage reply = c.reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            texts << reply.errorName();
            continue;
        }
        QVariant first = reply.arguments().value(0);
        if (first.metaType() == QMetaType::fromType<QDBusVariant>())
            first = first.value<QDBusVariant>().variant();
        texts << first.toString();
    }
    return texts;
}

}  // namespace velkor::test
