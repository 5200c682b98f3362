/*
 * Exercises the header dialog that writes one worksheet's row in Planilhas, both for a new
 * worksheet and for a change of the current list row. It covers the new code, the order of the
 * field checks with each one's message, icon and focus, Enter and arrow keys moving between
 * fields, optional texts stored as given, a change rewriting its row in place, and leaving without
 * writing. New headers are driven through newWorksheet with a handler for the dialog, and changes
 * through a shown WorksheetList and F3, with whenModal set up before the key. Message expectations
 * are registered before the action that raises them, and results are read back from the database.
 */
#include "triofixture.h"
#include "worksheets/retirement/retirementkinds.h"
#include "worksheets/worksheetheader.h"
#include "worksheets/worksheetlist.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractButton>

using namespace velkor;
using namespace trio;

namespace {

// Expected when another worksheet of the same body and kind already has the exercise; a new header
// and a changed one both raise it.
const QString Duplicate = QStringLiteral("Planilha já cadastrada para o mesmo Exercício, Verifique.");

// Fills all five fields with setText, which puts the text in as given; the tests that check the
// typing filters use test::typeText instead. The optional fields default to empty.
void fillHeader(QWidget *h, const QString &exercise, const QString &elaborado, const QString &responsavel,
                const QString &departamento = {}, const QString &processo = {})
{
    find<QLineEdit>(h, "TxtExercicio")->setText(exercise);
    find<QLineEdit>(h, "TxtElaborado")->setText(elaborado);
    find<QLineEdit>(h, "TxtResponsavel")->setText(responsavel);
    find<QLineEdit>(h, "txtDepartamento")->setText(departamento);
    find<QLineEdit>(h, "txtProcessoInterno")->setText(processo);
}

// Counts every row of Planilhas, whatever its body or kind.
qint64 worksheetCount()
{
    return test::count(u"SELECT count(*) FROM Planilhas");
}

}  // namespace

class TestWorksheetHeader : public Suite {
    Q_OBJECT
private slots:
    // Body holds code 7 and OtherBody holds code 30, so a new code of 8 shows the next code is
    // this body's highest plus one; the table-wide highest would give 31.
    void newCodeIsTheBodysHighestPlusOneAndExercisesArePerKind()
    {
        addWorksheet(Body, 7, QStringLiteral("7"), QStringLiteral("2015"));
        addWorksheet(OtherBody, 30, QStringLiteral("1"), QStringLiteral("2014"));

        newWorksheet(withoutItems(aposentadoriaKind()), [](QWidget *h) {
            QCOMPARE(h->windowTitle(), QStringLiteral("Incluir Nova Planilha"));
            fillHeader(h, QStringLiteral("2015"), QStringLiteral("ANA"), QStringLiteral("BIA"));
            find<QAbstractButton>(h, "CmdIncluir")->click();
        });
        // After OK, the new code is current and the operation is empty again.
        QCOMPARE(state().CodigoPlanilhaAtual, 8);
        QCOMPARE(state().Operacao, QString());

        // A second kind "1" worksheet of 2015 is refused, with the focus on the exercise.
        m_services.messages.expect(Duplicate);
        // Code 7 is of kind "7" with exercise 2015 too, yet code 8 was accepted above, so the
        // duplicate check looks at the kind as well. Kind "1" now has 2015, so this second one
        // must be refused.
        newWorksheet(withoutItems(aposentadoriaKind()), [](QWidget *h) {
            fillHeader(h, QStringLiteral("2015"), QStringLiteral("ANA"), QStringLiteral("BIA"));
            // Focus is moved away first, so the check that follows has to put it back on the
            // exercise field itself.
            find<QLineEdit>(h, "TxtResponsavel")->setFocus();
            find<QAbstractButton>(h, "CmdIncluir")->click();
            QVERIFY(h->isVisible());
            QTRY_VERIFY(find<QLineEdit>(h, "TxtExercicio")->hasFocus());
            // Voltar leaves the dialog after the refusal, writing nothing.
            find<QAbstractButton>(h, "CmdSair")->click();
        });
        QCOMPARE(m_services.messages.shown.last().icon, Icon::Exclamation);
        QCOMPARE(m_services.messages.shown.last().title, QStringLiteral("Atenção"));
        // Codes 7, 30 and 8 are the only rows: the refused header added none.
        QCOMPARE(worksheetCount(), 3);

        // Kind "0" may use 2015 although kind "1" has it. Its code 9 follows 8, so the kinds of
        // one body draw from one code sequence.
        newWorksheet(withoutItems(emenda70Kind()), [](QWidget *h) {
            fillHeader(h, QStringLiteral("2015"), QStringLiteral("ANA"), QStringLiteral("BIA"));
            find<QAbstractButton>(h, "CmdIncluir")->click();
        });
        QCOMPARE(state().CodigoPlanilhaAtual, 9);
        // Ordered by code, Body's rows are 7, 8 and 9, so indexes 1 and 2 are the two new
        // worksheets.
        const ResultSet r = state().db().query(
            u"SELECT CodigoPlanilha, ModeloPlanilha, Exercicio FROM Planilhas WHERE CodigoOrgao = ? ORDER BY 1", {Body});
        QCOMPARE(r.size(), 3);
        QCOMPARE(r[1].number(u"CodigoPlanilha"), 8);
        QCOMPARE(r[1].text(u"ModeloPlanilha"), QStringLiteral("1"));
        QCOMPARE(r[2].number(u"CodigoPlanilha"), 9);
        QCOMPARE(r[2].text(u"ModeloPlanilha"), QStringLiteral("0"));
    }

