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

const QString DeleteQuestion = QStringLiteral("Essa planilha será excluída. Confirma ?");
const QString Duplicate = QStringLiteral("Planilha já cadastrada para o mesmo Exercício, Verifique.");

const WorksheetKind &kindByCode(const QString &code)
{
    return withoutItems(code == u"2" ? reformaKind() : complementacaoKind());
}

}  // namespace

class TestReformTrio : public Suite {
    Q_OBJECT

    static void withList(const QString &code, const std::function<void(WorksheetList &)> &act)
    {
        trio::withList(kindByCode(code), act);
    }
    static void newWorksheet(const QString &code, const QString &exercise)
    {
        withHeader(kindByCode(code), Qt::Key_F2, [exercise](QWidget *h) {
            find<QLineEdit>(h, "TxtExercicio")->setText(exercise);
            find<QLineEdit>(h, "TxtElaborado")->setText(QStringLiteral("ANA"));
            find<QLineEdit>(h, "TxtResponsavel")->setText(QStringLiteral("BIA"));
            find<QAbstractButton>(h, "CmdIncluir")->click();
            if (h->isVisible())
                find<QAbstractButton>(h, "CmdSair")->click();
        });
    }

private slots:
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
        const QString other = kind == u"2" ? QStringLiteral("5") : QStringLiteral("2");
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
            QCOMPARE(columnTexts(rows, 0), QStringList({QStringLiteral("2010"), QStringLiteral("2012")}));
            QCOMPARE(list.rowKey(rows->topLevelItem(1)), QString(QStringLiteral("X000000000") + u'1' + kind + u"12"));
            // Tab order: the change button first, the list last.
            QWidget *w = find(&list, "CmdAlterar");
            QStringList order;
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
            QTRY_COMPARE(hint->text(), leaveHint);
            QTest::mouseMove(hint);
            QTRY_COMPARE(hint->text(), QString());
        });
    }

    void emptyListOffersOnlyNewAndBack()
    {
        addWorksheet(Body, 1, QStringLiteral("2"), QStringLiteral("2012"));
        withList(QStringLiteral("5"), [&](WorksheetList &list) {
            QCOMPARE(enabledButtons(&list), QStringList({QStringLiteral("CmdIncluir"), QStringLiteral("CmdSair")}));
            for (Qt::Key key : {Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6})
                QTest::keyClick(list.list(), key);
            QVERIFY(m_services.reports.jobs.isEmpty());
            QCOMPARE(state().Operacao, QString());
            QTest::keyClick(list.list(), Qt::Key_Escape);
            QVERIFY(!list.isVisible());
        });
    }

    void headerRefusesASecondWorksheetOfTheKindAndExercise()
    {
        addWorksheet(Body, 7, QStringLiteral("2"), QStringLiteral("2023"));
        m_services.messages.expect(Duplicate);
        newWorksheet(QStringLiteral("2"), QStringLiteral("2023"));
        QCOMPARE(m_services.messages.shown.last().icon, Icon::Exclamation);
        QCOMPARE(rowsOf(u"Planilhas", Body, 8), 0);
        newWorksheet(QStringLiteral("5"), QStringLiteral("2023"));
        QCOMPARE(state().db().query(u"SELECT ModeloPlanilha FROM Planilhas WHERE CodigoPlanilha = 8").first().text(
                     u"ModeloPlanilha"),
                 QStringLiteral("5"));

        // A change to the exercise of another worksheet of the kind: the same text.
        addWorksheet(Body, 9, QStringLiteral("5"), QStringLiteral("2020"));
        m_services.messages.expect(Duplicate);
        withList(QStringLiteral("5"), [&](WorksheetList &list) {
            whenModal(QStringLiteral("FrmPlaCom"), [](QWidget *h) {
                QCOMPARE(find<QGroupBox>(h, "Frame1")->title(), QStringLiteral("Complementação"));
                QCOMPARE(find<QLineEdit>(h, "TxtExercicio")->text(), QStringLiteral("2020"));
                find<QLineEdit>(h, "TxtExercicio")->setText(QStringLiteral("2023"));
                find<QAbstractButton>(h, "CmdIncluir")->click();
                find<QAbstractButton>(h, "CmdSair")->click();
            });
            QTest::keyClick(list.list(), Qt::Key_F3);
        });
        QCOMPARE(state().db().query(u"SELECT Exercicio FROM Planilhas WHERE CodigoPlanilha = 9").first().text(u"Exercicio"),
                 QStringLiteral("2020"));
    }

    void deletionAsksOnceAndTakesEverything()
    {
        for (qint32 code : {1, 2, 3, 4}) {
            addWorksheet(Body, code, QStringLiteral("5"), QString::number(2010 + code));
            addItemWithAmendment(Body, code, 1);
        }
        withList(QStringLiteral("5"), [&](WorksheetList &list) {
            QTreeWidget *rows = list.list();
            rows->clearSelection();
            for (int i : {0, 1, 3})
                rows->topLevelItem(i)->setSelected(true);
            m_services.messages.expect(DeleteQuestion, Answer::Ok);
            QTest::keyClick(rows, Qt::Key_F4);
            QCOMPARE(m_services.messages.shown.size(), 1);
            QCOMPARE(columnTexts(rows, 0), QStringList({QStringLiteral("2013")}));
        });
        for (qint32 code : {1, 2, 4}) {
            for (QStringView table : {u"Planilhas", u"Itens", u"Apostilas"})
                QCOMPARE(rowsOf(table, Body, code), 0);
        }
        QCOMPARE(rowsOf(u"Apostilas", Body, 3), 1);
    }

    // A worksheet the database refuses to delete stays whole; those deleted before it leave the
    // list at once.
    void aFailedDeletionRefillsTheList()
    {
        for (qint32 code : {1, 2, 3}) {
            addWorksheet(Body, code, QStringLiteral("5"), QString::number(2010 + code));
            addItemWithAmendment(Body, code, 1);
        }
        state().db().executeScript(u"CREATE TRIGGER keep2 BEFORE DELETE ON Planilhas WHEN old.CodigoPlanilha = 2 "
                                   u"BEGIN SELECT RAISE(ABORT, 'kept'); END;");
        withList(QStringLiteral("5"), [&](WorksheetList &list) {
            list.list()->selectAll();
            m_services.messages.expect(DeleteQuestion, Answer::Ok);
            m_services.messages.expect(QStringLiteral("Falha no módulo de Exclusão da Complementação - 3022 - O banco de "
                                                      "dados recusou um registro: kept"));
            QTest::keyClick(list.list(), Qt::Key_F4);
            QCOMPARE(m_services.messages.shown.last().icon, Icon::None);
            QCOMPARE(columnTexts(list.list(), 0), QStringList({QStringLiteral("2012"), QStringLiteral("2013")}));
        });
        QCOMPARE(rowsOf(u"Planilhas", Body, 1), 0);
        for (QStringView table : {u"Planilhas", u"Itens", u"Apostilas"})
            QCOMPARE(rowsOf(table, Body, 2), 1);
    }

    void printingUsesTheKindsTemplate()
    {
        for (qint32 code : {11, 12, 13})
            addWorksheet(Body, code, QStringLiteral("5"), QString::number(2000 + code));
        addWorksheet(Body, 14, QStringLiteral("2"), QStringLiteral("2014"));
        const QList<ReportJob> &jobs = m_services.reports.jobs;
        withList(QStringLiteral("5"), [&](WorksheetList &list) {
            QTreeWidget *rows = list.list();
            QTest::keyClick(rows, Qt::Key_F6);
            QCOMPARE(jobs.size(), 1);
            QCOMPARE(jobs[0].destination, 0);
            QCOMPARE(QFileInfo(jobs[0].templateFile).fileName().toLower(), QStringLiteral("daziriri.rpt"));
            QCOMPARE(jobs[0].title, QStringLiteral("RUR-Orvandel"));
            QCOMPARE(jobs[0].sortField, QStringLiteral("+{Itens.NOME}"));
            QCOMPARE(jobs[0].formula, formula(11));
            rows->selectAll();
            mainwindow::setOrdemAlfabetica(false);
            QTest::keyClick(rows, Qt::Key_F6);
            QCOMPARE(jobs.size(), 4);
            for (int i = 1; i < 4; ++i) {
                QCOMPARE(jobs[i].destination, 1);
                QCOMPARE(jobs[i].formula, formula(10 + i));
                QCOMPARE(jobs[i].sortField, QStringLiteral("+{Itens.ORDEMCLASSIFICACAO}"));
            }
        });
        withList(QStringLiteral("2"), [&](WorksheetList &list) {
            QTest::keyClick(list.list(), Qt::Key_F6);
            QCOMPARE(jobs.size(), 5);
            QCOMPARE(jobs[4].templateFile, ProgramFolder::path(QStringLiteral("vkrrefor.rpt")));
            QCOMPARE(jobs[4].formula, formula(14));
        });
    }
};

QTEST_MAIN(TestReformTrio)
#include "tst_reformtrio.moc"
