// The item windows of reform ("2", FrmReforma) and complementation ("5", FrmComplementacao).
#include "itemdriver.h"
#include "worksheets/reform/reformkinds.h"

#include <QGroupBox>
#include <QListWidget>

using namespace velkor;
using namespace velkor::test;

namespace {
// The second body that setUp adds.
const QString &Other = velkor::test::OtherBody;
// Worksheet 1 is of kind "2", worksheet 2 of kind "5".
qint32 sheetOf(QChar kind)
{
    // Any kind other than "2" maps to worksheet 2.
    return kind == u'2' ? 1 : 2;
}
}  // namespace

// init and cleanup give each test slot a fresh program folder; m_services checks expected boxes
// and records each one shown.
class TestReformItems : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    ItemDriver d;

    // Operation defaults to "L"; the worksheet comes from sheetOf.
    void open(QChar kind, const QString &operacao = QStringLiteral("L"))
    {
        d.open(*reformItemKind(kind), operacao, sheetOf(kind));
    }
    // The defaults give a name and a valid PIS, so the checks after them are reached.
    void person(const QString &name = QStringLiteral("ANA"), const QString &pis = PisA)
    {
        d.setText("TxtNome", name);
        d.setText("TxtDocumento", pis);
    }
    void addAmendment(const QString &date) const { d.addAmendment(date); }
    // The texts of the amendment list in display order.
    QStringList listed() const { return test::itemTexts(d.get<QListWidget>("LstApostilas")); }
    // The amendment dates as read from the store for the selected body, compared with what the
    // list showed.
    static QStringList storedDates(qint32 sheet, qint32 item)
    {
        return items::amendmentDates(state().db(), {Body, sheet, item});
    }
    // The most recent box; it exists only after at least one box was shown.
    const Message &last() const { return m_services.messages.shown.last(); }

