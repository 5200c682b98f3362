// The real program with Qt's own accessibility bridge, as a screen reader meets it on a desktop: a
// virtual display (Xvfb) and a session bus of the test's own, on which the desktop's launcher of
// the accessibility bus starts on demand, and the program on the display's platform (xcb) with
// accessibility on. The test is the screen reader, on the accessibility bus: the calls the bridge
// cannot take, which used to end the program, are each answered with an error from the moment the
// program is on the bus, and the program goes on running and answering.
#include "fixtures.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/prctl.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

const QString RootPath = u"/org/a11y/atspi/accessible/root"_s;
const QString Accessible = u"org.a11y.atspi.Accessible"_s;
const QString Properties = u"org.freedesktop.DBus.Properties"_s;

QString dbusError(const char *name)
{
    return u"org.freedesktop.DBus.Error."_s + QLatin1String(name);
}

// The first line a process writes, the process still running; empty when it ends first.
QString firstLine(QProcess &p)
{
    if (!QTest::qWaitFor([&] { return p.canReadLine() || p.state() != QProcess::Running; }, 60000))
        return {};
    return QString::fromLocal8Bit(p.readLine()).trimmed();
}

// A process started here ends with the test, however the test ends.
void endsWithTheTest(QProcess &p)
{
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// An object of the program on the bus, as a screen reader walks to it.
struct Found {
    QString path;
    QString role;
    QStringList interfaces;
};

}  // namespace

class TestRealBridge : public QObject {
    Q_OBJECT
    QTemporaryDir m_runtime;
    QProcess m_display;
    QProcess m_sessionBus;
    QProcessEnvironment m_desktop;
    std::unique_ptr<velkor::test::TempProgramFolder> m_folder;
    QProcess m_program;
    QDBusConnection m_reader{QString()};
    QString m_name;  // the program's name on the accessibility bus

    QDBusMessage callOf(const QString &path, const QString &interface, const QString &member,
                        const QVariantList &arguments = {}) const
    {
        QDBusMessage m = QDBusMessage::createMethodCall(m_name, path, interface, member);
        m.setArguments(arguments);
        return m;
    }
    QDBusMessage ask(const QDBusMessage &call) const { return m_reader.call(call, QDBus::Block, 30000); }

    // The program's connection on the accessibility bus, found by its process.
    bool findProgram()
    {
        QDBusConnectionInterface *bus = m_reader.interface();
        const QStringList names = bus->registeredServiceNames().value();
        for (const QString &n : names) {
            if (n.startsWith(u':') && bus->servicePid(n).value() == uint(m_program.processId())) {
                m_name = n;
                return true;
            }
        }
        return false;
    }

    // Whether the application answers a read, after a call without its argument: what that call
    // got (an error's name, or nothing when it was answered) added to got.
    bool rootAnswersAfter(QStringList &got) const
    {
        if (m_program.state() != QProcess::Running)
            return true;
        const QDBusMessage refused = ask(callOf(RootPath, Accessible, u"GetChildAtIndex"_s));
        got << (refused.type() == QDBusMessage::ErrorMessage ? refused.errorName() : QString());
        return ask(callOf(RootPath, Properties, u"Get"_s, {Accessible, u"ChildCount"_s})).type()
               == QDBusMessage::ReplyMessage;
    }

    struct Targets {
        QString button, box, list;
    };
    // Whether the program's windows show a button, a text box and a list (or the program ended).
    bool found(Targets &t) const
    {
        if (m_program.state() != QProcess::Running)
            return true;
        for (const Found &f : walk()) {
            if (t.button.isEmpty() && f.role == u"push button" && f.interfaces.contains(u"org.a11y.atspi.Action"))
                t.button = f.path;
            if (t.box.isEmpty() && f.interfaces.contains(u"org.a11y.atspi.EditableText"))
                t.box = f.path;
            if (t.list.isEmpty() && f.interfaces.contains(u"org.a11y.atspi.Table"))
                t.list = f.path;
        }
        return !t.button.isEmpty() && !t.box.isEmpty() && !t.list.isEmpty();
    }

