// The real program with Qt's own accessibility bridge, as a screen reader meets it on a desktop: a
// virtual display (Xvfb) and a session bus of the test's own, on which the desktop's launcher of
// the accessibility bus starts on demand, and the program on the display's platform (xcb) with
// accessibility on. The test is the screen reader, on the accessibility bus: the calls the bridge
// cannot take, which used to end the program, are each answered with an error from the moment the
// program is on the bus, and the program goes on running and answering; and every request on a
// text, whatever its offsets, is answered (where the program used to freeze for good).
#include "common/dates.h"
#include "common/programfolder.h"
#include "fixtures.h"
#include "rows.h"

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
#include <optional>
#include <utility>

#include <sys/prctl.h>

#include <climits>
#include <csignal>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString RootPath = u"/org/a11y/atspi/accessible/root"_s;
const QString Accessible = u"org.a11y.atspi.Accessible"_s;
const QString Properties = u"org.freedesktop.DBus.Properties"_s;
const QString Text = u"org.a11y.atspi.Text"_s;
const QString EditableText = u"org.a11y.atspi.EditableText"_s;

// AT-SPI's states, as bits of GetState's answer.
constexpr quint64 Sensitive = quint64(1) << 24;
constexpr quint64 Visible = quint64(1) << 30;

// The empty date box as it shows, and the toolbar button that opens the window with such boxes.
const QString EmptyDate = u"__/__/____"_s;
const QString TerminationButton = u"Baixa de Tempo Determinado (Demissão, Exoneração, Rescisão e Outros)"_s;

// A remark another program wrote, longer than any typed.
const QString &longRemark()
{
    static const QString remark = [] {
        QString r;
        for (int i = 0; r.size() < 20000; ++i)
            r += u"OBSERVACAO %1 "_s.arg(i);
        return r.left(20000);
    }();
    return remark;
}

// How long a request may go unanswered before the program is taken as frozen: a request is
// answered in milliseconds, and one the program cannot end is never answered.
constexpr int AnswerWithin = 5000;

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
    QString name;
    quint64 states = 0;
};

// A request on a text and how the gate takes it.
struct TextCall {
    QString interface;
    QString member;
    QVariantList arguments;
    QString refusal;    // the error it is refused with; empty when it is answered
    bool reads = true;  // a request that acts or edits may be refused where the box takes no input
};