    // Each row breaks the earliest check that should fail. Later fields are sometimes wrong too
    // ("all empty", "1969"), and the message must still be that of the earliest check. Text made
    // only of spaces counts as missing.
    void checksRunInOrder_data()
    {
        QTest::addColumn<QString>("exercise");
        QTest::addColumn<QString>("elaborado");
        QTest::addColumn<QString>("responsavel");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("focus");
        // Exercise checks use the critical icon and name checks the exclamation icon; both are
        // kept as int in the data and compared as int.
        const int critical = int(Icon::Critical);
        const int exclamation = int(Icon::Exclamation);
        QTest::newRow("all empty") << "" << "" << "" << "Informe um Exercício válido." << critical << "TxtExercicio";
        QTest::newRow("four zeros") << "0000" << "ANA" << "BIA" << "Informe um Exercício válido." << critical
                                    << "TxtExercicio";
        QTest::newRow("1969") << "1969" << "" << "" << "Informe um Exercício a partir de 1970." << critical
                              << "TxtExercicio";
        // 1970 is the lowest exercise accepted, so these rows reach the name checks.
        QTest::newRow("no preparer") << "1970" << "" << "" << "Favor informar o Elaborador" << exclamation
                                     << "TxtElaborado";
        QTest::newRow("blank preparer") << "1970" << "   " << "BIA" << "Favor informar o Elaborador" << exclamation
                                        << "TxtElaborado";
        QTest::newRow("no responsible") << "2015" << "ANA" << " " << "Favor informar o Responsável" << exclamation
                                        << "TxtResponsavel";
    }
    void checksRunInOrder()
    {
        QFETCH(QString, exercise);
        QFETCH(QString, elaborado);
        QFETCH(QString, responsavel);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(QString, focus);
        // Registered once: the test later asserts that a single message was shown, so the
        // corrected OK must pass without another.
        m_services.messages.expect(message);
        newWorksheet(withoutItems(aposentadoriaKind()), [&](QWidget *h) {
            fillHeader(h, exercise, elaborado, responsavel);
            find<QAbstractButton>(h, "CmdIncluir")->click();
            QVERIFY(h->isVisible());
            // The data's focus column names the field that the failed check must focus.
            QWidget *offending = h->findChild<QWidget *>(focus);
            QVERIFY(offending);
            QTRY_VERIFY(offending->hasFocus());
            // Corrected, the next OK goes through.
            fillHeader(h, QStringLiteral("1970"), QStringLiteral("ANA"), QStringLiteral("BIA"));
            find<QAbstractButton>(h, "CmdIncluir")->click();
        });
        QCOMPARE(m_services.messages.shown.size(), 1);
        QCOMPARE(int(m_services.messages.shown.first().icon), icon);
        QCOMPARE(m_services.messages.shown.first().title, QStringLiteral("Atenção"));
        // Only the corrected OK wrote a row.
        QCOMPARE(worksheetCount(), 1);
    }