private slots:
    void init()
    {
        // Only the selected body has both kinds; the other body has worksheet 1 of kind "2" only.
        d.setUp({{Body, 1, QStringLiteral("2")}, {Body, 2, QStringLiteral("5")}, {Other, 1, QStringLiteral("2")}});
    }
    void cleanup() { d.tearDown(m_services); }

    void windowsCarryTheirCaptionsAndTips_data()
    {
        QTest::addColumn<QChar>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("nameColumn");
        QTest::addColumn<QString>("fundamentoTip");
        QTest::newRow("2") << QChar(u'2') << "FrmReforma" << "Reforma/Transferência para a Reserva" << "Servidor"
                           << "Artigo da Constituição (Aposentadoria a pedido, Compulsória ou por Invalidez)";
        QTest::newRow("5") << QChar(u'5') << "FrmComplementacao" << "Complementação" << "Servidor/Funcionário"
                           << "Aposentadoria, artigo da Constituição Estadual ou Constituição Federal.";
    }
    void windowsCarryTheirCaptionsAndTips()
    {
        QFETCH(QChar, kind);
        QFETCH(QString, name);
        QFETCH(QString, frame);
        QFETCH(QString, nameColumn);
        QFETCH(QString, fundamentoTip);
        // Opened as an insert, and nothing is typed before the layout checks.
        open(kind, QStringLiteral("I"));
        QCOMPARE(d.window->objectName(), name);
        QVERIFY(d.window->windowTitle().isEmpty());
        QCOMPARE(d.get<QGroupBox>("Frame1")->title(), frame);
        // The name column header differs by kind: "Servidor" or "Servidor/Funcionário".
        QCOMPARE(d.list()->model()->headerData(1, Qt::Horizontal).toString(), nameColumn);
        QCOMPARE(d.get("TxtFundamento")->toolTip(), fundamentoTip);
        QCOMPARE(d.get("MskDataAto")->toolTip(), QStringLiteral("Informe o ano da Data do Ato com quatro dígitos"));
        // The transfer date has no tooltip, unlike the act date.
        QVERIFY(d.get("MskDataTransferencia")->toolTip().isEmpty());
        QCOMPARE(d.get("CmdOK")->toolTip(), QStringLiteral("Confirmar a Inclusão/Alteração."));
        // Disabled because the worksheet has no items.
        QVERIFY(!d.get("CmdAlterar")->isEnabled());
        // The legal basis keeps the case typed; the process becomes capitals.
        ItemDriver::press(Qt::Key_F2);
        // type focuses TxtProcesso next, so TxtFundamento has been left before its text is read.
        d.type("TxtFundamento", QStringLiteral("art. 40"));
        d.type("TxtProcesso", QStringLiteral("p-1"));
        QCOMPARE(d.get<QLineEdit>("TxtFundamento")->text(), QStringLiteral("art. 40"));
        QCOMPARE(d.get<QLineEdit>("TxtProcesso")->text(), QStringLiteral("P-1"));
    }

    // Name and a valid PIS/PASEP given; the first failing check speaks.
    void checksStopAtTheFirstFailure_data()
    {
        // first and second are the two act dates (MskDataAto and MskDataTransferencia), and number
        // and year are the registration.
        QTest::addColumn<QChar>("kind");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("focus");
        // Boxes with Icon::None are expected to carry the application title.
        const int none = int(Icon::None);
        const int excl = int(Icon::Exclamation);
        const int quest = int(Icon::Question);
        const QString att = QStringLiteral("Atenção");
        // A box with an empty title is compared as if it carried this title.
        const QString app = appTitle();
        // With both act dates filled the icon is Question, yet the body below still expects only
        // an Ok button.
        QTest::newRow("2 both acts") << QChar(u'2') << "01/01/2010" << "02/01/2010" << "123" << "2010"
                                     << "Favor preencher apenas uma data de Ato:  'Reforma'  ou  'Transferência'.\n"
                                     << quest << att << "MskDataAto";
        // A number without a year asks for the year.
        QTest::newRow("2 year empty") << QChar(u'2') << "" << "" << "123" << "" << "Favor informar o ano do registro."
                                      << excl << att << "TxtAnoRegistro";
        QTest::newRow("2 number empty") << QChar(u'2') << "" << "" << "" << "2010"
                                        << "Favor informar o número do registro." << excl << att << "TxtNumeroRegistro";
        // A transfer date with a full registration: keep only the number, with no icon and the
        // application title.
        QTest::newRow("2 judged") << QChar(u'2') << "" << "01/01/2010" << "123" << "2010"
                                  << "Se o Ato já foi julgado, favor preencher apenas o Número de Registro." << none
                                  << app << "MskDataTransferencia";
        // Nothing filled at all.
        QTest::newRow("2 nothing") << QChar(u'2') << "" << "" << "" << ""
                                   << "Alguns campos são de preenchimento obrigatório." << none << app << "MskDataAto";
        // A registration without any act date asks for an amendment date.
        QTest::newRow("2 no dates") << QChar(u'2') << "" << "" << "123" << "2010"
                                    << "Informar a data da Apostila Retificatória." << excl << att << "MskDataApostila";
        // The impossible act date is caught before anything about the registration.
        QTest::newRow("2 wrong act") << QChar(u'2') << "31/02/2010" << "" << "" << ""
                                     << "'Data do Ato da Reforma' está incorreta." << int(Icon::Critical) << att
                                     << "MskDataAto";
        QTest::newRow("5 both acts")
            << QChar(u'5') << "01/01/2010" << "02/01/2010" << "" << ""
            << "Favor preencher apenas uma data: Data do Ato da Complementação de 'Aposentadoria' ou 'Pensão'.\n"
               "(Informar o ano da data com quatro dígitos)"
            << quest << att << "MskDataAto";
        // The kind "5" text starts with a blank; "00012" with leading zeros still counts as a
        // number.
        QTest::newRow("5 judged") << QChar(u'5') << "" << "01/01/2010" << "00012" << "2011"
                                  << " Se o Ato já foi julgado, favor preencher apenas o Número de Registro." << none
                                  << app << "MskDataTransferencia";
        // The three-digit year "201" is refused for kind "5".
        QTest::newRow("5 short year") << QChar(u'5') << "" << "" << "123" << "201"
                                      << "Favor informar quatro (4) dígitos para o ano do registro." << excl << att
                                      << "TxtAnoRegistro";
        // An act date with number "0" and no amendment dates stops at the amendment request.
        QTest::newRow("5 number zero") << QChar(u'5') << "01/01/2010" << "" << "0" << ""
                                       << "Informar Data(s) da Apostila Retificatória." << excl << att
                                       << "MskDataApostila";
        // The leading and trailing blanks are part of the kind "5" text.
        QTest::newRow("5 nothing") << QChar(u'5') << "" << "" << "" << ""
                                   << " Alguns campos são de preenchimento obrigatório. " << none << app
                                   << "MskDataAto";
        // Month 13 makes the pension act date wrong; the icon is Critical.
        QTest::newRow("5 wrong pension")
            << QChar(u'5') << "" << "12/13/2010" << "" << ""
            << "'Data do Ato da Complementação de Pensão' está incorreta.\n(Informar o ano da data com quatro dígitos)"
            << int(Icon::Critical) << att << "MskDataTransferencia";
    }
    void checksStopAtTheFirstFailure()
    {
        QFETCH(QChar, kind);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, number);
        QFETCH(QString, year);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(QString, focus);
        open(kind);
        // The first F2 starts an insert, and the second one (below) runs the checks.
        ItemDriver::press(Qt::Key_F2);
        person();
        d.setDate("MskDataAto", first);
        d.setDate("MskDataTransferencia", second);
        d.setText("TxtNumeroRegistro", number);
        d.setText("TxtAnoRegistro", year);
        m_services.messages.expect(message);
        ItemDriver::press(Qt::Key_F2);
        QCOMPARE(int(last().icon), icon);
        // Every failure here offers only the Ok button, even with the Question icon.
        QCOMPARE(last().buttons, Buttons::Ok);
        // The shown title is replaced by appTitle() when empty, so rows may expect either an
        // explicit or the default title.
        QCOMPARE(last().title.isEmpty() ? appTitle() : last().title, title);
        QCOMPARE(ItemDriver::focused(), focus);
        QVERIFY(d.window->isEditing());
        // Nothing is written, whatever failed.
        QCOMPARE(test::countRows(u"SELECT count(*) AS n FROM Itens"), 0);
    }

    // An act date with amendment dates but no registration: warned once, saved at the next OK;
    // after Voltar the warning comes again.
    void registrationWarningComesOncePerEditing_data()
    {
        QTest::addColumn<QChar>("kind");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("title");
        // The titles differ in case ("AVISO" and "Aviso"), and the kind "5" text starts with a
        // blank.
        QTest::newRow("2") << QChar(u'2') << "Preencha também o Número de Registro se souber." << "AVISO";
        QTest::newRow("5") << QChar(u'5') << " Preencha também o Número de Registro se souber." << "Aviso";
    }
    void registrationWarningComesOncePerEditing()
    {
        QFETCH(QChar, kind);
        QFETCH(QString, warning);
        QFETCH(QString, title);
        open(kind, QStringLiteral("I"));
        ItemDriver::press(Qt::Key_F2);
        person();
        d.setDate("MskDataAto", QStringLiteral("10/05/2010"));
        // An amendment after the act date with no registration raises the warning.
        addAmendment(QStringLiteral("11/05/2010"));
        m_services.messages.expect(warning);
        ItemDriver::press(Qt::Key_F2);
        QCOMPARE(last().title, title);
        // After the warning the focus is on the registration number.
        QCOMPARE(ItemDriver::focused(), QStringLiteral("TxtNumeroRegistro"));
        QCOMPARE(test::countRows(u"SELECT count(*) AS n FROM Itens"), 0);
        // A second F2 in the same editing saves without the warning.
        ItemDriver::press(Qt::Key_F2);
        QCOMPARE(test::countRows(u"SELECT count(*) AS n FROM Itens"), 1);
        // Read back as display text in the order added.
        QCOMPARE(storedDates(sheetOf(kind), 1), QStringList({QStringLiteral("11/05/2010")}));

        ItemDriver::press(Qt::Key_Escape);
        // A new change on the saved item resets the warning, so the next F2 shows it again and
        // stays editing.
        ItemDriver::press(Qt::Key_F3);
        m_services.messages.expect(warning);
        ItemDriver::press(Qt::Key_F2);
        QVERIFY(d.window->isEditing());
    }

    // Amendment dates may not precede the act date: refused when added (button or leaving
    // the box) with the add-time text, and at OK with the entry selected.
    void amendmentDatesFollowTheActDate_data()
    {
        // act names the act field under test; for kind "2" atAdding and atOk differ only in their
        // quoting, and for kind "5" they are equal.
        QTest::addColumn<QChar>("kind");
        QTest::addColumn<QString>("act");
        QTest::addColumn<QString>("atAdding");
        QTest::addColumn<QString>("atOk");
        QTest::newRow("2 reform") << QChar(u'2') << "MskDataAto"
                                  << "Data da Apostila Retificatória deve ser igual ou posterior a 'Data do Ato da "
                                     "Reforma'."
                                  << "'Data da Apostila Retificatória' deve ser igual ou posterior a 'Data do Ato da "
                                     "Reforma'.";
        QTest::newRow("2 transfer") << QChar(u'2') << "MskDataTransferencia"
                                    << "Data da Apostila Retificatória deve ser igual ou posterior a 'Data do Ato da "
                                       "Transferência."
                                    << "'Data da Apostila Retificatória' deve ser igual ou posterior a 'Data do Ato "
                                       "da Transferência'.";
        QTest::newRow("5 pension") << QChar(u'5') << "MskDataTransferencia"
                                   << "'Data da Apostila Retificatória' deve ser igual ou posterior a 'Data do Ato da "
                                      "Complementação de Pensão'."
                                   << "'Data da Apostila Retificatória' deve ser igual ou posterior a 'Data do Ato da "
                                      "Complementação de Pensão'.";
    }
    void amendmentDatesFollowTheActDate()
    {
        QFETCH(QChar, kind);
        QFETCH(QString, act);
        QFETCH(QString, atAdding);
        QFETCH(QString, atOk);
        // Kept in a QByteArray so that the pointer passed to setDate stays valid for the whole
        // test.
        const QByteArray actName = act.toLatin1();
        open(kind, QStringLiteral("I"));
        ItemDriver::press(Qt::Key_F2);
        person();
        // Act date 10/05/2010; earlier amendments are refused.
        d.setDate(actName.constData(), QStringLiteral("10/05/2010"));

        m_services.messages.expect(atAdding);
        // 09/05/2010 is one day before the act: a Critical box, and the focus goes back to the
        // amendment box.
        addAmendment(QStringLiteral("09/05/2010"));
        QCOMPARE(last().icon, Icon::Critical);
        QCOMPARE(ItemDriver::focused(), QStringLiteral("MskDataApostila"));
        QVERIFY(listed().isEmpty());
        // Leaving the box tries the same.
        m_services.messages.expect(atAdding);
        // Tabbing away with the rejected date still in the box gives the same message, and the
        // list stays empty.
        ItemDriver::press(Qt::Key_Tab);
        QVERIFY(listed().isEmpty());

        // A date equal to the act date is allowed.
        d.setDate("MskDataApostila", QStringLiteral("10/05/2010"));
        // Return adds the date in the box, as the add button does.
        ItemDriver::press(Qt::Key_Return);
        addAmendment(QStringLiteral("12/05/2010"));
        QCOMPARE(listed(), QStringList({QStringLiteral("10/05/2010"), QStringLiteral("12/05/2010")}));

        // Moving the act to 11/05 leaves the listed 10/05 earlier than it; only the OK check
        // catches that.
        d.setDate(actName.constData(), QStringLiteral("11/05/2010"));
        // With no registration the warning comes first, and the next F2 reaches the date check.
        m_services.messages.expect(kind == u'2' ? QStringLiteral("Preencha também o Número de Registro se souber.")
                                                : QStringLiteral(" Preencha também o Número de Registro se souber."));
        ItemDriver::press(Qt::Key_F2);
        m_services.messages.expect(atOk);
        ItemDriver::press(Qt::Key_F2);
        QCOMPARE(last().icon, Icon::Critical);
        // The offending entry, row 0 (10/05/2010), is selected.
        QCOMPARE(d.get<QListWidget>("LstApostilas")->currentRow(), 0);
        // Nothing is saved.
        QCOMPARE(test::countRows(u"SELECT count(*) AS n FROM Itens"), 0);
    }

    // Amendment dates keep the order they were added in, through saving and reloading; a change
    // with the list emptied leaves the item none.
    void amendmentDatesKeepTheirOrder()
    {
        open(u'2', QStringLiteral("I"));
        ItemDriver::press(Qt::Key_F2);
        person();
        // Only the transfer date is given; it is stored in DataDois, as checked below.
        d.setDate("MskDataTransferencia", QStringLiteral("01/01/2010"));
        addAmendment(QStringLiteral("15/03/2011"));
        // The repeated date is accepted and kept, and the list is not sorted, so 15/03/2011 stays
        // ahead of both 01/02/2010 entries.
        addAmendment(QStringLiteral("01/02/2010"));
        addAmendment(QStringLiteral("01/02/2010"));
        const QStringList order{QStringLiteral("15/03/2011"), QStringLiteral("01/02/2010"), QStringLiteral("01/02/2010")};
        QCOMPARE(listed(), order);
        // One warning, then the second F2 saves.
        m_services.messages.expect(QStringLiteral("Preencha também o Número de Registro se souber."));
        ItemDriver::press(Qt::Key_F2);
        ItemDriver::press(Qt::Key_F2);
        QCOMPARE(storedDates(1, 1), order);
        const Record r = test::storedItem(Body, 1, 1);
        QVERIFY(r.isNull(u"DataUm"));
        QCOMPARE(displayDate(r.value(u"DataDois")), QStringLiteral("01/01/2010"));
        // Kind "2" stores both beneficiary columns as empty text, unlike the "N" written by
        // pension kinds.
        QCOMPARE(r.text(u"Beneficiario"), QString());
        QCOMPARE(r.text(u"OutrosBeneficiarios"), QString());
        QVERIFY(r.isNull(u"DataDemissao"));

        // Closes only the window; the folder and database stay, so opening again reloads from the
        // store.
        d.window.reset();
        // Operation "L" loads item 1 together with its amendment dates.
        open(u'2');
        QCOMPARE(listed(), order);
        ItemDriver::press(Qt::Key_F3);
        // Clears the act date but keeps the amendments and adds a registration.
        d.setDate("MskDataTransferencia", QString());
        d.setText("TxtNumeroRegistro", QStringLiteral("7"));
        d.setText("TxtAnoRegistro", QStringLiteral("2012"));
        ItemDriver::press(Qt::Key_F2);  // a registration with its amendment dates is accepted
        QVERIFY(!d.window->isEditing());
        ItemDriver::press(Qt::Key_F3);
        // Empties the list widget directly; saving then leaves no stored amendment rows.
        d.get<QListWidget>("LstApostilas")->clear();
        d.setText("TxtNumeroRegistro", QString());
        d.setText("TxtAnoRegistro", QString());
        // With no registration and no amendments, an act date alone saves without the warning.
        d.setDate("MskDataAto", QStringLiteral("05/05/2015"));
        ItemDriver::press(Qt::Key_F2);
        QVERIFY(!d.window->isEditing());
        QVERIFY(storedDates(1, 1).isEmpty());
        QCOMPARE(displayDate(test::storedItem(Body, 1, 1).value(u"DataUm")), QStringLiteral("05/05/2015"));
    }
    void nextItemFollowsTheHighestCodeAndOrder()
    {
        // Codes 1, 2 and 5 with orders 1, 2 and 7 on worksheet 2; the gaps show that the next
        // values come from the highest ones, not from a row count.
        for (const auto &[code, order] : {std::pair{1, 1}, {2, 2}, {5, 7}})
            test::addItem(Body, 2, code, order, QStringLiteral("P%1").arg(code), PisA, QStringLiteral("01/01/2010"));
        open(u'5');
        ItemDriver::press(Qt::Key_F2);
        person(QStringLiteral("EVA"), PisC);
        d.setDate("MskDataAto", QStringLiteral("04/04/2014"));
        ItemDriver::press(Qt::Key_F2);
        // Worked example: the new item gets code 6 (highest 5 plus 1) and order 8 (highest 7 plus
        // 1).
        const Record r = test::storedItem(Body, 2, 6);
        QCOMPARE(r.number(u"OrdemClassificacao"), 8);
        // Only the act date was given, so DataDois stays NULL.
        QVERIFY(r.isNull(u"DataDois"));
        QCOMPARE(d.column(0).last(), QStringLiteral("     8"));
        // Exactly one row is selected after saving.
        QCOMPARE(test::selectedRowCount(d.list()), 1);
    }
};

QTEST_MAIN(TestReformItems)
#include "tst_reformitems.moc"