    // Every object of the program's windows, from the application down.
    QList<Found> walk() const
    {
        QList<Found> found;
        QStringList queue{RootPath};
        while (!queue.isEmpty() && found.size() < 1000) {
            const QString path = queue.takeFirst();
            const QDBusMessage interfaces = ask(callOf(path, Accessible, u"GetInterfaces"_s));
            const QDBusMessage role = ask(callOf(path, Accessible, u"GetRoleName"_s));
            const QDBusMessage children = ask(callOf(path, Accessible, u"GetChildren"_s));
            if (children.type() != QDBusMessage::ReplyMessage)
                continue;
            found << Found{path, role.arguments().value(0).toString(), interfaces.arguments().value(0).toStringList()};
            const auto list = children.arguments().value(0).value<QDBusArgument>();
            list.beginArray();
            while (!list.atEnd()) {
                QString service;
                QDBusObjectPath child;
                list.beginStructure();
                list >> service >> child;
                list.endStructure();
                if (child.path().startsWith(u"/org/a11y/atspi/accessible/"))
                    queue << child.path();
            }
            list.endArray();
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        for (QProcess *p : {&m_display, &m_sessionBus, &m_program})
            endsWithTheTest(*p);
        // The display picks its own free number, which it writes on its first line.
        m_display.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s, u"0"_s,
                                    u"1280x1024x24"_s});
        QVERIFY2(m_display.waitForStarted(), "Xvfb is not installed (package xvfb)");
        const QString display = firstLine(m_display);
        QVERIFY2(!display.isEmpty(), qPrintable(u"Xvfb did not start: "_s + QString::fromLocal8Bit(m_display.readAllStandardError())));

