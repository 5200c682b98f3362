// The three windows of a retirement kind together, as the main window registers them.
#include "triofixture.h"
#include "worksheets/pension/pensionkinds.h"
#include "worksheets/reform/reformkinds.h"
#include "worksheets/retirement/registration.h"

#include <QAbstractButton>
#include <QLineEdit>

using namespace trio;

namespace {
// The question the item window must ask when it is left with no named entry; each expectation
// below matches this exact text and supplies the answer.
const QString LeaveQuestion =
    QStringLiteral("Não existe Nome lançado para esse Exercício. Essa Planilha será excluída de seu cadastro.");
}

class TestTrio : public Suite {
    Q_OBJECT
private slots:
    // The fixture's own init comes first, then the retirement, pension and reform windows are
    // registered, since the data rows open windows of all three groups by name.
    void init()
    {
        Suite::init();
        registerRetirementWindows();
        registerPensionWindows();
        registerReformWindows();
    }

    // F2, OK in the header: the item window opens on the new worksheet; left without items and
    // the deletion confirmed, the worksheet is gone and the refilled list does not show it.
    void newWorksheetLeftEmptyDisappears_data()
    {
        // Each row gives the object names of one kind's list, header and item windows, which the
        // nested handlers below wait for.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("items");
        QTest::newRow("kind 1") << "FrmConsAposentadoria" << "FrmPlaApo" << "FrmAposentadoria";
        QTest::newRow("kind 0") << "FrmConsEmenda70" << "FrmPlaEme" << "FrmEmenda70";
        QTest::newRow("kind 4") << "frmConsAposComprev" << "frmPlaAposComprev" << "frmAposComprev";
        QTest::newRow("kind 3") << "FrmConsPensao" << "FrmPlaPen" << "FrmPensao";
        QTest::newRow("kind .") << "FrmConsEmenda70Pensao" << "FrmPlaEmePen" << "FrmEmenda70Pensao";
        QTest::newRow("kind 2") << "FrmConsReforma" << "FrmPlaRef" << "FrmReforma";
        QTest::newRow("kind 5") << "FrmConsComplementacao" << "FrmPlaCom" << "FrmComplementacao";
    }

    void newWorksheetLeftEmptyDisappears()
    {
        QFETCH(QString, list);
        QFETCH(QString, header);
        QFETCH(QString, items);
        bool itemWindowSeen = false;
        int rowsAfter = -1;
        // The handlers nest as the windows open one from another: F2 in the list opens the header,
        // and OK in the header opens the items. Each handler is set up before the action that
        // opens its window.
        whenModal(list, [&](QWidget *l) {
            auto *rows = find<QTreeWidget>(l, "LvwPlanilhas");
            whenModal(header, [&](QWidget *h) {
                // These values pass every header check (a year from 1970 on, non-blank names), so
                // OK goes on to the item window.
                find<QLineEdit>(h, "TxtExercicio")->setText(QStringLiteral("2015"));
                find<QLineEdit>(h, "TxtElaborado")->setText(QStringLiteral("ANA"));
                find<QLineEdit>(h, "TxtResponsavel")->setText(QStringLiteral("BIA"));
                whenModal(items, [&](QWidget *w) {
                    itemWindowSeen = true;
                    // While the items are open, the operation is still the insertion "I" and the
                    // worksheet row already exists, which is why leaving the items empty has to
                    // delete it.
                    QCOMPARE(state().Operacao, QStringLiteral("I"));
                    QCOMPARE(rowsOf(u"Planilhas", Body, state().CodigoPlanilhaAtual), 1);
                    QTRY_VERIFY(QApplication::activeWindow() == w);
                    // No row to change or delete; Cancel keeps the window and the worksheet.
                    QTest::keyClick(w, Qt::Key_F3);
                    QTest::keyClick(w, Qt::Key_F4);
                    // Cancel must keep both the window and the row. Only the later Ok answer lets
                    // Escape close the window and delete the worksheet.
                    m_services.messages.expect(LeaveQuestion, Answer::Cancel);
                    QTest::keyClick(w, Qt::Key_Escape);
                    QVERIFY(w->isVisible());
                    QCOMPARE(rowsOf(u"Planilhas", Body, state().CodigoPlanilhaAtual), 1);
                    m_services.messages.expect(LeaveQuestion, Answer::Ok);
                    QTest::keyClick(w, Qt::Key_Escape);
                });
                find<QAbstractButton>(h, "CmdIncluir")->click();
            });
            // The count is taken after F2 returns, that is after the header and item windows have
            // closed and the list has been filled again; 0 means the deleted worksheet is not
            // listed.
            QTest::keyClick(rows, Qt::Key_F2);
            rowsAfter = rows->topLevelItemCount();
            QTest::keyClick(rows, Qt::Key_Escape);
        });
        // With no parent, the list runs on its own. The checks after it read what the handlers
        // captured, and -1 left in rowsAfter would mean the list handler never counted.
        QVERIFY(openWindow(list, nullptr));
        QVERIFY(itemWindowSeen);
        QCOMPARE(rowsAfter, 0);
        QCOMPARE(state().db().query(u"SELECT count(*) AS n FROM Planilhas").first().number(u"n"), 0);
    }

    // F5 opens the items of the current worksheet; back in the list it is filled again.
    void openingItemsShowsTheWorksheetsItems()
    {
        // One worksheet, code 3, with an item, so the item window has rows and Escape leaves it
        // without the question.
        addWorksheet(Body, 3, QStringLiteral("1"), QStringLiteral("2014"));
        addItemWithAmendment(Body, 3, 1);
        QString shownName;
        whenModal(QStringLiteral("FrmConsAposentadoria"), [&](QWidget *l) {
            auto *rows = find<QTreeWidget>(l, "LvwPlanilhas");
            whenModal(QStringLiteral("FrmAposentadoria"), [&](QWidget *w) {
                QCOMPARE(state().Operacao, QStringLiteral("L"));
                QCOMPARE(state().CodigoPlanilhaAtual, 3);
                shownName = find<QLineEdit>(w, "TxtNome")->text();
                QTRY_VERIFY(QApplication::activeWindow() == w);
                QTest::keyClick(w, Qt::Key_Escape);  // rows exist: leaves without a question
            });
            QTest::keyClick(rows, Qt::Key_F5);
            // After the item window closes, the refilled list still holds the single worksheet.
            QCOMPARE(rows->topLevelItemCount(), 1);
            QTest::keyClick(rows, Qt::Key_Escape);
        });
        QVERIFY(openWindow(QStringLiteral("FrmConsAposentadoria"), nullptr));
        // The name is the one carried by the item the fixture added, and that item is still stored
        // after the round.
        QCOMPARE(shownName, QStringLiteral("PESSOA"));
        QCOMPARE(rowsOf(u"Itens", Body, 3), 1);
    }
};

QTEST_MAIN(TestTrio)
#include "tst_trio.moc"
