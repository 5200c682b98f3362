/*
 * These tests cover the item window of the retirement worksheet kinds '1', '0' and '4': its
 * opening states and layout, the order in which fields are checked, the amendment-date list,
 * insert, change and delete with renumbering, PIS/PASEP duplicates across bodies, leaving the
 * window, and input filtering. Each test function gets a fresh seeded folder from init, with one
 * worksheet per kind in Body and a worksheet 1 in the other body. A message is registered with
 * m_services.messages.expect before the key or click that raises it, together with the answer the
 * scripted service gives. cleanup destroys the window first, then runs verifyFinished on the
 * services, then drops the folder.
 */
#include "itemdriver.h"
#include "listrows.h"
#include "worksheets/core/itemstore.h"
#include "worksheets/itemwindow.h"
#include "worksheets/retirement/itemwindows.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using namespace velkor;
using namespace velkor::test;

namespace {
// Short alias for the second body; the duplicate test puts its clashing item here under the same
// worksheet and item codes as Body's.
const QString &Other = OtherBody;

// Message texts are compared exactly, including the leading and trailing spaces some of them
// carry, so any change to a window's wording has to be repeated here.
const QString Obrigatorio = QStringLiteral("Pis/Pasep é de preenchimento obrigatório.");
const QString Incorreto = QStringLiteral("PIS/PASEP informado incorretamente.");
const QString NaoConfere = QStringLiteral("PIS/PASEP não confere.");
const QString AtoIncorreto = QStringLiteral("'Data do Ato de Aposentadoria' está incorreta.");
const QString ApostilaIncorreta = QStringLiteral("'Data da Apostila Retificatória' está incorreta.");
const QString ApostilaAntes =
    QStringLiteral("'Data da Apostila Retificatória' deve ser igual ou posterior a 'Data do Ato de Aposentadoria.");
const QString Julgado = QStringLiteral(" Se o Ato já foi julgado, favor preencher apenas o Número de Registro.");
const QString Alguns = QStringLiteral(" Alguns campos são de preenchimento obrigatório. ");
const QString Aviso = QStringLiteral(" Preencha também o Número de Registro se souber.");
const QString InformarApostila = QStringLiteral("Informar Data(s) da Apostila Retificatória.");
const QString Emenda70 = QStringLiteral("Para Emenda 70, uma Apostila Retificatória é obrigatória.");
const QString DuplicadoInclusao = QStringLiteral("Pis/Pasep já cadastrado. Confirma a inclusão mesmo assim ?");
const QString DuplicadoAlteracao = QStringLiteral("Pis/Pasep já cadastrado. Confirma a alteração mesmo assim ?");
const QString ConfirmaExclusao = QStringLiteral("Confirma a exclusão?");
const QString SemNome =
    QStringLiteral("Não existe Nome lançado para esse Exercício. Essa Planilha será excluída de seu cadastro.");

using Item = StoredItem;
}  // namespace

// Each test function opens one item window through open and then drives it with keys, clicks and
// direct field writes.
class TestItemWindow : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    std::unique_ptr<SeededFolder> m_folder;
    // Reset first in cleanup, so the window is gone before the services are checked and the folder
    // it reads from is dropped.
    std::unique_ptr<ItemWindow> m_w;

    template <typename T = QWidget>
    T *get(const char *name) const
    {
        // Every helper below finds its control by object name under the current window, so a
        // renamed control breaks the lookup rather than the check.
        return child<T>(m_w.get(), name);
    }
    QTreeView *list() const { return get<QTreeView>("LvwItens"); }
    QListWidget *amendments() const { return get<QListWidget>("LstApostilas"); }
    bool visible(const char *name) const { return get(name)->isVisible(); }
    bool enabled(const char *name) const { return get(name)->isEnabled(); }
    // The kind character selects the item kind; "L" opens a stored worksheet and "I" a new one.
    // The worksheet defaults to 1, which init seeds as kind '1', so tests of kinds '0' and '4'
    // pass 2 and 3.
    void open(QChar kind, const QString &operacao = QStringLiteral("L"), qint32 worksheet = 1)
    {
        openItemWindow(m_w, *retirementItemKind(kind), operacao, worksheet);
    }
    // Types into a field as the user would, after giving it the focus.
    void type(const char *name, const QString &text) { typeInto(get(name), text); }
    void setText(const char *name, const QString &text) { get<QLineEdit>(name)->setText(text); }
    void setDate(const char *name, const QString &text) { get<DateEdit>(name)->setMaskText(text); }
    void addAmendment(const QString &date) { addAmendmentDate(m_w.get(), date); }
    // act defaults to empty, which writes an empty act date; tests use that to leave the act date
    // out.
    void fillPerson(const QString &name, const QString &pis, const QString &act = {})
    {
        setText("TxtNome", name);
        setText("TxtDocumento", pis);
        setDate("MskDataAto", act);
    }
    // Read from the database, not from the window, so the result shows only what was saved, by
    // default for Body's worksheet 1.
    static QList<Item> stored(const QString &body = Body, qint32 worksheet = 1) { return storedItems(body, worksheet); }
    QStringList rowTexts(int column) const { return columnTexts(list(), column); }
    QStringList listed() const { return itemTexts(amendments()); }
    void clickRow(int row) { test::clickRow(list(), row); }
    // Callers register an expected message before the action, so at least one message has been
    // shown when this is read.
    const Message &lastMessage() const { return m_services.messages.shown.last(); }

