#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class QAbstractItemView;
class QAccessibleInterface;
class QDBusServer;
class QObject;

namespace velkor::test {

class StandInBridge;

// The desktop's accessibility bus, headless. Qt's bridge exists only on desktop platforms (xcb,
// wayland), not offscreen; here an object stands in for it, appearing as the bridge does: on the
// program's connection named "a11y" accessibility is turned on, then a cache object and a virtual
// object at /org/a11y/atspi/accessible are registered, both children of one owner. The virtual
// object answers for each accessible object (at the bridge's path for it) through the object's
// accessible interface, reading a call's arguments as the bridge does (where the bridge would read
// an argument that did not come, and end the program, it takes an empty value). The screen reader
// is the other end of that connection, a private peer-to-peer bus: its calls reach the program's
// GUI thread as the bridge's do, as events posted by the bus connection's own thread.
class ScreenReader {
public:
    ScreenReader();
    ~ScreenReader();
    ScreenReader(const ScreenReader &) = delete;
    ScreenReader &operator=(const ScreenReader &) = delete;

    // Whether the connection was made.
    bool connected() const;

    // The calls a screen reader makes on an accessible object: its name, as every screen reader
    // reads it; its first action ("Press" for a button); its whole text replaced.
    static QDBusMessage readName(QAccessibleInterface *object);
    static QDBusMessage press(QAccessibleInterface *object);
    static QDBusMessage setText(QAccessibleInterface *object, const QString &text);
    static QDBusMessage readName(QObject *object);
    static QDBusMessage press(QObject *object);
    static QDBusMessage setText(QObject *object, const QString &text);
    // Any call: on an accessible object, or at a path of the bridge's ("root" is the application).
    static QDBusMessage callOn(QAccessibleInterface *object, const QString &interface, const QString &member,
                               const QVariantList &arguments);
    static QDBusMessage callOn(QObject *object, const QString &interface, const QString &member,
                               const QVariantList &arguments);
    static QDBusMessage callAt(const QString &path, const QString &interface, const QString &member,
                               const QVariantList &arguments);

    // A list's cell as a screen reader meets it (its row's cells stand for the row), and the two
    // ways a screen reader chooses a row: the cell's "Toggle" action, which Qt carries out by
    // selecting the row (deselecting it when it is selected), and the table's row selection
    // (AT-SPI Table.AddRowSelection).
    static QAccessibleInterface *cell(QAbstractItemView *list, int row, int column = 0);
    static QDBusMessage toggle(QAccessibleInterface *cell);
    static QDBusMessage selectRow(QAbstractItemView *list, int row);
    // The row chosen by the way named "Toggle" (the action of the row's first cell) or
    // "AddRowSelection".
    static QDBusMessage chooseRow(QAbstractItemView *list, int row, const QString &way);

    // Sends the calls, in order and without waiting for their answers (they come on the bus
    // connection's thread: the caller may look from anywhere, from inside a statement too).
    void send(const QList<QDBusMessage> &calls);
    // Whether every call sent has its answer.
    bool answered() const;
    // The answer of each call sent, in order: the first value it returned, or the error's name
    // ("org.freedesktop.DBus.Error.AccessDenied") when it returned an error. Empty for a call not
    // yet answered.
    QStringList answers() const;

private:
    std::unique_ptr<QDBusServer> m_server;
    std::unique_ptr<StandInBridge> m_bridge;
    QDBusConnection m_program;  // the program's end, under the bridge's connection name
    QDBusConnection m_reader;   // the screen reader's end
    QList<QDBusPendingCall> m_calls;
    std::unique_ptr<QObject> m_owner;  // the stand-in's own owner, as Qt's bridge owns its objects
};

}  // namespace velkor::test
