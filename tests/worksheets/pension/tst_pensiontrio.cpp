// The list and header dialog of the two pension kinds (their route through the item window is
// in tst_trio).
#include "triofixture.h"
#include "worksheets/pension/pensionkinds.h"
#include "worksheets/worksheetlist.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

using namespace velkor;
using namespace trio;

namespace {

const QString DeleteQuestion = QStringLiteral("Essa planilha será excluída. Confirma ?");
const QString DuplicateNew = QStringLiteral("Planilha já cadastrada para o mesmo  Exercício, Verifique.");
const QString DuplicateChange = QStringLiteral("Planilha já cadastrada para o mesmo Exercício, Verifique.");

const WorksheetKind &kindByCode(const QString &code)
{
    return withoutItems(code == u"3" ? pensaoKind() : emenda70PensaoKind());
}

void fillHeader(QWidget *h, const QString &exercise, const QString &departamento = {})
{
    find<QLineEdit>(h, "TxtExercicio")->setText(exercise);
    find<QLineEdit>(h, "TxtElaborado")->setText(QStringLiteral("ANA"));
    find<QLineEdit>(h, "TxtResponsavel")->setText(QStringLiteral("BIA"));
    find<QLineEdit>(h, "txtDepartamento")->setText(departamento);
}

}  // namespace

class TestPensionTrio : public Suite {
    Q_OBJECT

