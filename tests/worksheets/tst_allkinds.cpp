// What every worksheet kind with a list, a header dialog and an item window does alike, one
// function per behaviour and one row per kind, what differs between the kinds typed in the row.
// A behaviour the kinds share is tested here, as a new function with a row for each kind.
#include "itemdriver.h"
#include "kindtable.h"
#include "screenreader.h"
#include "reader.h"
#include "triofixture.h"

#include "worksheets/itemwindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QTimer>

using namespace velkor;
using namespace trio;
using namespace Qt::StringLiterals;
using test::addKindColumn;
using test::kindOf;
using test::kindRow;
using test::PisA;
using test::PisB;
using test::PisC;
using test::PisD;
using test::StoredItem;

namespace {

const QString DeleteQuestion = u"Essa planilha será excluída. Confirma ?"_s;
const QString DeleteItemQuestion = u"Confirma a exclusão?"_s;
const QString DuplicateOnChange = u"Pis/Pasep já cadastrado. Confirma a alteração mesmo assim ?"_s;
const QString NoItemQuestion =
    u"Não existe Nome lançado para esse Exercício. Essa Planilha será excluída de seu cadastro."_s;
// The start of what a read or a deletion refused by another program's lock says.
const QString Locked = QString::number(err::Locked) + u" - "_s;
// How the cause of a refused read is told, in its message and in the window.
const QString LockedCause = u"está bloqueado por outro programa"_s;

// What a window says, in the place given, it could not read and why; empty while it says
// nothing there. A screen reader is told the same of that place.
QString notReadOver(const QWidget *window, const QWidget *place)
{
    const auto *note = window->findChild<QLabel *>(u"LblNaoLido"_s);
    if (!note || !note->isVisible() || note->parentWidget() != place->parentWidget()
        || note->geometry() != place->geometry() || place->accessibleDescription() != note->text())
        return QString();
    return note->text();
}

// Another program's connection to the working file; the program's own waits for a lock a
// moment only, so that each refused read costs little.
std::unique_ptr<Database> otherProgram()
{
    state().db().executeScript(u"PRAGMA busy_timeout = 50;");
    return Database::open(ProgramFolder::path(u"rur.mdb"_s));
}

const WorksheetKind &listOf(const QString &code)
{
    return withoutItems(*kindOf(code).list);
}

// A kind of the same body that the command must leave alone.
QString otherKind(const QString &code)
{
    return code == u"1" ? u"0"_s : u"1"_s;
}

// The exercises of the list's rows, as the user reads them.
QStringList exercises(const QTreeWidget *rows)
{
    QStringList texts = columnTexts(rows, 0);
    for (QString &t : texts)
        t = t.trimmed();
    return texts;
}

// An order number as the item list shows it: right-aligned in six places.
QString orderText(qint64 order)
{
    return u"%1"_s.arg(order, 6);
}

QStringList orderTexts(const QList<qint64> &orders)
{
    QStringList texts;
    for (qint64 o : orders)
        texts << orderText(o);
    return texts;
}

// Types into the fields of an item window: each entry "field=text", the field
// "MskDataApostila" an amendment date added to the item's list.
void enter(QWidget *window, const QStringList &entries)
{
    for (const QString &entry : entries) {
        const QString name = entry.section(u'=', 0, 0);
        const QString text = entry.section(u'=', 1);
        if (name == u"MskDataApostila")
            test::addAmendmentDate(window, text);
        else if (auto *date = qobject_cast<DateEdit *>(test::child(window, name)))
            date->setMaskText(text);
        else
            test::child<QLineEdit>(window, name)->setText(text);
    }
}

// Whether the kind's items carry amendment dates: the retirement, reform and complementation
// kinds.
bool withAmendmentDates(const QString &code)
{
    return QStringView(u"01245").contains(code);
}

// The field a new item starts in.
QString firstField(const QString &code)
{
    return code == u"7" ? u"TxtClassificacao"_s : u"TxtNome"_s;
}

// Where the item list shows the order number (-1: nowhere) and the name.
struct ItemColumns {
    int order;
    int name;
};
ItemColumns itemColumns(const QString &code)
{
    return code == u"6" ? ItemColumns{-1, 0} : ItemColumns{0, 1};
}

// A stored item the window takes as it stands: where the kind has amendment dates, with one and
// a registration (amendment dates without a registration draw a reminder to give one), else
// with an act date.
void addValidItem(const QString &kind, const QString &body, qint32 code, qint64 order, const QString &name,
                  const QString &pis, const QString &amendment)
{
    if (!withAmendmentDates(kind)) {
        test::addItem(body, 1, code, order, name, pis, u"10/05/2010"_s);
        return;
    }
    test::addItem(body, 1, code, order, name, pis, {}, {amendment});
    state().db().execute(u"UPDATE Itens SET NumeroRegistro = '00012', AnoRegistro = '2010' "
                         u"WHERE CodigoOrgao = ? AND CodigoPlanilha = 1 AND CodigoItem = ?",
                         {body, code});
}

// Three items P1, P2 and P3 of worksheet 1 that the window takes as they stand, with a distinct
// value in every column an item window shows.
void addThreeItems(const QString &kind)
{
    const QString pis[] = {PisA, PisB, PisC};
    for (qint32 code : {1, 2, 3}) {
        addValidItem(kind, Body, code, code, u"P%1"_s.arg(code), pis[code - 1], u"0%1/02/2011"_s.arg(code));
        state().db().execute(u"UPDATE Itens SET FundamentoLegal = ?, Processo = ?, Observacao = ?, Beneficiario = ?, "
                             u"NumeroRegistro = ? WHERE CodigoOrgao = ? AND CodigoPlanilha = 1 AND CodigoItem = ?",
                             {u"FUNDAMENTO %1"_s.arg(code), u"PROCESSO %1"_s.arg(code), u"OBSERVACAO %1"_s.arg(code),
                              u"BENEFICIARIO %1"_s.arg(code), u"0001%1"_s.arg(code), Body, code});
    }
}

// Every column of worksheet 1's items and their amendment dates, an entry "code column=value"
// each, so that a value that went to the wrong item shows where.
QStringList itemsAsStored()
{
    Database &db = state().db();
    QStringList entries;
    const ResultSet items =
        db.query(u"SELECT * FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = 1 ORDER BY CodigoItem", {Body});
    for (const Record r : items) {
        const QString code = r.text(u"CodigoItem");
        for (const QString &column : items.columns())
            entries << code + u' ' + column + u'=' + (r.isNull(column) ? u"NULL"_s : r.text(column));
        QStringList dates;
        for (const Record d : db.query(u"SELECT DataApostilamento FROM Apostilas WHERE CodigoOrgao = ? AND "
                                       u"CodigoPlanilha = 1 AND CodigoItem = ? ORDER BY DataApostilamento",
                                       {Body, r.value(u"CodigoItem")}))
            dates << d.text(u"DataApostilamento");
        entries << code + u" Apostilas=" + dates.join(u',');
    }
    return entries;
}

// The entries of itemsAsStored with the item's columns given new values.
QStringList withValues(QStringList entries, qint32 code, const QList<std::pair<QString, QString>> &values)
{
    for (const auto &[column, value] : values) {
        const QString key = QString::number(code) + u' ' + column + u'=';
        for (QString &e : entries) {
            if (e.startsWith(key))
                e = key + value;
        }
    }
    return entries;
}

}  // namespace

