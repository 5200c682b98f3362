// The item window of the pension kinds: FrmPensao ("3") and FrmEmenda70Pensao (".").
#include "itemdriver.h"
#include "worksheets/pension/pensionkinds.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

using namespace velkor;
using namespace velkor::test;

namespace {
// The second body that setUp adds, so each test has a body besides the selected one.
const QString &Other = velkor::test::OtherBody;
// Expected for every rejected act date; the leading apostrophe is part of the compared text.
const QString DateWrong = QStringLiteral("'Data está incorreta.");
// Asked when leaving a worksheet with no items; the last test answers it with Cancel first and
// then Ok.
const QString LeaveQuestion =
    QStringLiteral("Não existe Nome lançado para esse Exercício. Essa Planilha será excluída de seu cadastro.");
}  // namespace

// init and cleanup give each test slot a fresh program folder, so no rows carry over between
// slots; m_services checks each expected message box and records every box shown.
class TestPensionItems : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    ItemDriver d;

    // Kind "3" is always opened on worksheet 1 and any other kind on worksheet 2, which matches
    // what init creates for the selected body; operacao defaults to "L".
    void open(QChar kind, const QString &operacao = QStringLiteral("L"))
    {
        d.open(*pensionItemKind(kind), operacao, kind == u'3' ? 1 : 2);
    }
    // Sets the fields with setText and setMaskText instead of typing, so the typing rules do not
    // run; an empty date clears the mask.
    void fill(const QString &name, const QString &pis, const QString &date, const QString &process = {})
    {
        d.setText("TxtNome", name);
        d.setText("TxtDocumento", pis);
        d.setDate("MskDataAto", date);
        d.setText("TxtProcesso", process);
    }

