// What every worksheet kind does alike when another program's lock refuses a read or a write:
// nothing is taken for what the file does not hold, and the window reads again at its next
// activation. One function per behaviour, one row per kind.
#include "allkinds.h"
#include "screenreader.h"
#include "reader.h"

#include <QHeaderView>
#include <QTimer>

using namespace velkor;
using namespace allkinds;

class TestAllKindsLocks : public KindsSuite {
    Q_OBJECT
private slots:
    // A list opened while another program holds the working file says so once, and says in the
    // place of its rows that they were not read and why; it offers nothing but Voltar (an empty
    // list with "Nova Planilha" on would read as a body without worksheets). Activated again while
    // the file is held it says nothing more, and at its first activation after the other program
    // let go it is filled, its first row current, every command on. A list filled before keeps
    // its rows and commands when a refill is refused.
    void aListReadUnderALockFillsAtItsNextActivation_data() { test::addKindRows(); }

    void aListReadUnderALockFillsAtItsNextActivation()
    {
        QFETCH(QString, kind);
        for (qint32 code : {1, 2})
            addWorksheet(Body, code, kind, QString::number(2010 + code));
        auto other = otherProgram();
        std::unique_ptr<WorksheetList> opened;
        QWidget elsewhere;
        elsewhere.show();
        // The other program takes the file; act reads the list, which says so and shows what it
        // showed before (rows shown); the list is activated again, and again after the other
        // program let go.
        auto underALock = [&](const std::function<void()> &act, const QStringList &shown) {
            other->executeScript(u"BEGIN EXCLUSIVE;");
            // Under the program's title, as every failure of the lists.
            m_services.messages.expect(u"3260 - "_s).startingWith().withTitle(appTitle());
            act();
            QVERIFY(test::activate(opened.get()));
            QCOMPARE(exercises(opened->list()), shown);
            const QString note = notReadOver(opened.get(), opened->list());
            if (shown.isEmpty()) {
                QCOMPARE(enabledButtons(opened.get()), QStringList{u"CmdSair"_s});
                QVERIFY2(note.startsWith(u"Não foi possível ler as Planilhas.\n"_s) && note.contains(LockedCause),
                         qPrintable(note));
                // No key acts either (a window one opened is ended at once, and would be told).
                QTimer::singleShot(0, [] { test::closeModals(); });
                for (const Qt::Key key : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6})
                    QTest::keyClick(opened->list(), key);
                QVERIFY(opened->isVisible());
            } else {
                QCOMPARE(note, QString());
                QCOMPARE(enabledButtons(opened.get()).size(), 6);
            }
            QVERIFY(test::activate(&elsewhere));
            QVERIFY(test::activate(opened.get()));
            QCOMPARE(exercises(opened->list()), shown);
            QCOMPARE(notReadOver(opened.get(), opened->list()), note);
            other->executeScript(u"ROLLBACK;");
            QVERIFY(test::activate(&elsewhere));
            QVERIFY(test::activate(opened.get()));
            QCOMPARE(exercises(opened->list()), (QStringList{u"2011"_s, u"2012"_s}));
            QCOMPARE(enabledButtons(opened.get()).size(), 6);
            QCOMPARE(notReadOver(opened.get(), opened->list()), QString());
        };
        underALock(
            [&] {
                opened = std::make_unique<WorksheetList>(listOf(kind));
                opened->show();
            },
            {});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(opened->currentRow(), opened->list()->topLevelItem(0));
        QCOMPARE(opened->list()->selectedItems(), QList<QTreeWidgetItem *>{opened->list()->topLevelItem(0)});
        QCOMPARE(m_services.messages.shown.size(), 1);

