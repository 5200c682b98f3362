// A window the main window opens through the accessible press of a toolbar button or menu entry
// (a screen reader's, voice control's or switch access's DoAction) runs inside that press's
// request, and so does a message box answered by its buttons' actions. Such windows take the
// user's clicks and keys, and the program's own selections, as a window opened by a click does;
// a screen reader's own choice of a row in them still does what a click on it does; and a list
// behind a modal window takes no row choice, as it takes no click.
#include "deliveryfixture.h"
#include "itemdriver.h"
#include "listrows.h"
#include "scripted.h"
#include "screenreader.h"
#include "terminationfixture.h"
#include "windows.h"
#include "worksheetfixture.h"

#include "common/ui/desktopservices.h"
#include "delivery/frmEnviar1.h"
#include "shell/MDIPrincipal.h"
#include "shell/startup.h"
#include "worksheets/retirement/retirementkinds.h"
#include "worksheets/worksheetlist.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace velkor;
using namespace Qt::StringLiterals;
using test::Body;

namespace {

QStringList L(std::initializer_list<const char *> texts)
{
    return test::strs(texts);
}

// The ways a window of the main window is opened: a click on its toolbar button, or the accessible
// press of that button or of its menu entry.
const char *const Openings[] = {"click", "toolbar press", "menu press"};

// A command of the main window: its toolbar button and its menu entry.
struct Command {
    QString button;
    QString entry;
    QString window;
};

// An entry as an item of its menu or of the menu bar.
QAccessibleInterface *menuItem(QAction *entry)
{
    for (QObject *o : entry->associatedObjects()) {
        QAccessibleInterface *menu = o->isWidgetType() && (qobject_cast<QMenu *>(o) || qobject_cast<QMenuBar *>(o))
                                         ? QAccessible::queryAccessibleInterface(o)
                                         : nullptr;
        for (int i = 0; menu && i < menu->childCount(); ++i) {
            if (menu->child(i)->object() == entry)
                return menu->child(i);
        }
    }
    return nullptr;
}

// The rows of a list that are selected, in the list's order.
QList<int> selectedRows(const QAbstractItemView *list)
{
    QList<int> rows;
    for (const QModelIndex &i : list->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// "kind/exercise" of the ticked rows of the delivery list, in its order.
QStringList ticked(QTreeWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        if (row->checkState(0) == Qt::Checked)
            rows << frmEnviar1::rowKind(row) + u'/' + row->text(1);
    }
    return rows;
}

QString closingMessage()
{
    return u"Encaminhar o arquivo abaixo ao VORDA.\n\nNome do arquivo: RevEzeda.VRD\nEstá gravado em: "_s
           + QDir::toNativeSeparators(ProgramFolder::root());
}

// The program's own message boxes, with every other service left as the test has it.
struct RealMessageBoxes {
    Services saved = services();
    RealMessageBoxes()
    {
        installDesktopServices();
        MessageService *boxes = services().messages;
        services() = saved;
        services().messages = boxes;
    }
    ~RealMessageBoxes() { services() = saved; }
};

}  // namespace

class TestPressedWindows : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    std::unique_ptr<test::SeededFolder> m_folder;
    std::unique_ptr<test::ScreenReader> m_reader;

    // Whether the screen reader's last call has its answer.
    bool lastAnswered() const { return !m_reader->answers().constLast().isEmpty(); }