class TestAllKinds : public Suite {
    Q_OBJECT
    std::unique_ptr<ItemWindow> m_items;

    QTreeView *itemList() const { return test::child<QTreeView>(m_items.get(), "LvwItens"); }
    QList<StoredItem> stored() const { return test::storedItems(Body, 1); }
    // The last message shown; an empty one when none was, so that a test goes on to fail.
    Message lastMessage() const
    {
        return m_services.messages.shown.isEmpty() ? Message{} : m_services.messages.shown.last();
    }
    void openItems(const QString &code)
    {
        test::openItemWindow(m_items, *kindOf(code).items, u"L"_s, 1);
    }

private slots:
    void cleanup()
    {
        m_items.reset();
        Suite::cleanup();
    }

    // ------------------------------------------------------------ worksheet lists

    // One question for every selected worksheet; Cancel changes nothing; OK takes each with its
    // items and amendment dates and leaves every other worksheet of the body and of other bodies
    // whole; the list is filled again with its first row selected.
    void deletingWorksheetsTakesTheirItemsAndAmendmentDates_data() { test::addKindRows(); }
    void deletingWorksheetsTakesTheirItemsAndAmendmentDates()
    {
        QFETCH(QString, kind);
        for (qint32 code : {1, 2, 3, 4}) {
            addWorksheet(Body, code, kind, QString::number(2010 + code));
            addItemWithAmendment(Body, code, 1);
            addItemWithAmendment(Body, code, 2);
        }
        addWorksheet(Body, 5, otherKind(kind), u"2011"_s);
        addItemWithAmendment(Body, 5, 1);
        addWorksheet(OtherBody, 1, kind, u"2011"_s);
        addItemWithAmendment(OtherBody, 1, 1);
        withList(listOf(kind), [&](WorksheetList &list) {
            QTreeWidget *rows = list.list();
            rows->clearSelection();
            for (int i : {0, 1, 3})
                rows->topLevelItem(i)->setSelected(true);

            m_services.messages.expect(DeleteQuestion, Answer::Cancel);
            QTest::keyClick(rows, Qt::Key_F4);
            QCOMPARE(rows->topLevelItemCount(), 4);
            QCOMPARE(rows->selectedItems().size(), 3);
            QCOMPARE(rowsOf(u"Apostilas", Body, 1), 2);
            QCOMPARE(lastMessage().icon, Icon::Question);
            QCOMPARE(lastMessage().buttons, Buttons::OkCancel);
            QCOMPARE(lastMessage().defaultButton, 1);
            QCOMPARE(lastMessage().title, u"Atenção"_s);

            m_services.messages.expect(DeleteQuestion, Answer::Ok);
            QTest::keyClick(rows, Qt::Key_F4);
            QCOMPARE(m_services.messages.shown.size(), 2);  // one question for three worksheets
            for (qint32 code : {1, 2, 4}) {
                for (QStringView table : {u"Planilhas", u"Itens", u"Apostilas"})
                    QCOMPARE(rowsOf(table, Body, code), 0);
            }
            QCOMPARE(rowsOf(u"Itens", Body, 3), 2);
            QCOMPARE(rowsOf(u"Apostilas", Body, 3), 2);
            QCOMPARE(rowsOf(u"Apostilas", Body, 5), 1);
            QCOMPARE(rowsOf(u"Apostilas", OtherBody, 1), 1);
            QCOMPARE(exercises(rows), QStringList{u"2013"_s});
            QVERIFY(rows->topLevelItem(0)->isSelected());

            // The last worksheet gone, only a new worksheet and leaving are offered.
            m_services.messages.expect(DeleteQuestion, Answer::Ok);
            QTest::keyClick(rows, Qt::Key_F4);
            QCOMPARE(rows->topLevelItemCount(), 0);
            QCOMPARE(enabledButtons(&list), (QStringList{u"CmdIncluir"_s, u"CmdSair"_s}));
        });
    }