    static void withList(const QString &code, const std::function<void(WorksheetList &)> &act)
    {
        trio::withList(kindByCode(code), act);
    }
    // F2 in the kind's list, act on its header dialog.
    static void newWorksheet(const QString &code, std::function<void(QWidget *)> act)
    {
        withHeader(kindByCode(code), Qt::Key_F2, std::move(act));
    }

private slots:
    void listShowsTheBodysWorksheetsOfItsKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("leaveHint");
        QTest::newRow("3") << "3" << "FrmConsPensao" << "Planilha de PENSÃO"
                           << "Sair do módulo de PENSÃO e voltar ao menu principal.";
        QTest::newRow(".") << "." << "FrmConsEmenda70Pensao" << "Planilha de PENSÃO EMENDA 70"
                           << "Sair do módulo de PENSÃO EMENDA 70 e voltar ao menu principal.";
    }
    void listShowsTheBodysWorksheetsOfItsKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, frame);
        QFETCH(QString, leaveHint);
        const QString other = kind == u"3" ? QStringLiteral(".") : QStringLiteral("3");
        addWorksheet(Body, 1, kind, QStringLiteral("2013"), QStringLiteral("ANA"), QStringLiteral("BIA"),
                     QStringLiteral("RH"), QStringLiteral("P-1"));
        addWorksheet(Body, 2, kind, QStringLiteral("812"));
        addWorksheet(Body, 3, other, QStringLiteral("2011"));
        addWorksheet(OtherBody, 4, kind, QStringLiteral("2009"));
        withList(kind, [&](WorksheetList &list) {
            QCOMPARE(list.objectName(), name);
            QCOMPARE(list.windowTitle(), QStringLiteral("Relação de Planilhas - Pensão"));
            QCOMPARE(find<QGroupBox>(&list, "Frame1")->title(), frame);
            QCOMPARE(find(&list, "CmdSair")->property("hint").toString(), leaveHint);
            QTreeWidget *rows = list.list();
            QCOMPARE(rows->columnWidth(0), tw(1000));
            QVERIFY(columnsAtLeast(rows, {tw(1000), tw(2500), tw(2500), tw(2500), tw(2000)}));
            // In the order of the exercise's text, right-aligned in four places from the first fill on.
            QCOMPARE(columnTexts(rows, 0), QStringList({QStringLiteral("2013"), QStringLiteral(" 812")}));
            QCOMPARE(list.rowKey(rows->topLevelItem(0)), QString(QStringLiteral("X0000000001") + kind + u'1'));
            QCOMPARE(columnTexts(rows, 3), QStringList({QStringLiteral("RH"), QString()}));
            QCOMPARE(rows->currentItem(), rows->topLevelItem(0));
        });
    }

    void headerRefusesASecondWorksheetOfTheKindAndExercise()
    {
        addWorksheet(Body, 7, QStringLiteral("1"), QStringLiteral("2023"));
        addWorksheet(Body, 5, QStringLiteral("3"), QStringLiteral("2023"));
        addWorksheet(Body, 6, QStringLiteral("3"), QStringLiteral("2020"));

        // The same kind and exercise: the two-blank text, nothing written.
        m_services.messages.expect(DuplicateNew);
        newWorksheet(QStringLiteral("3"), [this](QWidget *h) {
            QCOMPARE(find<QGroupBox>(h, "Frame1")->title(), QStringLiteral("Pensão"));
            QCOMPARE(find<QLineEdit>(h, "TxtElaborado")->toolTip(),
                     QStringLiteral("Nome do Responsável pelas informações digitadas nessa planilha"));
            fillHeader(h, QStringLiteral("2023"));
            find<QAbstractButton>(h, "CmdIncluir")->click();
            QCOMPARE(m_services.messages.shown.last().icon, Icon::Exclamation);
            QVERIFY(h->isVisible());
            find<QAbstractButton>(h, "CmdSair")->click();
        });
        QCOMPARE(rowsOf(u"Planilhas", Body, 8), 0);

        // The other pension kind takes the same exercise, numbered above the body's highest code
        // over all kinds; an empty department is stored as an empty text.
        newWorksheet(QStringLiteral("."), [](QWidget *h) {
            QCOMPARE(find<QGroupBox>(h, "Frame1")->title(), QStringLiteral("Pensão Emenda 70"));
            fillHeader(h, QStringLiteral("2023"));
            find<QAbstractButton>(h, "CmdIncluir")->click();
        });
        const ResultSet r = state().db().query(
            u"SELECT ModeloPlanilha, Departamento, ProcessoInterno, Semestre FROM Planilhas "
            u"WHERE CodigoOrgao = ? AND CodigoPlanilha = 8",
            {Body});
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.first().text(u"ModeloPlanilha"), QStringLiteral("."));
        QVERIFY(!r.first().value(u"Departamento").isNull());
        QCOMPARE(r.first().text(u"Departamento"), QString());
        QVERIFY(!r.first().value(u"ProcessoInterno").isNull());
        QVERIFY(r.first().value(u"Semestre").isNull());

        // Changing the other kind "3" worksheet to 2023: the one-blank text, the row kept.
        m_services.messages.expect(DuplicateChange);
        withList(QStringLiteral("3"), [&](WorksheetList &list) {
            QTreeWidget *rows = list.list();
            QCOMPARE(columnTexts(rows, 0), QStringList({QStringLiteral("2020"), QStringLiteral("2023")}));
            whenModal(QStringLiteral("FrmPlaPen"), [](QWidget *h) {
                QCOMPARE(h->windowTitle(), QStringLiteral("Alterar Planilha"));
                find<QLineEdit>(h, "TxtExercicio")->setText(QStringLiteral("2023"));
                find<QAbstractButton>(h, "CmdIncluir")->click();
                QVERIFY(h->isVisible());
                find<QAbstractButton>(h, "CmdSair")->click();
            });
            QTest::keyClick(rows, Qt::Key_F3);
            QCOMPARE(columnTexts(rows, 0), QStringList({QStringLiteral("2020"), QStringLiteral("2023")}));
        });
        QCOMPARE(state().db().query(u"SELECT Exercicio FROM Planilhas WHERE CodigoPlanilha = 6").first().text(u"Exercicio"),
                 QStringLiteral("2020"));
    }

    void headerFieldsCarryThePensionLabels()
    {
        newWorksheet(QStringLiteral("3"), [](QWidget *h) {
            QStringList labels;
            for (const QLabel *l : h->findChildren<QLabel *>())
                labels << l->text();
            for (const char *text : {"&Exercício:", "E&laborado por:", "&Responsável:", "Departamento:",
                                     "Processo Interno:"})
                QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
            QCOMPARE(find<FieldEdit>(h, "txtDepartamento")->maxLength(), 50);
            find<QAbstractButton>(h, "CmdSair")->click();
        });
    }

    void deletionTakesItemsAndAmendmentDatesOfEverySelectedWorksheet()
    {
        for (qint32 code : {1, 2, 3})
            addWorksheet(Body, code, QStringLiteral("3"), QString::number(2010 + code));
        addItemWithAmendment(Body, 1, 1);  // an orphan date left by a restore
        addItemWithAmendment(Body, 2, 1);
        addItemWithAmendment(Body, 3, 1);
        withList(QStringLiteral("3"), [&](WorksheetList &list) {
            QTreeWidget *rows = list.list();
            rows->clearSelection();
            rows->topLevelItem(0)->setSelected(true);
            rows->topLevelItem(2)->setSelected(true);
            m_services.messages.expect(DeleteQuestion, Answer::Ok);
            QTest::keyClick(rows, Qt::Key_F4);
            QCOMPARE(columnTexts(rows, 0), QStringList({QStringLiteral("2012")}));
            QVERIFY(rows->topLevelItem(0)->isSelected());
        });
        for (qint32 code : {1, 3}) {
            for (QStringView table : {u"Planilhas", u"Itens", u"Apostilas"})
                QCOMPARE(rowsOf(table, Body, code), 0);
        }
        QCOMPARE(rowsOf(u"Apostilas", Body, 2), 1);
    }

    void aFailedDeletionNamesTheKind()
    {
        addWorksheet(Body, 1, QStringLiteral("."), QStringLiteral("2011"));
        state().db().executeScript(u"CREATE TRIGGER keep1 BEFORE DELETE ON Planilhas "
                                   u"BEGIN SELECT RAISE(ABORT, 'kept'); END;");
        withList(QStringLiteral("."), [&](WorksheetList &list) {
            m_services.messages.expect(DeleteQuestion, Answer::Ok);
            m_services.messages.expect(QStringLiteral("Falha no módulo de Exclusão da Pensão Emenda 70 - 3022 - O banco "
                                                      "de dados recusou um registro: kept"));
            QTest::keyClick(list.list(), Qt::Key_F4);
        });
        QCOMPARE(rowsOf(u"Planilhas", Body, 1), 1);
    }

    void printingChoosesTheKindsTemplate()
    {
        for (qint32 code : {11, 12, 13})
            addWorksheet(Body, code, QStringLiteral("3"), QString::number(2000 + code));
        addWorksheet(Body, 14, QStringLiteral("."), QStringLiteral("2014"));
        const QList<ReportJob> &jobs = m_services.reports.jobs;
        withList(QStringLiteral("3"), [&](WorksheetList &list) {
            QTreeWidget *rows = list.list();
            QTest::keyClick(rows, Qt::Key_F6);
            QCOMPARE(jobs.size(), 1);
            QCOMPARE(jobs[0].destination, 0);
            QCOMPARE(jobs[0].templateFile, ProgramFolder::path(QStringLiteral("vkrpbene.rpt")));
            QCOMPARE(jobs[0].sortField, QStringLiteral("+{Itens.NOME}"));
            QCOMPARE(jobs[0].formula, formula(11));
            QCOMPARE(jobs[0].title, QStringLiteral("Velkor - Sistema de Orvandel"));

            mainwindow::setOrdemAlfabetica(false);
            QTest::keyClick(rows, Qt::Key_F6);
            QCOMPARE(jobs.size(), 2);
            QCOMPARE(jobs[1].sortField, QStringLiteral("+{Itens.ORDEMCLASSIFICACAO}"));

            // Three selected rows, sorted by exercise downwards by a click on its head: three
            // printer jobs in that order.
            QTest::mouseClick(rows->header()->viewport(), Qt::LeftButton, {},
                              QPoint(rows->header()->sectionViewportPosition(0) + 5, 5));
            rows->selectAll();
            QTest::keyClick(rows, Qt::Key_F6);
            QCOMPARE(jobs.size(), 5);
            QCOMPARE(QList<QString>({jobs[2].formula, jobs[3].formula, jobs[4].formula}),
                     QList<QString>({formula(13), formula(12), formula(11)}));
            QCOMPARE(QList<int>({jobs[2].destination, jobs[3].destination, jobs[4].destination}),
                     QList<int>({1, 1, 1}));
        });
        withList(QStringLiteral("."), [&](WorksheetList &list) {
            QTest::keyClick(list.list(), Qt::Key_F6);
            QCOMPARE(jobs.size(), 6);
            QCOMPARE(jobs[5].templateFile, ProgramFolder::path(QStringLiteral("vkremenda70pensao.rpt")));
            QCOMPARE(jobs[5].formula, formula(14));
        });
    }
};

QTEST_MAIN(TestPensionTrio)
#include "tst_pensiontrio.moc"
