/*
 * Drives the item window of the two admission worksheet kinds through key presses, direct field
 * edits and header clicks, then checks what it stores, shows and refuses. Each test opens an
 * ItemWindow into m_w with open(). F2 starts an entry in mode "I" and, while editing, submits it;
 * F3 starts mode "A"; F4 asks before deleting; Escape cancels an edit, or closes the window when
 * none is open. Expected messages are registered with m_services.messages.expect before the key
 * that raises them. Results are read back as stored Itens rows, list cell texts, the focused
 * field's name and the last message shown.
 */
#include "itemdriver.h"
#include "triofixture.h"
#include "worksheets/admission/admissionitems.h"
#include "worksheets/admission/admissionkinds.h"
#include "worksheets/core/itemstore.h"
#include "worksheets/itemkind.h"
#include "worksheets/itemwindow.h"
#include "worksheets/worksheetlist.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>

using namespace velkor;
using namespace trio;
using namespace Qt::StringLiterals;
using namespace velkor::test;

namespace {

// Shown when the classification is already held by another item of the same worksheet.
const QString Taken = QStringLiteral("'Número de Classificação já cadastrado.");
// Shown when the admission date falls before the homologation date handed to the window.
const QString Homologation = QStringLiteral("'Data da Admissão' deve ser posterior da 'Data de Homologação'.");
// Shown when the contract's start date lies after its end date.
const QString Check9 = QStringLiteral(
    "Data 'Vigência do Contrato (Início)' não pode ser posterior a data 'Vigência do Contrato (Término)'.");

using test::StoredItem;

// Returns the worksheet's Body items as {item code, classification, name}, ordered by item code.
// For example, after ANA (code 1) is deleted the result is {2, 13, BIA}, {3, 7, DUDA}, even though
// 13 > 7.
QList<StoredItem> stored(qint32 worksheet)
{
    return test::storedItems(Body, worksheet);
}

}  // namespace

// Holds one item window per test in m_w. The helpers below all act on that window, so they need
// open() to have run first.
class TestAdmissionItems : public Suite {
    Q_OBJECT
    std::unique_ptr<ItemWindow> m_w;

    // Looks up a child of the open window by object name, cast to T.
    template <typename T = QWidget>
    T *get(const char *name) const
    {
        return find<T>(m_w.get(), name);
    }
    QTreeView *list() const { return get<QTreeView>("LvwItens"); }
    // Replaces any window already held in m_w. With the default handOver there is no homologation
    // date for the admission check to compare against.
    void open(const ItemKind &kind, qint32 worksheet, const ItemHandOver &handOver = {})
    {
        test::openItemWindow(m_w, kind, QStringLiteral("L"), worksheet, handOver);
    }
    // Sets the text directly rather than typing it, so the value reaches the field exactly as
    // given, leading zeros and blanks included.
    void set(const char *name, const QString &text) { get<QLineEdit>(name)->setText(text); }
    // Needs at least one message to have been shown.
    const Message &lastMessage() const { return m_services.messages.shown.last(); }

private slots:
    // Worksheets 1 and 3 are of kind "7" and worksheet 2 is of kind "6", all in 2011. Worksheet 3
    // is there so a classification stored in another worksheet can be shown not to clash.
    void init()
    {
        Suite::init();
        addWorksheet(Body, 1, QStringLiteral("7"), QStringLiteral("2011"));
        addWorksheet(Body, 2, QStringLiteral("6"), QStringLiteral("2011"));
        addWorksheet(Body, 3, QStringLiteral("7"), QStringLiteral("2011"));
    }

    void cleanup()
    {
        // The window is destroyed before Suite::cleanup, so no window from one test reaches the
        // next.
        m_w.reset();
        Suite::cleanup();
    }

