/*
 * Exercises WorksheetList, the window that lists one body's worksheets of one kind. It covers
 * which rows are shown with their order, widths and key, reselection and refilling when the list
 * is activated, the commands on F2 to F6 and the buttons they enable, deletion and printing
 * failures, column sorting, the hint line, and how the registry and the main window open the list.
 * Rows are seeded with addWorksheet, and a list is either shown directly or opened by openWindow
 * with whenModal handlers that act while it is modal. Results are read from the table, from
 * list.list() and from the messages and report jobs recorded in m_services, with each expected
 * message registered before the key that raises it.
 */
#include "common/ui/commandgate.h"
#include "shell/MDIPrincipal.h"
#include "shell/windowregistry.h"
#include "triofixture.h"
#include "worksheets/retirement/registration.h"
#include "worksheets/retirement/retirementkinds.h"
#include "worksheets/worksheetlist.h"

#include <QDir>
#include <QGroupBox>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>

using namespace velkor;
using namespace trio;
using namespace Qt::StringLiterals;

namespace {

// The confirmation expected before a deletion; one question covers all the selected rows.
const QString DeleteQuestion = QStringLiteral("Essa planilha será excluída. Confirma ?");

// Any code other than "1" and "0", such as "4" in the data rows, gives the aposComprev kind.
const WorksheetKind &kindByCode(const QString &code)
{
    return code == u"1" ? withoutItems(aposentadoriaKind()) : code == u"0" ? withoutItems(emenda70Kind()) : withoutItems(aposComprevKind());
}

// Splits on commas with no trimming, so the expected lists are written without spaces.
QStringList texts(const char *csv)
{
    return QString::fromUtf8(csv).split(u',');
}

QAbstractButton *button(QWidget *w, const char *name)
{
    return find<QAbstractButton>(w, name);
}

// A report output whose run throws ReportError with code 20504 on every job, used by
// printFailures.
class FailingReports final : public ReportOutput {
public:
    void run(const ReportJob &, QObject *) override { throw ReportError(20504, QStringLiteral("Impressora indisponível.")); }
};

}  // namespace