    // One step of the user's on a list: "click 2", "Ctrl+click 2", "Shift+click 2" (on the row's
    // first cell, clear of any tick box), a key ("Space", "Home", "Shift+Down"), or the screen
    // reader's "Toggle 2" of the row's first cell.
    void step(QAbstractItemView *list, const QString &what)
    {
        const QString action = what.section(u' ', 0, 0);
        const int row = what.section(u' ', 1).toInt();
        if (action.endsWith(u"click")) {
            const QKeySequence modifiers(action.chopped(u"click"_s.size()) + u'A');
            const QRect cell = list->visualRect(list->model()->index(row, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers[0].keyboardModifiers(),
                              QPoint(cell.left() + cell.width() * 2 / 3, cell.center().y()));
        } else if (action == u"Toggle") {
            m_reader->send({test::ScreenReader::toggle(test::ScreenReader::cell(list, row))});
            QTRY_VERIFY(lastAnswered());
        } else {
            const QKeyCombination key = QKeySequence(action)[0];
            QVERIFY(key.key() != Qt::Key_unknown);
            QTest::keyClick(list, key.key(), key.keyboardModifiers());
        }
    }

    // Opens the main window's command the way given, and runs act on its window once it is up
    // (act ends it); returns when the command is over, the press answered.
    void openFromMainWindow(const QString &opening, const Command &command, const std::function<void(QWidget *)> &act)
    {
        state().MDIAtivado = true;
        MDIPrincipal main;
        main.show();
        main.MDIForm_Activate();
        QVERIFY(test::activate(&main));
        QWidget *button = main.findChild<QToolBar *>()->widgetForAction(main.button(command.button));
        QVERIFY(button->isEnabled());
        bool acted = false;
        test::whenModal(command.window, [&](QWidget *w) {
            acted = true;
            act(w);
        });
        if (opening == u"click") {
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            QAccessibleInterface *pressed = opening == u"toolbar press" ? QAccessible::queryAccessibleInterface(button)
                                                                        : menuItem(main.entry(command.entry));
            QVERIFY(pressed);
            m_reader->send({test::ScreenReader::press(pressed)});
            QTRY_VERIFY_WITH_TIMEOUT(m_reader->answered(), 60000);
            QCOMPARE(m_reader->answers().constFirst(), u"true"_s);
        }
        QVERIFY(acted);
    }

    // A data table's rows for each way of opening, in its first column "opening".
    static void forEachOpening(const std::function<void(const char *)> &rows)
    {
        for (const char *opening : Openings)
            rows(opening);
    }
    // A data table of the ways of opening alone.
    static void openingsOnly()
    {
        QTest::addColumn<QString>("opening");
        forEachOpening([](const char *opening) { QTest::newRow(opening) << opening; });
    }

private slots:
    // The delivery list: a click on a row's text makes it current and ticks nothing, Space ticks
    // the current row, and a screen reader's Toggle ticks or unticks its row and makes it current;
    // Gravar delivers the rows ticked, or says that none is.
    void deliveryListTakesClicksAndKeysAsOpenedByAClick_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("delivered");
        forEachOpening([](const char *opening) {
            QTest::addRow("%s: click", opening) << opening << L({"click 1"}) << QStringList();
            QTest::addRow("%s: click, Space", opening) << opening << L({"click 1", "Space"}) << L({"2/2023"});
            QTest::addRow("%s: click, Space, click, Space", opening)
                << opening << L({"click 1", "Space", "click 2", "Space"}) << L({"2/2023", "3/2023"});
            QTest::addRow("%s: Toggle, Toggle, click", opening)
                << opening << L({"Toggle 2", "Toggle 0", "click 1"}) << L({"1/2023", "3/2023"});
        });
    }
    void deliveryListTakesClicksAndKeysAsOpenedByAClick()
    {
        QFETCH(QString, opening);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, delivered);
        for (int kind = 1; kind <= 3; ++kind)
            delfix::addSheet(Body, kind, QString::number(kind), u"2023"_s);
        m_services.clock.date = QDate(2025, 3, 10);
        openFromMainWindow(opening, {u"Gravar"_s, u"MnuGravar"_s, u"frmEnviar1"_s}, [&](QWidget *w) {
            auto *list = test::child<QTreeWidget>(w, "LvwPlanilhas");
            int chosen = 0;
            for (const QString &s : steps) {
                step(list, s);
                chosen = s.contains(u' ') ? s.section(u' ', 1).toInt() : chosen;
            }
            // The row clicked or chosen last is the current one.
            QCOMPARE(test::currentRow(list), chosen);
            QCOMPARE(ticked(list), delivered);
            m_services.messages.expect(delivered.isEmpty() ? u"Nenhuma Planilha foi selecionada."_s : closingMessage());
            test::click(w, "CmdEnviar");
            test::click(w, "CmdCancelar");
        });
        QCOMPARE(QFileInfo::exists(delfix::deliveryPath()), !delivered.isEmpty());
        if (!delivered.isEmpty())
            QCOMPARE(delfix::sheetsOf(*delfix::openDelivery()), delivered);
    }

    // The interview answered through the message boxes' actions: the declaration written for the
    // kind missing comes into the reloaded list ticked, and the file holds it with the worksheet
    // ticked before.
    void theInterviewAnsweredByActionsDeliversTheDeclaration_data() { openingsOnly(); }
    void theInterviewAnsweredByActionsDeliversTheDeclaration()
    {
        QFETCH(QString, opening);
        delfix::addSheet(Body, 1, u"7"_s, u"2024"_s);
        delfix::addSheet(Body, 2, u"8"_s, u"2024"_s);
        m_services.clock.date = QDate(2025, 3, 10);
        const RealMessageBoxes boxes;
        // Each box, as it comes, answered by its button's action.
        const QList<std::pair<QString, QString>> answers{
            {u"Houve baixa de Concurso no exercício de 2024?"_s, u"&Não"_s},
            {u"Encaminhar o arquivo abaixo ao VORDA."_s, u"OK"_s}};
        QStringList shown;
        QTimer answering;
        answering.setInterval(5);
        connect(&answering, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            shown << box->text();
            const qsizetype i = shown.size() - 1;
            QAbstractButton *answer = nullptr;
            for (QAbstractButton *b : box->buttons()) {
                if (i < answers.size() && b->text() == answers[i].second)
                    answer = b;
            }
            if (answer)
                m_reader->send({test::ScreenReader::press(answer)});
            else
                box->reject();
        });
        answering.start();
        openFromMainWindow(opening, {u"Gravar"_s, u"MnuGravar"_s, u"frmEnviar1"_s}, [&](QWidget *w) {
            auto *list = test::child<QTreeWidget>(w, "LvwPlanilhas");
            QCOMPARE(frmEnviar1::rowKind(list->currentItem()), u"7"_s);
            step(list, u"Space"_s);
            test::click(w, "CmdEnviar");
            QCOMPARE(ticked(list), L({"7/2024", "9/2024"}));
            test::click(w, "CmdCancelar");
        });
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0], answers[0].first);
        QVERIFY2(shown[1].contains(answers[1].first), qPrintable(shown[1]));
        QCOMPARE(delfix::sheetsOf(*delfix::openDelivery()), L({"7/2024", "9/2024"}));
    }

    // The worksheet list: clicks with Control and Shift and the keys select as they do in any list,
    // and F4 deletes exactly the worksheets selected (none when none is). A screen reader's Toggle
    // makes its row the only selected one.
    void worksheetListSelectsAsOpenedByAClick_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("selected");
        forEachOpening([](const char *opening) {
            QTest::addRow("%s: click", opening) << opening << L({"click 1"}) << QList<int>{1};
            QTest::addRow("%s: Ctrl+click on and off", opening)
                << opening << L({"Ctrl+click 2", "Ctrl+click 0"}) << QList<int>{2};
            QTest::addRow("%s: Ctrl+click off the only one", opening) << opening << L({"Ctrl+click 0"}) << QList<int>{};
            QTest::addRow("%s: click, Shift+click", opening)
                << opening << L({"click 1", "Shift+click 3"}) << QList<int>{1, 2, 3};
            QTest::addRow("%s: Home, Shift+Down", opening) << opening << L({"Home", "Shift+Down"}) << QList<int>{0, 1};
            QTest::addRow("%s: Toggle", opening) << opening << L({"Ctrl+click 1", "Toggle 3"}) << QList<int>{3};
        });
    }
    void worksheetListSelectsAsOpenedByAClick()
    {
        QFETCH(QString, opening);
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, selected);
        // Codes 11 to 14, in that order in the list (by exercise).
        for (int i = 0; i < 4; ++i)
            wsfix::addWorksheet(Body, 11 + i, u"1"_s, QString::number(2010 + i));
        openFromMainWindow(opening, {u"Aposentadoria"_s, u"MnuAposentadoria"_s, u"FrmConsAposentadoria"_s},
                           [&](QWidget *w) {
                               auto *list = test::child<QTreeWidget>(w, "LvwPlanilhas");
                               QCOMPARE(selectedRows(list), QList<int>{0});
                               for (const QString &s : steps)
                                   step(list, s);
                               QCOMPARE(selectedRows(list), selected);
                               m_services.messages.expect(u"Essa planilha será excluída. Confirma ?"_s, Answer::Ok);
                               QTest::keyClick(list, Qt::Key_F4);
                               QTest::keyClick(list, Qt::Key_Escape);
                           });
        QList<int> kept;
        for (const Record r : state().db().query(u"SELECT CodigoPlanilha FROM Planilhas ORDER BY CodigoPlanilha"))
            kept << int(r.number(u"CodigoPlanilha")) - 11;
        QList<int> expected;
        for (int row = 0; row < 4; ++row) {
            if (!selected.contains(row))
                expected << row;
        }
        QCOMPARE(kept, expected);
    }

    // The item window, opened from the list: after an inclusion the new row is the only
    // selected one, and the current one.
    void anItemIncludedIsTheSelectedRow_data() { openingsOnly(); }
    void anItemIncludedIsTheSelectedRow()
    {
        QFETCH(QString, opening);
        wsfix::addWorksheet(Body, 1, u"1"_s, u"2015"_s);
        test::addItem(Body, 1, 1, 1, u"ANA"_s, test::PisA, u"10/05/2010"_s);
        QList<QList<int>> seen;
        openFromMainWindow(opening, {u"Aposentadoria"_s, u"MnuAposentadoria"_s, u"FrmConsAposentadoria"_s},
                           [&](QWidget *w) {
                               test::whenModal(u"FrmAposentadoria"_s, [&](QWidget *items) {
                                   auto *list = test::child<QTreeView>(items, "LvwItens");
                                   test::press(Qt::Key_F2);
                                   const std::pair<QString, QString> people[] = {{u"BIA"_s, test::PisB},
                                                                                 {u"CAIO"_s, test::PisC}};
                                   for (const auto &[name, pis] : people) {
                                       test::child<QLineEdit>(items, "TxtNome")->setText(name);
                                       test::child<QLineEdit>(items, "TxtDocumento")->setText(pis);
                                       test::child<QLineEdit>(items, "TxtNumeroRegistro")->setText(u"1"_s);
                                       test::child<QLineEdit>(items, "TxtAnoRegistro")->setText(u"2010"_s);
                                       test::addAmendmentDate(items, u"01/01/2011"_s);
                                       test::press(Qt::Key_F2);
                                       seen << selectedRows(list) << QList<int>{test::currentRow(list)};
                                   }
                                   test::press(Qt::Key_Escape);
                                   test::press(Qt::Key_Escape);
                               });
                               QTest::keyClick(test::child(w, "LvwPlanilhas"), Qt::Key_F5);
                               QTest::keyClick(test::child(w, "LvwPlanilhas"), Qt::Key_Escape);
                           });
        QCOMPARE(seen, (QList<QList<int>>{{1}, {1}, {2}, {2}}));
        QCOMPARE(test::countRows(u"SELECT count(*) FROM Itens WHERE CodigoPlanilha = 1"), 3);
    }

    // A termination deletion deletes every row selected with Control, and only those.
    void aTerminationDeletionDeletesTheRowsSelected_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QStringList>("steps");
        forEachOpening([](const char *opening) {
            QTest::addRow("%s: clicks", opening) << opening << L({"click 0", "Ctrl+click 1", "Ctrl+click 2"});
            QTest::addRow("%s: Toggle, then clicks", opening) << opening << L({"Toggle 1", "Ctrl+click 0", "Ctrl+click 2"});
        });
    }
    void aTerminationDeletionDeletesTheRowsSelected()
    {
        QFETCH(QString, opening);
        QFETCH(QStringList, steps);
        tfix::addSheet(Body, 1, u"8"_s, u"2011"_s, u"PROFESSOR"_s);
        const QStringList names{u"ANA"_s, u"BRUNO"_s, u"CAIO"_s, u"DORA"_s};
        const QString pis[] = {test::PisA, test::PisB, test::PisC, test::PisD};
        for (int i = 0; i < 4; ++i)
            tfix::addTermination(Body, 1, i + 1, names[i], pis[i], u"15/0%1/2011"_s.arg(i + 3));
        QStringList deleted;
        openFromMainWindow(opening, {u"BaixaTempo"_s, u"mnuBaixasTempodeterminado"_s, u"FrmBaixaTempo"_s},
                           [&](QWidget *w) {
                               auto *list = test::child<QTreeView>(w, "LvwItens");
                               for (const QString &s : steps)
                                   step(list, s);
                               QCOMPARE(selectedRows(list), (QList<int>{0, 1, 2}));
                               for (int row : selectedRows(list))
                                   deleted << test::cellText(list, row, 0);
                               m_services.messages.expect(u"Confirma a exclusão?"_s, Answer::Yes);
                               QTest::keyClick(list, Qt::Key_F4);
                               QTest::keyClick(list, Qt::Key_Escape);
                           });
        QCOMPARE(deleted, names.mid(0, 3));
        QCOMPARE(state().db().query(u"SELECT Nome FROM Itens").first().text(u"Nome"), names[3]);
        QCOMPARE(test::countRows(u"SELECT count(*) FROM Itens"), 1);
    }

    // A list behind a modal window takes no row choice from a screen reader, as it takes no click:
    // its selection, current row and ticks stay as they were. The program's own selection there
    // stands, whether the window in front was opened by a click or by a press. Once nothing stands
    // in front of the list, the same choice reaches it.
    void aListBehindAModalWindowTakesNoChoice_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("way");
        const std::pair<const char *, const char *> choices[] = {
            {"delivery", "Toggle"}, {"delivery", "AddRowSelection"}, {"worksheets", "Toggle"}, {"worksheets", "AddRowSelection"}};
        for (const char *opening : {"click", "press"}) {
            for (const auto &[list, way] : choices)
                QTest::addRow("%s %s %s", opening, list, way) << opening << list << way;
        }
    }
    void aListBehindAModalWindowTakesNoChoice()
    {
        QFETCH(QString, opening);
        QFETCH(QString, list);
        QFETCH(QString, way);
        for (int i = 0; i < 3; ++i)
            wsfix::addWorksheet(Body, 11 + i, u"1"_s, QString::number(2010 + i));
        std::unique_ptr<QWidget> window;
        if (list == u"delivery")
            window = std::make_unique<frmEnviar1>();
        else
            window = std::make_unique<WorksheetList>(aposentadoriaKind());
        window->show();
        QVERIFY(test::activate(window.get()));
        auto *rows = test::child<QTreeWidget>(window.get(), "LvwPlanilhas");
        const bool ticks = list == u"delivery";
        QCOMPARE(test::currentRow(rows), 0);
        QCOMPARE(selectedRows(rows), ticks ? QList<int>{} : QList<int>{0});
        QDialog modal(window.get());
        QToolButton opener;
        opener.show();
        connect(&opener, &QToolButton::clicked, &modal, [&modal] { modal.exec(); });
        test::inModal([&](QWidget *) {
            m_reader->send({test::ScreenReader::chooseRow(rows, 2, way)});
            QTRY_VERIFY(lastAnswered());
            QCOMPARE(test::currentRow(rows), 0);
            QCOMPARE(selectedRows(rows), ticks ? QList<int>{} : QList<int>{0});
            QCOMPARE(ticked(rows), QStringList());
            test::selectRow(rows, 1);
            modal.reject();
        });
        if (opening == u"click") {
            QTest::mouseClick(&opener, Qt::LeftButton);
        } else {
            m_reader->send({test::ScreenReader::press(&opener)});
            QTRY_VERIFY(m_reader->answered());
        }
        QCOMPARE(test::currentRow(rows), 1);
        QCOMPARE(selectedRows(rows), ticks ? QList<int>{} : QList<int>{1});
        QCOMPARE(ticked(rows), QStringList());
        QVERIFY(test::activate(window.get()));
        m_reader->send({test::ScreenReader::chooseRow(rows, 2, way)});
        QTRY_VERIFY(m_reader->answered());
        QCOMPARE(test::currentRow(rows), 2);
        QCOMPARE(selectedRows(rows), ticks ? QList<int>{} : QList<int>{2});
        QCOMPARE(ticked(rows), ticks ? L({"1/2010"}) : QStringList());
    }

    void initTestCase() { registerWindows(); }
    void init()
    {
        m_folder = std::make_unique<test::SeededFolder>();
        m_reader = std::make_unique<test::ScreenReader>();
        QVERIFY(m_reader->connected());
    }
    void cleanup()
    {
        m_reader.reset();
        test::verifyFinished(m_services);
        m_folder.reset();
    }
};

QTEST_MAIN(TestPressedWindows)
#include "tst_pressedwindows.moc"