    // A deletion fills the list again with its first row current and the only one selected, also
    // when no row was selected (nothing is deleted then) and when the current row was not among
    // those deleted; the row the list was on does not stay selected. The rows deleted are those
    // selected when F4 was pressed: the question's closing activates the list, which selects its
    // current row again, and the window system may deliver that before the answer is acted on.
    void aDeletionLeavesTheFirstRowCurrent_data()
    {
        addKindColumn();
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("left");
        for (const QString &code : test::trioKindCodes()) {
            kindRow(code) << QList<int>{} << 2 << QStringList{u"2011"_s, u"2012"_s, u"2013"_s, u"2014"_s};
            QTest::addRow("kind %s, current row not deleted", qPrintable(code))
                << code << QList<int>{0, 1} << 3 << QStringList{u"2013"_s, u"2014"_s};
        }
    }
    void aDeletionLeavesTheFirstRowCurrent()
    {
        QFETCH(QString, kind);
        QFETCH(QList<int>, selected);
        QFETCH(int, current);
        QFETCH(QStringList, left);
        for (qint32 code : {1, 2, 3, 4})
            addWorksheet(Body, code, kind, QString::number(2010 + code));
        withList(listOf(kind), [&](WorksheetList &list) {
            QTreeWidget *rows = list.list();
            rows->setCurrentItem(rows->topLevelItem(current), 0, QItemSelectionModel::NoUpdate);
            rows->clearSelection();
            for (int i : selected)
                rows->topLevelItem(i)->setSelected(true);
            m_services.messages.expect(DeleteQuestion, Answer::Ok, [&list] {
                test::asAMessageBoxCloses(&list);
                QTRY_VERIFY(list.isActiveWindow());
            });
            QTest::keyClick(rows, Qt::Key_F4);
            QCOMPARE(exercises(rows), left);
            QCOMPARE(rows->indexOfTopLevelItem(rows->currentItem()), 0);
            QCOMPARE(rows->selectedItems(), QList<QTreeWidgetItem *>{rows->topLevelItem(0)});
            QCOMPARE(enabledButtons(&list).size(), 6);
        });
        QCOMPARE(test::count(u"SELECT count(*) FROM Planilhas WHERE CodigoOrgao = ?", {Body}), left.size());
    }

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

    // The first worksheet the database refuses to delete ends the command with the kind's text
    // and the error number; it stays whole with its items and amendment dates, and so do those
    // after it, while the ones deleted before it have left the list.
    void aFailedDeletionNamesTheKindAndTheError_data()
    {
        addKindColumn();
        QTest::addColumn<QString>("text");
        kindRow(u"1"_s) << u"Falha no módulo de Exclusão da Aposentadoria - "_s;
        kindRow(u"0"_s) << u"Falha no módulo de Exclusão da Aposentadoria - "_s;
        kindRow(u"4"_s) << u"Falha no módulo de Exclusão da Aposentadoria Comprev Estadual - "_s;
        kindRow(u"7"_s) << u"Falha no módulo de Exclusão de Concurso Público - "_s;
        kindRow(u"6"_s) << u"Falha no módulo de Exclusão de Tempo Determinado - "_s;
        kindRow(u"3"_s) << u"Falha no módulo de Exclusão da Pensão - "_s;
        kindRow(u"."_s) << u"Falha no módulo de Exclusão da Pensão Emenda 70 - "_s;
        kindRow(u"2"_s) << u"Falha no módulo de Exclusão da Reforma - "_s;
        kindRow(u"5"_s) << u"Falha no módulo de Exclusão da Complementação - "_s;
    }
    void aFailedDeletionNamesTheKindAndTheError()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        for (qint32 code : {1, 2, 3}) {
            addWorksheet(Body, code, kind, QString::number(2010 + code));
            addItemWithAmendment(Body, code, 1);
        }
        state().db().executeScript(u"CREATE TRIGGER keep2 BEFORE DELETE ON Planilhas WHEN old.CodigoPlanilha = 2 "
                                   u"BEGIN SELECT RAISE(ABORT, 'kept'); END;");
        withList(listOf(kind), [&](WorksheetList &list) {
            list.list()->selectAll();
            m_services.messages.expect(DeleteQuestion, Answer::Ok);
            m_services.messages.expect(text + QString::number(err::DuplicateKey)
                                       + u" - O banco de dados recusou um registro: kept"_s);
            QTest::keyClick(list.list(), Qt::Key_F4);
            QCOMPARE(m_services.messages.shown.size(), 2);
            QCOMPARE(lastMessage().icon, Icon::None);
            QCOMPARE(lastMessage().buttons, Buttons::Ok);
            QCOMPARE(lastMessage().title, appTitle());
            QCOMPARE(exercises(list.list()), (QStringList{u"2012"_s, u"2013"_s}));
            QCOMPARE(enabledButtons(&list).size(), 6);
        });
        QCOMPARE(rowsOf(u"Planilhas", Body, 1), 0);
        for (qint32 code : {2, 3}) {
            for (QStringView table : {u"Planilhas", u"Itens", u"Apostilas"})
                QCOMPARE(rowsOf(table, Body, code), 1);
        }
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