        // So is a list filled again after a command, which keeps its rows meanwhile: the worksheet
        // worked on stays current.
        opened->list()->setCurrentItem(opened->list()->topLevelItem(1));
        underALock([&] { QTest::keyClick(opened->list(), Qt::Key_F5); }, {u"2011"_s, u"2012"_s});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(opened->currentRow(), opened->list()->topLevelItem(1));
        QCOMPARE(m_services.messages.shown.size(), 2);
    }

    // A deletion while another program holds the working file is refused with one message, and
    // the list shows what the file holds with its current row kept, also when a later refill (an
    // item window closed) is refused too. A deletion that went in but whose refill is refused
    // takes out the deleted rows alone, the first row current. Once the other program lets go,
    // the list is read again at its next activation and deletes as before.
    void aDeletionUnderALockKeepsWhatTheFileHolds_data() { test::addKindRows(); }

    void aDeletionUnderALockKeepsWhatTheFileHolds()
    {
        QFETCH(QString, kind);
        for (qint32 code : {1, 2, 3})
            addWorksheet(Body, code, kind, QString::number(2010 + code));
        const QString failure = listOf(kind).deleteFailure + Locked;
        auto other = otherProgram();
        withList(listOf(kind), [&](WorksheetList &list) {
            QTreeWidget *rows = list.list();
            rows->setCurrentItem(rows->topLevelItem(1));
            other->executeScript(u"BEGIN EXCLUSIVE;");
            m_services.messages.expect(DeleteQuestion, Answer::Ok);
            m_services.messages.expect(failure).startingWith();
            QTest::keyClick(rows, Qt::Key_F4);
            m_services.messages.expect(Locked).startingWith();
            QTest::keyClick(rows, Qt::Key_F5);
            QCOMPARE(exercises(rows), (QStringList{u"2011"_s, u"2012"_s, u"2013"_s}));
            QCOMPARE(list.currentRow(), rows->topLevelItem(1));
            QCOMPARE(enabledButtons(&list).size(), 6);
            other->executeScript(u"ROLLBACK;");
            QCOMPARE(test::countRows(u"SELECT count(*) FROM Planilhas"), 3);

            {
                test::LockAfterDeletion lock(state().db(), ProgramFolder::path(u"rur.mdb"_s));
                m_services.messages.expect(DeleteQuestion, Answer::Ok);
                m_services.messages.expect(failure).startingWith();
                QTest::keyClick(rows, Qt::Key_F4);
                QVERIFY(lock.taken());
                QCOMPARE(exercises(rows), (QStringList{u"2011"_s, u"2013"_s}));
                QCOMPARE(rows->indexOfTopLevelItem(list.currentRow()), 0);
                QCOMPARE(rows->selectedItems(), QList<QTreeWidgetItem *>{rows->topLevelItem(0)});
            }
            QCOMPARE(test::countRows(u"SELECT count(*) FROM Planilhas"), 2);

            // Another program adds a worksheet meanwhile: the next activation reads the list.
            addWorksheet(Body, 4, kind, u"2014"_s);
            QWidget elsewhere;
            elsewhere.show();
            QVERIFY(test::activate(&elsewhere));
            QVERIFY(test::activate(&list));
            QCOMPARE(exercises(rows), (QStringList{u"2011"_s, u"2013"_s, u"2014"_s}));
            m_services.messages.expect(DeleteQuestion, Answer::Ok);
            QTest::keyClick(rows, Qt::Key_F4);
            QCOMPARE(exercises(rows), (QStringList{u"2013"_s, u"2014"_s}));
        });
        QCOMPARE(m_services.messages.shown.size(), 6);
    }

    // An item window opened while another program holds the working file says so once and lists
    // nothing, which is no empty worksheet: it says in the place of the list that the items were
    // not read and why, includes nothing (F2 neither), and leaving it asks nothing and deletes
    // nothing. Activated again while the file is held it says nothing more; at its first
    // activation after the other program let go it lists the items, the first one current and
    // shown, every command on, and is left without a question.
    void itemsReadUnderALockAreNoEmptyWorksheet_data() { test::addKindRows(); }

    void itemsReadUnderALockAreNoEmptyWorksheet()
    {
        QFETCH(QString, kind);
        addWorksheet(Body, 1, kind, u"2011"_s);
        addValidItem(kind, Body, 1, 1, u"ANA"_s, PisA, u"01/02/2011"_s);
        addValidItem(kind, Body, 2, 2, u"BIA"_s, PisB, u"02/02/2011"_s);
        const QList<StoredItem> before = stored();
        auto other = otherProgram();
        QWidget elsewhere;
        elsewhere.show();
        for (const bool letGo : {false, true}) {
            other->executeScript(u"BEGIN EXCLUSIVE;");
            m_services.messages.expect(Locked).startingWith();
            openItems(kind);
            QCOMPARE(itemList()->model()->rowCount(), 0);
            for (const char *command : {"CmdIncluir", "CmdAlterar", "CmdExcluir"})
                QVERIFY2(!test::child(m_items.get(), command)->isEnabled(), command);
            const QString note = notReadOver(m_items.get(), itemList());
            QVERIFY2(note.startsWith(u"Não foi possível ler os lançamentos desta Planilha.\n"_s)
                         && note.contains(LockedCause),
                     qPrintable(note));
            test::press(Qt::Key_F2);
            QVERIFY(!m_items->isEditing());
            QVERIFY(test::activate(&elsewhere));
            QVERIFY(test::activate(m_items.get()));
            QCOMPARE(itemList()->model()->rowCount(), 0);
            QCOMPARE(notReadOver(m_items.get(), itemList()), note);
            if (letGo) {
                other->executeScript(u"ROLLBACK;");
                QVERIFY(test::activate(&elsewhere));
                QVERIFY(test::activate(m_items.get()));
                QCOMPARE(test::columnTexts(itemList(), itemColumns(kind).name), (QStringList{u"ANA"_s, u"BIA"_s}));
                QCOMPARE(test::currentRow(itemList()), 0);
                QCOMPARE(test::child<QLineEdit>(m_items.get(), "TxtNome")->text(), u"ANA"_s);
                for (const char *command : {"CmdIncluir", "CmdAlterar", "CmdExcluir"})
                    QVERIFY2(test::child(m_items.get(), command)->isEnabled(), command);
                QCOMPARE(notReadOver(m_items.get(), itemList()), QString());
            }
            test::press(Qt::Key_Escape);
            QVERIFY(!m_items->isVisible());
            QVERIFY(!m_items->tagCancelar());
            if (!letGo)
                other->executeScript(u"ROLLBACK;");
            QCOMPARE(stored(), before);
            QCOMPARE(rowsOf(u"Planilhas", Body, 1), 1);
        }
        QCOMPARE(m_services.messages.shown.size(), 2);
    }

    // A new worksheet's item window left without items while another program holds the working
    // file: the deletion it asks for is refused with one message and the window is left, the
    // worksheet kept as the file holds it. Once the other program lets go, leaving deletes it.
    void leavingANewWorksheetUnderALockKeepsIt_data() { test::addKindRows(); }

    void leavingANewWorksheetUnderALockKeepsIt()
    {
        QFETCH(QString, kind);
        addWorksheet(Body, 1, kind, u"2011"_s);
        auto other = otherProgram();
        for (const bool locked : {true, false}) {
            test::openItemWindow(m_items, *kindOf(kind).items, u"I"_s, 1);
            if (locked)
                other->executeScript(u"BEGIN EXCLUSIVE;");
            m_services.messages.expect(NoItemQuestion, Answer::Ok);
            if (locked)
                m_services.messages.expect(Locked).startingWith();
            test::press(Qt::Key_Escape);
            QVERIFY(!m_items->isVisible());
            QCOMPARE(m_items->tagCancelar(), !locked);
            if (locked)
                other->executeScript(u"ROLLBACK;");
            QCOMPARE(rowsOf(u"Planilhas", Body, 1), locked ? 1 : 0);
        }
        QCOMPARE(m_services.messages.shown.size(), 3);
    }

    // An item deletion while another program holds the working file is refused with one message,
    // the list as it was and its current row kept. One that went in but whose list cannot be read
    // again takes out the deleted rows alone, the first row current; the list is read again at the
    // window's next activation, and the window deletes as before once the other program let go.
    void anItemDeletionUnderALockKeepsWhatTheFileHolds_data() { test::addKindRows(); }

    void anItemDeletionUnderALockKeepsWhatTheFileHolds()
    {
        QFETCH(QString, kind);
        addWorksheet(Body, 1, kind, u"2011"_s);
        for (qint32 code : {1, 2, 3})
            addValidItem(kind, Body, code, code, u"P%1"_s.arg(code), PisA, u"0%1/02/2011"_s.arg(code));
        const int name = itemColumns(kind).name;
        auto names = [this, name] { return test::columnTexts(itemList(), name); };
        auto storedNames = [this] {
            QStringList n;
            for (const StoredItem &i : stored())
                n << std::get<2>(i);
            return n;
        };
        auto other = otherProgram();
        openItems(kind);
        test::selectRow(itemList(), 1);
        other->executeScript(u"BEGIN EXCLUSIVE;");
        m_services.messages.expect(DeleteItemQuestion, Answer::Yes);
        m_services.messages.expect(Locked).startingWith();
        test::press(Qt::Key_F4);
        QCOMPARE(names(), (QStringList{u"P1"_s, u"P2"_s, u"P3"_s}));
        QCOMPARE(test::currentRow(itemList()), 1);
        other->executeScript(u"ROLLBACK;");
        QCOMPARE(storedNames(), (QStringList{u"P1"_s, u"P2"_s, u"P3"_s}));

        {
            test::LockAfterDeletion lock(state().db(), ProgramFolder::path(u"rur.mdb"_s));
            m_services.messages.expect(DeleteItemQuestion, Answer::Yes);
            m_services.messages.expect(Locked).startingWith();
            test::press(Qt::Key_F4);
            QVERIFY(lock.taken());
            QCOMPARE(names(), (QStringList{u"P1"_s, u"P3"_s}));
            QCOMPARE(test::currentRow(itemList()), 0);
            // The first row could not be read: nothing shown, nothing to change or delete.
            QCOMPARE(test::child<QLineEdit>(m_items.get(), "TxtNome")->text(), QString());
            QVERIFY(!test::child(m_items.get(), "CmdAlterar")->isEnabled());
            QVERIFY(!test::child(m_items.get(), "CmdExcluir")->isEnabled());
        }
        QCOMPARE(storedNames(), (QStringList{u"P1"_s, u"P3"_s}));

        // Another program adds an item meanwhile: the next activation reads the list.
        addValidItem(kind, Body, 4, 4, u"P4"_s, PisB, u"04/02/2011"_s);
        QWidget elsewhere;
        elsewhere.show();
        QVERIFY(test::activate(&elsewhere));
        QVERIFY(test::activate(m_items.get()));
        QCOMPARE(names(), (QStringList{u"P1"_s, u"P3"_s, u"P4"_s}));
        QCOMPARE(test::child<QLineEdit>(m_items.get(), "TxtNome")->text(), u"P1"_s);
        m_services.messages.expect(DeleteItemQuestion, Answer::Yes);
        test::press(Qt::Key_F4);
        QCOMPARE(names(), (QStringList{u"P3"_s, u"P4"_s}));
        QCOMPARE(storedNames(), (QStringList{u"P3"_s, u"P4"_s}));
        QCOMPARE(m_services.messages.shown.size(), 5);
    }

    // A row another program keeps from being read shows nothing and can be neither changed nor
    // deleted: its fields are empty, and say in their place that the row was not read and why;
    // Alterar and Excluir are off, F3 and F4 do nothing (a new item may still be included).
    // Activated while the file is still held, the window says nothing more; at its first
    // activation after the other program let go it shows the row, and a change made then keeps
    // every stored value.
    void aRowThatCannotBeReadCannotBeChanged_data() { test::addKindRows(); }

    void aRowThatCannotBeReadCannotBeChanged()
    {
        QFETCH(QString, kind);
        addWorksheet(Body, 1, kind, u"2011"_s);
        addThreeItems(kind);
        const QStringList before = itemsAsStored();
        auto other = otherProgram();
        openItems(kind);
        auto nothingShown = [&] {
            for (const ItemField &f : kindOf(kind).items->fields) {
                if (f.column.isEmpty() || f.hidden)
                    continue;
                if (f.type == ItemField::Type::Date ? !m_items->isDateBlank(f.objectName)
                                                    : !m_items->value(f.objectName).isEmpty())
                    return false;
            }
            return m_items->amendmentTexts().isEmpty() && !test::child(m_items.get(), "CmdAlterar")->isEnabled()
                   && !test::child(m_items.get(), "CmdExcluir")->isEnabled();
        };
        QVERIFY(!nothingShown());
        QWidget *fields = test::child(m_items.get(), "PnlItens");
        QCOMPARE(notReadOver(m_items.get(), fields), QString());

        other->executeScript(u"BEGIN EXCLUSIVE;");
        m_services.messages.expect(Locked).startingWith();
        test::selectRow(itemList(), 1);
        QVERIFY(nothingShown());
        const QString note = notReadOver(m_items.get(), fields);
        QVERIFY2(note.startsWith(u"Não foi possível ler este lançamento.\n"_s) && note.contains(LockedCause),
                 qPrintable(note));
        QVERIFY(test::child(m_items.get(), "CmdIncluir")->isEnabled());
        test::press(Qt::Key_F3);
        QVERIFY(!m_items->isEditing());
        test::press(Qt::Key_F4);
        QWidget elsewhere;
        elsewhere.show();
        QVERIFY(test::activate(&elsewhere));
        QVERIFY(test::activate(m_items.get()));
        QVERIFY(nothingShown());
        QCOMPARE(notReadOver(m_items.get(), fields), note);

        other->executeScript(u"ROLLBACK;");
        QVERIFY(test::activate(&elsewhere));
        QVERIFY(test::activate(m_items.get()));
        QCOMPARE(test::currentRow(itemList()), 1);
        QCOMPARE(test::child<QLineEdit>(m_items.get(), "TxtNome")->text(), u"P2"_s);
        QCOMPARE(notReadOver(m_items.get(), fields), QString());
        QVERIFY(test::child(m_items.get(), "CmdAlterar")->isEnabled());
        test::press(Qt::Key_F3);
        QVERIFY(m_items->isEditing());
        test::press(Qt::Key_F2);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(itemsAsStored(), before);
        QCOMPARE(m_services.messages.shown.size(), 1);
    }

    // A note is heard where the focus is: a list's over the list, an item's over the fields while
    // the focus stays in the item list. Each names F5, which reads again once the other program
    // let go, without the window being activated again.
    void aNoteIsHeardAtTheFocusAndF5ReadsAgain_data() { test::addKindRows(); }

    void aNoteIsHeardAtTheFocusAndF5ReadsAgain()
    {
        QFETCH(QString, kind);
        addWorksheet(Body, 1, kind, u"2011"_s);
        addThreeItems(kind);
        const QString howToReadAgain = u"\nPara ler novamente, pressione F5 ou volte a esta janela."_s;
        auto other = otherProgram();
        other->executeScript(u"BEGIN EXCLUSIVE;");
        m_services.messages.expect(Locked).startingWith();
        {
            WorksheetList list(listOf(kind));
            list.show();
            QVERIFY(test::activate(&list));
            const QString note = notReadOver(&list, list.list());
            QVERIFY2(note.endsWith(howToReadAgain), qPrintable(note));
            QCOMPARE(test::heardAtFocus(), note);
            other->executeScript(u"ROLLBACK;");
            test::press(Qt::Key_F5);
            QCOMPARE(notReadOver(&list, list.list()), QString());
            QCOMPARE(exercises(list.list()), QStringList{u"2011"_s});
            QCOMPARE(enabledButtons(&list).size(), 6);
        }

        openItems(kind);
        QVERIFY(test::focusOn(itemList()));
        other->executeScript(u"BEGIN EXCLUSIVE;");
        m_services.messages.expect(Locked).startingWith();
        test::selectRow(itemList(), 1);
        QWidget *fields = test::child(m_items.get(), "PnlItens");
        const QString note = notReadOver(m_items.get(), fields);
        QVERIFY2(note.startsWith(u"Não foi possível ler este lançamento.\n"_s) && note.endsWith(howToReadAgain),
                 qPrintable(note));
        QCOMPARE(test::focused(), u"LvwItens"_s);
        QCOMPARE(test::heardAtFocus(), note);
        other->executeScript(u"ROLLBACK;");
        test::press(Qt::Key_F5);
        QCOMPARE(notReadOver(m_items.get(), fields), QString());
        QCOMPARE(test::child<QLineEdit>(m_items.get(), "TxtNome")->text(), u"P2"_s);
        QCOMPARE(test::heardAtFocus(), QString());
        QVERIFY(test::child(m_items.get(), "CmdAlterar")->isEnabled());
        QCOMPARE(m_services.messages.shown.size(), 2);
    }
};

QTEST_MAIN(TestAllKindsLocks)
#include "tst_allkindslocks.moc"