        m_desktop = QProcessEnvironment::systemEnvironment();
        m_desktop.insert(u"DISPLAY"_s, u":"_s + display);
        // The accessibility bus's socket goes under the runtime folder: runs side by side share none.
        m_desktop.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
        m_desktop.remove(u"AT_SPI_BUS_ADDRESS"_s);
        m_sessionBus.setProcessEnvironment(m_desktop);
        m_sessionBus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s});
        QVERIFY2(m_sessionBus.waitForStarted(), "dbus-daemon is not installed (package dbus-daemon)");
        const QString sessionAddress = firstLine(m_sessionBus);
        QVERIFY2(!sessionAddress.isEmpty(), "the session bus did not start");
        m_desktop.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, sessionAddress);

        // Asking for the accessibility bus starts its launcher, as a desktop's session does.
        const QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, u"session"_s);
        QVERIFY(session.isConnected());
        const QDBusMessage address = session.call(
            QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s, u"GetAddress"_s),
            QDBus::Block, 60000);
        QVERIFY2(address.type() == QDBusMessage::ReplyMessage,
                 qPrintable(u"no accessibility bus (package at-spi2-core): "_s + address.errorMessage()));
        m_reader = QDBusConnection::connectToBus(address.arguments().value(0).toString(), u"reader"_s);
        QVERIFY(m_reader.isConnected());

        m_folder = std::make_unique<velkor::test::TempProgramFolder>(true, false);
        const QString exe = m_folder->path(u"velkor"_s);
        QVERIFY(QFile::copy(velkor::test::builtProgramFolder() + u"/velkor"_s, exe));
        QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
        QProcessEnvironment env = m_desktop;
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.start(exe, {});
        QVERIFY(m_program.waitForStarted());
    }

    void cleanupTestCase()
    {
        for (QProcess *p : {&m_program, &m_sessionBus, &m_display}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(10000)) {
                p->kill();
                p->waitForFinished();
            }
        }
        QDBusConnection::disconnectFromBus(u"reader"_s);
        QDBusConnection::disconnectFromBus(u"session"_s);
    }

    void callsTheBridgeCannotTakeAreRefused()
    {
        QTRY_VERIFY_WITH_TIMEOUT(findProgram() || m_program.state() != QProcess::Running, 60000);
        QCOMPARE(m_program.state(), QProcess::Running);
        // From the program's first moment on the bus until its root answers: the call without its
        // argument is refused every time, never carried out.
        QStringList withoutArgument;
        QTRY_VERIFY_WITH_TIMEOUT(rootAnswersAfter(withoutArgument), 60000);
        QCOMPARE(m_program.state(), QProcess::Running);
        QVERIFY(!withoutArgument.contains(QString()));
        QCOMPARE(withoutArgument.constLast(), dbusError("InvalidArgs"));

        // A button, a text box and a list, once the first window is up.
        Targets t;
        QTRY_VERIFY_WITH_TIMEOUT(found(t), 60000);
        QCOMPARE(m_program.state(), QProcess::Running);
        const QString &button = t.button;
        const QString &box = t.box;
        const QString &list = t.list;

        struct Row {
            QString path;
            QString interface;
            QString member;
            QVariantList arguments;
            QString error;
        };
        const QString action = u"org.a11y.atspi.Action"_s;
        const QString component = u"org.a11y.atspi.Component"_s;
        const QString editable = u"org.a11y.atspi.EditableText"_s;
        const QString invalid = dbusError("InvalidArgs");
        const QList<Row> rows{
            {RootPath, Accessible, u"GetChildAtIndex"_s, {u"0"_s}, invalid},
            {button, action, u"DoAction"_s, {}, invalid},
            {button, action, u"DoAction"_s, {u"zero"_s}, invalid},
            {button, action, u"GetName"_s, {}, invalid},
            {box, editable, u"SetTextContents"_s, {}, invalid},
            {box, editable, u"InsertText"_s, {}, invalid},
            {box, editable, u"InsertText"_s, {0, u"X"_s, 1000}, invalid},
            {button, component, u"GetExtents"_s, {}, invalid},
            {button, component, u"Contains"_s, {1, 2}, invalid},
            {RootPath, Properties, u"Get"_s, {}, invalid},
            {RootPath, Properties, u"Get"_s, {1, u"Name"_s}, invalid},
            {box, u"org.a11y.atspi.Text"_s, u"GetText"_s, {u"a"_s, u"b"_s}, invalid},
            {list, u"org.a11y.atspi.Table"_s, u"IsSelected"_s, {99, 0}, invalid},
            {list, u"org.a11y.atspi.Table"_s, u"GetRowExtentAt"_s, {-1, 0}, invalid},
            {button, Properties, u"GetAll"_s, {u"org.a11y.atspi.Table"_s}, dbusError("UnknownInterface")},
            {button, Properties, u"Get"_s, {u"org.a11y.atspi.Text"_s, u"CharacterCount"_s},
             dbusError("UnknownInterface")},
            {button, Properties, u"GetAll"_s, {Accessible}, dbusError("NotSupported")},
            {u"/org/a11y/atspi/accessible/12345"_s, Accessible, u"GetChildren"_s, {}, dbusError("UnknownObject")},
        };
        QList<QDBusPendingCall> calls;
        for (const Row &r : rows)
            calls << m_reader.asyncCall(callOf(r.path, r.interface, r.member, r.arguments), 60000);
        const auto allAnswered = [&calls] {
            return std::all_of(calls.begin(), calls.end(), [](const QDBusPendingCall &c) { return c.isFinished(); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(allAnswered(), 60000);
        QStringList wrong;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QDBusMessage reply = calls.at(i).reply();
            if (reply.type() != QDBusMessage::ErrorMessage || reply.errorName() != rows.at(i).error)
                wrong << rows.at(i).interface + u'.' + rows.at(i).member + u": "_s
                             + (reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : u"answered"_s);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"; ")));
        QCOMPARE(m_program.state(), QProcess::Running);
        // Still answering.
        const QDBusMessage name = ask(callOf(RootPath, Properties, u"Get"_s, {Accessible, u"Name"_s}));
        QCOMPARE(name.arguments().value(0).value<QDBusVariant>().variant().toString(), u"Velkor"_s);
    }
};

QTEST_MAIN(TestRealBridge)
#include "tst_realbridge.moc"
