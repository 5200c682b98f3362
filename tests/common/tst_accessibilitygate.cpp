// The gate in front of Qt's accessibility bridge, through the tests' stand-in for the bridge: a
// call the bridge could not take is answered with an error before the bridge sees it, from the
// bridge's first appearance on; a request held inside a statement is always answered; and a box
// that takes no typing takes no text from a screen reader either.
#include "common/codederror.h"
#include "common/database.h"
#include "common/ui/accessibilitybus.h"
#include "common/ui/formkit.h"
#include "common/ui/windowsystemonly.h"
#include "itemdriver.h"
#include "screenreader.h"
#include "windows.h"
#include "scripted.h"
#include "tools/frmImportacao.h"
#include "tools/frmRestaurarCopiaSeguranca.h"
#include "worksheets/pension/pensionkinds.h"

#include <QAccessible>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <climits>

using namespace velkor;
using namespace Qt::StringLiterals;

namespace {

QString dbusError(const char *name)
{
    return u"org.freedesktop.DBus.Error."_s + QLatin1String(name);
}

QVariant variant(const QVariant &value)
{
    return QVariant::fromValue(QDBusVariant(value));
}

// A window with one control of each kind a screen reader meets, and the boxes whose text starts
// with no word: an empty date and a path.
struct Form : VDialog {
    QPushButton *ok = new QPushButton(u"OK"_s, this);
    FieldEdit *name = new FieldEdit(this, CharFilter::Letters, true, 60);
    QListWidget *list = new QListWidget(this);
    QSpinBox *spin = new QSpinBox(this);
    DateEdit *date = new DateEdit(this);
    QLineEdit *path = new QLineEdit(u"/tmp/Rur.Bkp"_s, this);
    int okClicks = 0;
    Form()
    {
        auto *l = new QVBoxLayout(this);
        for (QWidget *w : std::initializer_list<QWidget *>{name, list, spin, date, path, ok})
            l->addWidget(w);
        path->setReadOnly(true);
        name->setStoredText(u"ANA"_s);
        list->addItems({u"UM"_s, u"DOIS"_s, u"TRÊS"_s});
        list->setCurrentRow(0);
        spin->setValue(5);
        connect(ok, &QPushButton::clicked, this, [this] { ++okClicks; });
    }
};

// A statement that runs until done() holds, serving the window system and a screen reader at each
// of its turns, as a wait for another program's lock does.
void runStatement(const std::function<void()> &first, const std::function<bool()> &done)
{
    QTemporaryDir dir;
    const auto db = Database::open(dir.filePath(u"longo.mdb"_s), Database::OpenMode::Create);
    bool started = false;
    QElapsedTimer since;
    since.start();
    db->setProgressHandler([&] {
        if (!started) {
            started = true;
            first();
        }
        serveWindowSystemOnly();
        return !done() && since.elapsed() < 15000;
    });
    try {
        db->query(u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c");
        QFAIL("the statement ran to its end");
    } catch (const DbError &e) {
        QCOMPARE(e.code(), err::Interrupted);
    }
}

}  // namespace

class TestAccessibilityGate : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;

private slots:
    // As the program does at start, before any window.
    void initTestCase() { installAccessibilityGate(); }

    void cleanup()
    {
        test::closeModals();
        test::verifyFinished(m_services);
    }

