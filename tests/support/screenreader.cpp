/*
 * Sets up a private D-Bus server inside the test process, so the program's accessibility objects
 * can be driven as a screen reader would drive them. The program's end registers a virtual object
 * under the AT-SPI accessible path, and the reader's end sends method calls to it. A path is the
 * bridge path plus QAccessible::uniqueId, or 0 for a null object. StandInBridge turns that path
 * back into an interface and answers through the matching QAccessible interfaces. The ScreenReader
 * helpers only build messages: send() dispatches them asynchronously over the reader's connection,
 * and answered() and answers() poll the pending calls and turn each reply into text.
 */
#include "screenreader.h"

#include "common/ui/accessibilitybus.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCoreApplication>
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
    // A null object is still given a path, ending in "/0", so the call still reaches the bridge,
    // which declines it unless a valid object has that id.
    return bridgePath() + u'/' + QString::number(object ? QAccessible::uniqueId(object) : 0);
}

QDBusMessage call(QAccessibleInterface *object, const char *interface, const char *member, const QVariantList &args)
{
    // No destination service is set; on the peer connection the path alone selects the object.
    QDBusMessage m = QDBusMessage::createMethodCall(QString(), pathOf(object), QString::fromLatin1(interface),
                                                    QString::fromLatin1(member));
    m.setArguments(args);
    return m;
}

// The object at a path as the bridge maps it: the application at "root", any other by its id.
QAccessibleInterface *objectAt(const QString &path)
{
    // The literal "root" path stands for the application object, not an id.
    if (path == bridgePath() + QLatin1String("/root"))
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    bool known = false;
    // The id is the text after the bridge path and its slash: ".../accessible/42" gives 42, while
    // a non-number such as ".../42/x" fails toUInt and gives nullptr.
    const QAccessible::Id id = path.mid(bridgePath().size() + 1).toUInt(&known);
    return known ? QAccessible::accessibleInterface(id) : nullptr;
}

}  // namespace

// Answers as Qt's bridge does, for the calls the tests make.
class StandInBridge final : public QDBusVirtualObject {
public:
    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // An unknown id, or an object no longer valid, makes handleMessage return false, so the
        // message counts as not handled.
        QAccessibleInterface *object = objectAt(message.path());
        if (!object || !object->isValid())
            return false;
        const QVariantList args = message.arguments();
        const QString interface = message.interface();
        const QString member = message.member();
        // Only the Name property is answered. The value is wrapped in QDBusVariant as a
        // Properties.Get reply carries a variant, and answers() unwraps it.
        if (interface == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("Get")
            && args.value(1).toString() == QLatin1String("Name"))
            return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(object->text(QAccessible::Name)))));
        if (interface == QLatin1String("org.a11y.atspi.Action") && member == QLatin1String("DoAction")
            && object->actionInterface()) {
            const QStringList names = object->actionInterface()->actionNames();
            // The argument indexes the object's action names and is checked against their count
            // first: with three names, -1 or 3 leaves the call unhandled.
            const int index = args.value(0).toInt();
            if (index < 0 || index >= names.size())
                return false;
            object->actionInterface()->doAction(names.at(index));
            return connection.send(message.createReply(true));
        }
        if (interface == QLatin1String("org.a11y.atspi.EditableText") && member == QLatin1String("SetTextContents")
            && object->editableTextInterface() && object->textInterface()) {
            // The whole text from 0 to the current character count is replaced, so setting "xy"
            // over "abc" leaves "xy".
            object->editableTextInterface()->replaceText(0, object->textInterface()->characterCount(),
                                                         args.value(0).toString());
            return connection.send(message.createReply(true));
        }
        // Every other call is passed on to served().
        return served(object, message, connection);
    }