private slots:
    void init()
    {
        // Both bodies get worksheet 1 of kind "3" and worksheet 2 of kind ".", so worksheet and
        // item codes repeat across bodies, which the duplicate test relies on.
        d.setUp({{Body, 1, QStringLiteral("3")},
                 {Body, 2, QStringLiteral(".")},
                 {Other, 1, QStringLiteral("3")},
                 {Other, 2, QStringLiteral(".")}});
    }
    // tearDown resets the window before the folder, so the window closes while its database still
    // exists.
    void cleanup() { d.tearDown(m_services); }

    // One row per pension kind: window name, frame title, and whether the Emenda 70 note label
    // exists.
    void windowShowsThePensionFields_data()
    {
        QTest::addColumn<QChar>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("note");
        QTest::newRow("3") << QChar(u'3') << "FrmPensao" << "Pensão Mensal" << false;
        QTest::newRow(".") << QChar(u'.') << "FrmEmenda70Pensao" << "Pensão Mensal Emenda 70" << true;
    }
    void windowShowsThePensionFields()
    {
        QFETCH(QChar, kind);
        QFETCH(QString, name);
        QFETCH(QString, frame);
        QFETCH(bool, note);
        // Opened with operation "I"; the layout is read before any key is pressed.
        open(kind, QStringLiteral("I"));
        QCOMPARE(d.window->objectName(), name);
        QCOMPARE(d.get<QGroupBox>("Frame1")->title(), frame);
        // The window title stays empty; the kind's name is carried by the frame title.
        QVERIFY(d.window->windowTitle().isEmpty());
        QCOMPARE(d.list()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
        QCOMPARE(d.list()->columnWidth(0), tw(900));
        QCOMPARE(d.get<FieldEdit>("TxtNome")->maxLength(), 60);
        QCOMPARE(d.get<FieldEdit>("TxtDocumento")->maxLength(), 25);
        QCOMPARE(d.get<FieldEdit>("TxtProcesso")->maxLength(), 30);
        QCOMPARE(d.get<FieldEdit>("TxtObservacao")->maxLength(), 50);
        // The beneficiary controls exist but are hidden, while the amendment list is not created
        // at all, so findChild returns null.
        QVERIFY(d.get("TxtBeneficiario")->isHidden());
        QVERIFY(d.get("ChkOutrosBeneficiarios")->isHidden());
        QVERIFY(!d.window->findChild<QWidget *>(QStringLiteral("LstApostilas")));
        // Compared exactly, including the trailing apostrophe.
        QCOMPARE(d.get("TxtDocumento")->toolTip(), QStringLiteral("Informe o código do Pis/Pasep'"));
        QCOMPARE(d.get("TxtNome")->toolTip(),
                 QStringLiteral("Ao informar 'Nome do Ex-Servidor/Funcionário' evitar abreviaturas."));
        QVERIFY(d.get("MskDataAto")->toolTip().isEmpty());
        QCOMPARE(d.get("CmdSair")->toolTip(), QStringLiteral("Retornar a tela anterior"));
        auto *label4 = d.window->findChild<QLabel *>(QStringLiteral("Label4"));
        QCOMPARE(label4 != nullptr, note);
        if (note)
            QCOMPARE(label4->text(), QStringLiteral("*Para Emenda 70, somente preencher a data da revisão da pensão."));

        // Typed entries follow the field rules: capitals in the name, trimmed when left; only
        // digits in the PIS/PASEP.
        ItemDriver::press(Qt::Key_F2);
        // Worked example: "joão 1" ends as "JOÃO", with the lowercase letters raised and the digit
        // and blank gone, once typing moves on to TxtDocumento.
        d.type("TxtNome", QStringLiteral("joão 1"));
        // "1a2" keeps only its digits, giving "12".
        d.type("TxtDocumento", QStringLiteral("1a2"));
        QCOMPARE(d.get<QLineEdit>("TxtNome")->text(), QStringLiteral("JOÃO"));
        QCOMPARE(d.get<QLineEdit>("TxtDocumento")->text(), QStringLiteral("12"));
        // Return works as a field advance and moves the focus from the document field to the act
        // date.
        ItemDriver::press(Qt::Key_Return);
        QCOMPARE(ItemDriver::focused(), QStringLiteral("MskDataAto"));
    }

    // Each row breaks one rule and names the message, its icon and the field that must get the
    // focus; every earlier check in the order passes for that row.
    void checksStopAtTheFirstFailure_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pis");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("process");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("focus");
        // The icons are kept as int so that they fit a QTest column.
        const int excl = int(Icon::Exclamation);
        const int crit = int(Icon::Critical);
        const QString nameMissing = QStringLiteral("'Nome do Ex-Servidor/Funcionário' é de preenchimento obrigatório.");
        // A name of blanks counts as missing; the all-zero PIS would fail too, but the name is
        // checked first.
        QTest::newRow("name blank") << "  " << "00000000000" << "" << "" << nameMissing << excl << "TxtNome";
        // A PIS of only zeros gets the same message as an empty one.
        QTest::newRow("pis zeros") << "ANA" << "00000000000" << "" << ""
                                   << "Pis/Pasep é de preenchimento obrigatório." << excl << "TxtDocumento";
        QTest::newRow("pis empty") << "ANA" << "" << "" << "" << "Pis/Pasep é de preenchimento obrigatório." << excl
                                   << "TxtDocumento";
        // This number fails only its check digit, and the icon is Critical, unlike the Exclamation
        // of the missing-field rows.
        QTest::newRow("check digit") << "ANA" << "10000000009" << "" << "" << "PIS/PASEP não confere." << crit
                                     << "TxtDocumento";
        // With neither a date nor a process the date is demanded; insertWritesThePensionColumns
        // shows that a process alone passes.
        QTest::newRow("no date, no process") << "ANA" << PisA << "" << "" << "A Data precisa ser preenchida." << excl
                                             << "MskDataAto";
        // An impossible day, a year before 1950 and a year after 2099 all give DateWrong; the last
        // two rows also give a process, so a typed date is still checked when a process is
        // present.
        QTest::newRow("31/02") << "ANA" << PisA << "31/02/2010" << "" << DateWrong << crit << "MskDataAto";
        QTest::newRow("before 1950") << "ANA" << PisA << "31/12/1949" << "" << DateWrong << crit << "MskDataAto";
        QTest::newRow("after 2099") << "ANA" << PisA << "01/01/2100" << "P-1" << DateWrong << crit << "MskDataAto";
        QTest::newRow("day only") << "ANA" << PisA << "12/__/____" << "P-1" << DateWrong << crit << "MskDataAto";
    }
    // The first F2 starts an insert and the second submits it; each row must leave the window
    // editing and Itens empty.
    void checksStopAtTheFirstFailure()
    {
        QFETCH(QString, name);
        QFETCH(QString, pis);
        QFETCH(QString, date);
        QFETCH(QString, process);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(QString, focus);
        open(u'3');
        ItemDriver::press(Qt::Key_F2);
        fill(name, pis, date, process);
        // Registers the text that the next message box must show; the box itself is then read from
        // shown.
        m_services.messages.expect(message);
        ItemDriver::press(Qt::Key_F2);
        // The box raised by the second F2.
        const Message &shown = m_services.messages.shown.last();
        QCOMPARE(int(shown.icon), icon);
        // The title is "Atenção" for every row, whatever the icon.
        QCOMPARE(shown.title, QStringLiteral("Atenção"));
        QCOMPARE(ItemDriver::focused(), focus);
        QVERIFY(d.window->isEditing());
        // The whole table is counted because no item existed before, so any write would show.
        QCOMPARE(test::countRows(u"SELECT count(*) AS n FROM Itens"), 0);
    }

    // A process without a date is enough; the boundaries of the range are accepted.
    void insertWritesThePensionColumns()
    {
        // Kind "." on worksheet 2, started as an insert.
        open(u'.', QStringLiteral("I"));
        ItemDriver::press(Qt::Key_F2);
        // ANA has a process and no date, which is accepted.
        fill(QStringLiteral("ANA"), PisA, QString(), QStringLiteral("P-1"));
        d.setText("TxtObservacao", QStringLiteral("OBS"));
        // While inserting, F2 saves the entry and keeps the window in insert, so the next fill is
        // a new item; the same happens at each F2 below.
        ItemDriver::press(Qt::Key_F2);
        fill(QStringLiteral("BIA"), PisB, QStringLiteral("01/01/1950"));
        ItemDriver::press(Qt::Key_F2);
        fill(QStringLiteral("CAIO"), PisC, QStringLiteral("31/12/2099"));
        ItemDriver::press(Qt::Key_F2);
        QVERIFY(d.window->isEditing());
        // Item codes 1 to 3 are shown right-aligned in six places in the first column.
        QCOMPARE(d.column(0), QStringList({QStringLiteral("     1"), QStringLiteral("     2"), QStringLiteral("     3")}));
        // The change button is enabled once the worksheet has items.
        QVERIFY(d.get("CmdAlterar")->isEnabled());

        // ANA is item 1 of worksheet 2.
        const Record r = test::storedItem(Body, 2, 1);
        QCOMPARE(r.text(u"Nome"), QStringLiteral("ANA"));
        QCOMPARE(r.text(u"NumeroDocumento"), PisA);
        // The empty date is stored as NULL, and the other two date columns are never filled by
        // this kind.
        QVERIFY(r.isNull(u"DataUm"));
        QVERIFY(r.isNull(u"DataDois"));
        QVERIFY(r.isNull(u"DataDemissao"));
        QCOMPARE(r.text(u"Processo"), QStringLiteral("P-1"));
        QCOMPARE(r.text(u"Observacao"), QStringLiteral("OBS"));
        // These columns are written as empty strings, not NULL.
        for (const char16_t *column : {u"FundamentoLegal", u"NumeroRegistro", u"AnoRegistro", u"Beneficiario"}) {
            QVERIFY(!r.isNull(column));
            QCOMPARE(r.text(column), QString());
        }
        // An insert stores "N" for the other-beneficiaries flag.
        QCOMPARE(r.text(u"OutrosBeneficiarios"), QStringLiteral("N"));
        // The lower bound 01/01/1950, given to BIA (item 2), is stored and displayed back
        // unchanged.
        QCOMPARE(displayDate(test::storedItem(Body, 2, 2).value(u"DataUm")), QStringLiteral("01/01/1950"));
        // Pension kinds write no amendment rows.
        QCOMPARE(test::countRows(u"SELECT count(*) AS n FROM Apostilas"), 0);
    }

    // A change writes its five shown columns and keeps the order and the beneficiary columns
    // it never shows (a beneficiary that came with a restored file); the duplicate question
    // counts another body's item with the same worksheet and item codes.
    void changeKeepsOrderAndBeneficiaryAndAsksForAnotherBodysNumber_data()
    {
        // Each kind paired with the worksheet that init gives it for the selected body.
        QTest::addColumn<QChar>("kind");
        QTest::addColumn<int>("sheet");
        QTest::newRow("3") << QChar(u'3') << 1;
        QTest::newRow(".") << QChar(u'.') << 2;
    }
    void changeKeepsOrderAndBeneficiaryAndAsksForAnotherBodysNumber()
    {
        QFETCH(QChar, kind);
        QFETCH(int, sheet);
        // Order 5 lets the test show that a change keeps it; the other body's item has the same
        // worksheet and item code 1 and carries PisB.
        test::addItem(Body, sheet, 1, 5, QStringLiteral("ANA"), PisA, QStringLiteral("01/01/2010"));
        test::addItem(Other, sheet, 1, 1, QStringLiteral("OUTRA"), PisB, QStringLiteral("01/01/2010"));
        // The beneficiary values are written directly because the window does not show them; only
        // the selected body's rows are touched.
        state().db().execute(u"UPDATE Itens SET OutrosBeneficiarios = 'S', Beneficiario = 'MARIA DA SILVA' "
                             u"WHERE CodigoOrgao = ?",
                             {Body});
        // Operation "L" loads the first item, ANA, into the fields.
        open(kind);
        QCOMPARE(d.get<QLineEdit>("TxtNome")->text(), QStringLiteral("ANA"));
        // F3 starts a change and puts the focus on the name.
        ItemDriver::press(Qt::Key_F3);
        QCOMPARE(ItemDriver::focused(), QStringLiteral("TxtNome"));
        d.setText("TxtNome", QStringLiteral("ANA MARIA"));
        // PisB belongs to the other body's item, which raises the duplicate question.
        d.setText("TxtDocumento", PisB);
        d.setDate("MskDataAto", QString());
        d.setText("TxtProcesso", QStringLiteral("P-9"));
        // Answering Ok lets the save go on.
        m_services.messages.expect(QStringLiteral("Pis/Pasep já cadastrado. Confirma a alteração mesmo assim ?"),
                                   Answer::Ok);
        ItemDriver::press(Qt::Key_F2);
        // After a change the window leaves editing, whereas saving an insert stays in insert.
        QVERIFY(!d.window->isEditing());
        const Record r = test::storedItem(Body, sheet, 1);
        QCOMPARE(r.text(u"Nome"), QStringLiteral("ANA MARIA"));
        QCOMPARE(r.text(u"NumeroDocumento"), PisB);
        QVERIFY(r.isNull(u"DataUm"));
        QCOMPARE(r.text(u"Processo"), QStringLiteral("P-9"));
        // The order written by addItem, 5, survives the change.
        QCOMPARE(r.number(u"OrdemClassificacao"), 5);
        QCOMPARE(r.text(u"OutrosBeneficiarios"), QStringLiteral("S"));
        QCOMPARE(r.text(u"Beneficiario"), QStringLiteral("MARIA DA SILVA"));
        QCOMPARE(d.column(1), QStringList({QStringLiteral("ANA MARIA")}));
        // The list shows the order, "     5", not the item code 1.
        QCOMPARE(d.column(0), QStringList({QStringLiteral("     5")}));
    }

    // Worksheet 1 of the selected body has no items at the start.
    void leavingAnEmptyWorksheetDeletesItOnOk()
    {
        open(u'3');
        // With no items the change button is disabled.
        QVERIFY(!d.get("CmdAlterar")->isEnabled());
        ItemDriver::press(Qt::Key_F3);
        // F3 with nothing to change and then F4 leave the window out of editing, so Escape reaches
        // the leave question.
        ItemDriver::press(Qt::Key_F4);
        QVERIFY(!d.window->isEditing());
        m_services.messages.expect(LeaveQuestion, Answer::Cancel);
        // Cancel keeps the window open and the worksheet row in place.
        ItemDriver::press(Qt::Key_Escape);
        const Message &asked = m_services.messages.shown.last();
        QCOMPARE(asked.icon, Icon::Information);
        QCOMPARE(asked.buttons, Buttons::OkCancel);
        QVERIFY(d.window->isVisible());
        // Counts the Planilhas rows for that body and worksheet code.
        QCOMPARE(wsfix::rowsOf(u"Planilhas", Body, 1), 1);
        m_services.messages.expect(LeaveQuestion, Answer::Ok);
        ItemDriver::press(Qt::Key_Escape);
        // Ok closes with tagCancelar set and deletes only the selected body's worksheet 1; the
        // other body's worksheet 1 stays.
        QVERIFY(d.window->tagCancelar());
        QCOMPARE(wsfix::rowsOf(u"Planilhas", Body, 1), 0);
        QCOMPARE(wsfix::rowsOf(u"Planilhas", Other, 1), 1);
    }
};

QTEST_MAIN(TestPensionItems)
#include "tst_pensionitems.moc"
