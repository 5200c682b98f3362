#include "common/database.h"
#include "common/ui/fieldchecks.h"
#include "common/ui/busyprogress.h"
#include "common/ui/commandgate.h"
#include "common/ui/desktopservices.h"
#include "common/ui/formkit.h"
#include "common/ui/windowsystemonly.h"
#include "scripted.h"
#include "screenreader.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <limits>
#include <optional>

using namespace velkor;

namespace {

// A small form: three fields and two buttons.
struct Form : VDialog {
    FieldEdit *name = new FieldEdit(this, CharFilter::Letters, true, 60);
    DateEdit *date = new DateEdit(this);
    FieldEdit *remark = new FieldEdit(this, CharFilter::FreeText, true);
    QPushButton *ok = new QPushButton(QStringLiteral("&OK"), this);
    QPushButton *back = new QPushButton(QStringLiteral("&Voltar"), this);
    int okClicks = 0;
    int backClicks = 0;
    Form()
    {
        auto *l = new QVBoxLayout(this);
        for (QWidget *w : std::initializer_list<QWidget *>{name, date, remark, ok, back})
            l->addWidget(w);
        name->setObjectName(QStringLiteral("TxtNome"));
        connect(ok, &QPushButton::clicked, this, [this] { ++okClicks; });
        connect(back, &QPushButton::clicked, this, [this] { ++backClicks; });
        clearAutoDefaults(this);
        setEscapeButton(back);
        bindKey(Qt::Key_F2, ok, KeyRule::WhenEnabled);
    }
};

// A database of its own and a statement on it that runs long enough to look inside.
struct LongStatement {
    QTemporaryDir dir;
    std::unique_ptr<Database> db = Database::open(dir.filePath(QStringLiteral("longo.mdb")), Database::OpenMode::Create);
    bool running = false;

    // Counts up to rows in the engine.
    qint64 run(int rows)
    {
        running = true;
        const ResultSet r = db->query(u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ?) "
                                      u"SELECT count(*) AS n FROM c",
                                      {rows});
        running = false;
        return r.first().number(u"n");
    }
};

// The lines a rich text breaks into at a width, as the user reads them.
QStringList linesAt(const QString &html, int width)
{
    QTextDocument doc;
    doc.setDefaultFont(QApplication::font());
    doc.setHtml(html);
    doc.setTextWidth(width);
    doc.size();  // lays the text out
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout *layout = b.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QString text = b.text().mid(line.textStart(), line.textLength());
            // Lines broken by <br> come as one block text with line separators.
            for (const QString &part : text.split(QChar::LineSeparator))
                lines << part.trimmed();
        }
    }
    return lines;
}

int columnsWidth(const QTreeView *list)
{
    int sum = 0;
    for (int c = 0; c < list->header()->count(); ++c)
        sum += list->columnWidth(c);
    return sum;
}

// Puts the real message boxes in place for the life of the object.
struct DesktopMessages {
    Services saved = services();
    DesktopMessages() { installDesktopServices(); }
    ~DesktopMessages() { services() = saved; }
};

}  // namespace

class TestFormKit : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;