private slots:
    void init()
    {
        m_folder = std::make_unique<SeededFolder>();
        // One worksheet per kind: 1 of kind "1", 2 of kind "0", 3 of kind "4".
        wsfix::addWorksheet(Body, 1, QStringLiteral("1"), QStringLiteral("2015"));
        wsfix::addWorksheet(Body, 2, QStringLiteral("0"), QStringLiteral("2015"));
        wsfix::addWorksheet(Body, 3, QStringLiteral("4"), QStringLiteral("2015"));
        wsfix::addWorksheet(Other, 1, QStringLiteral("1"), QStringLiteral("2015"));
    }
    void cleanup()
    {
        m_w.reset();
        test::verifyFinished(m_services);
        m_folder.reset();
    }

    // ------------------------------------------------------------ opening and states

    void openingOnANewWorksheet()
    {
        // Opened as a new worksheet: no rows, browsing, and nothing to change or delete.
        open(u'1', QStringLiteral("I"));
        QCOMPARE(test::rowCount(list()), 0);
        QCOMPARE(list()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Ordem"));
        QVERIFY(!enabled("CmdAlterar"));
        QVERIFY(!enabled("CmdExcluir"));
        QVERIFY(!enabled("PnlItens"));
        // While browsing OK and Voltar are hidden; editing shows them exactly where include and
        // exit stood, as the geometry checks below compare.
        QVERIFY(!visible("CmdOK"));
        QVERIFY(!visible("CmdVoltar"));
        QCOMPARE(get<DateEdit>("MskDataAto")->maskText(), QStringLiteral("__/__/____"));
        QCOMPARE(focused(), QStringLiteral("CmdIncluir"));
        QCOMPARE(get("CmdIncluir")->toolTip(), QStringLiteral("Incluir lançamento."));
        QCOMPARE(get("CmdVoltar")->toolTip(), QStringLiteral("Voltar a tela anterior"));
        QCOMPARE(get("TxtNome")->toolTip(), QStringLiteral("Ao informar 'Nome do Servidor/Funcionário' evitar abreviaturas."));
        QCOMPARE(m_w->findChild<QGroupBox *>(QStringLiteral("Frame1"))->title(), QStringLiteral("Aposentadoria"));
        QVERIFY(m_w->windowTitle().isEmpty());
        // Laid out from the twips of the design, 15 to a pixel.
        QCOMPARE(m_w->size(), QSize(tw(12000), tw(7785)));
        QCOMPARE(list()->geometry(), QRect(tw(60), tw(330), tw(11805), tw(4635)));
        QCOMPARE(list()->columnWidth(0), tw(900));
        QVERIFY(list()->columnWidth(1) >= tw(4000));
        QCOMPARE(get("PnlItens")->geometry(), QRect(tw(90), tw(5010), tw(11775), tw(1845)));
        // The name box gives its label the few pixels the label's text needs; its right edge stays.
        const QRect nome = get("TxtNome")->geometry();
        QCOMPARE(nome.right(), QRect(tw(1590), tw(120), tw(5265), tw(285)).right());
        // The left edge may move right by up to 4 pixels so the label's text fits.
        QVERIFY(nome.left() >= tw(1590) && nome.left() <= tw(1590) + 4);
        QCOMPARE(nome.top(), tw(120));
        QCOMPARE(get("CmdExcluir")->geometry(), QRect(tw(3720), tw(6930), tw(1800), tw(765)));
        // With no rows, F3 (change) and F4 (delete) do nothing and the window stays in browsing.
        press(Qt::Key_F3);
        press(Qt::Key_F4);
        QVERIFY(!m_w->isEditing());
        press(Qt::Key_F2);
        QVERIFY(m_w->isEditing());
        QCOMPARE(m_w->modo(), QStringLiteral("I"));
        QCOMPARE(focused(), QStringLiteral("TxtNome"));
        QVERIFY(visible("CmdOK") && visible("CmdVoltar"));
        QVERIFY(!visible("CmdIncluir") && !visible("CmdSair") && !visible("CmdAlterar"));
        QCOMPARE(get("CmdOK")->geometry(), get("CmdIncluir")->geometry());
        QCOMPARE(get("CmdVoltar")->geometry(), get("CmdSair")->geometry());
        // The list is disabled while editing, so moving through rows cannot replace the item being
        // edited.
        QVERIFY(!enabled("LvwItens"));
        // Editing: F3 and F4 do nothing; Esc goes back to browsing, never out.
        press(Qt::Key_F3);
        press(Qt::Key_F4);
        press(Qt::Key_Escape);
        QVERIFY(!m_w->isEditing());
        QVERIFY(m_w->isVisible());
        QCOMPARE(focused(), QStringLiteral("LvwItens"));
    }

    void openingOnAStoredWorksheetShowsTheFirstRow()
    {
        // Item 2 has order 7 and item 1 has order 3; rows follow the order column, so item 1 is
        // listed first, its order right-aligned to six characters as "     3".
        test::addItem(Body, 1, 2, 7, QStringLiteral("BRUNA"), PisB, QStringLiteral("10/05/2010"),
                      {QStringLiteral("15/03/2011"), QStringLiteral("01/12/2011")});
        test::addItem(Body, 1, 1, 3, QStringLiteral("ANA"), PisA);
        // A NULL year of registration must show as an empty box, which is checked after moving to
        // item 2.
        state().db().execute(u"UPDATE Itens SET Processo = 'P-1', AnoRegistro = NULL WHERE CodigoItem = 2");
        open(u'1');
        QCOMPARE(rowTexts(0), (QStringList{QStringLiteral("     3"), QStringLiteral("     7")}));
        QCOMPARE(rowTexts(1), (QStringList{QStringLiteral("ANA"), QStringLiteral("BRUNA")}));
        QCOMPARE(rowTexts(2), (QStringList{PisA, PisB}));
        // Each row carries a key in Qt::UserRole; for item 1 it reads X1.
        QCOMPARE(list()->model()->index(0, 0).data(Qt::UserRole).toString(), QStringLiteral("X1"));
        QVERIFY(enabled("CmdAlterar") && enabled("CmdExcluir"));
        QCOMPARE(get<QLineEdit>("TxtNome")->text(), QStringLiteral("ANA"));
        // The first row has no act date and no amendments, so the mask is blank and the date list
        // empty.
        QCOMPARE(get<DateEdit>("MskDataAto")->maskText(), QStringLiteral("__/__/____"));
        QVERIFY(listed().isEmpty());
        // A keyboard move shows the new current row, amendment dates sorted as text.
        list()->setFocus();
        press(Qt::Key_Down);
        QCOMPARE(get<QLineEdit>("TxtNome")->text(), QStringLiteral("BRUNA"));
        QCOMPARE(get<DateEdit>("MskDataAto")->maskText(), QStringLiteral("10/05/2010"));
        QCOMPARE(get<QLineEdit>("TxtProcesso")->text(), QStringLiteral("P-1"));
        QCOMPARE(get<QLineEdit>("TxtAnoRegistro")->text(), QString());
        // Sorted as text in dd/mm/yyyy form, so 01/12/2011 comes before the earlier date
        // 15/03/2011.
        QCOMPARE(listed(), (QStringList{QStringLiteral("01/12/2011"), QStringLiteral("15/03/2011")}));
        // Moving back by mouse loads row 0 again, and its empty amendment list replaces the dates
        // shown.
        clickRow(0);
        QCOMPARE(get<QLineEdit>("TxtNome")->text(), QStringLiteral("ANA"));
        QVERIFY(listed().isEmpty());
        // F3 changes the row shown.
        press(Qt::Key_Down);
        // F3 in browsing switches to mode "A" on the row shown, not the first one.
        press(Qt::Key_F3);
        QCOMPARE(m_w->modo(), QStringLiteral("A"));
        QCOMPARE(get<QLineEdit>("TxtNome")->text(), QStringLiteral("BRUNA"));
    }

    // ------------------------------------------------------------ validation

    void pisField_data()
    {
        QTest::addColumn<QString>("pis");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        // Eleven zeros count as empty. Wrong length and a leading 3 are "incorrect", with their
        // own icon. A bad check digit is critical. The rows named by remainder pass.
        QTest::newRow("eleven zeros") << "00000000000" << Obrigatorio << int(Icon::Exclamation);
        QTest::newRow("empty") << "" << Obrigatorio << int(Icon::Exclamation);
        QTest::newRow("ten digits") << "1234567890" << Incorreto << int(Icon::Information);
        QTest::newRow("first digit 3") << "30000000000" << Incorreto << int(Icon::Information);
        QTest::newRow("wrong check digit") << "10000000017" << NaoConfere << int(Icon::Critical);
        QTest::newRow("remainder 0") << "10000000040" << QString() << 0;
        QTest::newRow("remainder 1") << "10000000130" << QString() << 0;
    }
    void pisField()
    {
        QFETCH(QString, pis);
        QFETCH(QString, message);
        QFETCH(int, icon);
        open(u'1', QStringLiteral("I"));
        // The first F2 starts an insert and the second, after filling, tries to save.
        press(Qt::Key_F2);
        fillPerson(QStringLiteral("ANA"), pis, QStringLiteral("10/05/2010"));
        // Only refused rows register a message; rows that pass register none.
        if (!message.isEmpty())
            m_services.messages.expect(message);
        press(Qt::Key_F2);
        if (message.isEmpty()) {
            QCOMPARE(stored().size(), 1);
            return;
        }
        QCOMPARE(int(lastMessage().icon), icon);
        QCOMPARE(lastMessage().title, QStringLiteral("Atenção"));
        // A refused PIS/PASEP keeps the window editing, stores nothing and puts the focus back in
        // the document box.
        QCOMPARE(focused(), QStringLiteral("TxtDocumento"));
        QVERIFY(stored().isEmpty());
        QVERIFY(m_w->isEditing());
    }

    void actDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // The accepted range ends at 01/01/1950 and 31/12/2099, 29/02 passes only in 2012, and a
        // partly typed date is refused.
        QTest::newRow("29/02/2011") << "29022011" << false;
        QTest::newRow("01/13/2010") << "01132010" << false;
        QTest::newRow("31/12/1949") << "31121949" << false;
        QTest::newRow("01/01/2100") << "01012100" << false;
        QTest::newRow("half typed") << "1205" << false;
        QTest::newRow("29/02/2012") << "29022012" << true;
        QTest::newRow("01/01/1950") << "01011950" << true;
        QTest::newRow("31/12/2099") << "31122099" << true;
    }
    void actDate()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        open(u'1', QStringLiteral("I"));
        press(Qt::Key_F2);
        fillPerson(QStringLiteral("ANA"), PisA);
        // Typed key by key into the mask; the focus then moves to the observation box, so the act
        // date is left before F2 saves.
        type("MskDataAto", typed);
        setText("TxtObservacao", QStringLiteral("X"));
        get("TxtObservacao")->setFocus();
        if (!accepted)
            m_services.messages.expect(AtoIncorreto);
        press(Qt::Key_F2);
        QCOMPARE(stored().size(), accepted ? 1 : 0);
        if (!accepted) {
            QCOMPARE(lastMessage().icon, Icon::Critical);
            QCOMPARE(focused(), QStringLiteral("MskDataAto"));
        }
    }

    void registrationChecksInOrder_data()
    {
        QTest::addColumn<QChar>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("act");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QString>("message");  // empty: saved
        QTest::addColumn<QString>("focus");
        // In the rows below, an empty message means the item is saved, and focus is then not
        // checked.
        const QStringList none;
        const QStringList one{QStringLiteral("01/01/2015")};
        const QString act = QStringLiteral("10/05/2010");
        // The outcome of what is given: act date, registration, amendment dates.
        QTest::newRow("nothing") << QChar(u'1') << "ANA" << "" << "" << "" << none << Alguns << "MskDataAto";
        QTest::newRow("act") << QChar(u'1') << "ANA" << act << "" << "" << none << "" << "";
        QTest::newRow("registration") << QChar(u'1') << "ANA" << "" << "123" << "2010" << none << InformarApostila
                                      << "MskDataApostila";
        QTest::newRow("act and registration") << QChar(u'1') << "ANA" << act << "123" << "2010" << one << Julgado
                                              << "MskDataAto";
        QTest::newRow("amendments") << QChar(u'1') << "ANA" << "" << "" << "" << one << Aviso << "TxtNumeroRegistro";
        QTest::newRow("act and amendments") << QChar(u'1') << "ANA" << act << "" << "" << one << Aviso
                                            << "TxtNumeroRegistro";
        QTest::newRow("registration and amendments") << QChar(u'1') << "ANA" << "" << "123" << "2010" << one << ""
                                                     << "";
        // Checks that come before those.
        QTest::newRow("blank name first") << QChar(u'1') << "   " << "" << "1" << "" << none
                                          << "Servidor/Funcionário é de preenchimento obrigatório." << "TxtNome";
        QTest::newRow("number without year") << QChar(u'1') << "ANA" << act << "123" << "" << none
                                             << "Favor informar o ano do registro." << "TxtAnoRegistro";
        QTest::newRow("year without number") << QChar(u'1') << "ANA" << "" << "" << "2010" << none
                                             << "Favor informar o número do registro." << "TxtNumeroRegistro";
        QTest::newRow("year of zeros") << QChar(u'1') << "ANA" << "" << "12" << "0000" << none
                                       << "Favor informar o ano do registro." << "TxtAnoRegistro";
        QTest::newRow("three-digit year") << QChar(u'1') << "ANA" << "" << "12" << "205" << one
                                          << "Favor informar quatro (4) dígitos para o ano do registro."
                                          << "TxtAnoRegistro";
        // Zeros count as a registration for the text checks only.
        QTest::newRow("zeros with the act") << QChar(u'1') << "ANA" << act << "0" << "0000" << none << Julgado
                                            << "MskDataAto";
        QTest::newRow("zeros alone") << QChar(u'1') << "ANA" << "" << "0" << "0000" << none << Alguns << "MskDataAto";
        // Emenda 70: one amendment date always, act date or not.
        QTest::newRow("E70 act") << QChar(u'0') << "ANA" << act << "" << "" << none << Emenda70 << "MskDataApostila";
        QTest::newRow("E70 nothing") << QChar(u'0') << "ANA" << "" << "" << "" << none << Emenda70
                                     << "MskDataApostila";
        QTest::newRow("E70 registration") << QChar(u'0') << "ANA" << "" << "123" << "2010" << none << Emenda70
                                          << "MskDataApostila";
        QTest::newRow("E70 registration and amendments") << QChar(u'0') << "ANA" << "" << "123" << "2010" << one
                                                         << "" << "";
        QTest::newRow("Comprev act") << QChar(u'4') << "ANA" << act << "" << "" << none << "" << "";
        QTest::newRow("Comprev registration") << QChar(u'4') << "ANA" << "" << "123" << "2010" << none
                                              << InformarApostila << "MskDataApostila";
    }
    void registrationChecksInOrder()
    {
        QFETCH(QChar, kind);
        QFETCH(QString, name);
        QFETCH(QString, act);
        QFETCH(QString, number);
        QFETCH(QString, year);
        QFETCH(QStringList, dates);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // The worksheet matches the kind as seeded in init: '1' on 1, '0' on 2, '4' on 3.
        open(kind, QStringLiteral("I"), kind == u'1' ? 1 : kind == u'0' ? 2 : 3);
        press(Qt::Key_F2);
        // Dates are added while the act date is still blank, so adding compares nothing; at OK the
        // one date, 01/01/2015, follows the act date 10/05/2010.
        for (const QString &d : dates)
            addAmendment(d);
        fillPerson(name, PisA, act);
        setText("TxtNumeroRegistro", number);
        setText("TxtAnoRegistro", year);
        get("TxtObservacao")->setFocus();
        if (!message.isEmpty())
            m_services.messages.expect(message);
        press(Qt::Key_F2);
        // Counted on the worksheet the window opened, read back from state.
        const qint32 worksheet = state().CodigoPlanilhaAtual;
        QCOMPARE(stored(Body, worksheet).size(), message.isEmpty() ? 1 : 0);
        if (!message.isEmpty()) {
            QCOMPARE(focused(), focus);
            // The checks stop at the first one that fails, so exactly one message is shown.
            QCOMPARE(m_services.messages.shown.size(), 1);
            // Sent to the amendment-date box, Enter there adds a date as it always does.
            if (focus == u"MskDataApostila")
                QVERIFY(get<QPushButton>("CmdIncluirApostila")->isDefault());
        }
    }

    void messageLooks()
    {
        open(u'1', QStringLiteral("I"));
        press(Qt::Key_F2);
        fillPerson(QStringLiteral("ANA"), PisA, QStringLiteral("10/05/2010"));
        setText("TxtNumeroRegistro", QStringLiteral("1"));
        setText("TxtAnoRegistro", QStringLiteral("2010"));
        m_services.messages.expect(Julgado);
        press(Qt::Key_F2);
        // The already-judged notice comes under the application title and the registration notice
        // under "AVISO", both without an icon.
        QCOMPARE(lastMessage().title, appTitle());
        QCOMPARE(lastMessage().icon, Icon::None);
        setDate("MskDataAto", QString());
        setText("TxtNumeroRegistro", QString());
        setText("TxtAnoRegistro", QString());
        addAmendment(QStringLiteral("01/01/2015"));
        m_services.messages.expect(Aviso);
        press(Qt::Key_F2);
        QCOMPARE(lastMessage().title, QStringLiteral("AVISO"));
        QCOMPARE(lastMessage().icon, Icon::None);
    }

    void registrationWarningOncePerEditing()
    {
        open(u'1', QStringLiteral("I"));
        press(Qt::Key_F2);
        fillPerson(QStringLiteral("ANA"), PisA);
        addAmendment(QStringLiteral("01/01/2015"));
        m_services.messages.expect(Aviso);
        press(Qt::Key_F2);
        QVERIFY(stored().isEmpty());
        // The first warning is marked in avisoRegistro as "X", so the next F2 saves without asking
        // again.
        QCOMPARE(m_w->avisoRegistro(), QStringLiteral("X"));
        press(Qt::Key_F2);
        QCOMPARE(stored().size(), 1);
        // A second person in the same editing is not warned.
        QVERIFY(m_w->isEditing());
        fillPerson(QStringLiteral("BIA"), PisB);
        addAmendment(QStringLiteral("02/02/2015"));
        press(Qt::Key_F2);
        QCOMPARE(stored().size(), 2);
        // After Esc the warning comes again.
        press(Qt::Key_Escape);
        press(Qt::Key_F2);
        fillPerson(QStringLiteral("CAIO"), PisC);
        addAmendment(QStringLiteral("03/03/2015"));
        m_services.messages.expect(Aviso);
        press(Qt::Key_F2);
        QCOMPARE(stored().size(), 2);
        press(Qt::Key_F2);
        QCOMPARE(stored().size(), 3);
    }

    // ------------------------------------------------------------ amendment dates

    void amendmentDatesList()
    {
        open(u'1', QStringLiteral("I"));
        press(Qt::Key_F2);
        addAmendment(QStringLiteral("15/03/2010"));
        QCOMPARE(focused(), QStringLiteral("MskDataApostila"));
        QCOMPARE(get<DateEdit>("MskDataApostila")->maskText(), QStringLiteral("__/__/____"));
        addAmendment(QStringLiteral("01/12/2011"));
        addAmendment(QStringLiteral("15/03/2010"));
        // Duplicates are kept, and the list is sorted as text, which puts 01/12/2011 first.
        QCOMPARE(listed(), (QStringList{QStringLiteral("01/12/2011"), QStringLiteral("15/03/2010"),
                                        QStringLiteral("15/03/2010")}));
        // Out of range, and a half-typed date, stay in the box.
        for (const QString &bad : {QStringLiteral("31121949"), QStringLiteral("0101")}) {
            // Each bad date registers its own message, since each attempt shows one.
            m_services.messages.expect(ApostilaIncorreta);
            addAmendment(bad);
            QCOMPARE(lastMessage().icon, Icon::Critical);
            QCOMPARE(focused(), QStringLiteral("MskDataApostila"));
            QCOMPARE(listed().size(), 3);
        }
        // Enter on the empty box moves on and ends the default button.
        setDate("MskDataApostila", QString());
        // Enter on the blank box acts as Tab and gives up the default, so a second Enter moves on
        // through the fields.
        press(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("TxtFundamento"));
        QVERIFY(!get<QPushButton>("CmdIncluirApostila")->isDefault());
        press(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("TxtProcesso"));
        // A date typed and left with Tab is added.
        type("MskDataApostila", QStringLiteral("02022012"));
        press(Qt::Key_Tab);
        QCOMPARE(listed().size(), 4);
        // Removing: the selected entry by double click; the button with nothing selected removes nothing.
        auto *lst = amendments();
        lst->setFocus();
        // Focus in the list makes the remove button the default; clicking it with nothing selected
        // removes nothing and ends that default.
        QVERIFY(get<QPushButton>("CmdExcluirApostila")->isDefault());
        lst->clearSelection();
        QTest::mouseClick(get("CmdExcluirApostila"), Qt::LeftButton);
        QCOMPARE(listed().size(), 4);
        QVERIFY(!get<QPushButton>("CmdExcluirApostila")->isDefault());
        // A double click: the press and release of its first click, then the double click.
        const QPoint entry = lst->visualItemRect(lst->item(0)).center();
        QTest::mouseClick(lst->viewport(), Qt::LeftButton, {}, entry);
        // Removes entry 0, 01/12/2011, from 01/12/2011, 02/02/2012, 15/03/2010, 15/03/2010,
        // leaving the three shown.
        QTest::mouseDClick(lst->viewport(), Qt::LeftButton, {}, entry);
        QCOMPARE(listed(), (QStringList{QStringLiteral("02/02/2012"), QStringLiteral("15/03/2010"),
                                        QStringLiteral("15/03/2010")}));
        // Enter in the list removes the selected entry once, then no longer.
        lst->clearFocus();
        lst->setFocus();
        lst->setCurrentRow(0);
        press(Qt::Key_Return);
        QCOMPARE(listed().size(), 2);
        lst->setCurrentRow(0);
        // The first Enter removed an entry and ended the default, so this one removes nothing.
        press(Qt::Key_Return);
        QCOMPARE(listed().size(), 2);
    }

    // While "<<   Incluir" is the default, Enter in another field finds the box empty and acts
    // as Tab: the field left is trimmed and the default ends.
    void enterOnTheIncludeDefaultElsewhere()
    {
        open(u'1', QStringLiteral("I"));
        press(Qt::Key_F2);
        addAmendment(QStringLiteral("15/03/2010"));
        // Typed with surrounding spaces so the trim done on leaving the field can be checked
        // below.
        type("TxtFundamento", QStringLiteral("  Art. 40  "));
        QVERIFY(get<QPushButton>("CmdIncluirApostila")->isDefault());
        press(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("TxtProcesso"));
        QCOMPARE(get<QLineEdit>("TxtFundamento")->text(), QStringLiteral("Art. 40"));
        QVERIFY(!get<QPushButton>("CmdIncluirApostila")->isDefault());
        QCOMPARE(listed(), QStringList{QStringLiteral("15/03/2010")});
        // From the act date the Tab lands in the box, which takes the default again.
        get("MskDataAto")->setFocus();
        press(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("MskDataApostila"));
        QVERIFY(get<QPushButton>("CmdIncluirApostila")->isDefault());
    }

    void amendmentBoxByMouseAndAccessKey()
    {
        open(u'1', QStringLiteral("I"));
        press(Qt::Key_F2);
        fillPerson(QStringLiteral("ANA"), PisA, QStringLiteral("10/05/2010"));
        // A mouse click on "<<   Incluir" with a valid date: added once, then a Tab with no default.
        type("MskDataApostila", QStringLiteral("15032011"));
        // A mouse click adds the date once and leaves neither amendment button as the default.
        QTest::mouseClick(get("CmdIncluirApostila"), Qt::LeftButton);
        QCOMPARE(listed(), QStringList{QStringLiteral("15/03/2011")});
        QVERIFY(focused() != QStringLiteral("MskDataApostila"));
        QVERIFY(!get<QPushButton>("CmdIncluirApostila")->isDefault());
        QVERIFY(!get<QPushButton>("CmdExcluirApostila")->isDefault());
        // Alt+O with an invalid date in the box: one attempt, one message.
        type("MskDataApostila", QStringLiteral("31022010"));
        m_services.messages.expect(ApostilaIncorreta);
        // With an invalid date still in the box, the test waits for the message and for CmdOK to
        // be released, then checks that no second message came.
        press(Qt::Key_O, Qt::AltModifier);
        // An access key's click comes a moment later, once the button is released.
        QTRY_COMPARE(m_services.messages.shown.size(), 1);
        QTRY_VERIFY(!get<QAbstractButton>("CmdOK")->isDown());
        QCOMPARE(m_services.messages.shown.size(), 1);
        QVERIFY(stored().isEmpty());
        // Voltar leaves no half-typed date for the next Incluir.
        type("MskDataApostila", QStringLiteral("1503"));
        // Esc leaves the editing with a half-typed date; the next F2 starts with a blank box.
        press(Qt::Key_Escape);
        press(Qt::Key_F2);
        QCOMPARE(get<DateEdit>("MskDataApostila")->maskText(), QStringLiteral("__/__/____"));
    }

    void storedNameShownAsStored()
    {
        test::addItem(Body, 1, 1, 1, QStringLiteral("Maria da Silva-Souza"), PisA, QStringLiteral("10/05/2010"));
        open(u'1');
        QCOMPARE(get<QLineEdit>("TxtNome")->text(), QStringLiteral("Maria da Silva-Souza"));
        // Entering and saving a change untouched keeps the mixed-case, hyphenated name as stored,
        // though typed names are upper-cased.
        press(Qt::Key_F3);
        press(Qt::Key_F2);
        QCOMPARE(stored(), (QList<Item>{{1, 1, QStringLiteral("Maria da Silva-Souza")}}));
    }

    void amendmentDatesAgainstTheActDate()
    {
        open(u'1', QStringLiteral("I"));
        press(Qt::Key_F2);
        fillPerson(QStringLiteral("ANA"), PisA, QStringLiteral("10/05/2010"));
        m_services.messages.expect(ApostilaAntes);
        // One day before the act date is refused, and the date stays in its box; the same day is
        // accepted just below.
        addAmendment(QStringLiteral("09/05/2010"));
        QCOMPARE(lastMessage().icon, Icon::Critical);
        QCOMPARE(get<DateEdit>("MskDataApostila")->maskText(), QStringLiteral("09/05/2010"));
        QCOMPARE(focused(), QStringLiteral("MskDataApostila"));
        QVERIFY(listed().isEmpty());
        addAmendment(QStringLiteral("10/05/2010"));
        QCOMPARE(listed(), QStringList{QStringLiteral("10/05/2010")});
        // A wrong act date is reported on adding, the date stays in its box.
        setDate("MskDataAto", QStringLiteral("31/02/2010"));
        m_services.messages.expect(AtoIncorreto);
        // Adding checks the act date first, so its error takes the focus and the amendment date
        // waits in its box.
        addAmendment(QStringLiteral("01/06/2011"));
        QCOMPARE(focused(), QStringLiteral("MskDataAto"));
        QCOMPARE(get<DateEdit>("MskDataApostila")->maskText(), QStringLiteral("01/06/2011"));
        // Dates added before the act date changed are compared again at OK: the first that
        // precedes it in list order is selected.
        setDate("MskDataApostila", QString());
        setDate("MskDataAto", QString());
        addAmendment(QStringLiteral("01/06/2011"));
        addAmendment(QStringLiteral("09/05/2010"));
        // Added while the act date was blank, so nothing was compared; the list is sorted as text.
        QCOMPARE(listed(), (QStringList{QStringLiteral("01/06/2011"), QStringLiteral("09/05/2010"),
                                        QStringLiteral("10/05/2010")}));
        setDate("MskDataAto", QStringLiteral("10/05/2010"));
        get("TxtNome")->setFocus();
        m_services.messages.expect(Aviso);
        // The first F2 only warns about the missing registration; the second reaches the date
        // check, which selects 09/05/2010 in row 1 as the first date before 10/05/2010.
        press(Qt::Key_F2);
        m_services.messages.expect(ApostilaAntes);
        press(Qt::Key_F2);
        QCOMPARE(amendments()->currentRow(), 1);
        QVERIFY(amendments()->item(1)->isSelected());
        QCOMPARE(focused(), QStringLiteral("TxtNumeroRegistro"));  // unchanged by that check
        QVERIFY(stored().isEmpty());
    }

    void f2TakesTheDateStillInTheBox()
    {
        open(u'1', QStringLiteral("I"));
        press(Qt::Key_F2);
        fillPerson(QStringLiteral("ANA"), PisA);
        setText("TxtNumeroRegistro", QStringLiteral("12"));
        setText("TxtAnoRegistro", QStringLiteral("2010"));
        type("MskDataApostila", QStringLiteral("15032010"));
        // The date still typed in the box is saved with the item, as if it had been added.
        press(Qt::Key_F2);
        QCOMPARE(stored().size(), 1);
        QCOMPARE(items::amendmentDates(state().db(), {Body, 1, 1}), QStringList{QStringLiteral("15/03/2010")});
        // Nothing carried over to the next person.
        QVERIFY(listed().isEmpty());
        QCOMPARE(get<DateEdit>("MskDataApostila")->maskText(), QStringLiteral("__/__/____"));
        // A wrong date in the box stops OK with one message.
        fillPerson(QStringLiteral("BIA"), PisB);
        setText("TxtNumeroRegistro", QStringLiteral("13"));
        setText("TxtAnoRegistro", QStringLiteral("2010"));
        type("MskDataApostila", QStringLiteral("3102"));
        m_services.messages.expect(ApostilaIncorreta);
        // A partly typed date refuses OK by mouse with one message and saves nothing.
        QTest::mouseClick(get("CmdOK"), Qt::LeftButton);
        QCOMPARE(stored().size(), 1);
        QCOMPARE(m_services.messages.shown.size(), 1);
        // The name is trimmed as leaving its box would, also when F2 is pressed in it.
        setDate("MskDataApostila", QString());
        addAmendment(QStringLiteral("01/01/2011"));
        type("TxtNome", QStringLiteral("  BIA  "));
        // F2 pressed inside the name box trims it, so the second item is stored without the
        // spaces.
        press(Qt::Key_F2);
        QCOMPARE(stored().size(), 2);
        QCOMPARE(std::get<2>(stored().at(1)), QStringLiteral("BIA"));
    }

    // ------------------------------------------------------------ save, change, deletion

    void includeDeleteAndRenumber()
    {
        open(u'1', QStringLiteral("I"));
        press(Qt::Key_F2);
        const QStringList names{QStringLiteral("ANA"), QStringLiteral("BIA"), QStringLiteral("CAIO")};
        const QStringList pis{PisA, PisB, PisC};
        for (int i = 0; i < 3; ++i) {
            fillPerson(names[i], pis[i]);
            setText("TxtNumeroRegistro", QString::number(i + 1));
            setText("TxtAnoRegistro", QStringLiteral("2010"));
            // Amendment dates 01/01/2011, 02/01/2011 and 03/01/2011, one per person; after each
            // save the window stays editing with blank fields and the new row selected.
            addAmendment(QStringLiteral("0%1/01/2011").arg(i + 1));
            press(Qt::Key_F2);
            QVERIFY(m_w->isEditing());
            QCOMPARE(focused(), QStringLiteral("TxtNome"));
            QCOMPARE(get<QLineEdit>("TxtNome")->text(), QString());
            QVERIFY(listed().isEmpty());
            // The new row is the only selected one.
            QCOMPARE(test::selectedRowCount(list()), 1);
            QCOMPARE(test::currentRow(list()), i);
        }
        QCOMPARE(state().CodigoItemAtual, 3);
        QCOMPARE(stored(), (QList<Item>{{1, 1, names[0]}, {2, 2, names[1]}, {3, 3, names[2]}}));
        QCOMPARE(rowTexts(0), (QStringList{QStringLiteral("     1"), QStringLiteral("     2"), QStringLiteral("     3")}));
        press(Qt::Key_Escape);
        QCOMPARE(get<QLineEdit>("TxtNome")->text(), QStringLiteral("CAIO"));
        QVERIFY(enabled("CmdAlterar") && enabled("CmdExcluir"));

        clickRow(1);
        // Answering No keeps all three items; the question uses the Yes/No buttons and the
        // question icon.
        m_services.messages.expect(ConfirmaExclusao, Answer::No);
        press(Qt::Key_F4);
        QCOMPARE(stored().size(), 3);
        QCOMPARE(lastMessage().icon, Icon::Question);
        QCOMPARE(lastMessage().buttons, Buttons::YesNo);
        m_services.messages.expect(ConfirmaExclusao, Answer::Yes);
        press(Qt::Key_F4);
        // Deleting item 2 renumbers the order of item 3 from 3 to 2 but keeps its code, and
        // removes item 2's amendment dates.
        QCOMPARE(stored(), (QList<Item>{{1, 1, names[0]}, {3, 2, names[2]}}));
        QVERIFY(items::amendmentDates(state().db(), {Body, 1, 2}).isEmpty());
        QCOMPARE(rowTexts(0), (QStringList{QStringLiteral("     1"), QStringLiteral("     2")}));
        // The first row is selected and shown afterwards.
        QCOMPARE(test::currentRow(list()), 0);
        QCOMPARE(get<QLineEdit>("TxtNome")->text(), QStringLiteral("ANA"));
        QCOMPARE(listed(), QStringList{QStringLiteral("01/01/2011")});

        press(Qt::Key_F2);
        fillPerson(QStringLiteral("DANI"), PisD, QStringLiteral("10/05/2010"));
        press(Qt::Key_F2);
        // The next item takes code 4, not the freed 2, and order 3, after the two left.
        QCOMPARE(stored().last(), (Item{4, 3, QStringLiteral("DANI")}));
        QCOMPARE(rowTexts(0).last(), QStringLiteral("     3"));
        press(Qt::Key_Escape);

        // Several selected rows go with one confirmation; then the list is empty.
        list()->selectAll();
        m_services.messages.expect(ConfirmaExclusao, Answer::Yes);
        press(Qt::Key_F4);
        QVERIFY(stored().isEmpty());
        QCOMPARE(test::countRows(u"SELECT count(*) AS n FROM Apostilas"), 0);
        QVERIFY(!enabled("CmdAlterar") && !enabled("CmdExcluir"));
        QCOMPARE(get<QLineEdit>("TxtNome")->text(), QString());
        QCOMPARE(get<DateEdit>("MskDataAto")->maskText(), QStringLiteral("__/__/____"));
        QCOMPARE(test::countRows(u"SELECT count(*) AS n FROM Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = 1",
                                 {Body}),
                 1);
    }

    void changeAndBack()
    {
        test::addItem(Body, 1, 1, 1, QStringLiteral("ANA"), PisA, QStringLiteral("10/05/2010"),
                      {QStringLiteral("01/01/2011")});
        test::addItem(Body, 1, 2, 2, QStringLiteral("BIA"), PisB, QStringLiteral("10/05/2010"));
        open(u'1');
        press(Qt::Key_F3);
        type("TxtNome", QStringLiteral("OUTRA"));
        // Esc throws the typed change away: the box and the stored row both keep the earlier name
        // and amendment date.
        press(Qt::Key_Escape);
        QCOMPARE(get<QLineEdit>("TxtNome")->text(), QStringLiteral("ANA"));
        QCOMPARE(std::get<2>(stored().at(0)), QStringLiteral("ANA"));
        QCOMPARE(listed(), QStringList{QStringLiteral("01/01/2011")});

        press(Qt::Key_F3);
        type("TxtNome", QStringLiteral("ANA MARIA"));
        setDate("MskDataAto", QString());
        setText("TxtNumeroRegistro", QStringLiteral("55"));
        setText("TxtAnoRegistro", QStringLiteral("2009"));
        amendments()->setCurrentRow(0);
        QTest::mouseClick(get("CmdExcluirApostila"), Qt::LeftButton);
        addAmendment(QStringLiteral("02/02/2012"));
        press(Qt::Key_F2);
        QVERIFY(!m_w->isEditing());
        QCOMPARE(stored(), (QList<Item>{{1, 1, QStringLiteral("ANA MARIA")}, {2, 2, QStringLiteral("BIA")}}));
        const Record r = items::loadItem(state().db(), {Body, 1, 1}).first();
        // The cleared act date is stored as NULL in DataUm.
        QVERIFY(r.isNull(u"DataUm"));
        QCOMPARE(r.text(u"NumeroRegistro"), QStringLiteral("55"));
        QCOMPARE(items::amendmentDates(state().db(), {Body, 1, 1}), QStringList{QStringLiteral("02/02/2012")});
        QCOMPARE(rowTexts(1), (QStringList{QStringLiteral("ANA MARIA"), QStringLiteral("BIA")}));
        QCOMPARE(rowTexts(0).first(), QStringLiteral("     1"));
        QCOMPARE(get<QLineEdit>("TxtNome")->text(), QStringLiteral("ANA MARIA"));
    }

    void duplicatePisAsksOverAllBodies()
    {
        // Another body's item with the same worksheet and item codes holds the number.
        test::addItem(Other, 1, 1, 1, QStringLiteral("OUTRO"), PisA, QStringLiteral("10/05/2010"));
        open(u'1', QStringLiteral("I"));
        press(Qt::Key_F2);
        fillPerson(QStringLiteral("ANA"), PisA, QStringLiteral("10/05/2010"));
        // Cancel keeps the window editing, stores nothing and returns the focus to the document
        // box with the name kept.
        m_services.messages.expect(DuplicadoInclusao, Answer::Cancel);
        press(Qt::Key_F2);
        QCOMPARE(lastMessage().title, QStringLiteral("Duplicidade de PIS/PASEP"));
        QCOMPARE(lastMessage().buttons, Buttons::OkCancel);
        QCOMPARE(lastMessage().defaultButton, 1);
        QVERIFY(stored().isEmpty());
        QCOMPARE(focused(), QStringLiteral("TxtDocumento"));
        QCOMPARE(get<QLineEdit>("TxtNome")->text(), QStringLiteral("ANA"));
        m_services.messages.expect(DuplicadoInclusao, Answer::Ok);
        press(Qt::Key_F2);
        QCOMPARE(stored(), (QList<Item>{{1, 1, QStringLiteral("ANA")}}));
        // A number nobody else holds raises nothing, also on a change of that item.
        fillPerson(QStringLiteral("BIA"), PisB, QStringLiteral("10/05/2010"));
        // A number no other item holds saves without asking, both on insert and on an untouched
        // change of that item.
        press(Qt::Key_F2);
        press(Qt::Key_Escape);
        clickRow(1);
        press(Qt::Key_F3);
        press(Qt::Key_F2);
        QVERIFY(!m_w->isEditing());
        // Changing item 1 asks: the other body's item 1 of worksheet 1 counts.
        clickRow(0);
        press(Qt::Key_F3);
        setText("TxtObservacao", QStringLiteral("NOVA"));
        // Item 1 clashes with the other body's item 1 of worksheet 1, so even a change of another
        // field asks, and Cancel keeps the old observation stored.
        m_services.messages.expect(DuplicadoAlteracao, Answer::Cancel);
        press(Qt::Key_F2);
        QVERIFY(m_w->isEditing());
        QCOMPARE(items::loadItem(state().db(), {Body, 1, 1}).first().text(u"Observacao"), QString());
        m_services.messages.expect(DuplicadoAlteracao, Answer::Ok);
        press(Qt::Key_F2);
        QCOMPARE(items::loadItem(state().db(), {Body, 1, 1}).first().text(u"Observacao"), QStringLiteral("NOVA"));
    }

    // ------------------------------------------------------------ leaving

    void leavingAStoredWorksheetWithItems()
    {
        test::addItem(Body, 1, 1, 1, QStringLiteral("ANA"), PisA, QStringLiteral("10/05/2010"));
        state().Operacao = QStringLiteral("L");
        state().CodigoPlanilhaAtual = 1;
        // Registered before runItemWindow, which blocks while the window is modal; Esc then closes
        // it.
        test::inModal([this](QWidget *w) {
            QCOMPARE(w->objectName(), QStringLiteral("FrmAposentadoria"));
            press(Qt::Key_Escape);
        });
        // A stored worksheet with items closes without a question, and all three of Body's
        // worksheets remain.
        QVERIFY(!runItemWindow(u'1', nullptr));
        QCOMPARE(test::countRows(u"SELECT count(*) AS n FROM Planilhas WHERE CodigoOrgao = ?", {Body}), 3);
    }

    void leavingANewWorksheetWithoutItems()
    {
        state().Operacao = QStringLiteral("I");
        state().CodigoPlanilhaAtual = 2;
        bool stillOpen = false;
        test::inModal([&](QWidget *w) {
            // Esc on a new worksheet without items asks first; Cancel keeps the window open.
            m_services.messages.expect(SemNome, Answer::Cancel);
            press(Qt::Key_Escape);
            stillOpen = w->isVisible();
            QCOMPARE(lastMessage().title, QStringLiteral("Atenção"));
            QCOMPARE(lastMessage().icon, Icon::Information);
            QCOMPARE(lastMessage().buttons, Buttons::OkCancel);
            // The close box asks the same question.
            m_services.messages.expect(SemNome, Answer::Ok);
            w->close();
        });
        // OK on the close box's question deletes worksheet 2; the other body's worksheet and
        // Body's worksheets 1 and 3 make the three left.
        QVERIFY(runItemWindow(u'0', nullptr));
        QVERIFY(stillOpen);
        QCOMPARE(test::countRows(u"SELECT count(*) AS n FROM Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = 2",
                                 {Body}),
                 0);
        QCOMPARE(test::countRows(u"SELECT count(*) AS n FROM Planilhas"), 3);
    }

    void closeBoxWhileEditingGoesBack()
    {
        open(u'1', QStringLiteral("I"));
        press(Qt::Key_F2);
        // The close box while editing only returns to browsing; a second close, with no items on
        // this new worksheet, asks the deletion question and Cancel keeps the window.
        m_w->close();
        QVERIFY(m_w->isVisible());
        QVERIFY(!m_w->isEditing());
        m_services.messages.expect(SemNome, Answer::Cancel);
        m_w->close();
        QVERIFY(m_w->isVisible());
    }

    // ------------------------------------------------------------ input

    void fieldInput()
    {
        open(u'1', QStringLiteral("I"));
        press(Qt::Key_F2);
        test::typeText(get("TxtNome"), QStringLiteral("josé ç1'"));
        // Letters are upper-cased, accented ones included, while digits and the apostrophe are
        // dropped; the document box keeps digits only.
        QCOMPARE(get<QLineEdit>("TxtNome")->text(), QStringLiteral("JOSÉ Ç"));
        press(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("TxtDocumento"));
        test::typeText(get("TxtDocumento"), QStringLiteral("1a2-3"));
        QCOMPARE(get<QLineEdit>("TxtDocumento")->text(), QStringLiteral("123"));
        press(Qt::Key_Up);
        QCOMPARE(focused(), QStringLiteral("TxtNome"));
        QCOMPARE(get<QLineEdit>("TxtNome")->text(), QStringLiteral("JOSÉ Ç"));  // trimmed on leaving
        type("TxtFundamento", QStringLiteral("Art. 40, §1º \"x\""));
        // Double quotes are dropped from the legal basis, other punctuation is kept, and the case
        // is left alone.
        QCOMPARE(get<QLineEdit>("TxtFundamento")->text(), QStringLiteral("Art. 40, §1º x"));
        type("TxtProcesso", QStringLiteral("proc-1"));
        QCOMPARE(get<QLineEdit>("TxtProcesso")->text(), QStringLiteral("PROC-1"));
        type("TxtObservacao", QStringLiteral("  obs  "));
        press(Qt::Key_Tab);
        // Leaving the observation box trims it and upper-cases it.
        QCOMPARE(get<QLineEdit>("TxtObservacao")->text(), QStringLiteral("OBS"));
        QCOMPARE(get<FieldEdit>("TxtNome")->maxLength(), 60);
        QCOMPARE(get<FieldEdit>("TxtDocumento")->maxLength(), 25);
        QCOMPARE(get<FieldEdit>("TxtNumeroRegistro")->maxLength(), 5);
        QCOMPARE(get<FieldEdit>("TxtAnoRegistro")->maxLength(), 4);
    }

    void comprevTakesAnyCharacter()
    {
        // Kind '4' opens on worksheet 3 and does no filtering: lower case, digits and letters stay
        // as typed.
        open(u'4', QStringLiteral("I"), 3);
        QCOMPARE(m_w->objectName(), QStringLiteral("frmAposComprev"));
        press(Qt::Key_F2);
        test::typeText(get("TxtNome"), QStringLiteral("ana 1"));
        QCOMPARE(get<QLineEdit>("TxtNome")->text(), QStringLiteral("ana 1"));
        press(Qt::Key_Up);
        QCOMPARE(focused(), QStringLiteral("TxtNome"));  // no back keys
        press(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("TxtDocumento"));  // Enter moves on as everywhere
        type("TxtDocumento", QStringLiteral("1234567890A"));
        QCOMPARE(get<QLineEdit>("TxtDocumento")->text(), QStringLiteral("1234567890A"));
        setDate("MskDataAto", QStringLiteral("10/05/2010"));
        // A document with a letter is let in by the box but refused at save as incorrect.
        m_services.messages.expect(Incorreto);
        press(Qt::Key_F2);
        QVERIFY(stored(Body, 3).isEmpty());
        QCOMPARE(focused(), QStringLiteral("TxtDocumento"));
        // The amendment-date box keeps its keys; the include button comes right after the act date.
        addAmendment(QStringLiteral("01/01/2015"));
        QCOMPARE(listed(), QStringList{QStringLiteral("01/01/2015")});
        get("MskDataAto")->setFocus();
        press(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("CmdIncluirApostila"));
    }

    void emenda70Notice()
    {
        open(u'0', QStringLiteral("I"), 2);
        QCOMPARE(m_w->objectName(), QStringLiteral("FrmEmenda70"));
        auto *notice = get<QLabel>("Label4");
        QVERIFY(notice->text().startsWith(QStringLiteral("Para Emenda 70, somente preencher o campo")));
        QCOMPARE(notice->palette().color(QPalette::WindowText), QColor(Qt::red));
        QVERIFY(notice->isVisible());
        // The window holds two labels that share the name Label5.
        QCOMPARE(m_w->findChildren<QLabel *>(QStringLiteral("Label5")).size(), 2);
    }

    // ------------------------------------------------------------ as a user would

    void keyboardOnly()
    {
        open(u'1', QStringLiteral("I"));
        const QStringList pis{PisA, PisB, PisC};
        press(Qt::Key_F2);
        for (int i = 0; i < 3; ++i) {
            test::typeText(get("TxtNome"), QStringLiteral("pessoa %1").arg(QChar(u'a' + i)));
            press(Qt::Key_Return);
            test::typeText(QApplication::focusWidget(), pis[i]);
            press(Qt::Key_Return);
            QCOMPARE(focused(), QStringLiteral("MskDataAto"));
            press(Qt::Key_Return);
            QCOMPARE(focused(), QStringLiteral("MskDataApostila"));
            // For the second person the dates are 15/03/2011 and 01/01/2001; Enter on a filled box
            // adds the date and stays, and Enter on the empty box moves on.
            test::typeText(QApplication::focusWidget(), QStringLiteral("1503201%1").arg(i));
            press(Qt::Key_Return);
            test::typeText(QApplication::focusWidget(), QStringLiteral("0101200%1").arg(i));
            press(Qt::Key_Return);
            QCOMPARE(focused(), QStringLiteral("MskDataApostila"));
            press(Qt::Key_Return);
            QCOMPARE(focused(), QStringLiteral("TxtFundamento"));
            test::typeText(QApplication::focusWidget(), QStringLiteral("Art. 40"));
            press(Qt::Key_Return);
            test::typeText(QApplication::focusWidget(), QStringLiteral("p%1").arg(i));
            press(Qt::Key_Return);
            test::typeText(QApplication::focusWidget(), QStringLiteral("%1").arg(10 + i));
            press(Qt::Key_Return);
            test::typeText(QApplication::focusWidget(), QStringLiteral("2011"));
            press(Qt::Key_Return);
            QCOMPARE(focused(), QStringLiteral("TxtObservacao"));
            press(Qt::Key_F2);
            QCOMPARE(focused(), QStringLiteral("TxtNome"));
        }
        press(Qt::Key_Escape);
        // Typed lower-case names are stored upper-cased, and the process "p1" as "P1".
        QCOMPARE(stored(), (QList<Item>{{1, 1, QStringLiteral("PESSOA A")},
                                        {2, 2, QStringLiteral("PESSOA B")},
                                        {3, 3, QStringLiteral("PESSOA C")}}));
        QCOMPARE(items::amendmentDates(state().db(), {Body, 1, 2}),
                 (QStringList{QStringLiteral("01/01/2001"), QStringLiteral("15/03/2011")}));
        const Record b = items::loadItem(state().db(), {Body, 1, 2}).first();
        QCOMPARE(b.text(u"FundamentoLegal"), QStringLiteral("Art. 40"));
        QCOMPARE(b.text(u"Processo"), QStringLiteral("P1"));
        QCOMPARE(b.text(u"NumeroRegistro"), QStringLiteral("11"));
        // Delete the middle one from the list.
        QCOMPARE(focused(), QStringLiteral("LvwItens"));
        // After Esc the focus is in the list; Home and Down select the middle row, which the
        // fields then show.
        press(Qt::Key_Home);
        press(Qt::Key_Down);
        QCOMPARE(get<QLineEdit>("TxtNome")->text(), QStringLiteral("PESSOA B"));
        m_services.messages.expect(ConfirmaExclusao, Answer::Yes);
        press(Qt::Key_F4);
        // Deleting the middle item leaves item 3 with order 2.
        QCOMPARE(stored(), (QList<Item>{{1, 1, QStringLiteral("PESSOA A")}, {3, 2, QStringLiteral("PESSOA C")}}));
        press(Qt::Key_Escape);
        QVERIFY(!m_w->isVisible());
        QVERIFY(!m_w->tagCancelar());
    }
};

QTEST_MAIN(TestItemWindow)
#include "tst_itemwindow.moc"