    // One row (selected or only current) is previewed, several go to the printer one by one in
    // the list's present order; the template is the kind's, the items sorted by name while the
    // main window's alphabetical mark is on, else as the kind says.
    void printingOrder_data()
    {
        addKindColumn();
        QTest::addColumn<QString>("reportTemplate");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("unmarkedSort");
        const QString running = u"+{Itens.ORDEMCLASSIFICACAO}"_s;
        kindRow(u"1"_s) << u"vkrapose.rpt"_s << u"RUR-Orvandel"_s << running;
        kindRow(u"0"_s) << u"Vkremenda70.rpt"_s << u"RUR-Orvandel"_s << running;
        kindRow(u"4"_s) << u"vkrposcom.rpt"_s << u"RUR-Orvandel"_s << running;
        kindRow(u"7"_s) << u"vkrconcu.rpt"_s << u"RUR-Orvandel"_s << running;
        kindRow(u"6"_s) << u"vkrtempo.rpt"_s << u"RUR-Orvandel"_s << QString();
        kindRow(u"3"_s) << u"vkrpbene.rpt"_s << u"Velkor - Sistema de Orvandel"_s << running;
        kindRow(u"."_s) << u"vkremenda70pensao.rpt"_s << u"Velkor - Sistema de Orvandel"_s << running;
        kindRow(u"2"_s) << u"vkrrefor.rpt"_s << u"RUR-Orvandel"_s << running;
        kindRow(u"5"_s) << u"daziriri.rpt"_s << u"RUR-Orvandel"_s << running;
    }
    void printingOrder()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reportTemplate);
        QFETCH(QString, title);
        QFETCH(QString, unmarkedSort);
        for (qint32 code : {11, 12, 13})
            addWorksheet(Body, code, kind, QString::number(2000 + code));
        addWorksheet(Body, 14, otherKind(kind), u"2014"_s);
        addWorksheet(OtherBody, 15, kind, u"2015"_s);
        const QList<ReportJob> &jobs = m_services.reports.jobs;
        withList(listOf(kind), [&](WorksheetList &list) {
            QTreeWidget *rows = list.list();
            QTest::keyClick(rows, Qt::Key_F6);
            QCOMPARE(jobs.size(), 1);
            QCOMPARE(jobs[0].destination, 0);
            QCOMPARE(jobs[0].templateFile, ProgramFolder::path(reportTemplate));
            QCOMPARE(jobs[0].dataFile, m_fixture->folder.path(u"rur.mdb"_s));
            QCOMPARE(jobs[0].title, title);
            QCOMPARE(jobs[0].sortField, u"+{Itens.NOME}"_s);
            QCOMPARE(jobs[0].formula, formula(11));

            // The mark is read at print time; no row selected prints the current one.
            mainwindow::setOrdemAlfabetica(false);
            rows->clearSelection();
            rows->setCurrentItem(rows->topLevelItem(2), 0, QItemSelectionModel::NoUpdate);
            QTest::keyClick(rows, Qt::Key_F6);
            QCOMPARE(jobs.size(), 2);
            QCOMPARE(jobs[1].destination, 0);
            QCOMPARE(jobs[1].sortField, unmarkedSort);
            QCOMPARE(jobs[1].formula, formula(13));

            // Two selected rows: one printer job each, in the list's order.
            rows->topLevelItem(2)->setSelected(true);
            rows->topLevelItem(0)->setSelected(true);
            QTest::keyClick(rows, Qt::Key_F6);
            QCOMPARE(jobs.size(), 4);
            QCOMPARE((QList<int>{jobs[2].destination, jobs[3].destination}), (QList<int>{1, 1}));
            QCOMPARE((QStringList{jobs[2].formula, jobs[3].formula}), (QStringList{formula(11), formula(13)}));
            QCOMPARE((QStringList{jobs[2].sortField, jobs[3].sortField}), (QStringList{unmarkedSort, unmarkedSort}));
            QCOMPARE(jobs[3].templateFile, ProgramFolder::path(reportTemplate));

            // Sorted by exercise downwards by a click on its head, every row selected: three
            // printer jobs in that order.
            QTest::mouseClick(rows->header()->viewport(), Qt::LeftButton, {},
                              QPoint(rows->header()->sectionViewportPosition(0) + 5, 5));
            QCOMPARE(exercises(rows), (QStringList{u"2013"_s, u"2012"_s, u"2011"_s}));
            rows->selectAll();
            QTest::keyClick(rows, Qt::Key_F6);
            QCOMPARE(jobs.size(), 7);
            QCOMPARE((QStringList{jobs[4].formula, jobs[5].formula, jobs[6].formula}),
                     (QStringList{formula(13), formula(12), formula(11)}));
            QCOMPARE((QList<int>{jobs[4].destination, jobs[5].destination, jobs[6].destination}), (QList<int>{1, 1, 1}));
        });
        // The printer jobs run as one long command; a preview is no command of that kind.
        QCOMPARE(m_services.reports.underBusyWindow, (QList<bool>{false, false, true, true, true, true, true}));
    }

    // ------------------------------------------------------------ item windows

    // Deleting items takes them with their amendment dates after one question and numbers the
    // rest 1 to n in the order of their codes, whatever their numbers were; Yes with no row
    // selected deletes nothing but still numbers them. Kind "7" keeps its classifications.
    void renumberingAfterADeletion_data()
    {
        addKindColumn();
        QTest::addColumn<QList<qint64>>("afterDeletion");  // orders of the items 1 and 3
        QTest::addColumn<QStringList>("newItem");
        QTest::addColumn<qint64>("newOrder");
        QTest::addColumn<QStringList>("newColumns");  // "column=value" as stored, "NULL" for none
        QTest::addColumn<QList<qint64>>("afterNoSelection");  // orders of the items 1, 3 and 4
        const QStringList person{u"TxtNome=DORA"_s, u"TxtDocumento="_s + PisD};
        const QStringList act = person + QStringList{u"MskDataAto=02/01/2010"_s};
        const QStringList stored{u"Nome=DORA"_s, u"NumeroDocumento="_s + PisD};
        const QStringList firstDate = stored + QStringList{u"DataUm=2010-01-02"_s, u"DataDois=NULL"_s};
        const QList<qint64> renumbered{1, 2};
        const QList<qint64> again{1, 2, 3};
        for (const char *code : {"1", "4", "3", "."})
            kindRow(QString::fromLatin1(code)) << renumbered << act << qint64(3) << firstDate << again;
        // The second date of the reform kinds is the transfer's, or the pension's complement.
        for (const char *code : {"2", "5"}) {
            kindRow(QString::fromLatin1(code))
                << renumbered << person + QStringList{u"MskDataTransferencia=02/01/2010"_s} << qint64(3)
                << stored + QStringList{u"DataUm=NULL"_s, u"DataDois=2010-01-02"_s} << again;
        }
        kindRow(u"0"_s) << renumbered
                        << person + QStringList{u"TxtNumeroRegistro=12"_s, u"TxtAnoRegistro=2010"_s,
                                                u"MskDataApostila=03/01/2010"_s}
                        << qint64(3)
                        << stored + QStringList{u"DataUm=NULL"_s, u"NumeroRegistro=12"_s, u"AnoRegistro=2010"_s}
                        << again;
        kindRow(u"6"_s) << renumbered << person + QStringList{u"MskVigenciaDe=02/01/2010"_s} << qint64(0)
                        << firstDate << again;
        kindRow(u"7"_s) << QList<qint64>{5, 7}
                        << QStringList{u"TxtClassificacao=9"_s} + person + QStringList{u"MskAdmissao=02/01/2010"_s}
                        << qint64(9) << firstDate << QList<qint64>{5, 7, 9};
    }
    void renumberingAfterADeletion()
    {
        QFETCH(QString, kind);
        QFETCH(QList<qint64>, afterDeletion);
        QFETCH(QStringList, newItem);
        QFETCH(qint64, newOrder);
        QFETCH(QStringList, newColumns);
        QFETCH(QList<qint64>, afterNoSelection);
        const bool dated = withAmendmentDates(kind);
        const int orderColumn = itemColumns(kind).order;
        addWorksheet(Body, 1, kind, u"2010"_s);
        for (qint32 code : {1, 2, 3})
            addValidItem(kind, Body, code, 4 + code, u"P%1"_s.arg(code), PisA, u"0%1/02/2010"_s.arg(code));
        openItems(kind);
        test::selectRow(itemList(), 1);
        m_services.messages.expect(DeleteItemQuestion, Answer::No);
        test::press(Qt::Key_F4);
        QCOMPARE(stored().size(), 3);
        QCOMPARE(lastMessage().icon, Icon::Question);
        QCOMPARE(lastMessage().buttons, Buttons::YesNo);

        m_services.messages.expect(DeleteItemQuestion, Answer::Yes);
        test::press(Qt::Key_F4);
        QCOMPARE(stored(), (QList<StoredItem>{{1, afterDeletion[0], u"P1"_s}, {3, afterDeletion[1], u"P3"_s}}));
        QCOMPARE(test::countRows(u"SELECT count(*) FROM Apostilas WHERE CodigoOrgao = ? AND CodigoItem = 2", {Body}), 0);
        if (dated)
            QCOMPARE(items::amendmentDates(state().db(), {Body, 1, 3}), QStringList{u"03/02/2010"_s});
        if (orderColumn >= 0)
            QCOMPARE(test::columnTexts(itemList(), orderColumn), orderTexts(afterDeletion));
        // The first row is current and shown.
        QCOMPARE(test::currentRow(itemList()), 0);
        QCOMPARE(test::child<QLineEdit>(m_items.get(), "TxtNome")->text(), u"P1"_s);

        // The next item takes the next code and the kind's order.
        test::press(Qt::Key_F2);
        enter(m_items.get(), newItem);
        test::press(Qt::Key_F2);
        // Ready for the next one, the new row alone selected.
        QVERIFY(m_items->isEditing());
        QCOMPARE(test::focused(), firstField(kind));
        QCOMPARE(test::child<QLineEdit>(m_items.get(), "TxtNome")->text(), QString());
        QCOMPARE(test::selectedRowCount(itemList()), 1);
        test::press(Qt::Key_Escape);
        QCOMPARE(stored().size(), 3);
        QCOMPARE(stored().last(), (StoredItem{4, newOrder, u"DORA"_s}));
        const Record added = test::storedItem(Body, 1, 4);
        for (const QString &c : newColumns) {
            const QString column = c.section(u'=', 0, 0);
            const QString value = c.section(u'=', 1);
            QCOMPARE(added.isNull(column) ? u"NULL"_s : added.text(column), value);
        }
        if (orderColumn >= 0)
            QCOMPARE(test::columnTexts(itemList(), orderColumn).last(), orderText(newOrder));

        // Yes with nothing selected deletes nothing and numbers them all again.
        itemList()->clearSelection();
        m_services.messages.expect(DeleteItemQuestion, Answer::Yes);
        test::press(Qt::Key_F4);
        QList<qint64> orders;
        for (const StoredItem &i : stored())
            orders << std::get<1>(i);
        QCOMPARE(orders, afterNoSelection);
        QCOMPARE(stored().size(), 3);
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

    // A change writes the item it began on, whatever is read meanwhile: P2 deleted while its list
    // cannot be read again, P3 then changed (its name and PIS/PASEP) and the window activated
    // again during the change, which reads nothing until the change ends. OK writes P3 alone, and
    // P3 stays the current row of the list read again.
    void aChangeWritesTheItemItBeganOn_data() { test::addKindRows(); }
    void aChangeWritesTheItemItBeganOn()
    {
        QFETCH(QString, kind);
        addWorksheet(Body, 1, kind, u"2011"_s);
        addThreeItems(kind);
        state().db().executeScript(u"PRAGMA busy_timeout = 50;");
        openItems(kind);
        test::selectRow(itemList(), 1);
        {
            test::LockAfterDeletion lock(state().db(), ProgramFolder::path(u"rur.mdb"_s));
            m_services.messages.expect(DeleteItemQuestion, Answer::Yes);
            m_services.messages.expect(Locked).startingWith();
            test::press(Qt::Key_F4);
            QVERIFY(lock.taken());
        }
        const QStringList before = itemsAsStored();
        auto *name = test::child<QLineEdit>(m_items.get(), "TxtNome");
        test::selectRow(itemList(), 1);
        QCOMPARE(name->text(), u"P3"_s);
        test::press(Qt::Key_F3);
        QVERIFY(m_items->isEditing());
        name->setText(u"NOVO NOME"_s);
        test::child<QLineEdit>(m_items.get(), "TxtDocumento")->setText(PisD);
        QWidget elsewhere;
        elsewhere.show();
        QVERIFY(test::activate(&elsewhere));
        QVERIFY(test::activate(m_items.get()));
        QCOMPARE(name->text(), u"NOVO NOME"_s);
        test::press(Qt::Key_F2);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(itemsAsStored(), withValues(before, 3, {{u"Nome"_s, u"NOVO NOME"_s}, {u"NumeroDocumento"_s, PisD}}));
        QCOMPARE(test::columnTexts(itemList(), itemColumns(kind).name), (QStringList{u"P1"_s, u"NOVO NOME"_s}));
        QCOMPARE(test::currentRow(itemList()), 1);
        QCOMPARE(name->text(), u"NOVO NOME"_s);
        QCOMPARE(m_services.messages.shown.size(), 2);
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

    // A change saved after another program deleted its item writes nothing: "Registro não
    // localizado.", no date left under the gone item's code, and the list read again (another
    // change made meanwhile shows) with its first row current. The next item included takes the
    // gone item's code and shows only its own dates.
    void aChangeToAnItemGoneWritesNothing_data()
    {
        addKindColumn();
        QTest::addColumn<QStringList>("newItem");
        QTest::addColumn<QStringList>("dates");  // the new item's own
        const QStringList person{u"TxtNome=DORA"_s, u"TxtDocumento="_s + PisD};
        const QStringList amended{u"TxtNumeroRegistro=12"_s, u"TxtAnoRegistro=2010"_s, u"MskDataApostila=03/01/2010"_s};
        for (const char *code : {"1", "0", "4", "2", "5"})
            kindRow(QString::fromLatin1(code)) << person + amended << QStringList{u"03/01/2010"_s};
        kindRow(u"6"_s) << person + QStringList{u"MskVigenciaDe=02/01/2010"_s} << QStringList();
    }
    void aChangeToAnItemGoneWritesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, newItem);
        QFETCH(QStringList, dates);
        const ItemColumns columns = itemColumns(kind);
        addWorksheet(Body, 1, kind, u"2011"_s);
        addThreeItems(kind);
        auto other = otherProgram();
        openItems(kind);
        test::selectRow(itemList(), 2);
        test::press(Qt::Key_F3);
        auto *name = test::child<QLineEdit>(m_items.get(), "TxtNome");
        name->setText(u"NOVO NOME"_s);
        for (const char16_t *sql : {u"DELETE FROM Apostilas WHERE CodigoOrgao = ? AND CodigoItem = 3",
                                    u"DELETE FROM Itens WHERE CodigoOrgao = ? AND CodigoItem = 3",
                                    u"UPDATE Itens SET Nome = 'P1 OUTRO' WHERE CodigoOrgao = ? AND CodigoItem = 1"})
            other->execute(sql, {Body});
        const QStringList before = itemsAsStored();

        m_services.messages.expect(u"Registro não localizado."_s)
            .withTitle(appTitle())
            .withIcon(Icon::Exclamation)
            .withButtons(Buttons::Ok);
        test::press(Qt::Key_F2);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(itemsAsStored(), before);
        QCOMPARE(test::countRows(u"SELECT count(*) FROM Apostilas A WHERE NOT EXISTS (SELECT 1 FROM Itens I WHERE "
                                 u"I.CodigoOrgao = A.CodigoOrgao AND I.CodigoPlanilha = A.CodigoPlanilha AND "
                                 u"I.CodigoItem = A.CodigoItem)"),
                 0);
        QCOMPARE(test::columnTexts(itemList(), columns.name), (QStringList{u"P1 OUTRO"_s, u"P2"_s}));
        QCOMPARE(test::currentRow(itemList()), 0);
        QCOMPARE(name->text(), u"P1 OUTRO"_s);
        QVERIFY(test::child(m_items.get(), "CmdAlterar")->isEnabled());

        test::press(Qt::Key_F2);
        enter(m_items.get(), newItem);
        test::press(Qt::Key_F2);
        test::press(Qt::Key_Escape);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(std::get<0>(stored().last()), 3);
        QCOMPARE(name->text(), u"DORA"_s);
        QCOMPARE(m_items->amendmentTexts(), dates);
        QCOMPARE(items::amendmentDates(state().db(), {Body, 1, 3}), dates);
        QCOMPARE(m_services.messages.shown.size(), 1);
    }

    // A screen reader chooses the third item (its row's Toggle action, or the list's row
    // selection) while the first is current: the fields show it and it is the only selected row,
    // as after a click; F3 and F2 change it, F4 deletes it alone. While an item is being changed
    // the list takes no choice, as it takes no click, and F2 writes the item being changed.
    void aScreenReadersChoiceIsTheItemActedOn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("command");
        for (const char *kind : {"1", "6"}) {
            for (const char *way : {"Toggle", "AddRowSelection"}) {
                for (const char *command : {"F3", "F4", "choice while changing"}) {
                    QTest::addRow("%s %s %s", kind, way, command)
                        << QString::fromLatin1(kind) << QString::fromLatin1(way) << QString::fromLatin1(command);
                }
            }
        }
    }
    void aScreenReadersChoiceIsTheItemActedOn()
    {
        QFETCH(QString, kind);
        QFETCH(QString, way);
        QFETCH(QString, command);
        addWorksheet(Body, 1, kind, u"2011"_s);
        const QString pis[] = {PisA, PisB, test::PisC};
        for (qint32 code : {1, 2, 3})
            addValidItem(kind, Body, code, code, u"P%1"_s.arg(code), pis[code - 1], u"0%1/02/2011"_s.arg(code));
        auto storedNames = [this] {
            QStringList n;
            for (const StoredItem &i : stored())
                n << std::get<2>(i);
            return n;
        };
        test::ScreenReader reader;
        QVERIFY(reader.connected());
        openItems(kind);
        auto *name = test::child<QLineEdit>(m_items.get(), "TxtNome");
        QCOMPARE(name->text(), u"P1"_s);
        reader.send({test::ScreenReader::chooseRow(itemList(), 2, way)});
        QTRY_VERIFY(reader.answered());
        QCOMPARE(test::currentRow(itemList()), 2);
        QCOMPARE(itemList()->selectionModel()->selectedRows().size(), 1);
        QVERIFY(itemList()->selectionModel()->isRowSelected(2, {}));
        QCOMPARE(name->text(), u"P3"_s);

        if (command == u"F4") {
            m_services.messages.expect(DeleteItemQuestion, Answer::Yes);
            test::press(Qt::Key_F4);
            QCOMPARE(storedNames(), (QStringList{u"P1"_s, u"P2"_s}));
            return;
        }
        test::press(Qt::Key_F3);
        QVERIFY(m_items->isEditing());
        if (command != u"F3") {
            reader.send({test::ScreenReader::chooseRow(itemList(), 0, way)});
            QTRY_VERIFY(reader.answered());
            QCOMPARE(test::currentRow(itemList()), 2);
            QVERIFY(!itemList()->selectionModel()->isRowSelected(0, {}));
            QCOMPARE(name->text(), u"P3"_s);
        }
        name->setText(u"P3 NOVO"_s);
        test::press(Qt::Key_F2);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(storedNames(), (QStringList{u"P1"_s, u"P2"_s, u"P3 NOVO"_s}));
    }

    // Text that comes into the item window other than by typing, here through the accessibility
    // interface as a screen reader puts it, meets the field's rule: a name of 103 characters with a
    // right-to-left override is stored in capitals, without the override, within its 60
    // characters (kind "4" filters no key of its name and keeps its small letters). A stored name
    // the rule would not let in is shown and saved back as it is, and one longer than its column
    // is saved within it.
    void itemTextComesInUnderTheFieldsRule_data()
    {
        addKindColumn();
        QTest::addColumn<QString>("entered");
        const QString capitals = QString(50, u'A') + QString(10, u'B');
        for (const QString &code : test::trioKindCodes())
            kindRow(code) << (code == u"4" ? capitals.toLower() : capitals);
    }
    void itemTextComesInUnderTheFieldsRule()
    {
        QFETCH(QString, kind);
        QFETCH(QString, entered);
        const ItemColumns columns = itemColumns(kind);
        addWorksheet(Body, 1, kind, u"2011"_s);
        addValidItem(kind, Body, 1, 1, u"Ana Maria Jr."_s, PisA, u"01/06/2011"_s);
        addValidItem(kind, Body, 2, 2, QString(70, u'm'), PisB, u"01/06/2011"_s);
        addValidItem(kind, Body, 3, 3, u"BIA"_s, PisD, u"01/06/2011"_s);
        openItems(kind);
        auto *name = test::child<QLineEdit>(m_items.get(), "TxtNome");
        const auto storedName = [](qint32 code) { return test::storedItem(Body, 1, code).text(u"Nome"); };

        test::selectRow(itemList(), 0);
        QCOMPARE(name->text(), u"Ana Maria Jr."_s);
        test::press(Qt::Key_F3);
        test::press(Qt::Key_F2);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(storedName(1), u"Ana Maria Jr."_s);

        test::selectRow(itemList(), 1);
        QCOMPARE(name->text(), QString(70, u'm'));
        test::press(Qt::Key_F3);
        test::press(Qt::Key_F2);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(storedName(2), QString(60, u'm'));

        test::selectRow(itemList(), 2);
        test::press(Qt::Key_F3);
        test::setTextAccessibly(name, QString(50, u'a') + QChar(0x202E) + QString(52, u'b'));
        test::press(Qt::Key_F2);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(storedName(3), entered);
        QCOMPARE(test::columnTexts(itemList(), columns.name),
                 (QStringList{u"Ana Maria Jr."_s, QString(60, u'm'), entered}));

        // A stored name with blanks around loses them as its field is left, where the field trims
        // (not in kind "4"), and keeps every other character.
        state().db().execute(u"UPDATE Itens SET Nome = ' Ana Maria Jr. ' WHERE CodigoItem = 1");
        test::selectRow(itemList(), 0);
        QCOMPARE(name->text(), u" Ana Maria Jr. "_s);
        test::press(Qt::Key_F3);
        name->setFocus();
        QTRY_VERIFY(name->hasFocus());
        test::child(m_items.get(), "CmdOK")->setFocus();
        const QString left = kind == u"4" ? u" Ana Maria Jr. "_s : u"Ana Maria Jr."_s;
        QTRY_COMPARE(name->text(), left);
        test::press(Qt::Key_F2);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(storedName(1), left);
    }

    // The same in the header dialog: a field given text through the accessibility interface
    // stores what its rule lets in, within its length; a stored value the rule would not let in
    // is saved back as it is, its blanks around trimmed as the field is left.
    void headerTextComesInUnderTheFieldsRule_data() { test::addKindRows(); }
    void headerTextComesInUnderTheFieldsRule()
    {
        QFETCH(QString, kind);
        // A worksheet whose header passes every kind's checks.
        test::insertRow("Planilhas",
                        {{"CodigoOrgao", Body}, {"CodigoPlanilha", 1}, {"ModeloPlanilha", kind}, {"Exercicio", u"2011"_s},
                         {"CargoFuncao", u"PROFESSOR"_s}, {"NumeroConcursoSelecao", u"01/2010"_s},
                         {"DataHomologacao", u"2010-01-10"_s}, {"NumeroVagas", u"10"_s},
                         {"DataInicioValidade", u"2012-01-10"_s}, {"LeiAutorizadora", u"LEI 12"_s},
                         {"DiasPrazoMaximo", u"365"_s}, {"Elaborador", u" Ana Maria Jr. "_s}, {"Responsavel", u"BIA"_s}});
        const QString department = u"Departamento\u202E de Pessoal; "_s + QString(40, u'x');
        withHeader(listOf(kind), Qt::Key_F3, [&](QWidget *h) {
            QCOMPARE(find<QLineEdit>(h, "TxtElaborado")->text(), u" Ana Maria Jr. "_s);
            find(h, "TxtElaborado")->setFocus();
            QTRY_VERIFY(find(h, "TxtElaborado")->hasFocus());
            find(h, "CmdIncluir")->setFocus();
            QTRY_COMPARE(find<QLineEdit>(h, "TxtElaborado")->text(), u"Ana Maria Jr."_s);
            test::setTextAccessibly(find(h, "TxtResponsavel"), u"maria\u202E da silva 2"_s);
            test::insertTextAccessibly(find(h, "txtDepartamento"), 0, department);
            find<QAbstractButton>(h, "CmdIncluir")->click();
        });
        const ResultSet rows = state().db().query(u"SELECT Elaborador, Responsavel, Departamento FROM Planilhas");
        const Record r = rows.first();
        QCOMPARE(r.text(u"Elaborador"), u"Ana Maria Jr."_s);
        QCOMPARE(r.text(u"Responsavel"), u"MARIA DA SILVA "_s);
        QCOMPARE(r.text(u"Departamento"), u"Departamento de Pessoal; "_s + QString(25, u'x'));
    }

    // A change whose PIS/PASEP another item holds asks first: an item of another body counts
    // even when it has the same worksheet and item codes; the item's own number does not.
    // Cancel writes nothing and leaves the PIS/PASEP to be mended; OK writes the change and keeps
    // the item's order.
    void duplicatePisOnAChange_data() { test::addKindRows(); }
    void duplicatePisOnAChange()
    {
        QFETCH(QString, kind);
        const ItemColumns columns = itemColumns(kind);
        addWorksheet(Body, 1, kind, u"2011"_s);
        addValidItem(kind, Body, 1, 4, u"ANA"_s, PisA, u"01/06/2011"_s);
        addValidItem(kind, Body, 2, 5, u"BIA"_s, PisB, u"01/06/2011"_s);
        addWorksheet(OtherBody, 1, kind, u"2011"_s);
        addValidItem(kind, OtherBody, 1, 1, u"OUTRA"_s, PisA, u"01/06/2011"_s);
        openItems(kind);

        test::selectRow(itemList(), 0);
        test::press(Qt::Key_F3);
        test::child<QLineEdit>(m_items.get(), "TxtNome")->setText(u"ANA LIMA"_s);
        m_services.messages.expect(DuplicateOnChange, Answer::Cancel);
        test::press(Qt::Key_F2);
        QCOMPARE(lastMessage().title, u"Duplicidade de PIS/PASEP"_s);
        QCOMPARE(lastMessage().icon, Icon::Question);
        QCOMPARE(lastMessage().buttons, Buttons::OkCancel);
        QCOMPARE(lastMessage().defaultButton, 1);
        QVERIFY(m_items->isEditing());
        QCOMPARE(test::focused(), u"TxtDocumento"_s);
        QCOMPARE(test::storedItem(Body, 1, 1).text(u"Nome"), u"ANA"_s);

        m_services.messages.expect(DuplicateOnChange, Answer::Ok);
        test::press(Qt::Key_F2);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(stored(), (QList<StoredItem>{{1, 4, u"ANA LIMA"_s}, {2, 5, u"BIA"_s}}));
        if (columns.order >= 0)
            QCOMPARE(test::columnTexts(itemList(), columns.order), (QStringList{orderText(4), orderText(5)}));
        QCOMPARE(test::columnTexts(itemList(), columns.name), (QStringList{u"ANA LIMA"_s, u"BIA"_s}));

        // A number no other item holds: no question.
        test::selectRow(itemList(), 1);
        test::press(Qt::Key_F3);
        test::child<QLineEdit>(m_items.get(), "TxtNome")->setText(u"BIA SOUZA"_s);
        test::press(Qt::Key_F2);
        QVERIFY(!m_items->isEditing());
        QCOMPARE(test::storedItem(Body, 1, 2).text(u"Nome"), u"BIA SOUZA"_s);
        QCOMPARE(test::storedItem(OtherBody, 1, 1).text(u"Nome"), u"OUTRA"_s);
    }
};

QTEST_MAIN(TestAllKinds)
#include "tst_allkinds.moc"
