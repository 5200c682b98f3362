// The list and header dialog of the two pension kinds (their route through the item window is
// in tst_trio).
#include "triofixture.h"
#include "worksheets/pension/pensionkinds.h"
#include "worksheets/worksheetlist.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace velkor;
using namespace trio;

namespace {

// The text for a new worksheet has two blanks before Exercício and the text for a change has one,
// which is how the two cases are told apart.
const QString DuplicateNew = QStringLiteral("Planilha já cadastrada para o mesmo  Exercício, Verifique.");
const QString DuplicateChange = QStringLiteral("Planilha já cadastrada para o mesmo Exercício, Verifique.");

// Code "3" gives the pension kind; any other code gives the Emenda 70 kind.
const WorksheetKind &kindByCode(const QString &code)
{
    return withoutItems(code == u"3" ? pensaoKind() : emenda70PensaoKind());
}

// Fills all four header fields; Elaborado and Responsável are fixed and the department defaults to
// empty.
void fillHeader(QWidget *h, const QString &exercise, const QString &departamento = {})
{
    find<QLineEdit>(h, "TxtExercicio")->setText(exercise);
    find<QLineEdit>(h, "TxtElaborado")->setText(QStringLiteral("ANA"));
    find<QLineEdit>(h, "TxtResponsavel")->setText(QStringLiteral("BIA"));
    find<QLineEdit>(h, "txtDepartamento")->setText(departamento);
}

}  // namespace

// Suite supplies m_services and the helpers used here.
class TestPensionTrio : public Suite {
    Q_OBJECT