    // Each call is answered with an error (or, well formed, as asked), the program answers the
    // next call, and nothing in the window changed: no press, no text, no row, no value.
    void callsTheBridgeCannotTakeAreRefused_data()
    {
        QTest::addColumn<QString>("target");  // a control of the form, "root" or a path
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("answer");  // an error's name, or the first value returned
        const QString accessible = u"org.a11y.atspi.Accessible"_s;
        const QString action = u"org.a11y.atspi.Action"_s;
        const QString component = u"org.a11y.atspi.Component"_s;
        const QString text = u"org.a11y.atspi.Text"_s;
        const QString editable = u"org.a11y.atspi.EditableText"_s;
        const QString properties = u"org.freedesktop.DBus.Properties"_s;
        const QString invalid = dbusError("InvalidArgs");
        const QString noInterface = dbusError("UnknownInterface");
        const QString noMethod = dbusError("UnknownMethod");
        const QString noObject = dbusError("UnknownObject");
        const auto row = [](const char *name, const char *target, const QString &interface, const char *member,
                            const QVariantList &arguments, const QString &answer) {
            QTest::newRow(name) << QString::fromLatin1(target) << interface << QString::fromLatin1(member) << arguments
                                << answer;
        };
        // Missing arguments.
        row("GetChildAtIndex, none", "root", accessible, "GetChildAtIndex", {}, invalid);
        row("DoAction, none", "button", action, "DoAction", {}, invalid);
        row("Action.GetName, none", "button", action, "GetName", {}, invalid);
        row("SetTextContents, none", "box", editable, "SetTextContents", {}, invalid);
        row("InsertText, none", "box", editable, "InsertText", {}, invalid);
        row("GetExtents, none", "button", component, "GetExtents", {}, invalid);
        row("Contains, two of three", "button", component, "Contains", {1, 2}, invalid);
        row("Properties.Get, none", "button", properties, "Get", {}, invalid);
        row("Properties.Get, the interface only", "button", properties, "Get", {accessible}, invalid);
        // Extra arguments.
        row("GetChildAtIndex, two", "root", accessible, "GetChildAtIndex", {0, 1}, invalid);
        row("GetText, three", "box", text, "GetText", {0, 1, 2}, invalid);
        row("SetTextContents, two", "box", editable, "SetTextContents", {u"X"_s, u"Y"_s}, invalid);
        // Arguments of other types.
        row("DoAction, a word", "button", action, "DoAction", {u"zero"_s}, invalid);
        row("GetText, words", "box", text, "GetText", {u"a"_s, u"b"_s}, invalid);
        row("GetChildAtIndex, an unsigned", "root", accessible, "GetChildAtIndex", {0u}, invalid);
        row("SetTextContents, a number", "box", editable, "SetTextContents", {42}, invalid);
        row("Properties.Get, a number for the interface", "button", properties, "Get", {1, u"Name"_s}, invalid);
        // Values that name what the object does not have.
        row("InsertText, a length past the text", "box", editable, "InsertText", {0, u"XYZ"_s, 1000}, invalid);
        row("Table.IsSelected, a cell not there", "list", u"org.a11y.atspi.Table"_s, "IsSelected", {7, 0}, invalid);
        // Interfaces the object lacks, or that are not served.
        row("Properties.GetAll, an interface the object lacks", "button", properties, "GetAll", {text}, noInterface);
        row("Properties.Get, an interface the object lacks", "button", properties, "Get",
            {u"org.a11y.atspi.Table"_s, u"NRows"_s}, noInterface);
        row("Text on a button", "button", text, "GetText", {0, 1}, noInterface);
        row("EditableText on a list", "list", editable, "SetTextContents", {u"X"_s}, noInterface);
        row("Application away from the root", "button", u"org.a11y.atspi.Application"_s, "GetLocale", {0u},
            noInterface);
        row("an interface not served", "button", u"org.a11y.atspi.Selection"_s, "GetNSelectedChildren", {},
            noInterface);
        // Members not served.
        row("a method not served", "button", action, "Explode", {}, noMethod);
        row("Value.SetCurrentValue called itself", "spin", u"org.a11y.atspi.Value"_s, "SetCurrentValue", {2.0},
            noMethod);
        row("no interface named", "button", QString(), "GetChildren", {}, noMethod);
        row("Properties.GetAll, an interface the object has", "button", properties, "GetAll", {accessible},
            dbusError("NotSupported"));
        row("Properties.Get, a property not there", "button", properties, "Get", {accessible, u"Colour"_s},
            dbusError("UnknownProperty"));
        row("Properties.Set, a property only read", "box", properties, "Set",
            {accessible, u"Name"_s, variant(u"X"_s)}, dbusError("PropertyReadOnly"));
        // Offsets past the text ("ANA"), which the bridge hands on as they come.
        const QString notSupported = dbusError("NotSupported");
        row("GetText, the whole int range", "box", text, "GetText", {INT_MIN, INT_MAX}, invalid);
        row("GetText, past the end", "box", text, "GetText", {0, 4}, invalid);
        row("GetText, before the start", "box", text, "GetText", {-1, 3}, invalid);
        row("GetRangeExtents, to the int limit", "box", text, "GetRangeExtents", {0, INT_MAX, 0u}, invalid);
        row("GetRangeExtents, the whole int range", "box", text, "GetRangeExtents", {INT_MIN, INT_MAX, 0u},
            invalid);
        row("GetCharacterExtents, at the int limit", "box", text, "GetCharacterExtents", {INT_MAX, 0u}, invalid);
        row("GetCharacterAtOffset, past the end", "box", text, "GetCharacterAtOffset", {4}, invalid);
        row("GetTextAtOffset, the caret's -2", "box", text, "GetTextAtOffset", {-2, 1u}, invalid);
        row("GetTextBeforeOffset, past the end", "box", text, "GetTextBeforeOffset", {4, 0u}, invalid);
        row("GetTextAfterOffset, at the int limit", "box", text, "GetTextAfterOffset", {INT_MIN, 1u}, invalid);
        row("GetAttributeRun, past the end", "box", text, "GetAttributeRun", {4, true}, invalid);
        row("SetCaretOffset, past the end", "box", text, "SetCaretOffset", {4}, invalid);
        row("AddSelection, past the end", "box", text, "AddSelection", {0, 4}, invalid);
        row("SetSelection, the whole int range", "box", text, "SetSelection", {0, INT_MIN, INT_MAX}, invalid);
        row("InsertText, at the int limit", "box", editable, "InsertText", {INT_MAX, u"X"_s, 1}, invalid);
        row("DeleteText, the whole int range", "box", editable, "DeleteText", {INT_MIN, INT_MAX}, invalid);
        row("CutText, past the end", "box", editable, "CutText", {0, 4}, invalid);
        row("PasteText, before the start", "box", editable, "PasteText", {-1}, invalid);
        row("CopyText, to the int limit", "path", editable, "CopyText", {0, INT_MAX}, invalid);
        // What the bridge never answers, answered here.
        row("GetBoundedRanges", "box", text, "GetBoundedRanges", {0, 0, 100, 100, 0u, 0u, 0u}, notSupported);
        // Reads of the item at an offset where Qt's walk never ends: the word at the start of a text
        // that starts with no word, the word or sentence at the end of one that ends with one.
        row("the word at a path's start", "path", text, "GetTextAtOffset", {0, 1u}, u"/"_s);
        row("the word at an empty date's start", "date", text, "GetTextAtOffset", {0, 2u}, u"__/__/____"_s);
        row("the word at a path's end", "path", text, "GetTextAtOffset", {12, 1u}, QString());
        row("the sentence at the end", "box", text, "GetTextAtOffset", {-1, 3u}, QString());
        // Paths with no object.
        row("an id no object has", "/org/a11y/atspi/accessible/12345", accessible, "GetChildren", {}, noObject);
        row("a path past an object", "/org/a11y/atspi/accessible/root/1", accessible, "GetChildren", {}, noObject);
        // Well formed: served as asked.
        row("GetText, as asked", "box", text, "GetText", {0, -1}, u"ANA"_s);
        row("GetText, a part", "box", text, "GetText", {1, 3}, u"NA"_s);
        row("Action.GetName, as asked", "button", action, "GetName", {0}, u"Press"_s);
        row("Properties.Get, as asked", "button", properties, "Get", {accessible, u"Name"_s}, u"OK"_s);
    }
    void callsTheBridgeCannotTakeAreRefused()
    {
        QFETCH(QString, target);
        QFETCH(QString, interface);
        QFETCH(QString, member);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, answer);
        Form f;
        f.show();
        QVERIFY(test::activate(&f));
        // The bridge appears with the window up; no long command ever ran.
        test::ScreenReader reader;
        QVERIFY(reader.connected());
        const QHash<QString, QWidget *> controls{{u"button"_s, f.ok}, {u"box"_s, f.name}, {u"list"_s, f.list},
                                                 {u"spin"_s, f.spin}, {u"date"_s, f.date}, {u"path"_s, f.path}};
        QDBusMessage call;
        if (target == u"root")
            call = test::ScreenReader::callAt(u"/org/a11y/atspi/accessible/root"_s, interface, member, arguments);
        else if (target.startsWith(u'/'))
            call = test::ScreenReader::callAt(target, interface, member, arguments);
        else
            call = test::ScreenReader::callOn(controls.value(target), interface, member, arguments);
        reader.send({call, test::ScreenReader::readName(f.ok)});
        QTRY_VERIFY(reader.answered());
        QCOMPARE(reader.answers(), QStringList({answer, u"OK"_s}));
        QCOMPARE(f.okClicks, 0);
        QCOMPARE(f.name->text(), u"ANA"_s);
        QCOMPARE(f.list->currentRow(), 0);
        QCOMPARE(f.list->selectedItems().size(), 1);
        QCOMPARE(f.spin->value(), 5);
        QCOMPARE(f.path->text(), u"/tmp/Rur.Bkp"_s);
        QVERIFY(f.isVisible());
    }

    // A field's accessible text takes any offsets a caller gives, at the int limits too, and
    // reads and selects the part of its range that lies in the text.
    void fieldTextTakesOffsetsAtTheIntLimits_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("expected");  // the text read or selected, the character shown
        QTest::newRow("text, the whole int range") << u"text"_s << INT_MIN << INT_MAX << u"ANA"_s;
        QTest::newRow("text, the int range reversed") << u"text"_s << INT_MAX << INT_MIN << QString();
        QTest::newRow("text, from the int limit") << u"text"_s << INT_MIN << 2 << u"AN"_s;
        QTest::newRow("text, to the int limit") << u"text"_s << 1 << INT_MAX << u"NA"_s;
        QTest::newRow("character, at the int limit") << u"characterRect"_s << INT_MAX << 0 << QString();
        QTest::newRow("character, at the lower int limit") << u"characterRect"_s << INT_MIN << 0 << QString();
        QTest::newRow("character, at the end") << u"characterRect"_s << 3 << 0 << QString();
        QTest::newRow("character, the last") << u"characterRect"_s << 2 << 0 << u"A"_s;
        QTest::newRow("selection, the whole int range") << u"setSelection"_s << INT_MIN << INT_MAX << u"ANA"_s;
        QTest::newRow("selection, the int range reversed") << u"setSelection"_s << INT_MAX << INT_MIN << u"ANA"_s;
        QTest::newRow("selection, to the int limit") << u"setSelection"_s << 1 << INT_MAX << u"NA"_s;
        QTest::newRow("selection, back to the int limit") << u"setSelection"_s << 2 << INT_MIN << u"AN"_s;
        QTest::newRow("added selection, the whole int range") << u"addSelection"_s << INT_MIN << INT_MAX << u"ANA"_s;
    }
    void fieldTextTakesOffsetsAtTheIntLimits()
    {
        QFETCH(QString, call);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, expected);
        Form f;
        f.show();
        QVERIFY(test::activate(&f));
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(f.name)->textInterface();
        QVERIFY(text);
        if (call == u"text") {
            QCOMPARE(text->text(start, end), expected);
        } else if (call == u"characterRect") {
            QCOMPARE(text->characterRect(start).isEmpty(), expected.isEmpty());
        } else {
            if (call == u"addSelection")
                text->addSelection(start, end);
            else
                text->setSelection(0, start, end);
            QCOMPARE(f.name->selectedText(), expected);
        }
        QCOMPARE(f.name->text(), u"ANA"_s);
    }

    // A press that comes while a statement runs waits for the statement's end (the name read
    // after it is answered inside); then it is answered, with an error when its window closed in
    // between or the bridge does not take it.
    void heldRequestsAreAnswered_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("answer");
        QTest::newRow("window closed meanwhile") << true << 0 << dbusError("UnknownObject");
        QTest::newRow("an action the button lacks") << false << 7 << dbusError("Failed");
    }
    void heldRequestsAreAnswered()
    {
        QFETCH(bool, closed);
        QFETCH(int, action);
        QFETCH(QString, answer);
        auto f = std::make_unique<Form>();
        f->show();
        QVERIFY(test::activate(f.get()));
        int clicks = 0;
        connect(f->ok, &QPushButton::clicked, this, [&clicks] { ++clicks; });
        test::ScreenReader reader;
        QVERIFY(reader.connected());
        const QDBusMessage press =
            test::ScreenReader::callOn(f->ok, u"org.a11y.atspi.Action"_s, u"DoAction"_s, {action});
        QStringList inside;
        runStatement([&] { reader.send({press, test::ScreenReader::readName(f->ok)}); },
                     [&] {
                         inside = reader.answers();
                         return !inside.constLast().isEmpty();
                     });
        QCOMPARE(inside, QStringList({QString(), u"OK"_s}));
        if (closed)
            f.reset();
        QTRY_VERIFY(reader.answered());
        QCOMPARE(reader.answers().constFirst(), answer);
        QCOMPARE(clicks, 0);
    }

    // A press (an action, the focus) that opens a modal window is answered as the window opens:
    // the caller's wait ends with the press, not with the window. The press is carried out as
    // before, once.
    void aPressIsAnsweredBeforeItsWindowCloses_data()
    {
        QTest::addColumn<QString>("request");
        QTest::newRow("a tool button's action") << u"DoAction"_s;
        QTest::newRow("the focus, taken from a box that asks as it is left") << u"GrabFocus"_s;
    }
    void aPressIsAnsweredBeforeItsWindowCloses()
    {
        QFETCH(QString, request);
        Form f;
        auto *opener = new QToolButton(&f);
        f.layout()->addWidget(opener);
        f.show();
        QVERIFY(test::activate(&f));
        QDialog window(&f);
        int opened = 0;
        const auto open = [&] {
            ++opened;
            window.exec();
        };
        connect(opener, &QToolButton::clicked, this, open);
        f.name->setFocus();
        QTRY_VERIFY(f.name->hasFocus());
        const test::OnceOnEvent asks(f.name, QEvent::FocusOut, open, [&] { return request == u"GrabFocus"; });
        test::ScreenReader reader;
        QVERIFY(reader.connected());
        test::inModal([&](QWidget *w) {
            QCOMPARE(w, &window);
            QTRY_VERIFY(reader.answered());
            QCOMPARE(reader.answers(), QStringList{u"true"_s});
            window.reject();
        });
        if (request == u"DoAction")
            reader.send({test::ScreenReader::press(opener)});
        else
            reader.send({test::ScreenReader::callOn(f.path, u"org.a11y.atspi.Component"_s, request, {})});
        QTRY_COMPARE(opened, 1);
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(reader.answers(), QStringList{u"true"_s});
    }

    // The path boxes of the restore and import windows are the program's to fill: a screen reader
    // changes nothing in them by any edit.
    void readOnlyPathBoxesTakeNoText_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("restore") << true;
        QTest::newRow("import") << false;
    }
    void readOnlyPathBoxesTakeNoText()
    {
        QFETCH(bool, restore);
        test::TempProgramFolder folder;
        std::unique_ptr<VDialog> window;
        if (restore)
            window = std::make_unique<frmRestaurarCopiaSeguranca>();
        else
            window = std::make_unique<frmImportacao>();
        window->show();
        QVERIFY(test::activate(window.get()));
        const QString chosen = folder.path(restore ? u"Rur.Bkp"_s : u"RUR.TXT"_s);
        m_services.files.answers << chosen;
        test::click(window.get(), "CmdProcurar");
        auto *box = test::child<QLineEdit>(window.get(), "File1");
        QCOMPARE(box->text(), QDir::toNativeSeparators(chosen));

        test::ScreenReader reader;
        QVERIFY(reader.connected());
        const QString editable = u"org.a11y.atspi.EditableText"_s;
        reader.send({test::ScreenReader::setText(box, u"/tmp/outro.bkp"_s),
                     test::ScreenReader::callOn(box, editable, u"InsertText"_s, {0, u"X"_s, 1}),
                     test::ScreenReader::callOn(box, editable, u"DeleteText"_s, {0, 3}),
                     test::ScreenReader::callOn(box, editable, u"CutText"_s, {0, 3}),
                     test::ScreenReader::callOn(box, editable, u"PasteText"_s, {0})});
        QTRY_VERIFY(reader.answered());
        QCOMPARE(reader.answers(), QStringList(5, dbusError("AccessDenied")));
        QCOMPARE(box->text(), QDir::toNativeSeparators(chosen));
    }

    // While an item window browses its fields take no input: a screen reader's text goes nowhere,
    // and Alterar and the save then keep the stored values. While it edits, its list takes no
    // choice of another row.
    void aBrowsingWindowsFieldsTakeNoText()
    {
        test::ItemDriver d;
        d.setUp({{test::Body, 1, u"3"_s}});
        test::addItem(test::Body, 1, 1, 1, u"ANA"_s, test::PisA, u"01/01/2010"_s);
        test::addItem(test::Body, 1, 2, 2, u"BIA"_s, test::PisB, u"02/02/2010"_s);
        d.open(*pensionItemKind(u'3'), u"L"_s, 1);
        auto *name = d.get<QLineEdit>("TxtNome");
        QCOMPARE(name->text(), u"ANA"_s);
        QVERIFY(!name->isEnabled());

        test::ScreenReader reader;
        QVERIFY(reader.connected());
        reader.send({test::ScreenReader::setText(name, u"EDITADO PELO LEITOR"_s)});
        QTRY_VERIFY(reader.answered());
        QCOMPARE(reader.answers(), QStringList{dbusError("AccessDenied")});
        QCOMPARE(name->text(), u"ANA"_s);

        test::ItemDriver::press(Qt::Key_F3);
        QVERIFY(d.window->isEditing());
        QAccessibleInterface *other = QAccessible::queryAccessibleInterface(d.list())->tableInterface()->cellAt(1, 1);
        QVERIFY(other);
        const int toggle = int(other->actionInterface()->actionNames().indexOf(QAccessibleActionInterface::toggleAction()));
        QVERIFY(toggle >= 0);
        reader.send({test::ScreenReader::callOn(other, u"org.a11y.atspi.Action"_s, u"DoAction"_s, {toggle})});
        QTRY_VERIFY(reader.answered());
        QCOMPARE(reader.answers().constLast(), dbusError("AccessDenied"));
        QCOMPARE(d.list()->currentIndex().row(), 0);

        test::ItemDriver::press(Qt::Key_F2);
        QVERIFY(!d.window->isEditing());
        QCOMPARE(test::storedItem(test::Body, 1, 1).text(u"Nome"), u"ANA"_s);
        QCOMPARE(test::storedItem(test::Body, 1, 2).text(u"Nome"), u"BIA"_s);
        d.tearDown(m_services);
    }
};

QTEST_MAIN(TestAccessibilityGate)
#include "tst_accessibilitygate.moc"