private:
    // More of what the bridge serves, reading the arguments as it does.
    static bool served(QAccessibleInterface *object, const QDBusMessage &message, const QDBusConnection &connection)
    {
        const QVariantList args = message.arguments();
        const QString interface = message.interface();
        const QString member = message.member();
        const auto reply = [&](const QVariant &value) { return connection.send(message.createReply(value)); };
        if (interface == QLatin1String("org.a11y.atspi.Accessible") && member == QLatin1String("GetChildAtIndex")) {
            const int index = args.value(0).toInt();
            // A negative index yields the null path ".../0" without asking for child -1; any other
            // index goes to child(), whose result decides the path.
            return reply(pathOf(index < 0 ? nullptr : object->child(index)));
        }
        if (interface == QLatin1String("org.a11y.atspi.Action") && member == QLatin1String("GetName")
            && object->actionInterface()) {
            const QStringList names = object->actionInterface()->actionNames();
            const int index = args.value(0).toInt();
            // An index out of range returns false before any reply is sent.
            return index >= 0 && index < names.size() && reply(names.at(index));
        }
        if (interface == QLatin1String("org.a11y.atspi.Component") && member == QLatin1String("GrabFocus")) {
            QAccessibleActionInterface *actions = object->actionInterface();
            // Focus is granted only through the object's set-focus action; an object without one
            // gets a false reply rather than no reply.
            const bool takes = actions && actions->actionNames().contains(QAccessibleActionInterface::setFocusAction());
            if (takes)
                actions->doAction(QAccessibleActionInterface::setFocusAction());
            return reply(takes);
        }
        if (interface == QLatin1String("org.a11y.atspi.Component")) {
            const QRect r = object->rect();
            if (member == QLatin1String("GetExtents"))
                return connection.send(message.createReply(QVariantList{r.x(), r.y(), r.width(), r.height()}));
            if (member == QLatin1String("Contains"))
                return reply(r.contains(args.value(0).toInt(), args.value(1).toInt()));
        }
        if (interface == QLatin1String("org.a11y.atspi.Text") && member == QLatin1String("GetText")
            && object->textInterface()) {
            // An end of -1 means the last character, so GetText(2, -1) on "abcdef" gives "cdef".
            const int end = args.value(1).toInt();
            return reply(object->textInterface()->text(args.value(0).toInt(),
                                                       end == -1 ? object->textInterface()->characterCount() : end));
        }
        if (interface == QLatin1String("org.a11y.atspi.EditableText") && member == QLatin1String("InsertText")
            && object->editableTextInterface()) {
            // The bridge sizes the text to the length given, past its end with whatever the memory
            // held; here it is only cut.
            object->editableTextInterface()->insertText(args.value(0).toInt(),
                                                        args.value(1).toString().left(args.value(2).toInt()));
            return reply(true);
        }
        if (interface == QLatin1String("org.a11y.atspi.Table") && member == QLatin1String("AddRowSelection")
            && object->tableInterface())
            return connection.send(message.createReply(object->tableInterface()->selectRow(args.value(0).toInt())));
        // Calls not matched here, or objects lacking the needed interface, stay unhandled.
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
    // Each peer connection the server accepts is the reader's end, kept in m_reader for send().
    QObject::connect(m_server.get(), &QDBusServer::newConnection, m_bridge.get(),
                     [this](const QDBusConnection &reader) { m_reader = reader; });
    // As the program does at start, before any bridge appears.
    installAccessibilityGate();
    // The program's end joins the same server under the connection name "a11y".
    m_program = QDBusConnection::connectToPeer(m_server->address(), QStringLiteral("a11y"));
    // As Qt's bridge once connected: accessibility turned on, then its cache object and its own
    // object registered (the program may hold that path by then, and the registration fails).
    QAccessible::setActive(true);
    m_owner = std::make_unique<QObject>();
    // The cache object is a child of m_owner, so it lives as long as m_owner does.
    m_program.registerObject(QStringLiteral("/org/a11y/atspi/cache"), new QObject(m_owner.get()),
                             QDBusConnection::ExportAdaptors);
    m_bridge->setParent(m_owner.get());
    // SubPath lets the one virtual object receive calls for every path below the bridge path,
    // which is how an id in the path reaches objectAt.
    m_program.registerVirtualObject(bridgePath(), m_bridge.get(), QDBusConnection::SubPath);
    // The screen reader's end comes as a queued signal; connected() tells a failure.
    (void)QTest::qWaitFor([this] { return m_reader.isConnected(); }, 10000);
}