    static void withList(const QString &code, const std::function<void(WorksheetList &)> &act)
    {
        // Runs trio::withList on the kind chosen by code.
        trio::withList(kindByCode(code), act);
    }
    // F2 in the kind's list, act on its header dialog.
    static void newWorksheet(const QString &code, std::function<void(QWidget *)> act)
    {
        // F2 opens the header dialog, and act runs on it while it is modal.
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
        // The other pension kind, used to show that its worksheets are left out.
        const QString other = kind == u"3" ? QStringLiteral(".") : QStringLiteral("3");
        // Only worksheet 1 gets a department ("RH"), and its row comes first.
        addWorksheet(Body, 1, kind, QStringLiteral("2013"), QStringLiteral("ANA"), QStringLiteral("BIA"),
                     QStringLiteral("RH"), QStringLiteral("P-1"));
        // Worked example: "812" is padded to " 812", and ordering by the raw text puts "2013"
        // before "812" because '2' sorts before '8'.
        addWorksheet(Body, 2, kind, QStringLiteral("812"));
        // Left out because it is of the other kind.
        addWorksheet(Body, 3, other, QStringLiteral("2011"));
        // Left out because it belongs to the other body.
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
            // The key of the first row is compared in full; after the fixed prefix come the kind
            // code and worksheet code 1.
            QCOMPARE(list.rowKey(rows->topLevelItem(0)), QString(QStringLiteral("X0000000001") + kind + u'1'));
            // Worksheet 2 has no department, so its cell is empty.
            QCOMPARE(columnTexts(rows, 3), QStringList({QStringLiteral("RH"), QString()}));
            // The first row is current as soon as the list opens.
            QCOMPARE(rows->currentItem(), rows->topLevelItem(0));
        });
    }

    // The body holds codes 5, 6 and 7, with the highest (7) of kind "1", and kind "3" already has
    // exercises 2023 and 2020.
    void headerRefusesASecondWorksheetOfTheKindAndExercise()
    {
        addWorksheet(Body, 7, QStringLiteral("1"), QStringLiteral("2023"));
        addWorksheet(Body, 5, QStringLiteral("3"), QStringLiteral("2023"));
        addWorksheet(Body, 6, QStringLiteral("3"), QStringLiteral("2020"));

        // The same kind and exercise: the two-blank text, nothing written.
        m_services.messages.expect(DuplicateNew);
        // Refused because worksheet 5 already gives kind "3" the exercise 2023.
        newWorksheet(QStringLiteral("3"), [this](QWidget *h) {
            QCOMPARE(find<QGroupBox>(h, "Frame1")->title(), QStringLiteral("Pensão"));
            QCOMPARE(find<QLineEdit>(h, "TxtElaborado")->toolTip(),
                     QStringLiteral("Nome do Responsável pelas informações digitadas nessa planilha"));
            fillHeader(h, QStringLiteral("2023"));
            find<QAbstractButton>(h, "CmdIncluir")->click();
            QCOMPARE(m_services.messages.shown.last().icon, Icon::Exclamation);
            // The dialog stays open after the refusal, so Sair must close it.
            QVERIFY(h->isVisible());
            find<QAbstractButton>(h, "CmdSair")->click();
        });
        // Code 8 would be next, and nothing was written under it.
        QCOMPARE(rowsOf(u"Planilhas", Body, 8), 0);

        // The other pension kind takes the same exercise, numbered above the body's highest code
        // over all kinds; an empty department is stored as an empty text.
        newWorksheet(QStringLiteral("."), [](QWidget *h) {
            QCOMPARE(find<QGroupBox>(h, "Frame1")->title(), QStringLiteral("Pensão Emenda 70"));
            fillHeader(h, QStringLiteral("2023"));
            find<QAbstractButton>(h, "CmdIncluir")->click();
        });
        // Code 8 is one above 7, the highest code, which belongs to kind "1", so numbering spans
        // all kinds.
        const ResultSet r = state().db().query(
            u"SELECT ModeloPlanilha, Departamento, ProcessoInterno, Semestre FROM Planilhas "
            u"WHERE CodigoOrgao = ? AND CodigoPlanilha = 8",
            {Body});
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.first().text(u"ModeloPlanilha"), QStringLiteral("."));
        // The department and the internal process are stored as empty text, while Semestre stays
        // NULL.
        QVERIFY(!r.first().value(u"Departamento").isNull());
        QCOMPARE(r.first().text(u"Departamento"), QString());
        QVERIFY(!r.first().value(u"ProcessoInterno").isNull());
        QVERIFY(r.first().value(u"Semestre").isNull());

        // Changing the other kind "3" worksheet to 2023: the one-blank text, the row kept.
        m_services.messages.expect(DuplicateChange);
        withList(QStringLiteral("3"), [&](WorksheetList &list) {
            QTreeWidget *rows = list.list();
            // Kind "3" lists 2020 (worksheet 6) before 2023 (worksheet 5) in text order.
            QCOMPARE(columnTexts(rows, 0), QStringList({QStringLiteral("2020"), QStringLiteral("2023")}));
            // The handler is registered before F3 opens the modal change dialog FrmPlaPen.
            whenModal(QStringLiteral("FrmPlaPen"), [](QWidget *h) {
                QCOMPARE(h->windowTitle(), QStringLiteral("Alterar Planilha"));
                find<QLineEdit>(h, "TxtExercicio")->setText(QStringLiteral("2023"));
                find<QAbstractButton>(h, "CmdIncluir")->click();
                QVERIFY(h->isVisible());
                find<QAbstractButton>(h, "CmdSair")->click();
            });
            // F3 acts on the current row, the first one: 2020, worksheet 6.
            QTest::keyClick(rows, Qt::Key_F3);
            // Nothing in the list changed after the refusal.
            QCOMPARE(columnTexts(rows, 0), QStringList({QStringLiteral("2020"), QStringLiteral("2023")}));
        });
        // Worksheet 6 keeps 2020 in the table.
        QCOMPARE(state().db().query(u"SELECT Exercicio FROM Planilhas WHERE CodigoPlanilha = 6").first().text(u"Exercicio"),
                 QStringLiteral("2020"));
    }

    void headerFieldsCarryThePensionLabels()
    {
        newWorksheet(QStringLiteral("3"), [](QWidget *h) {
            QStringList labels;
            // Gathers the text of every label in the dialog; the captions checked below include
            // their & markers.
            for (const QLabel *l : h->findChildren<QLabel *>())
                labels << l->text();
            for (const char *text : {"&Exercício:", "E&laborado por:", "&Responsável:", "Departamento:",
                                     "Processo Interno:"})
                QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
            // The department takes at most 50 characters.
            QCOMPARE(find<FieldEdit>(h, "txtDepartamento")->maxLength(), 50);
            find<QAbstractButton>(h, "CmdSair")->click();
        });
    }
};

QTEST_MAIN(TestPensionTrio)
#include "tst_pensiontrio.moc"