    // F2, F3 and Esc act on the key code alone, whatever Shift, Control or Alt hold.
    void functionKeysIgnoreModifiers_data()
    {
        // Produces six rows: each of the two kinds crossed with a single modifier. The modifier is
        // kept as an int so it fits a QTest data column.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mods");
        for (const char *kind : {"7", "6"}) {
            QTest::newRow(qPrintable(QLatin1String(kind) + u" Control"_s)) << QString::fromLatin1(kind) << int(Qt::ControlModifier);
            QTest::newRow(qPrintable(QLatin1String(kind) + u" Alt"_s)) << QString::fromLatin1(kind) << int(Qt::AltModifier);
            QTest::newRow(qPrintable(QLatin1String(kind) + u" Shift"_s)) << QString::fromLatin1(kind) << int(Qt::ShiftModifier);
        }
    }
    void functionKeysIgnoreModifiers()
    {
        QFETCH(QString, kind);
        QFETCH(int, mods);
        // Picks the worksheet whose kind init gave the same code.
        const qint32 worksheet = kind == u"7" ? 1 : 2;
        // Seeds one item so that F3 has a row to change.
        test::addItem(Body, worksheet, 1, 1, QStringLiteral("ANA"), PisA, QStringLiteral("10/05/2011"));
        open(kind == u"7" ? concursoItemKind() : tempoItemKind(), worksheet);
        const auto modifiers = Qt::KeyboardModifiers(mods);
        // Sends each key to whichever widget has the focus, as a real key press would arrive.
        auto pressWith = [&](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key, modifiers); };
        pressWith(Qt::Key_F2);
        QVERIFY(m_w->isEditing());
        QCOMPARE(m_w->modo(), QStringLiteral("I"));
        // Escape during an edit only ends the edit. The window closes on the second Escape, once
        // no edit is open.
        pressWith(Qt::Key_Escape);
        QVERIFY(!m_w->isEditing());
        pressWith(Qt::Key_F3);
        QVERIFY(m_w->isEditing());
        QCOMPARE(m_w->modo(), QStringLiteral("A"));
        pressWith(Qt::Key_Escape);
        QVERIFY(!m_w->isEditing());
        QVERIFY(m_w->isVisible());
        pressWith(Qt::Key_Escape);
        QVERIFY(!m_w->isVisible());
    }

    // ------------------------------------------------------------ examination items

    void examinationChecksRunInOrder_data()
    {
        // Rows follow the order in which the checks run. Each row fills the earlier fields
        // validly, so only the check named by the row fails. The number in a row's name is the
        // number of that check.
        QTest::addColumn<QString>("classification");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pis");
        QTest::addColumn<QString>("admission");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("focus");
        // Icons are kept as ints so they fit a QTest data column.
        const int excl = int(Icon::Exclamation), crit = int(Icon::Critical), info = int(Icon::Information);
        // The four-digit-year hint is appended only to the empty-date and impossible-date
        // messages. The out-of-range rows below expect the message without it.
        const QString hint = u"\n(Informar o ano da data com quatro dígitos)"_s;
        QTest::newRow("1 no classification") << "" << "" << "" << "" << "Favor informar a Classificação do Admitido." << excl
                                             << "TxtClassificacao";
        // "000" counts as no classification at all, even with every other field valid.
        QTest::newRow("1 zeros") << "000" << "ANA" << PisA << "10/05/2011" << "Favor informar a Classificação do Admitido."
                                 << excl << "TxtClassificacao";
        QTest::newRow("2 blank name") << "1" << "  " << "" << "" << "Favor informar Nome do Admitido." << excl << "TxtNome";
        QTest::newRow("3 no PIS/PASEP") << "1" << "ANA" << "" << "" << "Pis/Pasep precisa ser preenchido." << excl
                                        << "TxtDocumento";
        // Eleven zeros count as an empty PIS/PASEP, not as a wrong one.
        QTest::newRow("3 zeros") << "1" << "ANA" << "00000000000" << "" << "Pis/Pasep precisa ser preenchido." << excl
                                 << "TxtDocumento";
        // A number one digit short gets an Information icon, while a wrong check digit on a
        // full-length number gets Critical.
        QTest::newRow("4 short") << "1" << "ANA" << "1000000000" << "" << "PIS/PASEP informado incorretamente." << info
                                 << "TxtDocumento";
        QTest::newRow("4 check digit") << "1" << "ANA" << "10000000017" << "" << "PIS/PASEP não confere." << crit
                                       << "TxtDocumento";
        QTest::newRow("5 no admission") << "1" << "ANA" << PisA << "" << u"'Data da Admissão' precisa ser preenchida."_s + hint
                                        << excl << "MskAdmissao";
        // 29/02/2011 does not exist, because 2011 is not a leap year.
        QTest::newRow("6 no such day") << "1" << "ANA" << PisA << "29/02/2011" << u"'Data da Admissão' está incorreta."_s + hint
                                       << crit << "MskAdmissao";
        // Mask placeholders left in the year make the date incorrect.
        QTest::newRow("6 half typed") << "1" << "ANA" << PisA << "10/05/20__" << u"'Data da Admissão' está incorreta."_s + hint
                                      << crit << "MskAdmissao";
        // The accepted years run from 1950 to 2099. 31/12/1949 and 01/01/2100 each lie just
        // outside that range.
        QTest::newRow("7 before 1950") << "1" << "ANA" << PisA << "31/12/1949" << "'Data da Admissão' está incorreta." << crit
                                       << "MskAdmissao";
        QTest::newRow("7 after 2099") << "1" << "ANA" << PisA << "01/01/2100" << "'Data da Admissão' está incorreta." << crit
                                      << "MskAdmissao";
    }
    void examinationChecksRunInOrder()
    {
        QFETCH(QString, classification);
        QFETCH(QString, name);
        QFETCH(QString, pis);
        QFETCH(QString, admission);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(QString, focus);
        open(concursoItemKind(), 1);
        // The first F2 opens a new entry; the second one below submits it.
        press(Qt::Key_F2);
        set("TxtClassificacao", classification);
        set("TxtNome", name);
        set("TxtDocumento", pis);
        set("MskAdmissao", admission);
        m_services.messages.expect(message);
        press(Qt::Key_F2);
        // A refusal keeps the entry open, leaves the focus on the offending field and stores
        // nothing.
        QCOMPARE(lastMessage().title, QStringLiteral("Atenção"));
        QCOMPARE(int(lastMessage().icon), icon);
        QCOMPARE(focused(), focus);
        QVERIFY(m_w->isEditing());
        QVERIFY(stored(1).isEmpty());
    }

    void aClassificationTheWorksheetHasIsRefusedAsANumber()
    {
        // Worksheet 1 holds classifications 12 and 5. Worksheet 3 holds 7, the value later given
        // to the new item.
        test::addItem(Body, 1, 1, 12, QStringLiteral("ANA"), PisA, QStringLiteral("10/05/2011"));
        test::addItem(Body, 1, 2, 5, QStringLiteral("BIA"), PisB, QStringLiteral("10/05/2011"));
        test::addItem(Body, 3, 1, 7, QStringLiteral("CAIO"), PisC);
        open(concursoItemKind(), 1);
        // The list right-aligns classifications in six characters ("    12"), and on opening the
        // fields show the first row.
        QCOMPARE(test::cellText(list(), 0, 0), QStringLiteral("    12"));
        QCOMPARE(get<QLineEdit>("TxtClassificacao")->text(), QStringLiteral("12"));

        press(Qt::Key_F2);
        QCOMPARE(focused(), QStringLiteral("TxtClassificacao"));
        set("TxtClassificacao", QStringLiteral("012"));
        set("TxtNome", QStringLiteral("DUDA"));
        set("TxtDocumento", PisD);
        set("MskAdmissao", QStringLiteral("10/05/2011"));
        // "012" is compared as the number 12, which ANA already holds.
        m_services.messages.expect(Taken);
        press(Qt::Key_F2);
        QCOMPARE(lastMessage().icon, Icon::Exclamation);
        QCOMPARE(lastMessage().title, QStringLiteral("Atenção"));
        QCOMPARE(focused(), QStringLiteral("TxtClassificacao"));
        // The refused entry added no row.
        QCOMPARE(test::countRows(u"SELECT count(*) AS n FROM Itens WHERE CodigoPlanilha = 1"), 2);

        // Another worksheet's classification does not count; "007" is stored as 7.
        set("TxtClassificacao", QStringLiteral("007"));
        press(Qt::Key_F2);
        // The new item takes code 3, the next after 2, and "007" is stored as 7 even though
        // worksheet 3 has 7.
        QCOMPARE(stored(1).last(), (StoredItem{3, 7, QStringLiteral("DUDA")}));
        // The new row is appended at index 2 and padded to six characters: "     7".
        QCOMPARE(test::cellText(list(), 2, 0), QStringLiteral("     7"));
        QVERIFY(m_w->isEditing());

        // A change keeps its own classification but may not take another item's.
        press(Qt::Key_Escape);
        // Changing BIA and submitting with no edits passes the check, since an item's own
        // classification does not count as taken.
        test::selectRow(list(), 1);
        press(Qt::Key_F3);
        press(Qt::Key_F2);
        QCOMPARE(stored(1)[1], (StoredItem{2, 5, QStringLiteral("BIA")}));
        test::selectRow(list(), 1);
        press(Qt::Key_F3);
        set("TxtClassificacao", QStringLiteral("0012"));
        m_services.messages.expect(Taken);
        press(Qt::Key_F2);
        set("TxtClassificacao", QStringLiteral("0013"));
        press(Qt::Key_F2);
        QCOMPARE(stored(1)[1], (StoredItem{2, 13, QStringLiteral("BIA")}));
        QCOMPARE(test::cellText(list(), 1, 0), QStringLiteral("    13"));

        // Deleting keeps the others' classifications and codes.
        test::selectRow(list(), 0);
        // F4 deletes only after the confirmation is answered Yes.
        m_services.messages.expect(QStringLiteral("Confirma a exclusão?"), Answer::Yes);
        press(Qt::Key_F4);
        // ANA (code 1) is gone. The remaining items keep codes 2 and 3; nothing is renumbered.
        QCOMPARE(stored(1), (QList<StoredItem>{{2, 13, QStringLiteral("BIA")}, {3, 7, QStringLiteral("DUDA")}}));
    }

    void admissionMayNotPrecedeAHandedHomologation_data()
    {
        // With handed true the window receives a homologation date of 10/05/2011; with false it
        // receives none.
        QTest::addColumn<bool>("handed");
        QTest::newRow("from the header") << true;
        QTest::newRow("from the list") << false;
    }
    void admissionMayNotPrecedeAHandedHomologation()
    {
        QFETCH(bool, handed);
        ItemHandOver handOver;
        // With no homologation date, an admission on 09/05/2011 is stored at once. With one, that
        // date is refused and 10/05/2011, the homologation day itself, is accepted.
        if (handed)
            handOver.homologation = QDate(2011, 5, 10);
        open(concursoItemKind(), 1, handOver);
        press(Qt::Key_F2);
        set("TxtClassificacao", QStringLiteral("1"));
        set("TxtNome", QStringLiteral("ANA"));
        set("TxtDocumento", PisA);
        set("MskAdmissao", QStringLiteral("09/05/2011"));
        if (handed) {
            m_services.messages.expect(Homologation);
            press(Qt::Key_F2);
            QCOMPARE(lastMessage().icon, Icon::Critical);
            QCOMPARE(focused(), QStringLiteral("MskAdmissao"));
            QVERIFY(stored(1).isEmpty());
            set("MskAdmissao", QStringLiteral("10/05/2011"));
        }
        press(Qt::Key_F2);
        QCOMPARE(stored(1).size(), 1);
    }

    void theHeaderHandsItsHomologationToTheItemsAtOnce()
    {
        // Runs the full flow: F2 on the list opens the header (FrmPlaCon), CmdIncluir stores it,
        // and the header then opens the item window (FrmConcurso) with its homologation date.
        // whenModal registers the action for each modal window before it appears.
        WorksheetList list(concursoKind());
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        whenModal(QStringLiteral("FrmPlaCon"), [this](QWidget *h) {
            // Values line up one to one with names below: exercise, number, homologation, post,
            // vacancies, initial validity, extended validity, preparer, responsible.
            const QStringList values{u"2011"_s, u"1"_s, u"10/05/2011"_s, u"X"_s, u""_s, u"10/05/2011"_s, u""_s, u"ANA"_s, u"BIA"_s};
            const char *names[] = {"TxtExercicio",    "txtSelecao",         "MskHomologacao",
                                   "txtFuncao",       "TxtNumVagas",        "MskPrazoInicial",
                                   "MskPrazoProrrogado", "TxtElaborado",    "TxtResponsavel"};
            for (int i = 0; i < values.size(); ++i)
                find<QLineEdit>(h, names[i])->setText(values[i]);
            whenModal(QStringLiteral("FrmConcurso"), [this](QWidget *items) {
                QTest::keyClick(items, Qt::Key_F2);
                find<QLineEdit>(items, "TxtClassificacao")->setText(QStringLiteral("1"));
                find<QLineEdit>(items, "TxtNome")->setText(QStringLiteral("ANA"));
                find<QLineEdit>(items, "TxtDocumento")->setText(PisA);
                find<QLineEdit>(items, "MskAdmissao")->setText(QStringLiteral("09/05/2011"));
                // The item window already knows the header's 10/05/2011 homologation date, so
                // 09/05/2011 is refused.
                m_services.messages.expect(Homologation);
                QTest::keyClick(items, Qt::Key_F2);
                find<QLineEdit>(items, "MskAdmissao")->setText(QStringLiteral("10/05/2011"));
                QTest::keyClick(items, Qt::Key_F2);
                // The first Escape ends the edit and the second closes the item window.
                QTest::keyClick(items, Qt::Key_Escape);
                QTest::keyClick(items, Qt::Key_Escape);
            });
            find<QAbstractButton>(h, "CmdIncluir")->click();
        });
        QTest::keyClick(list.list(), Qt::Key_F2);
        // The new worksheet takes code 4, after init's 1, 2 and 3, and holds the one accepted
        // item.
        QCOMPARE(stored(4).size(), 1);
        // The list shows only kind "7": worksheets 1, 3 and the new 4. Worksheet 2 is of kind "6".
        QCOMPARE(list.list()->topLevelItemCount(), 3);
    }

    void firstClickOnClassificationSortsDescending()
    {
        // Classifications 2, 10 and 1 are inserted in that code order, so the unsorted list reads
        // ANA, BIA, CAIO.
        test::addItem(Body, 1, 1, 2, QStringLiteral("ANA"), PisA);
        test::addItem(Body, 1, 2, 10, QStringLiteral("BIA"), PisB);
        test::addItem(Body, 1, 3, 1, QStringLiteral("CAIO"), PisC);
        open(concursoItemKind(), 1);
        QCOMPARE(columnTexts(list(), 1), (QStringList{u"ANA"_s, u"BIA"_s, u"CAIO"_s}));
        // Clicks five pixels inside the classification header section.
        QTest::mouseClick(list()->header()->viewport(), Qt::LeftButton, {},
                          QPoint(list()->header()->sectionViewportPosition(0) + 5, 5));
        // The first click sorts descending: 10, 2, 1.
        QCOMPARE(columnTexts(list(), 1), (QStringList{u"BIA"_s, u"ANA"_s, u"CAIO"_s}));
        QTest::mouseClick(list()->header()->viewport(), Qt::LeftButton, {},
                          QPoint(list()->header()->sectionViewportPosition(0) + 5, 5));
        // The second click sorts ascending: 1, 2, 10. The sort is numeric, since a text sort would
        // put "10" before "2".
        QCOMPARE(columnTexts(list(), 1), (QStringList{u"CAIO"_s, u"ANA"_s, u"BIA"_s}));
        // The first window is closed before another is opened into m_w.
        m_w.reset();

        // The temporary-admission list has no sorting.
        test::addItem(Body, 2, 1, 0, QStringLiteral("ZECA"), PisD);
        test::addItem(Body, 2, 2, 0, QStringLiteral("ANA"), PisA);
        open(tempoItemKind(), 2);
        // Header sections are not clickable, so the click leaves insertion order.
        QVERIFY(!list()->header()->sectionsClickable());
        QTest::mouseClick(list()->header()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(columnTexts(list(), 0), (QStringList{u"ZECA"_s, u"ANA"_s}));
        QCOMPARE(get<QAbstractButton>("CmdSair")->text(), QStringLiteral("Esc - &Sair"));
    }

    // Sorting moves the rows, not the current one: it stays current and shown; a new item takes
    // its sorted place, current and alone selected; a deletion takes the rows selected where
    // they now stand.
    void sortedListKeepsItsCurrentRowAndSelection()
    {
        test::addItem(Body, 1, 1, 2, QStringLiteral("ANA"), PisA);
        test::addItem(Body, 1, 2, 10, QStringLiteral("BIA"), PisB);
        test::addItem(Body, 1, 3, 1, QStringLiteral("CAIO"), PisC);
        open(concursoItemKind(), 1);
        // Makes BIA the current row, so its fields show.
        test::clickRow(list(), 1);
        QCOMPARE(get<QLineEdit>("TxtNome")->text(), u"BIA"_s);
        auto clickHead = [this](int column) {
            QTest::mouseClick(list()->header()->viewport(), Qt::LeftButton, {},
                              QPoint(list()->header()->sectionViewportPosition(column) + 5, 5));
        };
        clickHead(1);
        clickHead(1);  // names descending
        QCOMPARE(columnTexts(list(), 1), (QStringList{u"CAIO"_s, u"BIA"_s, u"ANA"_s}));
        clickHead(0);  // classification ascending
        QCOMPARE(columnTexts(list(), 1), (QStringList{u"CAIO"_s, u"ANA"_s, u"BIA"_s}));
        // After sorting, BIA has moved to row 2 and is still the current row, the only selection
        // and the record shown in the fields.
        QCOMPARE(test::currentRow(list()), 2);
        QCOMPARE(test::selectedRowCount(list()), 1);
        QCOMPARE(get<QLineEdit>("TxtNome")->text(), u"BIA"_s);

        press(Qt::Key_F2);
        set("TxtClassificacao", QStringLiteral("3"));
        set("TxtNome", QStringLiteral("DUDA"));
        set("TxtDocumento", PisD);
        set("MskAdmissao", QStringLiteral("10/05/2011"));
        // DUDA's classification 3 places it between ANA (2) and BIA (10), at row 2. It becomes the
        // current row and the only selection.
        press(Qt::Key_F2);
        QCOMPARE(stored(1).size(), 4);
        QCOMPARE(columnTexts(list(), 1), (QStringList{u"CAIO"_s, u"ANA"_s, u"DUDA"_s, u"BIA"_s}));
        QCOMPARE(test::currentRow(list()), 2);
        QCOMPARE(test::selectedRowCount(list()), 1);
        // Ending the entry leaves the fields on the current row, which is now DUDA.
        press(Qt::Key_Escape);
        QCOMPARE(get<QLineEdit>("TxtNome")->text(), u"DUDA"_s);

        // CAIO and BIA, first and last as the list now stands.
        list()->selectionModel()->select(list()->model()->index(0, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Adds row 3 to the selection, so rows 0 and 3 are both selected.
        list()->selectionModel()->select(list()->model()->index(3, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_services.messages.expect(QStringLiteral("Confirma a exclusão?"), Answer::Yes);
        press(Qt::Key_F4);
        // CAIO (code 3) and BIA (code 2) are deleted. ANA (code 1) and DUDA (code 4) remain.
        QCOMPARE(stored(1), (QList<StoredItem>{{1, 2, QStringLiteral("ANA")}, {4, 3, QStringLiteral("DUDA")}}));
        QCOMPARE(columnTexts(list(), 1), (QStringList{u"ANA"_s, u"DUDA"_s}));
    }

    // ------------------------------------------------------------ temporary-admission items

    void temporaryChecksRunInOrder_data()
    {
        // Temporary items have no classification or admission date; their checks are on PIS/PASEP
        // and the contract's start and end dates. The name is always set to ANA in the test.
        QTest::addColumn<QString>("pis");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no number") << "" << "" << "" << "Pis/Pasep precisa ser preenchido." << "TxtDocumento";
        QTest::newRow("no start") << PisA << "" << "" << "A Data Início de vigência precisa ser preenchida."
                                  << "MskVigenciaDe";
        // 29/02/2011 does not exist, because 2011 is not a leap year.
        QTest::newRow("no such start") << PisA << "29/02/2011" << ""
                                       << "Data 'Vigência do Contrato (Início)' está incorreta." << "MskVigenciaDe";
        // A start of 01/01/1950 passes as the lowest year, so the failure comes from an end of
        // 01/01/2100.
        QTest::newRow("end after 2099") << PisA << "01/01/1950" << "01/01/2100"
                                        << "Data 'Vigência do Contrato (Término)' está incorreta." << "MskVigenciaAte";
        // The start-after-end check puts the focus on the start field, not the end.
        QTest::newRow("end before start") << PisA << "02/02/2011" << "01/02/2011" << Check9 << "MskVigenciaDe";
    }
    void temporaryChecksRunInOrder()
    {
        QFETCH(QString, pis);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // Worksheet 2 is the kind "6" worksheet seeded by init.
        open(tempoItemKind(), 2);
        press(Qt::Key_F2);
        set("TxtNome", QStringLiteral("ANA"));
        set("TxtDocumento", pis);
        set("MskVigenciaDe", start);
        set("MskVigenciaAte", end);
        m_services.messages.expect(message);
        press(Qt::Key_F2);
        QCOMPARE(focused(), focus);
        // Only the rows that fill both dates go on to the retry below.
        QVERIFY(stored(2).isEmpty());
        // An end equal to the start passes.
        if (end.isEmpty() || start.isEmpty())
            return;
        set("MskVigenciaDe", QStringLiteral("31/12/2099"));
        set("MskVigenciaAte", QStringLiteral("31/12/2099"));
        // Both dates at 31/12/2099 pass, which also shows that the top of the year range is
        // accepted.
        press(Qt::Key_F2);
        QCOMPARE(stored(2).size(), 1);
    }
};

QTEST_MAIN(TestAdmissionItems)
#include "tst_admissionitems.moc"