// Every request on a text by its offsets, with each offset at the text's edges (-1 is the end
// where the bridge reads it so) and at the int limits, and the reads by items with every boundary
// type: those past the text refused, all others answered.
QList<TextCall> textCalls(int length)
{
    const QString invalid = u"org.freedesktop.DBus.Error.InvalidArgs"_s;
    const auto in = [length](int o) { return o >= 0 && o <= length; };
    const auto inOrEnd = [&in](int o) { return o == -1 || in(o); };
    QList<TextCall> calls;
    const auto add = [&](const QString &interface, const char *member, const QVariantList &arguments, bool fits,
                         bool reads = true) {
        calls << TextCall{interface, QString::fromLatin1(member), arguments, fits ? QString() : invalid, reads};
    };
    for (const int o : {-1, 0, length, length + 1, INT_MIN, INT_MAX}) {
        for (uint boundary = 0; boundary <= 6; ++boundary) {
            for (const char *member : {"GetTextBeforeOffset", "GetTextAtOffset", "GetTextAfterOffset"})
                add(Text, member, {o, boundary}, inOrEnd(o));
        }
        add(Text, "GetCharacterAtOffset", {o}, inOrEnd(o));
        add(Text, "GetAttributes", {o}, in(o));
        add(Text, "GetAttributeRun", {o, true}, in(o));
        add(Text, "GetAttributeValue", {o, u"font-size"_s}, in(o));
        add(Text, "GetCharacterExtents", {o, 0u}, in(o));
        add(Text, "GetText", {o, length}, in(o));
        add(Text, "GetText", {0, o}, inOrEnd(o));
        add(Text, "GetRangeExtents", {o, length, 0u}, in(o));
        add(Text, "GetRangeExtents", {0, o, 0u}, inOrEnd(o));
        add(Text, "GetOffsetAtPoint", {o, o, 0u}, true);
        add(Text, "GetSelection", {o}, true);
        add(Text, "RemoveSelection", {o}, true, false);
        add(Text, "SetCaretOffset", {o}, in(o), false);
        add(Text, "AddSelection", {o, length}, in(o), false);
        add(Text, "AddSelection", {0, o}, in(o), false);
        add(Text, "SetSelection", {0, o, length}, in(o), false);
        add(Text, "SetSelection", {0, 0, o}, in(o), false);
        add(EditableText, "CopyText", {o, length}, in(o), false);
        add(EditableText, "CopyText", {0, o}, inOrEnd(o), false);
        for (const char *member : {"CutText", "DeleteText"}) {
            add(EditableText, member, {o, length}, in(o), false);
            add(EditableText, member, {0, o}, in(o), false);
        }
        add(EditableText, "InsertText", {o, u"X"_s, 1}, in(o), false);
        add(EditableText, "PasteText", {o}, in(o), false);
    }
    // The whole int range.
    add(Text, "GetText", {INT_MIN, INT_MAX}, false);
    add(Text, "GetRangeExtents", {INT_MIN, INT_MAX, 0u}, false);
    add(Text, "AddSelection", {INT_MIN, INT_MAX}, false);
    add(Text, "SetSelection", {0, INT_MIN, INT_MAX}, false);
    for (const char *member : {"CopyText", "CutText", "DeleteText"})
        add(EditableText, member, {INT_MIN, INT_MAX}, false);
    calls << TextCall{Text, u"GetBoundedRanges"_s, {0, 0, INT_MAX, INT_MAX, 0u, 0u, 0u},
                      u"org.freedesktop.DBus.Error.NotSupported"_s};
    return calls;
}