    void enterMovesOnAndNeverConfirms()
    {
        newWorksheet(withoutItems(aposentadoriaKind()), [](QWidget *h) {
            auto *exercise = find<QLineEdit>(h, "TxtExercicio");
            auto *elaborado = find<QLineEdit>(h, "TxtElaborado");
            auto *responsavel = find<QLineEdit>(h, "TxtResponsavel");
            auto *departamento = find<QLineEdit>(h, "txtDepartamento");
            auto *processo = find<QLineEdit>(h, "txtProcessoInterno");
            // The exercise field has the focus when the dialog opens.
            QTRY_VERIFY(exercise->hasFocus());
            // Letters are refused as they are typed in the exercise: "2a0x15" leaves "2015".
            test::typeText(exercise, QStringLiteral("2a0x15"));
            QCOMPARE(exercise->text(), QStringLiteral("2015"));
            // Enter moves the focus to the next field instead of confirming.
            QTest::keyClick(exercise, Qt::Key_Return);
            QVERIFY(elaborado->hasFocus());
            // The preparer loses the digit and the apostrophe and comes out in capitals with its
            // outer spaces trimmed: " josé d'ávila 3 " becomes "JOSÉ DÁVILA".
            test::typeText(elaborado, QStringLiteral(" josé d'ávila 3 "));
            QTest::keyClick(elaborado, Qt::Key_Return);
            QCOMPARE(elaborado->text(), QStringLiteral("JOSÉ DÁVILA"));  // capitals, trimmed on leaving
            QVERIFY(responsavel->hasFocus());
            test::typeText(responsavel, QStringLiteral("maria"));
            QTest::keyClick(responsavel, Qt::Key_Return);
            QVERIFY(departamento->hasFocus());
            // The department is not filtered: mixed case, a digit and an apostrophe all stay.
            test::typeText(departamento, QStringLiteral("Sec. 2 d'água"));
            QCOMPARE(departamento->text(), QStringLiteral("Sec. 2 d'água"));
            // The optional fields move on too, the last one to OK, which Enter did not press.
            QTest::keyClick(departamento, Qt::Key_Return);
            QVERIFY(processo->hasFocus());
            QCOMPARE(departamento->text(), QStringLiteral("Sec. 2 d'água"));
            // Enter on the last optional field puts the focus on OK, but the dialog stays open and
            // no row is written.
            QTest::keyClick(processo, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("CmdIncluir"));
            QVERIFY(h->isVisible());
            QCOMPARE(worksheetCount(), 0);
            // Back keys: none in the optional fields; Up, or Left at the start, elsewhere, and
            // from the exercise round to Voltar.
            departamento->setFocus();
            // Up in the department field leaves the focus where it is.
            QTest::keyClick(departamento, Qt::Key_Up);
            QVERIFY(departamento->hasFocus());
            responsavel->setFocus();
            // Up in the responsible field goes back to the preparer.
            QTest::keyClick(responsavel, Qt::Key_Up);
            QVERIFY(elaborado->hasFocus());
            exercise->setFocus();
            // Left at the start of the exercise goes round to the last button, CmdSair; Escape
            // there leaves the dialog.
            QTest::keyClick(exercise, Qt::Key_Home);
            QTest::keyClick(exercise, Qt::Key_Left);
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("CmdSair"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        // Leaving by Escape wrote nothing and cleared the operation.
        QCOMPARE(worksheetCount(), 0);
        QCOMPARE(state().Operacao, QString());
    }

    void departmentAndProcessAreStoredVerbatim()
    {
        // Apostrophes, double quotes, a semicolon and bars must come back from the table exactly
        // as entered.
        const QString department = QStringLiteral("Sec. d'Água \"Norte\"; |A|");
        const QString process = QStringLiteral("P'12/2015 \"x\"");
        newWorksheet(withoutItems(aposComprevKind()), [&](QWidget *h) {
            fillHeader(h, QStringLiteral("2015"), QStringLiteral("ANA"), QStringLiteral("BIA"), department, process);
            find<QAbstractButton>(h, "CmdIncluir")->click();
        });
        const ResultSet r = state().db().query(u"SELECT * FROM Planilhas WHERE CodigoOrgao = ?", {Body});
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.first().text(u"Departamento"), department);
        QCOMPARE(r.first().text(u"ProcessoInterno"), process);
        // A new header of the aposComprev kind stores kind "4".
        QCOMPARE(r.first().text(u"ModeloPlanilha"), QStringLiteral("4"));

        // And so through a change of the header.
        WorksheetList list(withoutItems(aposComprevKind()));
        // A list of the same kind: its first row is current after filling, so F3 below changes
        // this worksheet.
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        // Column 3 of the list shows the department as stored.
        QCOMPARE(list.list()->topLevelItem(0)->text(3), department);
        whenModal(QStringLiteral("frmPlaAposComprev"), [&](QWidget *h) {
            QCOMPARE(find<QLineEdit>(h, "txtDepartamento")->text(), department);
            // An extra apostrophe makes the changed value differ, so the read at the end shows
            // that the change went through.
            find<QLineEdit>(h, "txtProcessoInterno")->setText(process + QStringLiteral("'"));
            find<QAbstractButton>(h, "CmdIncluir")->click();
        });
        // F3 opens the change dialog handled above and returns once it has closed, so the read
        // that follows sees the write.
        QTest::keyClick(&list, Qt::Key_F3);
        const ResultSet after = state().db().query(u"SELECT ProcessoInterno FROM Planilhas WHERE CodigoOrgao = ?", {Body});
        QCOMPARE(after.first().text(u"ProcessoInterno"), QString(process + QStringLiteral("'")));
    }

    void storedNamesSurviveAChangeWithoutEdits()
    {
        // Values the program loads are not passed through the typing filters.
        addWorksheet(Body, 1, QStringLiteral("1"), QStringLiteral("2010"), QStringLiteral("Ana Maria Jr."),
                     QStringLiteral("Bia-Souza"));
        WorksheetList list(withoutItems(aposentadoriaKind()));
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        // F3 acts on the current row, set here to the only one.
        list.list()->setCurrentItem(list.list()->topLevelItem(0));
        whenModal(QStringLiteral("FrmPlaApo"), [&](QWidget *h) {
            // The stored mixed case, full stop and hyphen show unchanged in the dialog.
            QCOMPARE(find<QLineEdit>(h, "TxtElaborado")->text(), QStringLiteral("Ana Maria Jr."));
            QCOMPARE(find<QLineEdit>(h, "TxtResponsavel")->text(), QStringLiteral("Bia-Souza"));
            find<QAbstractButton>(h, "CmdIncluir")->click();
        });
        // OK without edits must write the same texts back, not in capitals.
        QTest::keyClick(list.list(), Qt::Key_F3);
        const Record r = state().db().query(u"SELECT * FROM Planilhas WHERE CodigoOrgao = ?", {Body}).first();
        QCOMPARE(r.text(u"Elaborador"), QStringLiteral("Ana Maria Jr."));
        QCOMPARE(r.text(u"Responsavel"), QStringLiteral("Bia-Souza"));
        // Typing is still filtered.
        whenModal(QStringLiteral("FrmPlaApo"), [&](QWidget *h) {
            auto *e = find<QLineEdit>(h, "TxtElaborado");
            e->clear();
            e->setFocus();
            test::typeText(e, QStringLiteral("ana"));
            QCOMPARE(e->text(), QStringLiteral("ANA"));
            find<QAbstractButton>(h, "CmdSair")->click();
        });
        QTest::keyClick(list.list(), Qt::Key_F3);
    }

    void changeRewritesTheCurrentRowInPlace()
    {
        // Three worksheets of kind "1" are listed by exercise as 2010, 2011 and 2012, so row 1 is
        // code 2.
        addWorksheet(Body, 1, QStringLiteral("1"), QStringLiteral("2010"), QStringLiteral("ANA"), QStringLiteral("BIA"));
        addWorksheet(Body, 2, QStringLiteral("1"), QStringLiteral("2011"), QStringLiteral("CAIO"), QStringLiteral("DINA"),
                     QStringLiteral("RH"), QStringLiteral("P-2"));
        addWorksheet(Body, 3, QStringLiteral("1"), QStringLiteral("2012"));
        WorksheetList list(withoutItems(aposentadoriaKind()));
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        QTreeWidget *rows = list.list();
        rows->setCurrentItem(rows->topLevelItem(1));
        // The key of the row being changed, compared after the change to show that the row kept
        // its identity.
        const QString key = list.rowKey(rows->topLevelItem(1));
        QCOMPARE(key, QStringLiteral("X000000000112"));

        m_services.messages.expect(Duplicate);
        // The duplicate message is raised once, by exercise 2012, which code 3 holds.
        whenModal(QStringLiteral("FrmPlaApo"), [&](QWidget *h) {
            // The list is hidden while the header is up and shows again once the header closes.
            QVERIFY(!list.isVisible());
            QCOMPARE(h->windowTitle(), QStringLiteral("Alterar Planilha"));
            QCOMPARE(find<QLineEdit>(h, "TxtExercicio")->text(), QStringLiteral("2011"));
            QCOMPARE(find<QLineEdit>(h, "TxtElaborado")->text(), QStringLiteral("CAIO"));
            QCOMPARE(find<QLineEdit>(h, "TxtResponsavel")->text(), QStringLiteral("DINA"));
            QCOMPARE(find<QLineEdit>(h, "txtDepartamento")->text(), QStringLiteral("RH"));
            QCOMPARE(find<QLineEdit>(h, "txtProcessoInterno")->text(), QStringLiteral("P-2"));
            // Another worksheet's exercise is refused; its own is not a duplicate.
            find<QLineEdit>(h, "TxtExercicio")->setText(QStringLiteral("2012"));
            find<QAbstractButton>(h, "CmdIncluir")->click();
            QVERIFY(h->isVisible());
            // Back to 2011: the row's own exercise is not a duplicate of itself.
            find<QLineEdit>(h, "TxtExercicio")->setText(QStringLiteral("2011"));
            find<QLineEdit>(h, "TxtResponsavel")->setText(QStringLiteral("EVA"));
            // Emptying the department must store an empty text, not NULL, as checked at the end.
            find<QLineEdit>(h, "txtDepartamento")->setText(QString());
            addWorksheet(Body, 4, QStringLiteral("1"), QStringLiteral("2009"));  // shows only after a refill
            find<QAbstractButton>(h, "CmdIncluir")->click();
        });
        QTest::keyClick(rows, Qt::Key_F3);
        QVERIFY(list.isVisible());
        QCOMPARE(state().Operacao, QString());
        // There are still three rows although code 4 now exists: the list was not refilled, and
        // only row 1 was rewritten.
        QCOMPARE(rows->topLevelItemCount(), 3);
        QCOMPARE(rows->topLevelItem(1)->text(0), QStringLiteral("2011"));
        QCOMPARE(rows->topLevelItem(1)->text(1), QStringLiteral("CAIO"));
        QCOMPARE(rows->topLevelItem(1)->text(2), QStringLiteral("EVA"));
        // The emptied department shows as empty text.
        QCOMPARE(rows->topLevelItem(1)->text(3), QString());
        QCOMPARE(list.rowKey(rows->topLevelItem(1)), key);
        const ResultSet r = state().db().query(u"SELECT * FROM Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = 2",
                                               {Body});
        QCOMPARE(r.first().text(u"Responsavel"), QStringLiteral("EVA"));
        QCOMPARE(r.first().text(u"Departamento"), QString());
        QVERIFY(!r.first().isNull(u"Departamento"));
        QCOMPARE(r.first().text(u"ModeloPlanilha"), QStringLiteral("1"));
    }

    void leavingWritesNothingAndShowsTheList_data()
    {
        // Three ways out of the change dialog: Voltar, Escape in a field, and the window's close
        // box.
        QTest::addColumn<QString>("how");
        QTest::newRow("Voltar") << "Voltar";
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("close box") << "close box";
    }
    void leavingWritesNothingAndShowsTheList()
    {
        QFETCH(QString, how);
        addWorksheet(Body, 1, QStringLiteral("1"), QStringLiteral("2010"));
        WorksheetList list(withoutItems(aposentadoriaKind()));
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        whenModal(QStringLiteral("FrmPlaApo"), [&](QWidget *h) {
            // A change runs in operation "A"; the edit below must not reach the table.
            QCOMPARE(state().Operacao, QStringLiteral("A"));
            find<QLineEdit>(h, "TxtResponsavel")->setText(QStringLiteral("ZECA"));
            if (how == u"Voltar")
                find<QAbstractButton>(h, "CmdSair")->click();
            else if (how == u"Esc")
                QTest::keyClick(find<QLineEdit>(h, "TxtResponsavel"), Qt::Key_Escape);
            else
                h->close();
            // Whichever way is taken, the dialog is hidden before the handler returns.
            QVERIFY(!h->isVisible());
        });
        QTest::keyClick(list.list(), Qt::Key_F3);
        QVERIFY(list.isVisible());
        QCOMPARE(state().Operacao, QString());
        // Both the list and the table still hold BIA, the value addWorksheet stored.
        QCOMPARE(list.list()->topLevelItem(0)->text(2), QStringLiteral("BIA"));
        const ResultSet r = state().db().query(u"SELECT Responsavel FROM Planilhas");
        QCOMPARE(r.first().text(u"Responsavel"), QStringLiteral("BIA"));
    }

    void dialogLayoutPerKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("departmentLabel");
        QTest::addColumn<QString>("preparerTip");
        // Kind "4" differs: its department label has no mnemonic and its preparer tooltip is
        // different.
        QTest::newRow("1") << "1" << "Aposentadoria" << "&Departamento:"
                           << "Nome do Elaborador pelas informações digitadas nessa planilha";
        QTest::newRow("0") << "0" << "Aposentadoria Emenda 70" << "&Departamento:"
                           << "Nome do Elaborador pelas informações digitadas nessa planilha";
        QTest::newRow("4") << "4" << "Aposentadoria/Comprev Estadual" << "Departamento:"
                           << "Nome do Responsável pelas informações digitadas nessa planilha";
    }
    void dialogLayoutPerKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, frame);
        QFETCH(QString, departmentLabel);
        QFETCH(QString, preparerTip);
        // Any code other than "1" and "0" gives the aposComprev kind.
        const WorksheetKind &k = kind == u"1" ? withoutItems(aposentadoriaKind()) : kind == u"0" ? withoutItems(emenda70Kind()) : withoutItems(aposComprevKind());
        newWorksheet(k, [&](QWidget *h) {
            QCOMPARE(find<QGroupBox>(h, "Frame1")->title(), frame);
            QCOMPARE(find<QLineEdit>(h, "TxtElaborado")->toolTip(), preparerTip);
            // Length limits: 4 characters for the exercise, 40 for a name and 50 for the process.
            QCOMPARE(find<FieldEdit>(h, "TxtExercicio")->maxLength(), 4);
            QCOMPARE(find<FieldEdit>(h, "TxtElaborado")->maxLength(), 40);
            QCOMPARE(find<FieldEdit>(h, "txtProcessoInterno")->maxLength(), 50);
            // The exercise field is less than half as wide as the name field.
            QVERIFY(find<QLineEdit>(h, "TxtExercicio")->width() * 2 < find<QLineEdit>(h, "TxtElaborado")->width());
            bool labelFound = false;
            // The department label is found through its buddy rather than its object name.
            for (QLabel *l : h->findChildren<QLabel *>()) {
                if (l->buddy() == find<QLineEdit>(h, "txtDepartamento")) {
                    QCOMPARE(l->text(), departmentLabel);
                    labelFound = true;
                }
            }
            QVERIFY(labelFound);
            // No push button is default or auto-default, so Enter presses none of them, as the
            // Enter test requires.
            for (QPushButton *b : h->findChildren<QPushButton *>())
                QVERIFY(!b->isDefault() && !b->autoDefault());
            // Tab order: the five fields, then OK and Voltar, back round to the exercise.
            QStringList order;
            QWidget *w = find<QLineEdit>(h, "TxtExercicio");
            // Walks the focus chain from the exercise, skipping widgets without tab focus, and
            // records seven names.
            for (int i = 0; i < 7; ++i, w = w->nextInFocusChain()) {
                while (!(w->focusPolicy() & Qt::TabFocus))
                    w = w->nextInFocusChain();
                order << w->objectName();
            }
            QCOMPARE(order.join(u' '),
                     QStringLiteral("TxtExercicio TxtElaborado TxtResponsavel txtDepartamento txtProcessoInterno "
                                    "CmdIncluir CmdSair"));
            find<QAbstractButton>(h, "CmdSair")->click();
        });
    }
};

QTEST_MAIN(TestWorksheetHeader)
#include "tst_worksheetheader.moc"