ScreenReader::~ScreenReader()
{
    // Unregisters and disconnects before the bridge and server are destroyed, so no incoming call
    // reaches a bridge already gone.
    m_program.unregisterObject(bridgePath());
    QDBusConnection::disconnectFromPeer(m_program.name());
    // The reader's end is disconnected only if it connected, as the wait in the constructor may
    // have timed out.
    if (m_reader.isConnected())
        QDBusConnection::disconnectFromPeer(m_reader.name());
    m_bridge.reset();
    m_server.reset();
}

bool ScreenReader::connected() const
{
    // Both ends must be up, since the constructor tolerates a reader that never arrived.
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
    // When there is no press action, indexOf gives -1 and qMax turns it into 0, so the first
    // action is asked for instead. An object without actions also sends index 0.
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

QDBusMessage ScreenReader::callOn(QAccessibleInterface *object, const QString &interface, const QString &member,
                                  const QVariantList &arguments)
{
    // Builds the path from the object and leaves the rest to callAt, which takes any path, the
    // "root" one included.
    return callAt(pathOf(object), interface, member, arguments);
}

QDBusMessage ScreenReader::callOn(QObject *object, const QString &interface, const QString &member,
                                  const QVariantList &arguments)
{
    return callOn(QAccessible::queryAccessibleInterface(object), interface, member, arguments);
}

QDBusMessage ScreenReader::callAt(const QString &path, const QString &interface, const QString &member,
                                  const QVariantList &arguments)
{
    QDBusMessage m = QDBusMessage::createMethodCall(QString(), path, interface, member);
    m.setArguments(arguments);
    return m;
}

QAccessibleInterface *ScreenReader::cell(QAbstractItemView *list, int row, int column)
{
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(list);
    // Gives nullptr when the view exposes no table interface, and toggle() then sends its call to
    // the null path.
    return table && table->tableInterface() ? table->tableInterface()->cellAt(row, column) : nullptr;
}

QDBusMessage ScreenReader::toggle(QAccessibleInterface *cell)
{
    QAccessibleActionInterface *actions = cell ? cell->actionInterface() : nullptr;
    // A missing toggle action falls back to index 0, as in press().
    const int index = actions ? int(actions->actionNames().indexOf(QAccessibleActionInterface::toggleAction())) : 0;
    return callOn(cell, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {qMax(index, 0)});
}

QDBusMessage ScreenReader::selectRow(QAbstractItemView *list, int row)
{
    return callOn(QAccessible::queryAccessibleInterface(list), QStringLiteral("org.a11y.atspi.Table"),
                   QStringLiteral("AddRowSelection"), {row});
}

QDBusMessage ScreenReader::chooseRow(QAbstractItemView *list, int row, const QString &way)
{
    // Any way other than "Toggle" selects the row through the Table interface.
    return way == QLatin1String("Toggle") ? toggle(cell(list, row)) : selectRow(list, row);
}

void ScreenReader::send(const QList<QDBusMessage> &calls)
{
    for (const QDBusMessage &m : calls)
        m_calls << m_reader.asyncCall(m, 60000);
}

bool ScreenReader::answered() const
{
    // With no calls sent the loop finds nothing pending and returns true.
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
        // An unfinished call still takes its place as an empty text, so positions keep matching
        // the calls.
        if (!c.isFinished()) {
            texts << QString();
            continue;
        }
        const QDBusMessage reply = c.reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            // An error reply is reported by its error name, which lets a test tell a refused call
            // from an empty answer.
            texts << reply.errorName();
            continue;
        }
        QVariant first = reply.arguments().value(0);
        // Properties.Get answers arrive wrapped in QDBusVariant, so the inner value is taken out
        // before conversion.
        if (first.metaType() == QMetaType::fromType<QDBusVariant>())
            first = first.value<QDBusVariant>().variant();
        // Only the first argument is read, so a bool reply reads "true" or "false", and GetExtents
        // gives its x alone.
        texts << first.toString();
    }
    return texts;
}

}  // namespace velkor::test