QString described(const TextCall &c)
{
    QStringList arguments;
    for (const QVariant &a : c.arguments)
        arguments << a.toString();
    return c.member + u'(' + arguments.join(u", ") + u')';
}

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
    QList<QDBusPendingCall> m_presses;
    bool m_remarkWritten = false;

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

    // Every object of the program's windows, from the application down. The questions about one
    // level of the tree are all sent before the first answer is read.
    QList<Found> walk() const
    {
        QList<Found> found;
        QStringList level{RootPath};
        while (!level.isEmpty() && found.size() < 1000) {
            struct Asked {
                QString path;
                QList<QDBusPendingCall> calls;  // interfaces, role, name, state, children
            };
            QList<Asked> asked;
            for (const QString &path : std::as_const(level)) {
                asked << Asked{path, {}};
                for (const QDBusMessage &m :
                     {callOf(path, Accessible, u"GetInterfaces"_s), callOf(path, Accessible, u"GetRoleName"_s),
                      callOf(path, Properties, u"Get"_s, {Accessible, u"Name"_s}),
                      callOf(path, Accessible, u"GetState"_s), callOf(path, Accessible, u"GetChildren"_s)})
                    asked.last().calls << m_reader.asyncCall(m, 30000);
            }
            level.clear();
            for (Asked &a : asked) {
                QList<QDBusMessage> answers;
                for (QDBusPendingCall &c : a.calls) {
                    c.waitForFinished();
                    answers << c.reply();
                }
                const QDBusMessage &children = answers.at(4);
                if (children.type() != QDBusMessage::ReplyMessage)
                    continue;
                const auto bits = qdbus_cast<QList<uint>>(answers.at(3).arguments().value(0));
                found << Found{a.path, answers.at(1).arguments().value(0).toString(),
                               answers.at(0).arguments().value(0).toStringList(),
                               answers.at(2).arguments().value(0).value<QDBusVariant>().variant().toString(),
                               bits.size() == 2 ? bits.at(0) | quint64(bits.at(1)) << 32 : 0};
                const auto list = children.arguments().value(0).value<QDBusArgument>();
                list.beginArray();
                while (!list.atEnd()) {
                    QString service;
                    QDBusObjectPath child;
                    list.beginStructure();
                    list >> service >> child;
                    list.endStructure();
                    if (child.path().startsWith(u"/org/a11y/atspi/accessible/"))
                        level << child.path();
                }
                list.endArray();
            }
        }
        return found;
    }

    bool running() const { return m_program.state() == QProcess::Running; }

    // The path of an object of the program's windows that shows and is as asked; empty when there
    // is none.
    QString shown(const std::function<bool(const Found &)> &is) const
    {
        for (const Found &f : walk()) {
            if ((f.states & Visible) && is(f))
                return f.path;
        }
        return {};
    }

    // A button, by its name, that takes a press.
    QString button(const QString &name) const
    {
        return shown([&name](const Found &f) {
            return f.interfaces.contains(u"org.a11y.atspi.Action") && f.name == name && (f.states & Sensitive);
        });
    }

    // A text box holding the text given.
    QString box(const QString &text) const
    {
        return shown([this, &text](const Found &f) {
            return f.interfaces.contains(EditableText)
                   && ask(callOf(f.path, Text, u"GetText"_s, {0, -1})).arguments().value(0).toString() == text;
        });
    }

    // What find gives once it gives something (empty when the program ends first, or after a
    // minute).
    QString once(const std::function<QString()> &find) const
    {
        QString found;
        (void)QTest::qWaitFor([&] { return !(found = find()).isEmpty() || !running(); }, 60000);
        return running() ? found : QString();
    }

    // Presses the button with one of the names once one shows and takes a press; a button that
    // closes its window, until the window has gone (a press before that would find the program
    // still inside the window, and be lost).
    bool pressOnce(const QStringList &names, bool closes = false)
    {
        const QString path = once([this, &names] {
            for (const QString &n : names) {
                if (const QString p = button(n); !p.isEmpty())
                    return p;
            }
            return QString();
        });
        if (path.isEmpty())
            return false;
        press(path);
        return !closes || QTest::qWaitFor([&] { return shown([&](const Found &f) { return f.path == path; }).isEmpty(); },
                                          60000);
    }

    // A press, as a screen reader makes it. Its answer is not waited for: a window the press opens
    // runs inside it.
    void press(const QString &path)
    {
        m_presses << m_reader.asyncCall(callOf(path, u"org.a11y.atspi.Action"_s, u"DoAction"_s, {0}), 600000);
    }

    // The program on the accessibility bus, its root answering.
    bool onTheBus()
    {
        if (m_name.isEmpty() && !QTest::qWaitFor([this] { return findProgram() || !running(); }, 60000))
            return false;
        return QTest::qWaitFor(
            [this] {
                return !running()
                       || ask(callOf(RootPath, Properties, u"Get"_s, {Accessible, u"Name"_s})).type()
                              == QDBusMessage::ReplyMessage;
            },
            60000)
               && running();
    }

    // Every request of the table on a box: each answered as the gate is to answer it, one at a
    // time, none waited for longer than a request can take; and the program answering after.
    void askEveryOffset(const QString &box, int length)
    {
        QStringList wrong;
        for (const TextCall &c : textCalls(length)) {
            const QDBusMessage reply =
                m_reader.call(callOf(box, c.interface, c.member, c.arguments), QDBus::Block, AnswerWithin);
            const QString error = reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
            QVERIFY2(error != u"org.freedesktop.DBus.Error.NoReply" && error != u"org.freedesktop.DBus.Error.Timeout",
                     qPrintable(described(c) + u" was not answered: the program no longer answers"_s));
            const bool right = error == c.refusal
                               || (!c.reads && c.refusal.isEmpty() && error == u"org.freedesktop.DBus.Error.AccessDenied");
            if (!right)
                wrong << described(c) + u": "_s + (error.isEmpty() ? u"answered"_s : error);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"; ")));
        QCOMPARE(ask(callOf(RootPath, Properties, u"Get"_s, {Accessible, u"Name"_s}))
                     .arguments()
                     .value(0)
                     .value<QDBusVariant>()
                     .variant()
                     .toString(),
                 u"Velkor"_s);
    }

    // The body's termination window, browsing: left open by the function before, or reached from
    // the program's first window (a function run on its own).
    bool terminationWindowUp()
    {
        if (!button(u"F2 - Incluir"_s).isEmpty())
            return true;
        // The first window up: the working file is there.
        if (once([this] { return button(u"Voltar"_s); }).isEmpty())
            return false;
        {
            const auto db = velkor::Database::open(velkor::ProgramFolder::path(u"rur.mdb"_s));
            if (velkor::test::count(*db, u"SELECT count(*) FROM Orgao") == 0)
                velkor::test::addBody(*db, velkor::test::Body);
        }
        return pressOnce({u"Voltar"_s}, true) && pressOnce({u"Selecionar"_s}) && pressOnce({u"OK"_s}, true)
               && pressOnce({TerminationButton}) && !once([this] { return button(u"F2 - Incluir"_s); }).isEmpty();
    }

    // The termination window opened again by the press of its toolbar button, once another
    // program wrote a worksheet whose item has a remark of 20,000 characters: the press's call.
    std::optional<QDBusPendingCall> reopenWithALongRemark()
    {
        if (!terminationWindowUp() || !pressOnce({u"Esc - Sair"_s}, true))
            return std::nullopt;
        if (!std::exchange(m_remarkWritten, true)) {
            const auto db = velkor::Database::open(velkor::ProgramFolder::path(u"rur.mdb"_s));
            velkor::test::insertRow(*db, "Planilhas",
                                    {{"CodigoOrgao", velkor::test::Body}, {"CodigoPlanilha", 1}, {"ModeloPlanilha", u"8"_s},
                                     {"Exercicio", u"2011"_s}, {"CargoFuncao", u"VIGIA"_s},
                                     {"NumeroConcursoSelecao", u"01/2010"_s}, {"Elaborador", u"ANA"_s},
                                     {"Responsavel", u"BIA"_s}});
            velkor::test::insertRow(*db, "Itens",
                                    {{"CodigoOrgao", velkor::test::Body}, {"CodigoPlanilha", 1}, {"CodigoItem", 1},
                                     {"Nome", u"ANA"_s}, {"NumeroDocumento", velkor::test::PisA},
                                     {"DataDemissao", velkor::dateParam(u"15/03/2011")}, {"Observacao", longRemark()}});
        }
        const QString opener = once([this] { return button(TerminationButton); });
        if (opener.isEmpty())
            return std::nullopt;
        const QDBusPendingCall pressed =
            m_reader.asyncCall(callOf(opener, u"org.a11y.atspi.Action"_s, u"DoAction"_s, {0}), 600000);
        m_presses << pressed;
        return pressed;
    }

    // The item (word, sentence) at an offset of a box's text: the text and its offsets.
    QVariantList itemAt(const QString &box, int offset, uint boundary) const
    {
        return ask(callOf(box, Text, u"GetTextAtOffset"_s, {offset, boundary})).arguments();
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

    // The registry sets the application's id as the program registers: the bridge takes it, and
    // the caller has its answer.
    void theApplicationsIdIsSetWithAnAnswer()
    {
        QVERIFY(onTheBus());
        const QString application = u"org.a11y.atspi.Application"_s;
        const QDBusMessage set = m_reader.call(
            callOf(RootPath, Properties, u"Set"_s, {application, u"Id"_s, QVariant::fromValue(QDBusVariant(4711))}),
            QDBus::Block, AnswerWithin);
        QCOMPARE(set.type(), QDBusMessage::ReplyMessage);
        const QDBusMessage id = ask(callOf(RootPath, Properties, u"Get"_s, {application, u"Id"_s}));
        QCOMPARE(id.arguments().value(0).value<QDBusVariant>().variant().toInt(), 4711);
    }

    // Every request on a text, whatever its offsets, on an empty box and an empty date, as a screen
    // reader reaches them in the program's windows.
    void everyTextRequestIsAnswered()
    {
        QVERIFY(onTheBus());
        // The first window's name box, empty while no body is registered.
        const QString empty = once([this] { return box(QString()); });
        QVERIFY(!empty.isEmpty());
        askEveryOffset(empty, 0);
        if (QTest::currentTestFailed())
            return;

        // A termination window's dates, empty, once a body is chosen.
        QVERIFY(terminationWindowUp());
        const QString date = once([this] { return box(EmptyDate); });
        QVERIFY(!date.isEmpty());
        askEveryOffset(date, int(EmptyDate.size()));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(itemAt(date, 0, 1), QVariantList({EmptyDate, 0, int(EmptyDate.size())}));
    }

    // The caret moved through an empty date box of the termination window, as the user types a
    // date: at each place the screen reader reads the box's length, the caret and the character
    // at the caret, and each is answered with the text the box shows.
    void theCaretThroughAnEmptyDateReadsTheBox()
    {
        QVERIFY(onTheBus());
        QVERIFY(terminationWindowUp());
        QVERIFY(pressOnce({u"F2 - Incluir"_s}));
        // The window's dates take input now; an empty one, whether its text reads with its prompts
        // or without them.
        const QString date = once([this] {
            return shown([this](const Found &f) {
                return (f.states & Sensitive) && f.interfaces.contains(EditableText)
                       && ask(callOf(f.path, Text, u"GetText"_s, {0, -1})).arguments().value(0).toString().remove(u'_')
                              == u"//";
            });
        });
        QVERIFY(!date.isEmpty());
        const auto property = [&](const QString &name) {
            return ask(callOf(date, Properties, u"Get"_s, {Text, name})).arguments().value(0).value<QDBusVariant>().variant();
        };
        QStringList wrong;
        if (const QString text = ask(callOf(date, Text, u"GetText"_s, {0, -1})).arguments().value(0).toString();
            text != EmptyDate)
            wrong << u"GetText(0, -1): "_s + text;
        if (const int count = property(u"CharacterCount"_s).toInt(); count != EmptyDate.size())
            wrong << u"CharacterCount: %1"_s.arg(count);
        QList<int> carets;
        for (int place = 0; place <= EmptyDate.size(); ++place) {
            if (const QDBusMessage set = ask(callOf(date, Text, u"SetCaretOffset"_s, {place}));
                set.type() != QDBusMessage::ReplyMessage)
                wrong << u"SetCaretOffset(%1): %2"_s.arg(place).arg(set.errorName());
            const int caret = property(u"CaretOffset"_s).toInt();
            carets << caret;
            // The character at the caret, and the word and line it is in.
            for (const uint boundary : {0u, 1u, 5u}) {
                const QDBusMessage read = ask(callOf(date, Text, u"GetTextAtOffset"_s, {caret, boundary}));
                const QString text = read.arguments().value(0).toString();
                const int start = read.arguments().value(1).toInt();
                const int end = read.arguments().value(2).toInt();
                const bool right = read.type() == QDBusMessage::ReplyMessage
                                   && (boundary != 0 || caret == EmptyDate.size() || text == EmptyDate.mid(caret, 1))
                                   && (text.isEmpty() || (start <= caret && text == EmptyDate.mid(start, end - start)));
                if (!right)
                    wrong << u"GetTextAtOffset(%1, %2): %3"_s.arg(caret).arg(boundary).arg(
                        read.type() == QDBusMessage::ErrorMessage ? read.errorName() : text);
            }
        }
        // The window browses again, whatever was answered.
        QVERIFY(pressOnce({u"Esc - Voltar"_s}));
        QVERIFY(!once([this] { return button(u"F2 - Incluir"_s); }).isEmpty());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"; ")));
        // The caret went over every digit's place, skipping the separators, to the end.
        QCOMPARE(carets, QList<int>({0, 1, 3, 3, 4, 6, 6, 7, 8, 9, 10}));
    }

    // A press that opens a modal window (the main window's toolbar button) is answered as the
    // window opens, while the window stays open.
    void aPressIsAnsweredBeforeItsWindowCloses()
    {
        QVERIFY(onTheBus());
        std::optional<QDBusPendingCall> reopened = reopenWithALongRemark();
        QVERIFY(reopened);
        const QDBusPendingCall &pressed = *reopened;
        QVERIFY(!once([this] { return button(u"F2 - Incluir"_s); }).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(pressed.isFinished(), AnswerWithin);
        QCOMPARE(pressed.reply().type(), QDBusMessage::ReplyMessage);
        QCOMPARE(pressed.reply().arguments().value(0).toBool(), true);
        // The window it opened is still up.
        QVERIFY(!button(u"F2 - Incluir"_s).isEmpty());
    }

    // The extents of a 20,000 characters' range of the program's own field, which the bridge
    // measures character by character, are answered at once (each character used to be measured
    // from the text's start: 10,000 took half a minute, the window unanswered meanwhile).
    void aLongRangesExtentsAreAnsweredAtOnce()
    {
        QVERIFY(onTheBus());
        if (box(longRemark()).isEmpty())
            QVERIFY(reopenWithALongRemark());
        const QString remark = once([this] { return box(longRemark()); });
        QVERIFY(!remark.isEmpty());
        const int length = int(longRemark().size());
        const QDBusMessage range =
            m_reader.call(callOf(remark, Text, u"GetRangeExtents"_s, {0, length, 0u}), QDBus::Block, AnswerWithin);
        QVERIFY2(range.type() == QDBusMessage::ReplyMessage, qPrintable(range.errorName()));
        // From the first character's left to the last one's right.
        const auto extents = [](const QDBusMessage &m) {
            const QVariantList v = m.arguments();
            return QRect(v.value(0).toInt(), v.value(1).toInt(), v.value(2).toInt(), v.value(3).toInt());
        };
        const QRect first = extents(ask(callOf(remark, Text, u"GetCharacterExtents"_s, {0, 0u})));
        const QRect last = extents(ask(callOf(remark, Text, u"GetCharacterExtents"_s, {length - 1, 0u})));
        const QRect whole = extents(range);
        QVERIFY(!first.isEmpty() && !last.isEmpty());
        QCOMPARE(whole.left(), first.left());
        QCOMPARE(whole.right(), last.right());
        QVERIFY(whole.width() > length);
    }

    // Every request on the restore window's path box, whatever its offsets.
    void everyRequestOnAPathIsAnswered()
    {
        QVERIFY(onTheBus());
        // The restore window's path box, once a backup is chosen in the file dialog.
        const QString backup = m_folder->path(u"Rur.Bkp"_s);
        QVERIFY(QFile::copy(m_folder->path(u"Duv5.0.mdb"_s), backup));
        QVERIFY(terminationWindowUp());
        QVERIFY(pressOnce({u"Esc - Sair"_s}, true));
        QVERIFY(pressOnce({u"Restaurar cópia de segurança"_s}));
        QVERIFY(pressOnce({u"OK"_s}, true));
        QVERIFY(pressOnce({u"Procurar..."_s}));
        // The backup's name typed into the dialog's file name box, the one box that takes typing.
        const QString typedInto = once([this, &backup] {
            return shown([this, &backup](const Found &f) {
                return f.interfaces.contains(EditableText) && (f.states & Sensitive)
                       && ask(callOf(f.path, EditableText, u"SetTextContents"_s, {backup})).type()
                              == QDBusMessage::ReplyMessage;
            });
        });
        QVERIFY(!typedInto.isEmpty());
        QVERIFY(pressOnce({u"Abrir"_s, u"Open"_s}, true));
        const QString shownPath = QDir::toNativeSeparators(backup);
        const QString path = once([this, &shownPath] { return box(shownPath); });
        QVERIFY(!path.isEmpty());
        askEveryOffset(path, int(shownPath.size()));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(itemAt(path, 0, 1), QVariantList({u"/"_s, 0, 1}));
        QCOMPARE(itemAt(path, -1, 1), QVariantList({QString(), int(shownPath.size()), int(shownPath.size())}));
    }
};

QTEST_MAIN(TestRealBridge)
#include "tst_realbridge.moc"