class TestWorksheetList : public Suite {
    Q_OBJECT
private slots:
    void listsTheBodysWorksheetsOfItsKindOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<int>("secondWidth");
        // Frame titles are compared exactly, spaces included; the second column's width differs
        // for kind "4".
        QTest::newRow("1") << "1" << "FrmConsAposentadoria" << " Planilha de APOSENTADORIA " << 2000;
        QTest::newRow("0") << "0" << "FrmConsEmenda70" << " Planilha de APOSENTADORIA EMENDA 70" << 2000;
        QTest::newRow("4") << "4" << "frmConsAposComprev" << " Planilha de APOSENTADORIA/COMPREV ESTADUAL " << 3000;
    }
    void listsTheBodysWorksheetsOfItsKindOnly()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, frame);
        QFETCH(int, secondWidth);
        // A kind that differs from the one under test: "0" for kind "1", otherwise "1".
        const QString other = kind == u"1" ? QStringLiteral("0") : QStringLiteral("1");
        // Of these five rows, only codes 1 and 2 belong to this body and kind; codes 3, 4 and 5
        // differ in kind or body and must not show.
        addWorksheet(Body, 1, kind, QStringLiteral("2012"), QStringLiteral("ANA"), QStringLiteral("BIA"),
                     QStringLiteral("RH"), QStringLiteral("P-1"));
        addWorksheet(Body, 2, kind, QStringLiteral("2010"));
        addWorksheet(Body, 3, other, QStringLiteral("2011"));
        addWorksheet(Body, 4, QStringLiteral("7"), QStringLiteral("2011"));
        addWorksheet(OtherBody, 5, kind, QStringLiteral("2009"));

        WorksheetList list(kindByCode(kind));
        QCOMPARE(list.objectName(), name);
        QCOMPARE(find<QGroupBox>(&list, "Frame1")->title(), frame);
        QTreeWidget *rows = list.list();
        QCOMPARE(rows->headerItem()->text(0), QStringLiteral("Exercício"));
        QCOMPARE(rows->headerItem()->text(4), QStringLiteral("Processo Interno"));
        // Widths go through tw, as the hint line's width does below.
        QCOMPARE(rows->columnWidth(0), tw(1100));
        QCOMPARE(rows->columnWidth(1), tw(secondWidth));
        // Rows come ordered by exercise, so code 2 (2010) is first even though code 1 was added
        // first.
        QCOMPARE(columnTexts(rows, 0), QStringList({QStringLiteral("2010"), QStringLiteral("2012")}));
        // The key of code 2 ends with the kind and then the code.
        QCOMPARE(list.rowKey(rows->topLevelItem(0)), QString(QStringLiteral("X0000000001") + kind + QStringLiteral("2")));
        // A NULL department shows as empty text.
        QCOMPARE(rows->topLevelItem(0)->text(3), QString());  // NULL department
        QCOMPARE(rows->topLevelItem(1)->text(1), QStringLiteral("ANA"));
        QCOMPARE(rows->topLevelItem(1)->text(2), QStringLiteral("BIA"));
        QCOMPARE(rows->topLevelItem(1)->text(3), QStringLiteral("RH"));
        QCOMPARE(rows->topLevelItem(1)->text(4), QStringLiteral("P-1"));
        // After filling, the first row is current and selected.
        QCOMPARE(rows->currentItem(), rows->topLevelItem(0));
        QVERIFY(rows->topLevelItem(0)->isSelected());
        // Six buttons are enabled when rows are present, against two on an empty list.
        QCOMPARE(enabledButtons(&list).size(), 6);
        QCOMPARE(find<QLabel>(&list, "Pnl1")->width(), tw(11745));
    }

    // The current row, deselected, is selected again when the window comes back, so F4
    // deletes the row the list shows as current.
    void activationSelectsTheCurrentRowAgain_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("1") << "1";
        QTest::newRow("4") << "4";
    }
    void activationSelectsTheCurrentRowAgain()
    {
        QFETCH(QString, kind);
        addWorksheet(Body, 1, kind, QStringLiteral("2010"));
        addWorksheet(Body, 2, kind, QStringLiteral("2011"));
        withList(kindByCode(kind), [this](WorksheetList &list) {
            QTreeWidget *rows = list.list();
            // Row 1 is made current and then deselected; activating another window and then the
            // list again must select row 1 once more.
            rows->setCurrentItem(rows->topLevelItem(1));
            rows->clearSelection();
            QWidget other;
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            list.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&list));
            QCOMPARE(rows->selectedItems(), QList<QTreeWidgetItem *>{rows->topLevelItem(1)});
            m_services.messages.expect(DeleteQuestion, Answer::Ok);
            // F4 therefore deletes code 2, the 2011 row, and leaves code 1.
            QTest::keyClick(rows, Qt::Key_F4);
        });
        QCOMPARE(rowsOf(u"Planilhas", Body, 2), 0);
        QCOMPARE(rowsOf(u"Planilhas", Body, 1), 1);
    }

    // A refill refused by another program's lock is told by a box whose closing makes the list
    // active again: that is no new activation, and the list is not read then (under a lasting
    // lock it would only wait again). It is read at the next activation the user makes.
    void aBoxClosingIsNoActivationToReadAgain()
    {
        addWorksheet(Body, 1, QStringLiteral("1"), QStringLiteral("2010"));
        // SQLite's busy timeout of 50 ms makes the locked read fail quickly instead of waiting.
        state().db().executeScript(u"PRAGMA busy_timeout = 50;");
        withList(withoutItems(aposentadoriaKind()), [this](WorksheetList &list) {
            // A second connection to the same file holds an exclusive transaction, so the list's
            // next read is refused.
            auto other = Database::open(ProgramFolder::path(QStringLiteral("rur.mdb")));
            other->executeScript(u"BEGIN EXCLUSIVE;");
            // The other program writes a worksheet and lets go while the box is up.
            m_services.messages.expect(QString::number(err::Locked) + QStringLiteral(" - "), Answer::Ok, [&] {
                // This runs while the box is up: it releases the lock, adds code 2 and calls
                // test::asAMessageBoxCloses for the list. The expectation matches the message by
                // its start, the lock error number followed by " - ".
                other->executeScript(u"ROLLBACK;");
                addWorksheet(Body, 2, QStringLiteral("1"), QStringLiteral("2011"));
                test::asAMessageBoxCloses(&list);
            }).startingWith();
            // F5 ends with a refill, which the lock refuses.
            QTest::keyClick(list.list(), Qt::Key_F5);
            QTRY_COMPARE(QApplication::activeWindow(), &list);
            // Only 2010 is listed: the activation from the closing box did not read the list
            // again, even though 2011 now exists.
            QCOMPARE(columnTexts(list.list(), 0), QStringList{QStringLiteral("2010")});
            QWidget elsewhere;
            elsewhere.show();
            // Nor while a command of the list is under way: it may be in the middle of a statement.
            {
                // While a command of the list is running, even a real activation does not refill
                // it.
                CommandScope command(&list);
                QVERIFY(command.started());
                QVERIFY(test::activate(&elsewhere));
                QVERIFY(test::activate(&list));
                QCOMPARE(columnTexts(list.list(), 0), QStringList{QStringLiteral("2010")});
            }
            QVERIFY(test::activate(&elsewhere));
            QVERIFY(test::activate(&list));
            // A real activation after the command has ended reads both rows.
            QCOMPARE(columnTexts(list.list(), 0), (QStringList{QStringLiteral("2010"), QStringLiteral("2011")}));
        });
    }

    void emptyListOffersOnlyNewAndBack()
    {
        // The only worksheet is of kind "0", so the kind "1" list is empty.
        addWorksheet(Body, 1, QStringLiteral("0"), QStringLiteral("2012"));
        WorksheetList list(withoutItems(aposentadoriaKind()));
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        // Only new and back are enabled, and F3 to F6 then do nothing: no operation starts and no
        // report job is made.
        QCOMPARE(enabledButtons(&list), QStringList({QStringLiteral("CmdIncluir"), QStringLiteral("CmdSair")}));
        for (Qt::Key key : {Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6})
            QTest::keyClick(list.list(), key);
        QCOMPARE(state().Operacao, QString());
        QVERIFY(m_services.reports.jobs.isEmpty());
        // F2 still opens the header dialog.
        bool opened = false;
        whenModal(QStringLiteral("FrmPlaApo"), [&](QWidget *h) {
            opened = true;
            button(h, "CmdSair")->click();
        });
        QTest::keyClick(list.list(), Qt::Key_F2);
        QVERIFY(opened);
        QVERIFY(list.isVisible());
    }

    void f5WithAnyModifierOpensTheCurrentWorksheetAndRefills_data()
    {
        QTest::addColumn<int>("modifier");
        QTest::newRow("F5") << int(Qt::NoModifier);
        QTest::newRow("Shift+F5") << int(Qt::ShiftModifier);
        QTest::newRow("Control+F5") << int(Qt::ControlModifier);
        QTest::newRow("Alt+F5") << int(Qt::AltModifier);
    }
    void f5WithAnyModifierOpensTheCurrentWorksheetAndRefills()
    {
        QFETCH(int, modifier);
        addWorksheet(Body, 4, QStringLiteral("1"), QStringLiteral("2010"));
        // A three-digit exercise: "199" sorts before "2010" as text, so the list is ordered by the
        // stored text, not by number.
        addWorksheet(Body, 6, QStringLiteral("1"), QStringLiteral("199"));
        WorksheetList list(withoutItems(aposentadoriaKind()));
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        QTreeWidget *rows = list.list();
        QCOMPARE(columnTexts(rows, 0), QStringList({QStringLiteral("199"), QStringLiteral("2010")}));  // as stored
        // Row 1 is code 4, exercise 2010.
        rows->setCurrentItem(rows->topLevelItem(1));
        // Added before F5, so it shows only if F5 refills the list.
        addWorksheet(Body, 7, QStringLiteral("1"), QStringLiteral("2011"));
        // The modifier makes no difference: each data row opens worksheet 4 in operation "L".
        QTest::keyClick(rows, Qt::Key_F5, Qt::KeyboardModifiers(modifier));
        QCOMPARE(state().Operacao, QStringLiteral("L"));
        QCOMPARE(state().CodigoPlanilhaAtual, 4);
        // Refilled: the new worksheet shows, the exercise right-aligned, the opened one current.
        QCOMPARE(columnTexts(rows, 0), QStringList({QStringLiteral(" 199"), QStringLiteral("2010"), QStringLiteral("2011")}));
        // The opened worksheet is current again after the refill, still at index 1 because 2011
        // sorts after it.
        QCOMPARE(rows->currentItem(), rows->topLevelItem(1));
    }

    void itemWindowPlugsIntoBothRoutes()
    {
        // What openItems saw on each call: the operation, the current code, the parent's object
        // name and whether the list was visible.
        struct Call {
            QString operacao;
            qint32 code;
            QString parent;
            bool listVisible;
        };
        QList<Call> calls;
        WorksheetKind kind = withoutItems(aposentadoriaKind());
        // Set once the list exists; openItems runs only after that, from F2 and F5.
        WorksheetList *listPtr = nullptr;
        bool deleteIt = true;
        // Replaces the item window: it records the call and, while deleteIt is set, deletes the
        // current worksheet and returns true.
        kind.openItems = [&](QWidget *parent) {
            calls << Call{state().Operacao, state().CodigoPlanilhaAtual, parent->objectName(), listPtr->isVisible()};
            if (!deleteIt)
                return false;
            state().db().execute(u"DELETE FROM Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = ?",
                                 {state().CodigoOrgaoAtual, state().CodigoPlanilhaAtual});
            return true;  // TagCancelar
        };
        // Code 3 exists, so the new header gets code 4.
        addWorksheet(Body, 3, QStringLiteral("1"), QStringLiteral("2010"));
        WorksheetList list(kind);
        listPtr = &list;
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));

        whenModal(QStringLiteral("FrmPlaApo"), [](QWidget *h) {
            find<QLineEdit>(h, "TxtExercicio")->setText(QStringLiteral("2015"));
            find<QLineEdit>(h, "TxtElaborado")->setText(QStringLiteral("ANA"));
            find<QLineEdit>(h, "TxtResponsavel")->setText(QStringLiteral("BIA"));
            button(h, "CmdIncluir")->click();
        });
        // The header route: OK in the header calls openItems with the header as parent, in
        // operation "I", while the list is hidden.
        QTest::keyClick(list.list(), Qt::Key_F2);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].operacao, QStringLiteral("I"));
        QCOMPARE(calls[0].code, 4);
        QCOMPARE(calls[0].parent, QStringLiteral("FrmPlaApo"));
        QVERIFY(!calls[0].listVisible);
        // The refill after the header no longer shows the worksheet that openItems deleted.
        QCOMPARE(columnTexts(list.list(), 0), QStringList({QStringLiteral("2010")}));  // the deleted one is gone
        QCOMPARE(state().Operacao, QString());

        QVERIFY(QTest::qWaitForWindowActive(&list));
        // From here on, openItems keeps the worksheet and returns false.
        deleteIt = false;
        // The F5 route: openItems gets the list itself as parent, in operation "L" on the current
        // code 3, with the list visible.
        QTest::keyClick(list.list(), Qt::Key_F5);
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[1].operacao, QStringLiteral("L"));
        QCOMPARE(calls[1].code, 3);
        QCOMPARE(calls[1].parent, kind.listWindow);
        QVERIFY(calls[1].listVisible);
    }

    void columnClicksSort()
    {
        addWorksheet(Body, 1, QStringLiteral("1"), QStringLiteral("2010"), QStringLiteral("X"), QStringLiteral("CARLA"),
                     QStringLiteral("obras"));
        addWorksheet(Body, 2, QStringLiteral("1"), QStringLiteral("2012"), QStringLiteral("Y"), QStringLiteral("ANA"),
                     QStringLiteral("Águas"));
        addWorksheet(Body, 3, QStringLiteral("1"), QStringLiteral("2011"), QStringLiteral("Z"), QStringLiteral("BETO"),
                     QStringLiteral("BENS"));
        WorksheetList list(withoutItems(aposentadoriaKind()));
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        QHeaderView *header = list.list()->header();
        // Clicks 5 pixels inside a column's section, at mid height of the header.
        auto click = [&](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };
        // Column 0 starts ascending, so its first click gives descending order and the second
        // gives ascending again; column 2's first click sorts ascending.
        click(0);
        QCOMPARE(columnTexts(list.list(), 0), texts("2012,2011,2010"));
        click(0);
        QCOMPARE(columnTexts(list.list(), 0), texts("2010,2011,2012"));
        click(2);
        QCOMPARE(columnTexts(list.list(), 2), texts("ANA,BETO,CARLA"));
        click(2);
        QCOMPARE(columnTexts(list.list(), 2), texts("CARLA,BETO,ANA"));
        // Texts in Portuguese order: case ignored, accented letters beside their base letter.
        click(3);
        QCOMPARE(columnTexts(list.list(), 3), texts("Águas,BENS,obras"));
    }

    void hintLine()
    {
        addWorksheet(Body, 1, QStringLiteral("1"), QStringLiteral("2010"));
        WorksheetList list(withoutItems(aposentadoriaKind()));
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        auto *hint = find<QLabel>(&list, "Pnl1");
        QCOMPARE(hint->text(), QString());
        const QList<std::pair<const char *, QString>> expected{
            {"CmdIncluir", QStringLiteral("Criar nova Planilha.")},
            {"CmdAlterar", QStringLiteral("Alterar dados da Planilha selecionada.")},
            {"CmdExcluir", QStringLiteral("Excluir Planilha(s) selecionada(s).")},
            {"CmdLancamentos", QStringLiteral("Abrir Planilha selecionada para incluir, alterar ou excluir lançamentos.")},
            {"CmdImprimir", QStringLiteral("Imprimir Planilha(s) selecionada(s).")},
            {"CmdSair", QStringLiteral("Sair do módulo de APOSENTADORIA e voltar ao menu principal.")},
            {"LvwPlanilhas", QStringLiteral("Para selecionar mais de uma Planilha, use a tecla 'CONTROL' ou 'SHIFT'.")},
        };
        // Hovering each named widget must show its text; QTRY waits for the hover to be handled.
        for (const auto &[name, text] : expected) {
            QWidget *w = find(&list, name);
            QTest::mouseMove(w, w->rect().center());
            QTRY_COMPARE(hint->text(), text);
        }
        // Nothing changes over the hint line itself, while the window's own background clears it.
        QTest::mouseMove(hint, hint->rect().center());  // over the hint line itself: unchanged
        QCOMPARE(hint->text(), expected.last().second);
        QTest::mouseMove(&list, QPoint(1, 1));  // the window's own background
        QTRY_COMPARE(hint->text(), QString());
    }

    // The first failure ends the deletion with one message; the worksheet it failed on stays
    // whole, and only the rows of worksheets deleted before it leave the list.
    void aFailedDeletionKeepsThatWorksheetWhole_data()
    {
        // told holds the message after the module's prefix, and left holds the exercises still
        // listed afterwards.
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("told");  // after the number
        QTest::addColumn<QStringList>("left");
        // In both ways, the trigger ends the deletion of code 2 with its text, 'kept'. Under the
        // lock nothing is deleted, so both rows stay listed.
        const QString refused = u"3022 - O banco de dados recusou um registro: kept"_s;
        QTest::newRow("the second refused") << "trigger" << refused << QStringList{u"2012"_s};
        QTest::newRow("the second's transaction ended by the engine") << "rollback" << refused << QStringList{u"2012"_s};
        QTest::newRow("another program's lock")
            << "lock" << u"3260 - O arquivo \"%1\" está bloqueado por outro programa: feche esse programa e tente novamente."_s
            << QStringList{u"2011"_s, u"2012"_s};
    }
    void aFailedDeletionKeepsThatWorksheetWhole()
    {
        QFETCH(QString, cause);
        QFETCH(QString, told);
        QFETCH(QStringList, left);
        // Worksheets 1 and 2, exercises 2011 and 2012, each with an item and an amendment row.
        for (qint32 c : {1, 2}) {
            addWorksheet(Body, c, QStringLiteral("4"), QString::number(2010 + c));
            addItemWithAmendment(Body, c, 1);
        }
        if (cause != u"lock") {
            const QString raise = cause == u"trigger" ? u"ABORT"_s : u"ROLLBACK"_s;
            // The trigger fires only for code 2: RAISE(ABORT) fails that statement, while
            // RAISE(ROLLBACK) ends the whole transaction, as SQLite defines them.
            state().db().executeScript(QString(u"CREATE TRIGGER keep2 BEFORE DELETE ON Planilhas WHEN old.CodigoPlanilha = 2 "
                                               u"BEGIN SELECT RAISE(" + raise + u", 'kept'); END;"));
        }
        WorksheetList list(withoutItems(aposComprevKind()));
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        list.list()->selectAll();
        std::unique_ptr<Database> other;
        // The lock is taken in the confirmation's callback, so it is in place from the answer on,
        // before any deletion.
        m_services.messages.expect(DeleteQuestion, Answer::Ok, [&] {
            if (cause != u"lock")
                return;
            other = Database::open(ProgramFolder::path(QStringLiteral("rur.mdb")));
            other->executeScript(u"BEGIN EXCLUSIVE;");
        });
        // The lock message names the database file by its native path.
        if (cause == u"lock")
            told = told.arg(QDir::toNativeSeparators(ProgramFolder::path(u"rur.mdb"_s)));
        m_services.messages.expect(u"Falha no módulo de Exclusão da Aposentadoria Comprev Estadual - "_s + told);
        QTest::keyClick(list.list(), Qt::Key_F4);
        // Releases the other connection's lock before the table is read.
        other.reset();
        QCOMPARE(m_services.messages.shown.size(), 2);
        QCOMPARE(m_services.messages.shown.last().icon, Icon::None);
        QCOMPARE(m_services.messages.shown.last().title, appTitle());
        // Code 1 was deleted before code 2 failed, except under the lock, where nothing was
        // deleted.
        QCOMPARE(rowsOf(u"Planilhas", Body, 1), left.size() == 2 ? 1 : 0);
        QCOMPARE(rowsOf(u"Planilhas", Body, 2), 1);
        // Code 2 keeps its items and amendments as well as its row.
        QCOMPARE(rowsOf(u"Itens", Body, 2), 1);
        QCOMPARE(rowsOf(u"Apostilas", Body, 2), 1);
        QCOMPARE(columnTexts(list.list(), 0), left);
        // Rows remain, so all six buttons stay enabled.
        QCOMPARE(enabledButtons(&list).size(), 6);
    }
    void aMissingOptionalTemplateIsTold()
    {
        addWorksheet(Body, 1, QStringLiteral("0"), QStringLiteral("2011"));
        // Removes the emenda70 report template from the program folder; F6 must then say so and
        // create no job.
        QVERIFY(QFile::remove(ProgramFolder::path(QStringLiteral("Vkremenda70.rpt"))));
        WorksheetList list(withoutItems(emenda70Kind()));
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        m_services.messages.expect(QStringLiteral(
            "O modelo de relatório \"Vkremenda70.rpt\" não foi encontrado na pasta do programa. "
            "Não é possível imprimir esta Planilha."));
        QTest::keyClick(list.list(), Qt::Key_F6);
        QVERIFY(m_services.reports.jobs.isEmpty());
    }

    void printFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // Kind "1" shows the error's number and text, while kind "4" shows a fixed message
        // instead.
        QTest::newRow("1") << "1" << "20504 - Impressora indisponível.";
        QTest::newRow("4") << "4" << "Problema(s) com a impressora.";
    }
    void printFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        FailingReports failing;
        // services().reports now points to the local output, which lives until the end of the
        // slot.
        services().reports = &failing;
        addWorksheet(Body, 1, kind, QStringLiteral("2011"));
        addWorksheet(Body, 2, kind, QStringLiteral("2012"));
        WorksheetList list(kindByCode(kind));
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        list.list()->selectAll();
        m_services.messages.expect(message);  // once: the command ends at the first failure
        QTest::keyClick(list.list(), Qt::Key_F6);
        // The failure message is shown with no icon.
        QCOMPARE(m_services.messages.shown.last().icon, Icon::None);
    }

    void listStaysModalWhileHiddenForTheHeader()
    {
        // Registers the three list windows that are checked by name next.
        registerListsWithoutItems();
        for (const char *name : {"FrmConsAposentadoria", "FrmConsEmenda70", "frmConsAposComprev"})
            QVERIFY(hasWindow(QLatin1String(name)));
        // A QPointer, so that it reads null once the list is deleted after closing.
        QPointer<WorksheetList> list;
        bool headerSeen = false;
        whenModal(QStringLiteral("FrmConsEmenda70"), [&](QWidget *w) {
            list = qobject_cast<WorksheetList *>(w);
            QVERIFY(list && list->isRunning());
            whenModal(QStringLiteral("FrmPlaEme"), [&](QWidget *h) {
                headerSeen = true;
                // Hidden while the header is up, the list is still running.
                QVERIFY(!list->isVisible());
                QVERIFY(list->isRunning());
                QCOMPARE(state().Operacao, QStringLiteral("I"));
                h->close();  // the close box leaves as Voltar does
            });
            QTest::keyClick(list->list(), Qt::Key_F2);
            QVERIFY(list->isVisible());
            QVERIFY(list->isRunning());
            // After the header closes, the list is the active modal widget again and the operation
            // is cleared.
            QCOMPARE(QApplication::activeModalWidget(), list.data());
            QCOMPARE(state().Operacao, QString());
            QTRY_VERIFY(QApplication::activeWindow() == list.data());
            QTest::keyClick(list->list(), Qt::Key_Escape);
        });
        QVERIFY(openWindow(QStringLiteral("FrmConsEmenda70"), nullptr));
        QVERIFY(headerSeen);
        QVERIFY(list.isNull());  // discarded when closed
    }

    void openedFromTheMainWindow()
    {
        registerListsWithoutItems();
        // MDIAtivado is set before the main window is built; each list opened below must have that
        // window as its parent.
        state().MDIAtivado = true;
        MDIPrincipal main;
        main.show();
        main.MDIForm_Activate();
        QStringList opened;
        auto leave = [&](QWidget *list) {
            opened << list->objectName();
            QVERIFY(list->parentWidget() == &main);
            QTest::keyClick(list, Qt::Key_Escape);
        };
        whenModal(QStringLiteral("FrmConsAposentadoria"), leave);
        main.button(QStringLiteral("Aposentadoria"))->trigger();
        whenModal(QStringLiteral("FrmConsEmenda70"), leave);
        main.entry(QStringLiteral("mnuemenda70"))->trigger();
        // The same notice is asked before each opening of the aposComprev list: Cancel opens
        // nothing, and Ok opens the list.
        const QString notice = QStringLiteral("Essa Planilha é de uso exclusivo da ALDORA.");
        m_services.messages.expect(notice, Answer::Cancel);
        main.button(QStringLiteral("AposComprev"))->trigger();
        m_services.messages.expect(notice, Answer::Ok);
        whenModal(QStringLiteral("frmConsAposComprev"), leave);
        main.button(QStringLiteral("AposComprev"))->trigger();
        QCOMPARE(opened, texts("FrmConsAposentadoria,FrmConsEmenda70,frmConsAposComprev"));
    }

    // A new user with the keyboard alone: two worksheets, a change, a preview and the deletion.
    void keyboardOnlyRoundTrip()
    {
        registerListsWithoutItems();
        // The focused field; the dialog itself should the focus be lost, so that a check fails.
        auto focusedIn = [](QWidget *h) {
            QWidget *w = QApplication::focusWidget();
            return w ? w : h;
        };
        // Types each required field and moves on with Enter, checks that the focus has reached the
        // department field, then presses OK with Alt+O, since Enter never does.
        auto typeHeader = [&](QWidget *h, const QString &exercise, const QString &elaborado, const QString &responsavel) {
            QWidget *f = find(h, "TxtExercicio");
            QTRY_VERIFY(f->hasFocus());
            test::typeText(f, exercise);
            QTest::keyClick(f, Qt::Key_Return);
            test::typeText(focusedIn(h), elaborado);
            QTest::keyClick(focusedIn(h), Qt::Key_Return);
            test::typeText(focusedIn(h), responsavel);
            QTest::keyClick(focusedIn(h), Qt::Key_Return);
            QCOMPARE(focusedIn(h)->objectName(), QStringLiteral("txtDepartamento"));
            QTest::keyClick(focusedIn(h), Qt::Key_O, Qt::AltModifier);
        };
        QStringList seen;
        whenModal(QStringLiteral("FrmConsAposentadoria"), [&](QWidget *list) {
            auto *rows = find<QTreeWidget>(list, "LvwPlanilhas");
            // 2016 is entered before 2015, yet the list shows 2015 first.
            whenModal(QStringLiteral("FrmPlaApo"), [&](QWidget *h) { typeHeader(h, QStringLiteral("2016"), QStringLiteral("ana"), QStringLiteral("bia")); });
            QTest::keyClick(rows, Qt::Key_F2);
            QTRY_VERIFY(QApplication::activeWindow() == list);
            whenModal(QStringLiteral("FrmPlaApo"), [&](QWidget *h) { typeHeader(h, QStringLiteral("2015"), QStringLiteral("caio"), QStringLiteral("dina")); });
            QTest::keyClick(rows, Qt::Key_F2);
            QTRY_VERIFY(QApplication::activeWindow() == list);
            seen << columnTexts(rows, 0).join(u',');

            // Change the first row's responsible person.
            whenModal(QStringLiteral("FrmPlaApo"), [&](QWidget *h) {
                QWidget *f = find(h, "TxtExercicio");
                QTRY_VERIFY(f->hasFocus());
                // Enter keeps the exercise and the preparer, then "eva" is typed into the
                // responsible field. EVA is expected, so the typed text replaces DINA.
                QTest::keyClick(f, Qt::Key_Return);
                QTest::keyClick(focusedIn(h), Qt::Key_Return);
                test::typeText(focusedIn(h), QStringLiteral("eva"));
                QTest::keyClick(focusedIn(h), Qt::Key_O, Qt::AltModifier);
            });
            QTest::keyClick(rows, Qt::Key_F3);
            QTRY_VERIFY(QApplication::activeWindow() == list);
            seen << rows->topLevelItem(0)->text(2);

            // F6 prints the current worksheet without a handler; the single job recorded has
            // destination 0.
            QTest::keyClick(rows, Qt::Key_F6);
            m_services.messages.expect(DeleteQuestion, Answer::Ok);
            // Ctrl+A selects both rows, so one confirmed F4 deletes them both.
            QTest::keyClick(rows, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(rows, Qt::Key_F4);
            seen << QString::number(rows->topLevelItemCount());
            QTest::keyClick(rows, Qt::Key_Escape);
        });
        QVERIFY(openWindow(QStringLiteral("FrmConsAposentadoria"), nullptr));
        QCOMPARE(seen, QStringList({QStringLiteral("2015,2016"), QStringLiteral("EVA"), QStringLiteral("0")}));
        QCOMPARE(m_services.reports.jobs.size(), 1);
        QCOMPARE(m_services.reports.jobs[0].destination, 0);
        QCOMPARE(state().db().query(u"SELECT count(*) AS n FROM Planilhas").first().number(u"n"), 0);
    }
};

QTEST_MAIN(TestWorksheetList)
#include "tst_worksheetlist.moc"