private slots:
    void cleanup()
    {
        test::verifyFinished(m_services);
    }

    void enterMovesOnAndUpGoesBack()
    {
        Form f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.name->setFocus();
        QTRY_VERIFY(f.name->hasFocus());
        QTest::keyClick(f.name, Qt::Key_Return);
        QVERIFY(f.date->hasFocus());
        QTest::keyClick(f.date, Qt::Key_Enter);
        QVERIFY(f.remark->hasFocus());
        QTest::keyClick(f.remark, Qt::Key_Up);
        QVERIFY(f.date->hasFocus());
        // Left at the start of a field goes back too; inside the text it only moves the caret.
        f.remark->setFocus();
        f.remark->setText(QStringLiteral("AB"));
        f.remark->setCursorPosition(1);
        QTest::keyClick(f.remark, Qt::Key_Left);
        QVERIFY(f.remark->hasFocus());
        QTest::keyClick(f.remark, Qt::Key_Left);
        QVERIFY(f.date->hasFocus());
        // Arriving in a field selects its whole text, which starts at the beginning: Left goes back.
        QTest::keyClick(f.date, Qt::Key_Return);
        QVERIFY(f.remark->hasFocus());
        QCOMPARE(f.remark->selectedText(), QStringLiteral("AB"));
        QTest::keyClick(f.remark, Qt::Key_Left);
        QVERIFY(f.date->hasFocus());
        QCOMPARE(f.okClicks, 0);  // Enter never confirmed anything
    }

    void filtersTypedAndPastedText()
    {
        Form f;
        f.show();
        f.name->setFocus();
        test::typeText(f.name, QStringLiteral("jo4ão d'a"));
        QCOMPARE(f.name->text(), QStringLiteral("JOÃO DA"));
        QGuiApplication::clipboard()->setText(QStringLiteral("s1lva;|\"x"));
        QTest::keyClick(f.name, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.name->text(), QStringLiteral("JOÃO DASLVAX"));
        test::typeText(f.remark, QStringLiteral("art. 40, §1º; x'"));
        QCOMPARE(f.remark->text(), QStringLiteral("ART. 40, §1º X"));
    }

    // Pasted, dropped, typed and committed text loses its control and invisible characters in
    // every kind of field, meets the field's set with its accents composed, and the length limit
    // never cuts a character in two.
    void pastedControlsAndLongCharacters_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("stored");
        const QString controls = QStringLiteral("A\u0000B\rC\nD\tE\u001bF\u007fG\u0085H\u009fI");
        const QString clef = QStringLiteral("\U0001D11E");
        QTest::newRow("any: controls") << int(CharFilter::Any) << 50 << QString() << controls
                                       << QStringLiteral("ABCDEFGHI");
        QTest::newRow("free text: controls") << int(CharFilter::FreeText) << 50 << QString() << controls
                                             << QStringLiteral("ABCDEFGHI");
        QTest::newRow("letters: controls") << int(CharFilter::Letters) << 50 << QString() << controls
                                           << QStringLiteral("ABCDEFGHI");
        QTest::newRow("digits: controls") << int(CharFilter::Digits) << 50 << QString()
                                          << QStringLiteral("1\u00002\n3") << QStringLiteral("123");
        // Line and paragraph separators, a zero-width space and a byte order mark.
        const QString invisible = QStringLiteral("\u200BA\u2028B\u2029C\uFEFFD");
        QTest::newRow("any: invisible") << int(CharFilter::Any) << 50 << QString() << invisible
                                        << QStringLiteral("ABCD");
        QTest::newRow("letters: invisible") << int(CharFilter::Letters) << 50 << QString() << invisible
                                            << QStringLiteral("ABCD");
        // Format characters: direction overrides and marks, a word joiner, a soft hyphen.
        QTest::newRow("any: format characters") << int(CharFilter::Any) << 50 << QString()
                                                << QStringLiteral("\u202EA\u202CB\u200EC\u200FD\u2060E\u00ADF")
                                                << QStringLiteral("ABCDEF");
        QTest::newRow("any: right-to-left override alone") << int(CharFilter::Any) << 50 << QStringLiteral("AB")
                                                           << QStringLiteral("\u202E") << QStringLiteral("AB");
        QTest::newRow("any: byte order mark alone") << int(CharFilter::Any) << 50 << QStringLiteral("AB")
                                                    << QStringLiteral("\uFEFF") << QStringLiteral("AB");
        QTest::newRow("any: astral at the limit") << int(CharFilter::Any) << 5 << QStringLiteral("ABCD") << clef
                                                  << QStringLiteral("ABCD");
        QTest::newRow("any: astral with room") << int(CharFilter::Any) << 6 << QStringLiteral("ABCD") << clef
                                               << QStringLiteral("ABCD") + clef;
        QTest::newRow("letters: astral dropped") << int(CharFilter::Letters) << 6 << QStringLiteral("ABCD")
                                                 << clef + QStringLiteral("e") << QStringLiteral("ABCDE");
        // Accents as marks of their own (a text from a file, another program) are composed with
        // their letters first: the set holds "É", not the mark alone.
        QTest::newRow("letters: accents as marks") << int(CharFilter::Letters) << 50 << QStringLiteral("MARIA ")
                                                   << QStringLiteral("jose\u0301 conceic\u0327a\u0303o")
                                                   << QStringLiteral("MARIA JOSÉ CONCEIÇÃO");
        QTest::newRow("free text: accents as marks") << int(CharFilter::FreeText) << 50 << QString()
                                                     << QStringLiteral("ge\u0302nero") << QStringLiteral("GÊNERO");
        QTest::newRow("any: an accented letter fits composed") << int(CharFilter::Any) << 5 << QStringLiteral("ABCD")
                                                               << QStringLiteral("e\u0301") << QStringLiteral("ABCDÉ");
    }

    void pastedControlsAndLongCharacters()
    {
        QFETCH(int, filter);
        QFETCH(int, limit);
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        QFETCH(QString, stored);
        Form f;
        auto *field = new FieldEdit(&f, CharFilter(filter), true, limit);
        f.layout()->addWidget(field);
        f.show();
        field->setText(before);
        field->setFocus();
        field->end(false);
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text(), stored);
        // A drop is pasted text too.
        field->setText(before);
        auto *mime = new QMimeData;
        mime->setText(pasted);
        const QPoint at(field->width() - 2, field->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &enter);
        QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &drop);
        delete mime;
        QCOMPARE(field->text(), stored);
        // So is one key that carries the whole text, as a keyboard layout or composition sends it.
        field->setText(before);
        field->end(false);
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, pasted, Qt::NoModifier);
        QCOMPARE(field->text(), stored);
        // And an input method's committed text.
        field->setText(before);
        field->end(false);
        QInputMethodEvent commit;
        commit.setCommitString(pasted);
        QCoreApplication::sendEvent(field, &commit);
        QCOMPARE(field->text(), stored);
    }

    // A long command's window cannot be ended from the keyboard or the close box, and no
    // other window takes input while it is up.
    void busyWindowHoldsEverythingUntilTheCommandEnds()
    {
        Form f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        {
            BusyProgress busy(&f, QStringLiteral("Trabalhando..."));
            QVERIFY(busy.isVisible());
            QCOMPARE(BusyProgress::current(), &busy);
            QVERIFY(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
            QTest::keyClick(&busy, Qt::Key_Escape);
            QVERIFY(!busy.close());
            // The close box of the window beneath, as the window system reports it.
            QCloseEvent closeBox;
            QCoreApplication::sendEvent(f.windowHandle(), &closeBox);
            QVERIFY(f.isVisible());
            QTest::mouseClick(f.ok, Qt::LeftButton);
            QTest::keyClick(f.name, Qt::Key_F2);
            QTest::keyClick(f.name, Qt::Key_Escape);
            test::typeText(f.name, QStringLiteral("abc"));
            busy.setMaximum(10);
            busy.setValue(5);
            busy.setStep(QStringLiteral("Compactando…"));
            QVERIFY(busy.isVisible());
            QCOMPARE(busy.step(), QStringLiteral("Compactando…"));
            QCOMPARE(f.okClicks, 0);
            QCOMPARE(f.backClicks, 0);
            QCOMPARE(f.name->text(), QString());
        }
        QCOMPARE(BusyProgress::current(), nullptr);
        QVERIFY(!QApplication::overrideCursor());
        QTest::mouseClick(f.ok, Qt::LeftButton);
        QCOMPARE(f.okClicks, 1);
    }

    // Inside a long engine statement the progress window keeps the event dispatcher serving the
    // window system (where the window manager's ping is answered), while a click, a key or the
    // close box of another window does nothing, neither then nor once the command has ended, and
    // timers wait for the statement to end.
    void longStatementKeepsAnsweringWithoutTakingInput()
    {
        Form f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        LongStatement statement;
        bool servedInStatement = false;
        bool timerFired = false;
        bool timerInStatement = false;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this, [&] {
            timerFired = true;
            timerInStatement = statement.running;
        });
        {
            BusyProgress busy(&f, QStringLiteral("Trabalhando..."));
            BusyProgress::Watch watch(busy, *statement.db);
            // The window system reports the form moved (as when the user drags it) inside the statement.
            f.windowHandle()->setPosition(f.windowHandle()->position() + QPoint(10, 10));
            test::OnceOnEvent moved(
                &f, QEvent::Move,
                [&] {
                    servedInStatement = statement.running;
                    QTest::mouseClick(f.ok, Qt::LeftButton);
                    QTest::keyClick(f.name, Qt::Key_F2);
                    test::typeText(f.name, QStringLiteral("abc"));
                    QCloseEvent closeBox;
                    QCoreApplication::sendEvent(f.windowHandle(), &closeBox);
                    QTest::keyClick(&busy, Qt::Key_Escape);
                    QVERIFY(!busy.close());
                });
            timer.start(0);
            QCOMPARE(statement.run(2000000), qint64(2000000));
            QVERIFY(busy.isVisible());
            QVERIFY(f.isVisible());
            // Input that came after the last look, still waiting when the command ends.
            const QPointF at = QRectF(f.ok->rect()).center();
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(f.ok, new QMouseEvent(type, at, f.ok->mapToGlobal(at), Qt::LeftButton,
                                                                  Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(f.name, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier,
                                                              QStringLiteral("x")));
        }
        QVERIFY(servedInStatement);
        QTRY_VERIFY(timerFired);
        QVERIFY(!timerInStatement);
        QCoreApplication::processEvents();
        QCOMPARE(f.okClicks, 0);
        QCOMPARE(f.name->text(), QString());
        QVERIFY(f.isVisible());
    }

    // A zero-delay single shot or a queued call posted while a statement runs waits until the
    // statement has returned (its handler could use the database), then runs at the next turn
    // of the event loop.
    void postedCallsWaitForTheStatement()
    {
        Form f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        LongStatement statement;
        bool posted = false;
        QStringList ran;
        auto record = [&](const QString &call) {
            ran << call + (statement.running ? QStringLiteral(" inside") : QString());
        };
        {
            BusyProgress busy(&f, QStringLiteral("Trabalhando..."));
            // The progress window's own handler, posting the calls just before its first look.
            statement.db->setProgressHandler([&] {
                if (!posted) {
                    posted = true;
                    QTimer::singleShot(0, &f, [&] { record(QStringLiteral("single shot")); });
                    QMetaObject::invokeMethod(&f, [&] { record(QStringLiteral("queued call")); }, Qt::QueuedConnection);
                }
                busy.paintNow();
                return true;
            });
            QCOMPARE(statement.run(500000), qint64(500000));
            statement.db->setProgressHandler({});
            QVERIFY(posted);
            QCOMPARE(ran, QStringList());
        }
        QTRY_COMPARE(ran, QStringList({QStringLiteral("single shot"), QStringLiteral("queued call")}));
    }

    // A screen reader's requests are answered inside a long statement. Under a long command's
    // window it reads the window's step there, and its edits and presses in the windows beneath
    // are refused; in a statement outside a command (a wait for another program's lock) they wait
    // for the statement to end and are carried out then. Once the command is over a press acts.
    void screenReaderIsAnsweredInsideAStatement_data()
    {
        QTest::addColumn<bool>("command");
        QTest::newRow("long command") << true;
        QTest::newRow("statement outside a command") << false;
    }
    void screenReaderIsAnsweredInsideAStatement()
    {
        QFETCH(bool, command);
        Form f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        test::ScreenReader reader;
        QVERIFY(reader.connected());
        LongStatement statement;
        std::optional<BusyProgress> busy;
        QObject *read = f.ok;
        if (command) {
            busy.emplace(&f, QStringLiteral("Trabalhando..."));
            busy->setStep(QStringLiteral("Compactando…"));
            read = test::child<QLabel>(&*busy, "LblEtapa");
        } else {
            // The program finds the bridge at its first serving; calls that came before wait.
            serveWindowSystemOnly();
        }
        bool sent = false;
        bool timedOut = false;
        QStringList inside;
        QElapsedTimer since;
        since.start();
        statement.db->setProgressHandler([&] {
            if (!sent) {
                sent = true;
                reader.send({test::ScreenReader::setText(f.name, QStringLiteral("ANA")), test::ScreenReader::press(f.ok),
                             test::ScreenReader::readName(read)});
            }
            if (busy)
                busy->paintNow();
            else
                serveWindowSystemOnly();
            // Until the name read, sent last, is answered.
            if (!reader.answers().constLast().isEmpty()) {
                inside = reader.answers();
                return false;
            }
            timedOut = since.elapsed() > 15000;
            return !timedOut;
        });
        try {
            statement.run(std::numeric_limits<int>::max());
            QFAIL("the statement ran to its end");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), err::Interrupted);
        }
        statement.db->setProgressHandler({});
        QVERIFY(!timedOut);
        const QString refused = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
        if (command)
            QCOMPARE(inside, QStringList({refused, refused, QStringLiteral("Compactando…")}));
        else
            QCOMPARE(inside, QStringList({QString(), QString(), QStringLiteral("OK")}));
        QCOMPARE(f.name->text(), QString());
        QCOMPARE(f.okClicks, 0);
        busy.reset();
        QTRY_VERIFY(reader.answered());
        QCOMPARE(f.name->text(), command ? QString() : QStringLiteral("ANA"));
        QTRY_COMPARE(f.okClicks, command ? 0 : 1);
        reader.send({test::ScreenReader::press(f.ok)});
        QTRY_COMPARE(f.okClicks, command ? 1 : 2);
        QCOMPARE(f.backClicks, 0);
    }

    void storedTextIsShownAsStored()
    {
        // Values the program loads are neither filtered nor cut: only what comes into the field is.
        Form f;
        f.show();
        f.name->setMaxLength(12);
        f.name->setStoredText(QStringLiteral("Ana Maria da Silva-Souza Jr."));
        QCOMPARE(f.name->text(), QStringLiteral("Ana Maria da Silva-Souza Jr."));
        f.name->setFocus();
        f.name->end(false);
        test::typeText(f.name, QStringLiteral("x"));
        QCOMPARE(f.name->text(), QStringLiteral("Ana Maria da Silva-Souza Jr."));  // no room for more
        f.name->setStoredText(QStringLiteral("Bia-Souza"));
        f.name->end(false);
        test::typeText(f.name, QStringLiteral("a-1b"));
        QCOMPARE(f.name->text(), QStringLiteral("Bia-SouzaAB"));
        // What was taken away and what was typed over comes back whole with undo, as it was.
        f.name->setStoredText(QStringLiteral("Ana Jr."));
        f.name->selectAll();
        test::typeText(f.name, QStringLiteral("x"));
        QCOMPARE(f.name->text(), QStringLiteral("X"));
        QTest::keyClick(f.name, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.name->text(), QStringLiteral("Ana Jr."));
        f.name->end(false);
        QTest::keyClick(f.name, Qt::Key_Backspace);
        QCOMPARE(f.name->text(), QStringLiteral("Ana Jr"));
        QTest::keyClick(f.name, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.name->text(), QStringLiteral("Ana Jr."));
        QTest::keyClick(f.name, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.name->text(), QStringLiteral("Ana Jr"));
        // So does the context menu's Undo; its Paste filters as the keyboard's does.
        const auto fromMenu = [&f](const char *label) {
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(2, 2), f.name->mapToGlobal(QPoint(2, 2)));
            QCoreApplication::sendEvent(f.name, &menuKey);
            auto *menu = f.name->findChild<QMenu *>();
            QVERIFY(menu);
            const QList<QAction *> actions = menu->actions();
            const auto a = std::find_if(actions.begin(), actions.end(), [label](const QAction *action) {
                return action->text().section(u'\t', 0, 0) == QLineEdit::tr(label);
            });
            QVERIFY(a != actions.end());
            (*a)->trigger();
            menu->close();
            QTRY_VERIFY(!f.name->findChild<QMenu *>());
        };
        f.name->selectAll();
        test::typeText(f.name, QStringLiteral("y"));
        QCOMPARE(f.name->text(), QStringLiteral("Y"));
        fromMenu("&Undo");
        QCOMPARE(f.name->text(), QStringLiteral("Ana Jr"));
        QGuiApplication::clipboard()->setText(QStringLiteral(" s.\u202Ea"));
        f.name->end(false);
        fromMenu("&Paste");
        QCOMPARE(f.name->text(), QStringLiteral("Ana Jr SA"));
        // Taking characters away by any route leaves the others as they are.
        f.name->setStoredText(QStringLiteral("Ana Jr."));
        f.name->setText(QStringLiteral("Ana Jr"));
        QCOMPARE(f.name->text(), QStringLiteral("Ana Jr"));
        QAccessible::queryAccessibleInterface(f.name)->editableTextInterface()->deleteText(0, 4);
        QCOMPARE(f.name->text(), QStringLiteral("Jr"));
        f.name->clear();
        test::typeText(f.name, QStringLiteral("ana maria da silva"));
        QCOMPARE(f.name->text(), QStringLiteral("ANA MARIA DA"));
    }

    // Text that comes into a field by any route other than the program's loading of a stored
    // value meets the field's rule as typed text does: the accessibility interface (a screen
    // reader's SetTextContents and InsertText, its value text), and the line edit's own setText,
    // insert and paste. What it brings loses the characters outside the field's set and the
    // format characters, becomes capitals where the field takes capitals, and gets only the room
    // the length limit leaves; what the field held stays as it was. A text an accessibility client
    // gives in place of the whole (SetTextContents, the value text) is all brought, letters the
    // stored value had included.
    void everyRouteInMeetsTheFieldsRule_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("allowed");  // the set of a field of its own
        QTest::addColumn<bool>("upper");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("held");     // loaded as stored
        QTest::addColumn<QString>("brought");  // put after it
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("replaced");  // held + brought given in place of the whole
        const QString none;
        QTest::newRow("digits") << int(CharFilter::Digits) << none << false << 8 << QStringLiteral("12")
                                << QStringLiteral("3a\u202E4 5-") << QStringLiteral("12345") << QStringLiteral("12345");
        QTest::newRow("letters in capitals") << int(CharFilter::Letters) << none << true << 60
                                             << QStringLiteral("Ana Jr.")
                                             << QStringLiteral(" da silva\u202E1'\u200B") << QStringLiteral("Ana Jr. DA SILVA")
                                             << QStringLiteral("ANA JR DA SILVA");
        // "maria" stored, "maria maria" given: the stored letters where they coincide are new too.
        QTest::newRow("a new text coinciding with the stored one")
            << int(CharFilter::Letters) << none << true << 60 << QStringLiteral("maria") << QStringLiteral(" maria")
            << QStringLiteral("maria MARIA") << QStringLiteral("MARIA MARIA");
        QTest::newRow("free text in capitals") << int(CharFilter::FreeText) << none << true << 50 << QString()
                                               << QStringLiteral("art. 40; §1º\u2066\"x") << QStringLiteral("ART. 40 §1ºX")
                                               << QStringLiteral("ART. 40 §1ºX");
        QTest::newRow("a set of its own in capitals")
            << int(CharFilter::Custom) << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz ") << true
            << 60 << QString() << QStringLiteral("prefeitura de \u202Euti\u202C.") << QStringLiteral("PREFEITURA DE UTI")
            << QStringLiteral("PREFEITURA DE UTI");
        QTest::newRow("anything, as given") << int(CharFilter::Any) << none << false << 50 << QStringLiteral("a")
                                            << QStringLiteral("b;C\u202E\u2028d\u00AD") << QStringLiteral("ab;Cd")
                                            << QStringLiteral("ab;Cd");
        QTest::newRow("the length limit") << int(CharFilter::Any) << none << false << 10 << QStringLiteral("ABCDEFGH")
                                          << QStringLiteral("i\u202Ejkl") << QStringLiteral("ABCDEFGHij")
                                          << QStringLiteral("ABCDEFGHij");
        QTest::newRow("a character of two halves at the limit")
            << int(CharFilter::Any) << none << false << 6 << QStringLiteral("ABCD")
            << QStringLiteral("E\U0001D11E") << QStringLiteral("ABCDE") << QStringLiteral("ABCDE");
        // A letter and its accent are one character: cut before both (no letter has this accent
        // composed with it).
        QTest::newRow("a letter and its accent at the limit")
            << int(CharFilter::Any) << none << false << 5 << QStringLiteral("ABCD")
            << QStringLiteral("Q\u0301") << QStringLiteral("ABCD") << QStringLiteral("ABCD");
        // Composed, the letter and its accent take one place: it fits.
        QTest::newRow("a letter and its accent composed at the limit")
            << int(CharFilter::Any) << none << false << 5 << QStringLiteral("ABCD")
            << QStringLiteral("E\u0301") << QStringLiteral("ABCDÉ") << QStringLiteral("ABCDÉ");
        // The set holds "É", not the mark alone: the accent is kept, composed with its letter.
        QTest::newRow("letters with their accents as marks")
            << int(CharFilter::Letters) << none << true << 60 << QStringLiteral("Maria")
            << QStringLiteral(" jose\u0301 conceic\u0327a\u0303o") << QStringLiteral("Maria JOSÉ CONCEIÇÃO")
            << QStringLiteral("MARIA JOSÉ CONCEIÇÃO");
        QTest::newRow("a set of its own, accents as marks")
            << int(CharFilter::Custom) << QStringLiteral("acdejmorsâãé ") << true << 60 << QString() << QStringLiteral("ca\u0302mara de sa\u0303o jose\u0301")
            << QStringLiteral("CÂMARA DE SÃO JOSÉ") << QStringLiteral("CÂMARA DE SÃO JOSÉ");
        QTest::newRow("a stored value beyond the limit") << int(CharFilter::Letters) << none << true << 5
                                                         << QStringLiteral("Maria José") << QStringLiteral("x")
                                                         << QStringLiteral("Maria José") << QStringLiteral("MARIA");
    }

    void everyRouteInMeetsTheFieldsRule()
    {
        QFETCH(int, filter);
        QFETCH(QString, allowed);
        QFETCH(bool, upper);
        QFETCH(int, limit);
        QFETCH(QString, held);
        QFETCH(QString, brought);
        QFETCH(QString, result);
        QFETCH(QString, replaced);
        Form f;
        auto *field = new FieldEdit(&f, CharFilter(filter), upper, limit);
        if (!allowed.isEmpty())
            field->setAllowed(allowed, upper);
        f.layout()->addWidget(field);
        f.show();
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
        QVERIFY(accessible);
        // A line edit offers its text to accessibility clients through these interfaces alone.
        QVERIFY(accessible->textInterface());
        QVERIFY(accessible->editableTextInterface());
        QVERIFY(!accessible->valueInterface());
        const QString whole = held + brought;
        const std::tuple<const char *, std::function<void()>, QString> routes[] = {
            {"SetTextContents", [&] { test::setTextAccessibly(field, whole); }, replaced},
            {"InsertText", [&] { test::insertTextAccessibly(field, int(held.size()), brought); }, result},
            {"replaceText at the end",
             [&] { accessible->editableTextInterface()->replaceText(int(held.size()), int(held.size()), brought); },
             result},
            {"the value text", [&] { accessible->setText(QAccessible::Value, whole); }, replaced},
            {"setText", [&] { field->setText(whole); }, result},
            {"insert", [&] {
                 field->end(false);
                 field->insert(brought);
             }, result},
            {"the paste slot", [&] {
                 QGuiApplication::clipboard()->setText(brought);
                 field->end(false);
                 QMetaObject::invokeMethod(field, "paste");
             }, result},
        };
        for (const auto &[route, bring, expected] : routes) {
            field->setStoredText(held);
            QCOMPARE(field->text(), held);
            bring();
            QVERIFY2(field->text() == expected, qPrintable(QStringLiteral("%1 gave \"%2\"").arg(QLatin1String(route), field->text())));
        }
    }

    // A long text the program puts in a box shows from its first character, and so does one
    // the user typed once the focus leaves the box; while typing, the caret stays where it is.
    void boxesShowTheirTextFromItsStart()
    {
        Form f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        const QString name = QStringLiteral("MARIA APARECIDA DE ASSUNÇÃO GONÇALVES DOS SANTOS FERREIRA LI");
        f.name->setText(name);
        QCOMPARE(f.name->cursorPosition(), 0);
        f.remark->setFocus();
        QTRY_VERIFY(f.remark->hasFocus());
        f.remark->setText(name);  // filled while it has the focus
        QCOMPARE(f.remark->cursorPosition(), 0);
        f.remark->clear();
        test::typeText(f.remark, name);
        QCOMPARE(f.remark->cursorPosition(), int(name.size()));
        QTest::keyClick(f.remark, Qt::Key_Tab);
        QTRY_VERIFY(!f.remark->hasFocus());
        QCOMPARE(f.remark->cursorPosition(), 0);
        QCOMPARE(f.remark->text(), name);
    }

    // Spare room of a list goes to the widest of its text columns (shared among equals), again
    // when a scroll bar takes room; a width the user drags stays.
    void listColumnsFillTheList()
    {
        QTreeWidget list;
        list.setColumnCount(4);
        list.resize(500, 200);
        list.header()->setStretchLastSection(false);
        for (int c = 0; c < 4; ++c)
            list.setColumnWidth(c, c == 0 ? 60 : 100);
        fitColumns(&list, {1, 2});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const int spare = list.viewport()->width() - 360;
        QTRY_COMPARE(columnsWidth(&list), list.viewport()->width());
        QCOMPARE(list.columnWidth(0), 60);
        QCOMPARE(list.columnWidth(3), 100);
        QVERIFY(qAbs(list.columnWidth(1) - list.columnWidth(2)) <= 1);
        QCOMPARE(list.columnWidth(1) + list.columnWidth(2), 200 + spare);
        for (int i = 0; i < 40; ++i)
            new QTreeWidgetItem(&list, QStringList{QString::number(i)});
        QTRY_VERIFY(list.verticalScrollBar()->isVisible());
        QTRY_COMPARE(columnsWidth(&list), list.viewport()->width());
        QVERIFY(!list.horizontalScrollBar()->isVisible());
        list.header()->resizeSection(0, 90);  // as the user drags it
        list.resize(560, 200);
        QTRY_COMPARE(columnsWidth(&list), list.viewport()->width());
        QCOMPARE(list.columnWidth(0), 90);
    }

    // A file path in a message stands whole on a line of its own, never broken after a "/",
    // however narrow the box.
    void pathsStandWholeOnTheirOwnLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("read");  // the text as it reads, line by line
        const QString folder = QStringLiteral("/home/ana/Meus Documentos/velkor/programa");
        const QString backup = folder + QStringLiteral("/Rur.Bkp");
        QTest::newRow("backup notice") << QStringLiteral("Uma cópia será gravada em: ") + backup
                                              + QStringLiteral("\n\nRecomendável: Guarde o arquivo.")
                                       << backup
                                       << QStringLiteral("Uma cópia será gravada em:\n") + backup
                                              + QStringLiteral("\n\nRecomendável: Guarde o arquivo.");
        QTest::newRow("delivery") << QStringLiteral("Nome do arquivo: RevEzeda.VRD\nEstá gravado em: ") + folder
                                  << folder
                                  << QStringLiteral("Nome do arquivo: RevEzeda.VRD\nEstá gravado em:\n") + folder;
        QTest::newRow("quoted") << QStringLiteral("A pasta do programa \"") + folder
                                       + QStringLiteral("\" não permite gravação. O sistema será finalizado.")
                                << u'"' + folder + u'"'
                                << QStringLiteral("A pasta do programa\n\"") + folder
                                       + QStringLiteral("\"\nnão permite gravação. O sistema será finalizado.");
        // The stop or colon after a path stays on its line; the sentence goes on afresh.
        const QString working = u'"' + folder + QStringLiteral("/rur.mdb\"");
        QTest::newRow("colon after the path")
            << QStringLiteral("Erro: 3026 - Não há espaço no disco para gravar o arquivo ") + working
                   + QStringLiteral(": libere espaço no disco e tente novamente.\nNenhuma informação foi restaurada.")
            << working + u':'
            << QStringLiteral("Erro: 3026 - Não há espaço no disco para gravar o arquivo\n") + working
                   + QStringLiteral(":\nlibere espaço no disco e tente novamente.\nNenhuma informação foi restaurada.");
        QTest::newRow("stop after the path")
            << QStringLiteral("3043 - Erro de leitura ou gravação no disco no arquivo ") + working
                   + QStringLiteral(". Nada foi importado.")
            << working + u'.'
            << QStringLiteral("3043 - Erro de leitura ou gravação no disco no arquivo\n") + working
                   + QStringLiteral(".\nNada foi importado.");
    }
    void pathsStandWholeOnTheirOwnLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, path);
        QFETCH(QString, read);
        const QString shown = textWithPathsOnTheirLines(text);
        QVERIFY(Qt::mightBeRichText(shown));
        QTextDocument doc;
        doc.setHtml(shown);
        QCOMPARE(doc.toPlainText(), read);
        for (int width : {120, 300, 900}) {
            const QStringList lines = linesAt(shown, width);
            QVERIFY2(lines.contains(path), qPrintable(lines.join(u'|')));
        }
        QCOMPARE(textWithPathsOnTheirLines(QStringLiteral("Sem caminho: 1/2 e a/b.")),
                 QStringLiteral("Sem caminho: 1/2 e a/b."));
    }

    // The real message box: centred on the window it belongs to even before that is shown, as
    // wide as its title, no minimise or maximise button.
    void messageBoxesArePlacedAndTitledToBeRead()
    {
        DesktopMessages desktop;
        QWidget main;
        main.resize(900, 600);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        Form notShownYet;
        notShownYet.setParent(&main, notShownYet.windowFlags());
        const QString title = QStringLiteral("Velkor - Planilha de REFORMA/TRANSFERÊNCIA PARA A RESERVA");
        test::inModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            QTRY_VERIFY(box->isVisible());
            QVERIFY((box->frameGeometry().center() - main.frameGeometry().center()).manhattanLength() <= 4);
            QVERIFY(box->width() >= titleWidth(title));
            const Qt::WindowFlags flags = box->windowFlags();
            QVERIFY(flags & Qt::CustomizeWindowHint);
            QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            box->button(QMessageBox::Cancel) ? box->button(QMessageBox::Cancel)->click()
                                             : box->buttons().constLast()->click();
        });
        QCOMPARE(showMessage(QStringLiteral("Essa Planilha é de uso exclusivo da ZEZAVAD ERORERI."), title,
                             Icon::Information, Buttons::OkCancel, 0, &notShownYet),
                 Answer::Cancel);
        // A path in the text is shown as rich text with the path kept whole.
        test::inModal([](QWidget *w) {
            auto *label = w->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            QCOMPARE(label->textFormat(), Qt::RichText);
            QVERIFY(linesAt(label->text(), 100).contains(QStringLiteral("/tmp/velkor/RevEzeda.VRD")));
            qobject_cast<QMessageBox *>(w)->buttons().constFirst()->click();
        });
        showMessage(QStringLiteral("Está gravado em: /tmp/velkor/RevEzeda.VRD"), {}, Icon::Information, Buttons::Ok, 0,
                    &main);
    }

    // What is centred on a window just shown waits until it stands where it is shown.
    void waitsUntilAWindowIsPlaced()
    {
        QWidget w;
        w.resize(300, 200);
        w.show();
        waitUntilPlaced(&w);
        QVERIFY(w.windowHandle()->isExposed());
        QWidget hidden;
        waitUntilPlaced(&hidden);  // nothing to wait for
        waitUntilPlaced(nullptr);
    }

    // A dialog opens with its keyboard focus shown, before any Tab.
    void focusIsShownFromTheStart()
    {
        Form f;
        QTimer::singleShot(0, &f, [&] {
            f.ok->setFocus();
            QTRY_VERIFY(f.ok->hasFocus());
            QStyleOption o;
            o.initFrom(f.ok);
            QVERIFY(o.state & QStyle::State_KeyboardFocusChange);
            f.reject();
        });
        f.runModal();
    }

    void emptyDateBoxIsTypedFromItsStart()
    {
        Form f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // A click in the middle of the empty box, then from the keyboard.
        QTest::mouseClick(f.date, Qt::LeftButton, {}, QPoint(f.date->width() / 2, f.date->height() / 2));
        QTRY_VERIFY(f.date->hasFocus());
        QTRY_COMPARE(f.date->cursorPosition(), 0);
        test::typeText(f.date, QStringLiteral("15032010"));
        QCOMPARE(f.date->maskText(), QStringLiteral("15/03/2010"));
        f.date->setMaskText(QString());
        f.name->setFocus();
        QTest::keyClick(f.name, Qt::Key_Return);
        QTRY_VERIFY(f.date->hasFocus());
        QTRY_COMPARE(f.date->cursorPosition(), 0);
        test::typeText(f.date, QStringLiteral("01022011"));
        QCOMPARE(f.date->maskText(), QStringLiteral("01/02/2011"));
    }

    void maskedDateEmptyText()
    {
        Form f;
        QCOMPARE(f.date->maskText(), QStringLiteral("__/__/____"));
        QVERIFY(f.date->isBlank());
        f.date->setFocus();
        QTest::keyClicks(f.date, QStringLiteral("1503"));
        QCOMPARE(f.date->maskText(), QStringLiteral("15/03/____"));
        QVERIFY(!f.date->isBlank());
        f.date->setMaskText(QStringLiteral("01/12/2011"));
        QCOMPARE(f.date->maskText(), QStringLiteral("01/12/2011"));
        f.date->setMaskText(QString());
        QVERIFY(f.date->isBlank());
        // Its mask is its rule by every route: an accessibility client's text keeps its digits.
        test::setTextAccessibly(f.date, QStringLiteral("0\u202E2/x12/2011"));
        QCOMPARE(f.date->maskText(), QStringLiteral("02/12/2011"));
    }

    // A date box's accessible text is the text it shows, prompts and separators included: its
    // length, its caret and every read at the caret speak of that text, and an edit by offsets into
    // it is typed there, over the prompts, as keys type.
    void aDateBoxReadsAsItShows_data()
    {
        QTest::addColumn<QString>("shown");  // before the edit
        QTest::addColumn<QString>("edit");   // "insert at text", "delete from to", "replace from to text", "whole text"
        QTest::addColumn<QString>("after");
        const QString blank = QStringLiteral("__/__/____");
        const QString full = QStringLiteral("15/06/2023");
        QTest::newRow("empty") << blank << QString() << blank;
        QTest::newRow("filled") << full << QString() << full;
        QTest::newRow("the month typed into an empty date") << blank << QStringLiteral("insert 3 07") << QStringLiteral("__/07/____");
        QTest::newRow("the year typed into an empty date") << blank << QStringLiteral("insert 6 2023") << QStringLiteral("__/__/2023");
        QTest::newRow("the month deleted") << full << QStringLiteral("delete 3 5") << QStringLiteral("15/__/2023");
        QTest::newRow("the day replaced") << full << QStringLiteral("replace 0 2 01") << QStringLiteral("01/06/2023");
        QTest::newRow("a whole date") << blank << QStringLiteral("whole 15062023") << full;
        QTest::newRow("a whole empty text") << full << QStringLiteral("whole") << blank;
    }
    void aDateBoxReadsAsItShows()
    {
        QFETCH(QString, shown);
        QFETCH(QString, edit);
        QFETCH(QString, after);
        Form f;
        f.show();
        QVERIFY(test::activate(&f));
        f.date->setMaskText(shown == u"__/__/____" ? QString() : shown);
        QCOMPARE(f.date->maskText(), shown);
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(f.date);
        QAccessibleTextInterface *text = box->textInterface();
        QVERIFY(text && box->editableTextInterface());
        const QStringList e = edit.split(u' ');
        if (e.constFirst() == u"insert")
            box->editableTextInterface()->insertText(e.at(1).toInt(), e.at(2));
        else if (e.constFirst() == u"delete")
            box->editableTextInterface()->deleteText(e.at(1).toInt(), e.at(2).toInt());
        else if (e.constFirst() == u"replace")
            box->editableTextInterface()->replaceText(e.at(1).toInt(), e.at(2).toInt(), e.at(3));
        else if (e.constFirst() == u"whole")
            box->setText(QAccessible::Value, e.value(1));
        QCOMPARE(f.date->maskText(), after);
        QCOMPARE(box->text(QAccessible::Value), after);
        QCOMPARE(text->characterCount(), int(after.size()));
        QCOMPARE(text->text(0, text->characterCount()), after);
        // The caret moved over the whole box, and the character at it read there.
        for (int place = 0; place <= after.size(); ++place) {
            f.date->setCursorPosition(place);
            const int caret = text->cursorPosition();
            QCOMPARE(caret, f.date->cursorPosition());
            int start = -1;
            int end = -1;
            QCOMPARE(text->textAtOffset(caret, QAccessible::CharBoundary, &start, &end), after.mid(caret, 1));
            if (caret < after.size())
                QCOMPARE(start, caret);
            QVERIFY2(caret == after.size() || !text->characterRect(caret).isEmpty(), qPrintable(QString::number(caret)));
        }
    }

    // A long field's characters, walked one by one as the bridge reads a range's extents, are
    // placed as the field's line lays them out, and the walk costs in proportion to the text:
    // 30,000 characters (near a line edit's most) well within seconds (each character used to be
    // measured from the text's start: 10,000 took half a minute).
    void aLongFieldsCharactersArePlacedInOneWalk()
    {
        Form f;
        f.show();
        QVERIFY(test::activate(&f));
        QString remark;
        for (int i = 0; remark.size() < 30000; ++i)
            remark += QStringLiteral("OBSERVAÇÃO %1 ").arg(i);
        remark.truncate(30000);
        f.remark->setStoredText(remark);
        f.remark->setCursorPosition(0);
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(f.remark)->textInterface();
        QCOMPARE(text->characterCount(), int(remark.size()));
        QList<QRect> places;
        const QDeadlineTimer bound(5000);
        for (int i = 0; i < remark.size() && !bound.hasExpired(); ++i)
            places << text->characterRect(i);
        QCOMPARE(places.size(), remark.size());
        // Each character where the whole line puts it, next to the one before.
        QTextLayout line(remark, f.remark->font());
        line.beginLayout();
        line.createLine();
        line.endLayout();
        for (int i = 0; i < remark.size(); i += 997) {
            const qreal expected = line.lineAt(0).cursorToX(i) - line.lineAt(0).cursorToX(0);
            const int got = places.at(i).left() - places.constFirst().left();
            QVERIFY2(qAbs(got - expected) <= 1 + expected / 500, qPrintable(QStringLiteral("%1: %2, not %3").arg(i).arg(got).arg(expected)));
            QVERIFY(!places.at(i).isEmpty());
            if (i > 0)
                QVERIFY(qAbs(places.at(i).left() - places.at(i - 1).right() - 1) <= 1);
        }
    }

    void dateChecksShowTheirMessage()
    {
        Form f;
        f.show();
        f.date->setMaskText(QStringLiteral("01/13/2010"));
        m_services.messages.expect(QStringLiteral("data ruim"));
        QCOMPARE(ValidacaoData(f.date, QStringLiteral("data ruim")), QStringLiteral("1"));
        QCOMPARE(m_services.messages.shown.last().title, QStringLiteral("Atenção"));
        QCOMPARE(m_services.messages.shown.last().icon, Icon::Critical);
        QTRY_VERIFY(f.date->hasFocus());
        f.date->setMaskText(QStringLiteral("31/12/2099"));
        QCOMPARE(ValidacaoData(f.date, QStringLiteral("data ruim")), QString());
        QCOMPARE(ValidacaoData2(f.date, QStringLiteral("data ruim")), QString());
        f.date->setMaskText(QStringLiteral("01/01/2100"));
        m_services.messages.expect(QStringLiteral("data ruim"));
        QCOMPARE(ValidacaoData2(f.date, QStringLiteral("data ruim")), QStringLiteral("1"));
    }

    void oneEscapeRunsOnceAndKeysRespectEnabling()
    {
        Form f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.name->setFocus();
        QTest::keyClick(f.name, Qt::Key_Escape);
        QCOMPARE(f.backClicks, 1);
        QTest::keyClick(f.name, Qt::Key_F2, Qt::ShiftModifier);
        QCOMPARE(f.okClicks, 1);
        f.ok->setEnabled(false);
        QTest::keyClick(f.name, Qt::Key_F2);
        QCOMPARE(f.okClicks, 1);
        QVERIFY(f.isVisible());  // Esc never closed the window by itself
    }

    // A command starts only from the window that takes input, and not while a command of that
    // window runs, however the request comes; the same request starts it once neither holds.
    void commandsStartOnlyFromTheWindowTakingInput_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("underModal");  // a modal window is over it; else its own command runs
        for (const char *route : {"click", "function key", "function key's action", "accessibility press", "queued click"}) {
            QTest::addRow("%s, under a modal window", route) << QString::fromLatin1(route) << true;
            QTest::addRow("%s, during its own command", route) << QString::fromLatin1(route) << false;
        }
    }
    void commandsStartOnlyFromTheWindowTakingInput()
    {
        QFETCH(QString, route);
        QFETCH(bool, underModal);
        VDialog f;
        auto *button = new QPushButton(QStringLiteral("&Executar"), &f);
        int clicks = 0;  // requests that reached the button
        int runs = 0;    // commands that started
        std::function<void()> duringRun;
        connect(button, &QAbstractButton::clicked, this, [&clicks] { ++clicks; });
        const std::function<void()> command = [&] {
            ++runs;
            if (duringRun)
                std::exchange(duringRun, {})();
        };
        connectCommand(button, &f, command);
        f.bindKey(Qt::Key_F3, button, VDialog::KeyRule::WhenEnabled);
        f.bindKey(Qt::Key_F4, command);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        auto request = [&] {
            if (route == u"function key's action") {
                // No button between the key and its command: the key is delivered at once.
                QTest::keyClick(&f, Qt::Key_F4);
                ++clicks;
                return;
            }
            const int before = clicks;
            if (route == u"click")
                QTest::mouseClick(button, Qt::LeftButton);
            else if (route == u"function key")
                QTest::keyClick(&f, Qt::Key_F3);
            else if (route == u"accessibility press")
                QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
                    QAccessibleActionInterface::pressAction());
            else
                QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
            QTRY_COMPARE(clicks, before + 1);
        };

        if (underModal) {
            QDialog modal;
            modal.setModal(true);
            modal.show();
            QVERIFY(QTest::qWaitForWindowExposed(&modal));
            request();
            QCOMPARE(runs, 0);
        } else {
            duringRun = request;
            button->click();
            QCOMPARE(clicks, 2);
            QCOMPARE(runs, 1);
        }
        const int before = runs;
        request();
        QCOMPARE(runs, before + 1);
    }

    void toolTipsStopAtAMissingControl()
    {
        Form f;  // has TxtNome only
        m_services.messages.expect(QStringLiteral("Falha ao carregar ToolTip"));
        CarregaToolTip(&f);
        QCOMPARE(f.name->toolTip(), QStringLiteral("Ao informar 'Nome do Servidor/Funcionário' evitar abreviaturas."));
        QCOMPARE(m_services.messages.shown.last().icon, Icon::Critical);
    }

    void modalRunnerSurvivesHiding()
    {
        Form list;
        bool innerRan = false;
        bool stillRunningWhileHidden = false;
        QTimer::singleShot(0, &list, [&] {
            list.hide();
            Form header;
            QTimer::singleShot(0, &header, [&] {
                stillRunningWhileHidden = list.isRunning() && !list.isVisible();
                QVERIFY(QApplication::activeModalWidget() == &header);
                header.accept();
            });
            header.runModal();
            innerRan = true;
            list.show();
            QTimer::singleShot(0, &list, [&] {
                QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget *>(&list));
                list.reject();
            });
        });
        QCOMPARE(list.runModal(), int(QDialog::Rejected));
        QVERIFY(innerRan);
        QVERIFY(stillRunningWhileHidden);
    }
};

QTEST_MAIN(TestFormKit)
#include "tst_formkit.moc"
