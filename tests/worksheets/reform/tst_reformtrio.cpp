// The lists and header dialogs of reform ("2") and complementation ("5") (their route through
// the item window is in tst_trio).
#include "triofixture.h"
#include "worksheets/reform/reformkinds.h"
#include "worksheets/worksheetlist.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace velkor;
using namespace trio;

namespace {

// Refusal text the header shows for a second worksheet of one kind in one exercise; the last test
// expects it twice, once for the insert and once for the change of an exercise.
const QString Duplicate = QStringLiteral("Planilha já cadastrada para o mesmo Exercício, Verifique.");

// Code "2" gives the reform kind and any other code gives complementation; withoutItems then
// caches one copy per kind code with its item window cleared, so a new worksheet stops at its
// insert and repeated calls return the same copy.
const WorksheetKind &kindByCode(const QString &code)
{
    return withoutItems(code == u"2" ? reformaKind() : complementacaoKind());
}

}  // namespace

class TestReformTrio : public Suite {
    Q_OBJECT

    static void withList(const QString &code, const std::function<void(WorksheetList &)> &act)
    {
        // Forwards to the shared helper, which shows the list of the stripped kind, waits until it
        // is the active window and runs act while it is open.
        trio::withList(kindByCode(code), act);
    }
    // Opens the kind's header with F2, fills the exercise and both names, then clicks include.
    static void newWorksheet(const QString &code, const QString &exercise)
    {
        withHeader(kindByCode(code), Qt::Key_F2, [exercise](QWidget *h) {
            find<QLineEdit>(h, "TxtExercicio")->setText(exercise);
            find<QLineEdit>(h, "TxtElaborado")->setText(QStringLiteral("ANA"));
            find<QLineEdit>(h, "TxtResponsavel")->setText(QStringLiteral("BIA"));
            find<QAbstractButton>(h, "CmdIncluir")->click();
            // A refused insert leaves the header open, so Sair closes it and the call can return;
            // an accepted insert has already closed it.
            if (h->isVisible())
                find<QAbstractButton>(h, "CmdSair")->click();
        });
    }

private slots:
    // One row per kind; the two open-button texts differ in their spacing around the dash, so each
    // kind's caption is compared exactly.
    void listShowsTheBodysWorksheetsOfItsKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("leaveHint");
        QTest::newRow("2") << "2" << "Relação de Planilhas - Reforma/Transferência Para a Reserva"
                           << " Planilha de REFORMA/TRANSFERÊNCIA PARA A RESERVA " << "F5-A&brir Planilha"
                           << "Sair do módulo de REFORMA/TRANSFERÊNCIA e voltar ao menu principal.";
        QTest::newRow("5") << "5" << "Relação de Planilhas - Complementação de Aposentadoria/Pensão"
                           << " Planilha de COMPLEMENTAÇÃO DE APOSENTADORIA/PENSÃO " << "F5 - A&brir Planilha"
                           << "Sair do módulo de COMPLEMENTAÇÃO e voltar ao menu principal.";
    }
    void listShowsTheBodysWorksheetsOfItsKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, frame);
        QFETCH(QString, open);
        QFETCH(QString, leaveHint);
        // The opposite kind code, used to seed a worksheet that this kind's list must leave out.
        const QString other = kind == u"2" ? QStringLiteral("5") : QStringLiteral("2");
        // Four seeds: two of this kind in Body, inserted out of exercise order, one of the other
        // kind in Body and one of this kind in OtherBody; only the first two may be listed.
        addWorksheet(Body, 12, kind, QStringLiteral("2012"));
        addWorksheet(Body, 10, kind, QStringLiteral("2010"));
        addWorksheet(Body, 11, other, QStringLiteral("2011"));
        addWorksheet(OtherBody, 13, kind, QStringLiteral("2009"));
        withList(kind, [&](WorksheetList &list) {
            QCOMPARE(list.windowTitle(), title);
            QCOMPARE(find<QGroupBox>(&list, "Frame1")->title(), frame);
            QCOMPARE(find<QAbstractButton>(&list, "CmdLancamentos")->text(), open);
            QTreeWidget *rows = list.list();
            QCOMPARE(rows->columnWidth(0), tw(1100));
            QVERIFY(rows->columnWidth(4) >= tw(2000));
            // Listed by exercise, so worksheet 10 (2010) comes before worksheet 12 (2012) although
            // it was inserted after it.
            QCOMPARE(columnTexts(rows, 0), QStringList({QStringLiteral("2010"), QStringLiteral("2012")}));
            // The key of the second row, worksheet 12, joins the fixed prefix, the digit 1, the
            // kind and the code 12; for kind "2" that is X0000000001212.
            QCOMPARE(list.rowKey(rows->topLevelItem(1)), QString(QStringLiteral("X000000000") + u'1' + kind + u"12"));
            // Tab order: the change button first, the list last.
            QWidget *w = find(&list, "CmdAlterar");
            QStringList order;
            // Each turn of the for loop steps one widget past the last name recorded, and the
            // while then skips widgets without Tab focus, so seven tab stops are collected from
            // CmdAlterar on.
            for (int i = 0; i < 7; ++i, w = w->nextInFocusChain()) {
                while (!(w->focusPolicy() & Qt::TabFocus))
                    w = w->nextInFocusChain();
                order << w->objectName();
            }
            QCOMPARE(order, QStringList({QStringLiteral("CmdAlterar"), QStringLiteral("CmdIncluir"),
                                         QStringLiteral("CmdLancamentos"), QStringLiteral("CmdExcluir"),
                                         QStringLiteral("CmdImprimir"), QStringLiteral("CmdSair"),
                                         QStringLiteral("LvwPlanilhas")}));
            // The hint line: a button's hint, emptied again over the line itself.
            auto *hint = find<QLabel>(&list, "Pnl1");
            QTest::mouseMove(find(&list, "CmdSair"));
            // The hint changes on hover events delivered later, so QTRY polls until the text
            // matches or the timeout fails the test.
            QTRY_COMPARE(hint->text(), leaveHint);
            QTest::mouseMove(hint);
            QTRY_COMPARE(hint->text(), QString());
        });
    }

    // Body holds only a kind-"2" worksheet, so the complementation list opened here is empty.
    void emptyListOffersOnlyNewAndBack()
    {
        addWorksheet(Body, 1, QStringLiteral("2"), QStringLiteral("2012"));
        withList(QStringLiteral("5"), [&](WorksheetList &list) {
            QCOMPARE(enabledButtons(&list), QStringList({QStringLiteral("CmdIncluir"), QStringLiteral("CmdSair")}));
            for (Qt::Key key : {Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6})
                QTest::keyClick(list.list(), key);
            // F3 to F6 on the empty list queue no report and leave the operation that the fixture
            // cleared still empty.
            QVERIFY(m_services.reports.jobs.isEmpty());
            QCOMPARE(state().Operacao, QString());
            QTest::keyClick(list.list(), Qt::Key_Escape);
            QVERIFY(!list.isVisible());
        });
    }

    void headerRefusesASecondWorksheetOfTheKindAndExercise()
    {
        addWorksheet(Body, 7, QStringLiteral("2"), QStringLiteral("2023"));
        // Registered before the click that shows it, since the scripted services answer each
        // message as it is shown.
        m_services.messages.expect(Duplicate);
        newWorksheet(QStringLiteral("2"), QStringLiteral("2023"));
        QCOMPARE(m_services.messages.shown.last().icon, Icon::Exclamation);
        // The refused insert took no worksheet code: code 8, the next after 7, is still free and
        // is taken below by the accepted kind-"5" insert.
        QCOMPARE(rowsOf(u"Planilhas", Body, 8), 0);
        // Same exercise but the other kind: accepted, because the refusal applies only within one
        // kind.
        newWorksheet(QStringLiteral("5"), QStringLiteral("2023"));
        QCOMPARE(state().db().query(u"SELECT ModeloPlanilha FROM Planilhas WHERE CodigoPlanilha = 8").first().text(
                     u"ModeloPlanilha"),
                 QStringLiteral("5"));

        // A change to the exercise of another worksheet of the kind: the same text.
        addWorksheet(Body, 9, QStringLiteral("5"), QStringLiteral("2020"));
        m_services.messages.expect(Duplicate);
        withList(QStringLiteral("5"), [&](WorksheetList &list) {
            // Registered before F3 because F3 opens the header as a modal window that blocks
            // inside keyClick; a timer runs the checks once FrmPlaCom is the active modal window.
            whenModal(QStringLiteral("FrmPlaCom"), [](QWidget *h) {
                QCOMPARE(find<QGroupBox>(h, "Frame1")->title(), QStringLiteral("Complementação"));
                QCOMPARE(find<QLineEdit>(h, "TxtExercicio")->text(), QStringLiteral("2020"));
                find<QLineEdit>(h, "TxtExercicio")->setText(QStringLiteral("2023"));
                // In change mode include saves the change; it is refused here, and Sair then
                // closes the still-open header.
                find<QAbstractButton>(h, "CmdIncluir")->click();
                find<QAbstractButton>(h, "CmdSair")->click();
            });
            QTest::keyClick(list.list(), Qt::Key_F3);
        });
        // The refused change left worksheet 9 on its old exercise.
        QCOMPARE(state().db().query(u"SELECT Exercicio FROM Planilhas WHERE CodigoPlanilha = 9").first().text(u"Exercicio"),
                 QStringLiteral("2020"));
    }
};

QTEST_MAIN(TestReformTrio)
#include "tst_reformtrio.moc"
