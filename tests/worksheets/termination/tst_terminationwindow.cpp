/*
 * Drives TerminationWindow for the termination kinds "9" and "8" through its keys and buttons, and
 * checks what it shows against the rows the database holds. Each test gets a fresh seeded folder
 * from init, adds worksheets and terminations through the fixture helpers, and calls open(). It
 * then presses F2 (begin an inclusion, or confirm while editing), F3 (change), F4 (delete), F5
 * (print) or Escape, and compares fields, enabled buttons, focus, model columns and the messages
 * shown. Every message a test provokes must be registered on m_services before the key that raises
 * it, with the answer the scripted box gives. cleanup destroys the window before
 * test::verifyFinished runs on the services, and drops the folder last.
 */
#include "terminationfixture.h"
#include "fixtures.h"
#include "listrows.h"
#include "reader.h"
#include "scripted.h"
#include "screenreader.h"
#include "shell/windowregistry.h"
#include "worksheets/core/terminationstore.h"
#include "worksheets/termination/frmSelExercicio.h"
#include "worksheets/termination/registration.h"
#include "worksheets/termination/terminationwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTreeView>
#include <QtTest>

using namespace velkor;
using namespace tfix;
using namespace Qt::StringLiterals;
using velkor::test::focused;
using velkor::test::press;
using velkor::test::whenModal;

namespace {

// The mask text of an empty date field; tests compare a date field with it to mean "nothing
// entered".
const QString Blank = u"__/__/____"_s;
// The question shown before a deletion; tests register it with Answer::Yes or Answer::No before
// pressing F4.
const QString Confirma = u"Confirma a exclusão?"_s;

// Dereferences the result of terminationKind without a check, so the code must be one it knows;
// the tests pass only "9" and "8".
const TerminationKind &kindOf(const QString &code)
{
    return *terminationKind(code);
}

// A data table with the column "kind" and a row for each termination kind.
void addKindRows()
{
    // Shared by the data functions of tests that run once for each kind, so such a test reads its
    // kind with QFETCH(QString, kind).
    QTest::addColumn<QString>("kind");
    QTest::newRow("9") << u"9"_s;
    QTest::newRow("8") << u"8"_s;
}

// The kind's terminations of the body with their worksheets, every column the window shows, an
// entry "worksheet/item column=value" each, so that a value that went to the wrong termination
// shows where.
QStringList terminationsAsStored(const QString &kind)
{
    QStringList entries;
    // Reads through the same listTerminations call the window uses, so the entries cover exactly
    // the rows of this body and kind.
    const ResultSet rows = terminations::listTerminations(state().db(), Body, kind);
    for (const Record r : rows) {
        // Builds a key of worksheet and item code, e.g. worksheet 2 and item 1 give "2/1", the
        // form withValues and currentKey use.
        const QString key = r.text(u"CodigoPlanilha") + u'/' + r.text(u"CodigoItem");
        // One entry for each column of the result, so a changed value shows up in exactly one
        // entry of the comparison.
        for (const QString &column : rows.columns())
            entries << key + u' ' + column + u'=' + (r.isNull(column) ? u"NULL"_s : r.text(column));
    }
    return entries;
}

// Columns with their new values.
using Values = QList<std::pair<QString, QString>>;

// The entries of terminationsAsStored with a termination's columns given new values.
QStringList withValues(QStringList entries, const QString &key, const Values &values)
{
    // The entries arrive by value, so the caller's list stays as it was; a column with no entry
    // for the key changes nothing.
    for (const auto &[column, value] : values) {
        for (QString &e : entries) {
            // The prefix ends in '=', so column "Nome" never matches a longer column name that
            // starts with it, and the space after the key keeps "2/2" from matching "2/20". For
            // example, "2/2 Nome=DORA" becomes "2/2 Nome=NOVO NOME".
            if (e.startsWith(key + u' ' + column + u'='))
                e = key + u' ' + column + u'=' + value;
        }
    }
    return entries;
}

}  // namespace

// Holds the scripted services, the seeded folder and the window under test; each test fills the
// folder, then opens the window through open().
class TestTerminationWindow : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    // Recreated in init for every test and released in cleanup only after the window is gone.
    std::unique_ptr<test::SeededFolder> m_folder;
    // Set by open(), which replaces any earlier window; cleanup resets it first, so the window
    // never outlives the folder it reads.
    std::unique_ptr<TerminationWindow> m_w;

    // Finds a named child of the current window through test::child, as a QWidget unless a type is
    // given.
    template <typename T = QWidget>
    T *get(const QString &name) const
    {
        return test::child<T>(m_w.get(), name);
    }
    QTreeView *list() const { return get<QTreeView>(u"LvwItens"_s); }
    // Date fields are read through their mask text, so an empty date reads as Blank rather than as
    // an empty string; any other field is read as a QLineEdit.
    QString field(const QString &name) const
    {
        if (auto *d = qobject_cast<DateEdit *>(get(name)))
            return d->maskText();
        return get<QLineEdit>(name)->text();
    }
    bool enabled(const QString &name) const { return get(name)->isEnabled(); }
    bool visible(const QString &name) const { return get(name)->isVisible(); }
    // QVERIFY in this void helper only returns from the helper; the failure is still recorded for
    // the test that called it.
    void open(const QString &kind)
    {
        m_w = std::make_unique<TerminationWindow>(kindOf(kind));
        m_w->show();
        QVERIFY(test::activate(m_w.get()));
    }
    // Writes through the same split as field(): a DateEdit takes mask text, any other field is
    // taken as a QLineEdit.
    void set(const QString &name, const QString &text)
    {
        if (auto *d = qobject_cast<DateEdit *>(get(name)))
            d->setMaskText(text);
        else
            get<QLineEdit>(name)->setText(text);
    }
    // A complete, valid termination of 2011 typed into the panel.
    void fillValid(const QString &name = u"ANA"_s, const QString &pis = PisA)
    {
        // Uses the kind's own field names for the end date, post and start date, so one helper
        // fills the panel of either kind. The start date is left empty, and the name and PIS/PASEP
        // can be overridden.
        const TerminationKind &k = m_w->kind();
        set(u"TxtExercicio"_s, u"2011"_s);
        set(u"TxtNome"_s, name);
        set(u"TxtDocumento"_s, pis);
        set(k.endField, u"15/03/2011"_s);
        set(u"txtSelecao"_s, u"01/2010"_s);
        set(k.postField, u"PROFESSOR"_s);
        set(k.startField, QString());
        set(u"txtElaborador"_s, u"ANA"_s);
        set(u"TxtResponsavel"_s, u"BIA"_s);
    }
    // Texts of column c of the window's model, in the order the list shows them.
    QStringList column(int c) const { return test::columnTexts(m_w->model(), c); }
    int current() const { return list()->currentIndex().row(); }
    void clickHeader(int section)
    {
        QHeaderView *h = list()->header();
        // Aims at the middle of the section in viewport coordinates; sectionViewportPosition takes
        // any horizontal scroll into account.
        const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }
    // Only valid once at least one message was shown, since it reads the last element of the shown
    // list.
    const Message &last() const { return m_services.messages.shown.last(); }
    QStringList listedRows() const { return test::rowTexts(m_w->model()); }
    // The kind's rows as the file holds them, listed as the window lists them.
    static QStringList storedRows(const QString &kind)
    {
        // A second model with empty captions, filled from a fresh read; comparing its rows with
        // listedRows checks that the window shows what the file holds without the window reading
        // again.
        TerminationModel stored(QStringList(TerminationModel::ColumnCount, QString()));
        stored.fill(terminations::listTerminations(state().db(), Body, kind));
        return test::rowTexts(&stored);
    }

private slots:
    // Runs once, before any test, so windows can be opened and found by name, as the last test
    // does with openWindow and hasWindow.
    void initTestCase() { registerTerminationWindows(); }
    void init()
    {
        m_folder = std::make_unique<test::SeededFolder>(true);
    }
    void cleanup()
    {
        // The window is destroyed before the scripted services are checked and before its folder
        // goes away.
        m_w.reset();
        test::verifyFinished(m_services);
        m_folder.reset();
    }

    // Rows by worksheet and item code; the panel shows the current row from the list alone.
    void openingListsAndShowsRows()
    {
        // Worksheet 3 is a declaration, and its item is inserted bare by SQL, so that row has no
        // name.
        addSheet(Body, 3, u"9"_s, u"2012"_s, Declaration, QString());
        state().db().execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem) VALUES (?, 3, 1)", {Body});
        // Terminations of worksheet 2 are added item 2 first, to show that the list orders by item
        // code, not by insertion.
        addSheet(Body, 2, u"9"_s, u"2011"_s, u"PROFESSOR"_s);
        addTermination(Body, 2, 2, u"BRUNO"_s, PisB, u"20/05/2011"_s);
        addTermination(Body, 2, 1, u"ANA"_s, PisA, u"15/03/2011"_s, u"01/02/2005"_s);
        addSheet(Body, 4, u"9"_s, QVariant(), QVariant());  // no exercise, no post
        addTermination(Body, 4, 1, u"CARLA"_s, PisC, u"01/01/2013"_s);
        // A termination of kind "8", which a kind "9" window must leave out.
        addSheet(Body, 5, u"8"_s, u"2011"_s, u"VIGIA"_s);
        addTermination(Body, 5, 1, u"OUTRO TIPO"_s, PisC, u"01/01/2011"_s);
        open(u"9"_s);

        // Ordered by worksheet and then item: 2/1 ANA, 2/2 BRUNO, 3/1 the nameless declaration,
        // 4/1 CARLA; the kind "8" row is absent.
        QCOMPARE(column(0), (QStringList{u"ANA"_s, u"BRUNO"_s, QString(), u"CARLA"_s}));
        QCOMPARE(column(TerminationModel::CP), (QStringList{u"2"_s, u"2"_s, u"3"_s, u"4"_s}));
        QCOMPARE(m_w->model()->index(0, 0).data(TerminationModel::KeyRole).toString(), u"X00010002"_s);
        // The worksheet and item codes stay in the model but not on screen.
        QVERIFY(list()->isColumnHidden(TerminationModel::CP) && list()->isColumnHidden(TerminationModel::CI));
        QCOMPARE(current(), 0);
        QCOMPARE(field(u"TxtNome"_s), u"ANA"_s);
        QCOMPARE(field(u"MskAdmissao"_s), u"01/02/2005"_s);
        QCOMPARE(field(u"MskDemissao"_s), u"15/03/2011"_s);
        QCOMPARE(field(u"txtDepartamento"_s), u"RH"_s);
        // The panel only shows the current row until Incluir or Alterar opens it for editing.
        QVERIFY(!enabled(u"PnlItens"_s));
        QVERIFY(enabled(u"CmdAlterar"_s) && enabled(u"CmdExcluir"_s) && enabled(u"CmdImprimir"_s));
        QVERIFY(!visible(u"CmdOK"_s) && !visible(u"CmdVoltar"_s));
        QCOMPARE(focused(), u"CmdIncluir"_s);

        // With the list focused, arrow keys move the current row, and the panel follows it.
        list()->setFocus();
        press(Qt::Key_Down);
        QCOMPARE(field(u"TxtNome"_s), u"BRUNO"_s);
        // BRUNO was stored without a start date, so the field shows the empty mask.
        QCOMPARE(field(u"MskAdmissao"_s), Blank);
        press(Qt::Key_Down);  // the declaration: shown, but not to be changed
        QCOMPARE(field(u"txtCargo"_s), Declaration);
        // On the declaration row Alterar is disabled and F3 does nothing, while Excluir and
        // Imprimir stay available.
        QVERIFY(!enabled(u"CmdAlterar"_s));
        QVERIFY(enabled(u"CmdExcluir"_s) && enabled(u"CmdImprimir"_s));
        press(Qt::Key_F3);
        QVERIFY(!m_w->isEditing());
        // End jumps to the last row; CARLA's worksheet has no exercise, so that field shows empty.
        press(Qt::Key_End);
        QCOMPARE(field(u"TxtNome"_s), u"CARLA"_s);
        QCOMPARE(field(u"TxtExercicio"_s), QString());
        QVERIFY(enabled(u"CmdAlterar"_s));
    }

    // Every point in which the two windows differ, and the tips both set on opening.
    void eachKindsTitlesLabelsTipsAndColumns_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("nameTip");
        QTest::addColumn<QStringList>("labels");  // objectName=label of the fields that differ
        QTest::addColumn<QString>("startTip");
        QTest::addColumn<QString>("endField");
        // Each entry is "caption:width", the width in twips; 0 marks a column that must be hidden.
        QTest::addColumn<QStringList>("columns");  // caption:width in twips
        QTest::newRow("9") << "9" << "Baixas (Demissão, Exoneração, Rescisão e Outros) - Concurso"
                           << "Nome do Funcionário/Servidor"
                           << QStringList{u"txtSelecao=&Concurso Nº"_s, u"txtCargo=Cargo"_s, u"MskAdmissao=Data &Admissão"_s,
                                          u"MskDemissao=Data da &Baixa"_s}
                           << "Informe o ano da Data da 'Admissão' com quatro dígitos" << "MskDemissao"
                           << QStringList{u"Nome:4000"_s, u"Pis/Pasep:1500"_s, u"Dt. Admissão:1100"_s, u"Exerc.Baixa:1100"_s,
                                          u"Concurso Nº:1500"_s, u"Cargo:3500"_s, u"Dt. Baixa:1100"_s, u"Observação:1100"_s,
                                          u"Elaborador:2000"_s, u"Responsável:2000"_s, u"CP:0"_s, u"CI:0"_s,
                                          u"Departamento:2000"_s, u"Processo Interno:2000"_s};
        QTest::newRow("8") << "8" << "Baixas Tempo Determinado (Demissão, Exoneração, Rescisão e Outros)."
                           << "Nome do Servidor/Funcionário"
                           << QStringList{u"txtSelecao=&Seleção Nº"_s, u"txtFuncao=Função"_s,
                                          u"MskVigenciaDe=&Início Vigência Contrato"_s, u"MskDemissaoTDet=&Data da Baixa"_s}
                           << "Informe o ano da Data do 'Início da Vigência do Contrato' com quatro dígitos"
                           << "MskDemissaoTDet"
                           << QStringList{u"Nome do Funcionário:4000"_s, u"PIS/PASEP:1500"_s, u"Iníc. Vig. Contrato:1100"_s,
                                          u"Exerc.Baixa:1100"_s, u"Seleção Nº:3500"_s, u"Função:4000"_s, u"Data Baixa:1100"_s,
                                          u"Observação:1500"_s, u"Elaborador:2000"_s, u"Responsável:2000"_s, u"CP:0"_s,
                                          u"CI:0"_s, u"Departamento:1500"_s, u"Processo Interno:1500"_s};
    }
    void eachKindsTitlesLabelsTipsAndColumns()
    {
        QFETCH(QString, kind);
        QFETCH(QString, frame);
        QFETCH(QString, nameTip);
        QFETCH(QStringList, labels);
        QFETCH(QString, startTip);
        QFETCH(QString, endField);
        QFETCH(QStringList, columns);
        open(kind);
        QCOMPARE(get<QGroupBox>(u"Frame1"_s)->title(), frame);
        QHash<QString, QLabel *> labelOf;
        // Labels are found through their buddy and keyed by the buddy's objectName, so a label is
        // checked by the field it names.
        for (QLabel *l : m_w->findChildren<QLabel *>()) {
            if (l->buddy())
                labelOf.insert(l->buddy()->objectName(), l);
        }
        QCOMPARE(labelOf.value(u"TxtNome"_s)->toolTip(), nameTip);
        for (const QString &pair : labels) {
            QLabel *l = labelOf.value(pair.section(u'=', 0, 0));
            // Names the missing field in the failure when no label has it as buddy.
            QVERIFY2(l, qPrintable(pair));
            QCOMPARE(l->text(), pair.section(u'=', 1));
        }
        // The start field and its tip differ by kind, so both come from the kind's own data.
        QCOMPARE(get(m_w->kind().startField)->toolTip(), startTip);
        const QList<std::pair<QString, QString>> tips{
            {u"TxtNome"_s, u"Ao informar 'Nome do Admitido' evitar abreviaturas."_s},
            {u"TxtDocumento"_s, u"Informe o código do Pis/Pasep"_s},
            {endField, u"Informe o ano da Data de 'Baixa' com quatro dígitos"_s},
            {u"txtDepartamento"_s, u"Informe, se houver, o nome do Departamento responsável pelas informações contidas nessa planilha"_s},
            {u"txtProcessoInterno"_s, u"Informe, se houver, o número do processo interno"_s},
        };
        for (const auto &[name, tip] : tips)
            QCOMPARE(get(name)->toolTip(), tip);
        QCOMPARE(m_w->model()->columnCount(), 14);
        for (int c = 0; c < 14; ++c) {
            const QString caption = m_w->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            // For "Nome:4000" the width is 4000; rebuilding "caption:width" and comparing it with
            // the whole entry checks the caption and the planned width together.
            const int width = columns.at(c).section(u':', 1).toInt();
            QCOMPARE(caption + u':' + QString::number(width), columns.at(c));
            // Width 0 means hidden, which holds for CP and CI in both kinds.
            QCOMPARE(list()->isColumnHidden(c), width == 0);
            // The designed width, or the heading's when the heading needs more.
            if (width > 0)
                QCOMPARE(list()->columnWidth(c), std::max(tw(width), list()->header()->sectionSizeHint(c)));
        }
    }

    // Without rows only Incluir works; whatever is typed, Voltar empties every field again.
    void anEmptyListOffersOnlyIncluir_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("focus");
        QTest::newRow("9") << "9" << "CmdIncluir";
        QTest::newRow("8") << "8" << "LvwItens";
    }
    void anEmptyListOffersOnlyIncluir()
    {
        QFETCH(QString, kind);
        QFETCH(QString, focus);
        // A termination of the other kind, so the file has a row while this window's list stays
        // empty.
        addSheet(Body, 1, kind == u"9" ? u"8"_s : u"9"_s, u"2011"_s, u"PROFESSOR"_s);
        addTermination(Body, 1, 1, u"ANA"_s, PisA, u"15/03/2011"_s);
        open(kind);
        QCOMPARE(m_w->model()->rowCount(), 0);
        // Kind "9" starts on CmdIncluir and kind "8" on the list, even without rows.
        QCOMPARE(focused(), focus);
        QVERIFY(!enabled(u"CmdAlterar"_s) && !enabled(u"CmdExcluir"_s) && !enabled(u"CmdImprimir"_s));
        // With no row, F5 and F4 do nothing and raise no message, which the count below confirms.
        press(Qt::Key_F5);
        press(Qt::Key_F4);
        QCOMPARE(m_services.messages.shown.size(), 0);
        press(Qt::Key_F2);
        QVERIFY(m_w->isEditing());
        fillValid();
        set(u"txtDepartamento"_s, u"RH"_s);
        set(u"txtProcessoInterno"_s, u"PI"_s);
        // The first Escape leaves the inclusion and empties every field; the window stays open.
        press(Qt::Key_Escape);
        QVERIFY(!m_w->isEditing());
        QVERIFY(m_w->isVisible());
        for (const QString &name : {u"TxtExercicio"_s, u"TxtNome"_s, u"txtSelecao"_s, m_w->kind().postField,
                                    u"txtElaborador"_s, u"txtDepartamento"_s, u"txtProcessoInterno"_s})
            QCOMPARE(field(name), QString());
        // The end date goes back to its empty mask, not to an empty string.
        QCOMPARE(field(m_w->kind().endField), Blank);
        // A second Escape, with nothing being edited, closes the window.
        press(Qt::Key_Escape);
        QVERIFY(!m_w->isVisible());
    }

    void incluirKeepsTheWorksheetFields()
    {
        // The sixth argument is the worksheet's number, which Incluir shows in txtSelecao.
        addSheet(Body, 1, u"9"_s, u"2011"_s, u"PROFESSOR"_s, u"01/2010"_s);
        addTermination(Body, 1, 1, u"ANA"_s, PisA, u"15/03/2011"_s, u"01/02/2005"_s);
        open(u"9"_s);
        QTest::mouseClick(get<QAbstractButton>(u"CmdIncluir"_s), Qt::LeftButton);
        QVERIFY(m_w->isEditing());
        // Mode "I" marks an inclusion; a change runs in mode "A".
        QCOMPARE(m_w->modo(), u"I"_s);
        QCOMPARE(focused(), u"TxtExercicio"_s);
        QVERIFY(visible(u"CmdOK"_s) && visible(u"CmdVoltar"_s) && !visible(u"CmdIncluir"_s) && !visible(u"CmdSair"_s));
        // Incluir keeps the worksheet's number, post, preparer and responsible from the current
        // row, and clears the exercise, the person and both dates.
        QCOMPARE(field(u"txtSelecao"_s), u"01/2010"_s);
        QCOMPARE(field(u"txtCargo"_s), u"PROFESSOR"_s);
        QCOMPARE(field(u"txtElaborador"_s), u"ANA"_s);
        QCOMPARE(field(u"TxtResponsavel"_s), u"BIA"_s);
        for (const QString &name : {u"TxtExercicio"_s, u"TxtNome"_s, u"TxtDocumento"_s, u"txtDepartamento"_s})
            QCOMPARE(field(name), QString());
        QCOMPARE(field(u"MskAdmissao"_s), Blank);
        QCOMPARE(field(u"MskDemissao"_s), Blank);
    }

    // Tabbing into a field kept by Incluir selects nothing, so a key typed there adds to the
    // text; the person's fields select their whole text.
    void onlyThePersonsFieldsSelectOnFocus_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("selects");
        // Fields kept by Incluir must not select on focus, so a typed key is added to their text.
        for (const char *f : {"TxtExercicio", "txtSelecao", "txtCargo", "txtElaborador", "TxtResponsavel",
                              "txtDepartamento", "txtProcessoInterno"})
            QTest::newRow(qPrintable(u"9 "_s + QLatin1String(f))) << "9" << QString::fromLatin1(f) << false;
        QTest::newRow("8 txtFuncao") << "8" << "txtFuncao" << false;
        // The person's own fields select their whole text on focus.
        for (const char *f : {"TxtNome", "TxtDocumento", "TxtObservacao"})
            QTest::newRow(qPrintable(u"9 "_s + QLatin1String(f))) << "9" << QString::fromLatin1(f) << true;
    }
    void onlyThePersonsFieldsSelectOnFocus()
    {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(bool, selects);
        addSheet(Body, 1, kind, u"2011"_s, u"PROFESSOR"_s, u"01/2010"_s);
        addTermination(Body, 1, 1, u"ANA"_s, PisA, u"15/03/2011"_s);
        // Gives TxtObservacao a text, since the test needs every field under test to be non-empty.
        state().db().execute(u"UPDATE Itens SET Observacao = 'NADA'");
        open(kind);
        // F3 opens the panel for a change, so the fields are enabled and filled from the row.
        press(Qt::Key_F3);
        auto *edit = get<QLineEdit>(field);
        const QString before = edit->text();
        QVERIFY(!before.isEmpty());
        // With the cursor at 0, a key typed without a selection lands in front of the old text.
        edit->setCursorPosition(0);
        get(u"TxtNome"_s)->setFocus();
        QTRY_COMPARE(focused(), u"TxtNome"_s);
        edit->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focused(), field);
        // QTRY waits, because the selection on focus may come in a later event.
        QTRY_COMPARE(edit->hasSelectedText(), selects);
        if (selects)
            return;
        // Typing "9" keeps the old text, so the field still holds its first three characters; a
        // selected text would have been replaced.
        QTest::keyClick(edit, Qt::Key_9);
        QVERIFY2(edit->text().contains(before.left(3)), qPrintable(edit->text()));
    }

    void checksRefuseInEachKindsOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("exercise");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("focus");
        // Empty for rows that only change the dates or exercise; otherwise a field name and the
        // value typed over the valid entry.
        QTest::addColumn<QString>("other");  // "field=value" typed over the valid entry
        const int excl = int(Icon::Exclamation), crit = int(Icon::Critical);
        const QString hint = u"\n(Informar o ano da data com quatro dígitos)"_s;
        QTest::newRow("9 no exercise") << "9" << "" << "" << "15/03/2011" << "Favor informar o Exercício" << excl << "TxtExercicio" << QString();
        // Kind "8" is given a single blank as exercise, and its message ends with a period where
        // kind "9"'s does not.
        QTest::newRow("8 no exercise") << "8" << " " << "" << "15/03/2011" << "Favor informar o Exercício." << excl << "TxtExercicio" << QString();
        QTest::newRow("letters") << "9" << "ABCD" << "" << "15/03/2011" << "Informe um Exercício válido." << crit << "TxtExercicio" << QString();
        // Exercises before 2010 are refused, even when the end date agrees with them.
        QTest::newRow("2009") << "8" << "2009" << "" << "15/03/2009"
                              << "Não há necessidade de informar baixas anteriores ao exercício de 2010." << crit << "TxtExercicio" << QString();
        // Exercise 2011 against an end date in 2012; the focus goes to the kind's own end-date
        // field.
        QTest::newRow("9 year differs") << "9" << "2011" << "" << "15/03/2012" << "O Exercício  deve ser o mesmo da Data da Baixa" << crit << "MskDemissao" << QString();
        QTest::newRow("8 year differs") << "8" << "2011" << "" << "15/03/2012" << "O Exercício  deve ser o mesmo da Data da Baixa" << crit << "MskDemissaoTDet" << QString();
        // A missing or impossible end date adds the hint about four-digit years to the message.
        QTest::newRow("9 no end") << "9" << "2011" << "" << "" << u"'Data da Baixa' precisa ser preenchida."_s + hint << excl << "MskDemissao" << QString();
        QTest::newRow("8 no end") << "8" << "2011" << "" << "" << u"'Data da Baixa' precisa ser preenchida"_s + hint << excl << "MskDemissaoTDet" << QString();
        QTest::newRow("9 no such day") << "9" << "2011" << "" << "31/02/2011" << u"'Data da Baixa' está incorreta"_s + hint << crit << "MskDemissao" << QString();
        QTest::newRow("8 no such day") << "8" << "2011" << "" << "31/02/2011" << u"'Data da Baixa' está incorreta."_s + hint << crit << "MskDemissaoTDet" << QString();
        // Refused, and without the hint, unlike the impossible day above.
        QTest::newRow("9 out of range") << "9" << "2100" << "" << "01/01/2100" << "'Data da Baixa' está incorreta" << crit << "MskDemissao" << QString();
        QTest::newRow("9 bad start") << "9" << "2011" << "31/02/2005" << "15/03/2011" << "'Data da Admissão' está incorreta." << crit << "MskAdmissao" << QString();
        QTest::newRow("8 start no such day") << "8" << "2011" << "29/02/2011" << "15/03/2011"
                                             << "Data 'Vigência do Contrato (Início)' está incorreta." << crit << "MskVigenciaDe" << QString();
        // A start date whose mask is only partly typed counts as incorrect.
        QTest::newRow("9 start half typed") << "9" << "2011" << "01/02/20__" << "15/03/2011"
                                            << "'Data da Admissão' está incorreta." << crit << "MskAdmissao" << QString();
        QTest::newRow("9 start after end") << "9" << "2011" << "16/03/2011" << "15/03/2011"
                                           << "'Data da Baixa' deve ser posterior da 'Data de Admissão'." << crit << "MskAdmissao" << QString();
        QTest::newRow("8 start after end") << "8" << "2011" << "16/03/2011" << "15/03/2011"
                                           << "'Data da Baixa' deve ser igual ou posterior da 'Data de início da Vigência'" << crit
                                           << "MskDemissaoTDet" << QString();
        const int info = int(Icon::Information);
        QTest::newRow("9 no name") << "9" << "2011" << "" << "15/03/2011" << "Favor informar Nome do Funcionário." << excl
                                   << "TxtNome" << "TxtNome= ";
        QTest::newRow("9 no PIS/PASEP") << "9" << "2011" << "" << "15/03/2011" << "Pis/Pasep precisa ser preenchido." << excl
                                        << "TxtDocumento" << "TxtDocumento=00000000000";
        QTest::newRow("9 PIS/PASEP short") << "9" << "2011" << "" << "15/03/2011" << "PIS/PASEP informado incorretamente."
                                           << info << "TxtDocumento" << "TxtDocumento=1000000000";
        QTest::newRow("9 PIS/PASEP check digit") << "9" << "2011" << "" << "15/03/2011" << "PIS/PASEP não confere." << crit
                                                 << "TxtDocumento" << "TxtDocumento=10000000017";
        QTest::newRow("9 no post") << "9" << "2011" << "" << "15/03/2011" << "Favor informar o Cargo" << excl << "txtCargo"
                                   << "txtCargo= ";
        QTest::newRow("9 no preparer") << "9" << "2011" << "" << "15/03/2011" << "Favor informar o Elaborador" << excl
                                       << "txtElaborador" << "txtElaborador=";
        QTest::newRow("9 no responsible") << "9" << "2011" << "" << "15/03/2011" << "Favor informar o Responsável" << excl
                                          << "TxtResponsavel" << "TxtResponsavel=  ";
        QTest::newRow("8 no function") << "8" << "2011" << "" << "15/03/2011" << "Favor informar a Funcão." << excl
                                       << "txtFuncao" << "txtFuncao=";
    }
    void checksRefuseInEachKindsOrder()
    {
        QFETCH(QString, kind);
        QFETCH(QString, exercise);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(QString, focus);
        QFETCH(QString, other);
        open(kind);
        press(Qt::Key_F2);
        // The valid entry comes first, so each row changes only the fields it names and the
        // intended check is the one that fails.
        fillValid();
        set(u"TxtExercicio"_s, exercise);
        set(m_w->kind().startField, start);
        set(m_w->kind().endField, end);
        if (!other.isEmpty())
            set(other.section(u'=', 0, 0), other.section(u'=', 1));
        // Registered before F2, so the scripted box expects exactly this text.
        m_services.messages.expect(message);
        press(Qt::Key_F2);
        QCOMPARE(last().title, u"Atenção"_s);
        QCOMPARE(int(last().icon), icon);
        QCOMPARE(focused(), focus);
        QVERIFY(m_w->isEditing());
        // The count stays 0: a refused entry writes nothing.
        QCOMPARE(tfix::count(u"SELECT count(*) FROM Itens"), 0);
    }

    // A start date on the day of the termination passes, and so does any real day before it,
    // 1950 or not; an empty one is stored as NULL.
    void datesThatPass_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QVariant>("stored");
        // A start date on the day of the termination is stored as "2011-03-15" for "15/03/2011".
        QTest::newRow("9 same day") << "9" << "15/03/2011" << QVariant(u"2011-03-15"_s);
        QTest::newRow("8 same day") << "8" << "15/03/2011" << QVariant(u"2011-03-15"_s);
        // An empty start date stores NULL, which reads back as an invalid QVariant.
        QTest::newRow("9 none") << "9" << "" << QVariant();
        QTest::newRow("8 before 1950") << "8" << "31/12/1949" << QVariant(u"1949-12-31"_s);
        QTest::newRow("9 before 1950") << "9" << "01/01/1900" << QVariant(u"1900-01-01"_s);
    }
    void datesThatPass()
    {
        QFETCH(QString, kind);
        QFETCH(QString, start);
        QFETCH(QVariant, stored);
        open(kind);
        press(Qt::Key_F2);
        fillValid();
        set(m_w->kind().startField, start);
        press(Qt::Key_F2);
        // The only Itens row of the test, whose DataUm column holds the start date.
        QCOMPARE(state().db().query(u"SELECT DataUm FROM Itens").first().value(u"DataUm"), stored);
    }

    // A declared exercise takes no termination of its kind; the other kind is not blocked.
    void aDeclarationBlocksItsKindOnly()
    {
        // A kind "9" declaration of exercise 2011.
        addDeclaration(Body, 1, u"9"_s, u"2011"_s);
        // open() replaces the window on each pass, so both kinds run against the same declaration.
        for (const QString &kind : {u"9"_s, u"8"_s}) {
            open(kind);
            press(Qt::Key_F2);
            // The name is left empty: kind "9" refuses the declared exercise before it looks at
            // the name, while kind "8" reaches the name check.
            fillValid(QString());
            m_services.messages.expect(kind == u"9" ? u"Já existe uma planilha de baixa vazia para o exercício informado"_s
                                                    : u"Favor informar Nome do Funcionário."_s);
            press(Qt::Key_F2);
            QCOMPARE(focused(), kind == u"9" ? u"TxtExercicio"_s : u"TxtNome"_s);
        }
    }

    // Kind "8" asks about a PIS/PASEP held anywhere before it checks the function; "9" never asks.
    void duplicatePisQuestion_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("focus");
        const QString question = u"Pis/Pasep já cadastrado. Confirma a inclusão mesmo assim ?"_s;
        QTest::newRow("8 OK") << "8" << int(Answer::Ok) << QStringList{question, u"Favor informar a Funcão."_s} << "txtFuncao";
        QTest::newRow("8 Cancel") << "8" << int(Answer::Cancel) << QStringList{question} << "TxtDocumento";
        QTest::newRow("9") << "9" << int(Answer::Ok)
                           << QStringList{u"'Data da Baixa' precisa ser preenchida.\n(Informar o ano da data com quatro dígitos)"_s}
                           << "MskDemissao";
    }
    void duplicatePisQuestion()
    {
        QFETCH(QString, kind);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(QString, focus);
        // The same PIS/PASEP already stored under another body and another kind, which kind "8"
        // still counts as taken.
        addSheet(OtherBody, 1, u"1"_s, u"2011"_s, u"PROFESSOR"_s);
        addTermination(OtherBody, 1, 1, u"ANA"_s, PisA, QString());
        open(kind);
        press(Qt::Key_F2);
        // The post and the end date are then emptied, so each row shows which check follows the
        // question.
        fillValid(u"ANA"_s, PisA);
        set(m_w->kind().postField, QString());
        set(m_w->kind().endField, QString());
        // The first message carries the answer the scripted box gives; any later ones are expected
        // with no particular answer.
        m_services.messages.expect(messages[0], Answer(answer));
        for (const QString &m : messages.mid(1))
            m_services.messages.expect(m);
        press(Qt::Key_F2);
        // Only rows whose first message is the PIS/PASEP question check its title, icon and
        // default button.
        if (messages.size() > 0 && messages[0].startsWith(u"Pis")) {
            QCOMPARE(m_services.messages.shown.first().title, u"Duplicidade de PIS/PASEP"_s);
            QCOMPARE(m_services.messages.shown.first().icon, Icon::Question);
            QCOMPARE(m_services.messages.shown.first().defaultButton, 1);
        }
        QCOMPARE(focused(), focus);
    }

    // The first termination creates the worksheet above the body's highest code; the next of
    // the same exercise, post and number joins it, the post's blanks and its own preparer aside.
    void filingUnderTheWorksheetOfTheEntry()
    {
        // The body's highest worksheet code is 5, so the new worksheet must get 6.
        addSheet(Body, 5, u"1"_s, u"2015"_s, QString());
        open(u"9"_s);
        press(Qt::Key_F2);
        fillValid(u"ANA"_s, PisA);
        press(Qt::Key_F2);
        QCOMPARE(m_services.messages.shown.size(), 0);
        Record sheet = state().db().query(u"SELECT * FROM Planilhas WHERE CodigoPlanilha = 6").first();
        QCOMPARE(sheet.text(u"ModeloPlanilha"), u"9"_s);
        QCOMPARE(sheet.text(u"Demissao"), u"SIM"_s);
        QCOMPARE(sheet.text(u"Exercicio"), u"2011"_s);
        // fillValid leaves the start date empty, so DataUm is NULL.
        QVERIFY(state().db().query(u"SELECT DataUm FROM Itens WHERE CodigoPlanilha = 6 AND CodigoItem = 1").first().isNull(u"DataUm"));
        QCOMPARE(state().CodigoPlanilhaAtual, 6);
        QCOMPARE(state().CodigoItemAtual, 1);
        // Ready for the next person of the same worksheet.
        QVERIFY(m_w->isEditing());
        QCOMPARE(focused(), u"TxtNome"_s);
        QCOMPARE(field(u"TxtNome"_s), QString());
        QCOMPARE(field(u"TxtDocumento"_s), QString());
        QCOMPARE(field(u"MskDemissao"_s), Blank);
        QCOMPARE(field(u"txtCargo"_s), u"PROFESSOR"_s);
        QCOMPARE(column(0), QStringList{u"ANA"_s});
        QCOMPARE(current(), 0);

        set(u"TxtNome"_s, u"BRUNO"_s);
        set(u"TxtDocumento"_s, PisB);
        set(u"MskDemissao"_s, u"20/05/2011"_s);
        set(u"txtCargo"_s, u"PROFESSOR "_s);
        set(u"txtElaborador"_s, u"OUTRO"_s);
        press(Qt::Key_F2);
        // Two worksheets for the body: the existing 5 and the new 6.
        QCOMPARE(tfix::count(u"SELECT count(*) FROM Planilhas WHERE CodigoOrgao = ?", {Body}), 2);
        QCOMPARE(tfix::count(u"SELECT count(*) FROM Itens WHERE CodigoPlanilha = 6 AND CodigoItem = 2"), 1);
        QCOMPARE(state().db().query(u"SELECT Elaborador FROM Planilhas WHERE CodigoPlanilha = 6").first().text(u"Elaborador"),
                 u"ANA"_s);
        // The new termination becomes the current row, index 1 after ANA.
        QCOMPARE(current(), 1);

        // A number with quotes is text like any other.
        set(u"TxtNome"_s, u"CARLA"_s);
        set(u"TxtDocumento"_s, PisC);
        set(u"MskDemissao"_s, u"20/05/2011"_s);
        set(u"txtSelecao"_s, u"01/2010' OR 'X"_s);
        press(Qt::Key_F2);
        QCOMPARE(state().db().query(u"SELECT NumeroConcursoSelecao FROM Planilhas WHERE CodigoPlanilha = 7").first().text(u"NumeroConcursoSelecao"),
                 u"01/2010' OR 'X"_s);
    }

    // A failed write writes nothing and shows one message: the list is not read again, which
    // under another program's lock would fail a second time.
    void aFailedWriteWritesNothingAndShowsTheFailureOnce_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("message");
        // A refused insert shows the DuplicateKey code followed by " - falha"; a lock shows the
        // Locked code, matched by prefix since the description follows.
        const QString refused = QString::number(err::DuplicateKey) + u" - falha"_s;
        const QString locked = QString::number(err::Locked) + u" - "_s;
        QTest::newRow("new, refused") << "new" << "trigger" << refused;
        QTest::newRow("new, locked") << "new" << "lock" << locked;
        QTest::newRow("change, locked") << "change" << "lock" << locked;
        QTest::newRow("deletion, locked") << "delete" << "lock" << locked;
    }
    void aFailedWriteWritesNothingAndShowsTheFailureOnce()
    {
        QFETCH(QString, command);
        QFETCH(QString, cause);
        QFETCH(QString, message);
        addSheet(Body, 1, u"8"_s, u"2011"_s, u"VIGIA"_s);
        addTermination(Body, 1, 1, u"BIA"_s, PisB, u"15/03/2011"_s);
        // Makes inserts into Itens fail, for the refused case.
        if (cause == u"trigger")
            failWrites("Itens", "INSERT");
        open(u"8"_s);
        if (command == u"new") {
            press(Qt::Key_F2);
            fillValid();
        } else if (command == u"change") {
            press(Qt::Key_F3);
            set(u"TxtNome"_s, u"ANA"_s);
        }
        std::unique_ptr<Database> other;
        if (cause == u"lock") {
            // A second connection holds an exclusive transaction, so every write and read of the
            // window fails with the lock.
            other = Database::open(state().db().path());
            other->executeScript(u"BEGIN EXCLUSIVE;");
        }
        // A deletion asks first, so its confirmation comes before the failure message.
        if (command == u"delete")
            m_services.messages.expect(Confirma, Answer::Yes);
        // startingWith matches the message by its prefix alone.
        m_services.messages.expect(message).startingWith();
        press(command == u"delete" ? Qt::Key_F4 : Qt::Key_F2);
        // The lock is released before the checks below read the database.
        other.reset();
        // One failure message, plus the confirmation for a deletion.
        QCOMPARE(m_services.messages.shown.size(), command == u"delete" ? 2 : 1);
        QCOMPARE(last().icon, Icon::None);
        QCOMPARE(last().title, appTitle());
        // Nothing was written: one worksheet, BIA's name, and a list that still shows BIA without
        // having been read again.
        QCOMPARE(tfix::count(u"SELECT count(*) FROM Planilhas"), 1);
        QCOMPARE(state().db().query(u"SELECT Nome FROM Itens").first().text(u"Nome"), u"BIA"_s);
        QCOMPARE(column(0), QStringList{u"BIA"_s});
        // An inclusion or change stays open with the typed name, so OK can be pressed again.
        QCOMPARE(m_w->isEditing(), command != u"delete");
        if (command != u"delete")
            QCOMPARE(field(u"TxtNome"_s), u"ANA"_s);
    }

    // An opening that cannot read, and a print without a report output: number and description,
    // and the window goes on.
    void failuresShowNumberAndDescription()
    {
        // Renaming the table makes the opening read fail with a DbError.
        state().db().execute(u"ALTER TABLE Itens RENAME TO ItensAntigos");
        QString expected;
        // The expected text is built from the same failing call, "code - description", so the test
        // does not depend on the database's wording.
        try {
            terminations::listTerminations(state().db(), Body, u"9"_s);
        } catch (const DbError &e) {
            expected = QString::number(e.code()) + u" - "_s + e.description();
        }
        QVERIFY(!expected.isEmpty());
        m_services.messages.expect(expected);
        open(u"9"_s);
        QCOMPARE(last().icon, Icon::None);
        QCOMPARE(last().title, appTitle());
        // After the failed opening, Imprimir and Alterar stay disabled and no tips are set.
        QVERIFY(!enabled(u"CmdImprimir"_s) && !enabled(u"CmdAlterar"_s));
        QVERIFY(get(u"TxtNome"_s)->toolTip().isEmpty());
        m_w.reset();

        // The table comes back under its name for the printing part.
        state().db().execute(u"ALTER TABLE ItensAntigos RENAME TO Itens");
        addSheet(Body, 1, u"9"_s, u"2011"_s, u"PROFESSOR"_s);
        addTermination(Body, 1, 1, u"ANA"_s, PisA, u"15/03/2011"_s);
        open(u"9"_s);
        ReportOutput *reports = services().reports;
        // No report output, so printing fails; the old output is put back after F5.
        services().reports = nullptr;
        // When the exercise dialog appears, its first exercise is ticked and Return confirms it.
        whenModal(u"frmSelExercicio"_s, [](QWidget *d) {
            auto *exercises = d->findChild<QListWidget *>(u"List1"_s);
            exercises->item(0)->setCheckState(Qt::Checked);
            QTest::keyClick(exercises, Qt::Key_Return);
        });
        m_services.messages.expect(u"20500 - O gerador de relatórios não está disponível."_s);
        press(Qt::Key_F5);
        services().reports = reports;
        QCOMPARE(last().icon, Icon::None);
        QVERIFY(m_w->isVisible());
    }

    // A change rewrites its row and the worksheet it shares with other rows, which show the new
    // post too and keep their own person: every row shows what the file holds, without a read
    // of the list. A termination gone behind the window is told and the list read again.
    void changeRewritesTheRowOrFindsItGone()
    {
        addSheet(Body, 1, u"9"_s, u"2011"_s, u"PROFESSOR"_s);
        addTermination(Body, 1, 1, u"ANA"_s, PisA, u"15/03/2011"_s);
        addTermination(Body, 1, 2, u"BRUNO"_s, PisB, u"15/04/2011"_s, u"01/02/2005"_s);
        addTermination(Body, 1, 3, u"CARLA"_s, PisC, u"15/05/2011"_s);
        // Each observation differs by name, so a value written to the wrong row would show.
        state().db().execute(u"UPDATE Itens SET Observacao = 'OBS ' || Nome");
        open(u"9"_s);
        press(Qt::Key_F3);
        QCOMPARE(m_w->modo(), u"A"_s);
        set(u"TxtNome"_s, u"ANA MARIA"_s);
        set(u"TxtDocumento"_s, test::PisD);
        set(u"MskDemissao"_s, u"16/03/2011"_s);
        set(u"TxtObservacao"_s, u"OUTRA OBS"_s);
        set(u"txtCargo"_s, u" MESTRE "_s);
        press(Qt::Key_F2);
        QVERIFY(!m_w->isEditing());
        QCOMPARE(field(u"TxtNome"_s), u"ANA MARIA"_s);
        QCOMPARE(column(TerminationModel::Cargo), (QStringList{u"MESTRE"_s, u"MESTRE"_s, u"MESTRE"_s}));
        QCOMPARE(state().db().query(u"SELECT CargoFuncao FROM Planilhas").first().text(u"CargoFuncao"), u"MESTRE"_s);
        QCOMPARE(column(0), (QStringList{u"ANA MARIA"_s, u"BRUNO"_s, u"CARLA"_s}));
        // The list matches a fresh read, although the window did not read the list again.
        QCOMPARE(listedRows(), storedRows(u"9"_s));

        // The second row, deleted behind the window.
        list()->setFocus();
        press(Qt::Key_Down);
        state().db().execute(u"DELETE FROM Itens WHERE CodigoItem = 2");
        press(Qt::Key_F3);
        set(u"TxtNome"_s, u"OUTRA"_s);
        m_services.messages.expect(u"Registro não localizado."_s);
        // OK on the vanished row says "Registro não localizado.", leaves editing and reads the
        // list again, which now lacks BRUNO.
        press(Qt::Key_F2);
        QVERIFY(!m_w->isEditing());
        QCOMPARE(column(0), (QStringList{u"ANA MARIA"_s, u"CARLA"_s}));
        // OUTRA was never written anywhere.
        QCOMPARE(tfix::count(u"SELECT count(*) FROM Itens WHERE Nome = 'OUTRA'"), 0);
        QCOMPARE(listedRows(), storedRows(u"9"_s));
    }

    // What comes into a field other than by typing, here through the accessibility interface,
    // meets the field's rule and is saved within its column; stored values the rule would not
    // let in are shown and saved back as they are, a name's blanks around trimmed as its field is
    // left.
    void textComesInUnderTheFieldsRule_data() { addKindRows(); }
    void textComesInUnderTheFieldsRule()
    {
        QFETCH(QString, kind);
        // The seventh argument is the worksheet's preparer, mixed-case here, which must be shown
        // and kept as stored.
        addSheet(Body, 1, kind, u"2011"_s, u"PROFESSOR"_s, u"01/2010"_s, u"Ana Maria Jr."_s);
        addTermination(Body, 1, 1, u" Bia Souza Jr. "_s, PisA, u"15/03/2011"_s);
        open(kind);
        const auto stored = [](const char16_t *sql) { return state().db().query(sql).first().at(0).toString(); };
        press(Qt::Key_F3);
        // The stored name is shown with its blanks around, as it is.
        QCOMPARE(field(u"TxtNome"_s), u" Bia Souza Jr. "_s);
        QCOMPARE(field(u"txtElaborador"_s), u"Ana Maria Jr."_s);
        get(u"TxtNome"_s)->setFocus();
        QTRY_VERIFY(get(u"TxtNome"_s)->hasFocus());
        get(u"CmdOK"_s)->setFocus();
        QTRY_COMPARE(field(u"TxtNome"_s), u"Bia Souza Jr."_s);
        press(Qt::Key_F2);
        QVERIFY(!m_w->isEditing());
        QCOMPARE(stored(u"SELECT Nome FROM Itens"), u"Bia Souza Jr."_s);
        // The preparer is saved back in its stored case.
        QCOMPARE(stored(u"SELECT Elaborador FROM Planilhas"), u"Ana Maria Jr."_s);

        press(Qt::Key_F3);
        // 50 'a', a right-to-left override and 52 'b' come in past the keyboard; they are saved in
        // capitals, without the control character, cut to 60: 50 'A' and 10 'B'.
        test::setTextAccessibly(get(u"TxtNome"_s), QString(50, u'a') + QChar(0x202E) + QString(52, u'b'));
        // "obs; " followed by the override and "aqui" is saved as "OBS AQUI": capitals, with the
        // semicolon and the control character left out.
        test::insertTextAccessibly(get(u"TxtObservacao"_s), 0, u"obs; \u202Eaqui"_s);
        press(Qt::Key_F2);
        QVERIFY(!m_w->isEditing());
        QCOMPARE(stored(u"SELECT Nome FROM Itens"), QString(50, u'A') + QString(10, u'B'));
        QCOMPARE(stored(u"SELECT Observacao FROM Itens"), u"OBS AQUI"_s);
        QCOMPARE(column(0), QStringList{QString(50, u'A') + QString(10, u'B')});
    }

    // A stored name longer than its column (another program wrote it) is shown whole and saved
    // back, its accents composed with their letters, cut to the column before a whole character:
    // never a letter without its accent or half of a character of two halves.
    void aStoredNameLongerThanItsColumnIsSavedCut_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("saved");
        // 59 letters, one short of the 60 the name column takes, as the first row shows with 70
        // 'M' cut to 60.
        const QString a59(59, u'A');
        QTest::newRow("9, plain letters") << u"9"_s << QString(70, u'M') << QString(60, u'M');
        // A character of two halves at place 60 would be split, so the cut falls before it,
        // leaving 59.
        QTest::newRow("8, a character of two halves at the last place") << u"8"_s << a59 + u"\U0001D11EB"_s << a59;
        // The Q with its combining accent stays two characters, so the pair cannot fit at place 60
        // and is dropped whole.
        QTest::newRow("9, a letter and its accent at the last place") << u"9"_s << a59 + u"Q\u0301B"_s << a59;
        // Composed, the accented letter takes one place: it fits.
        QTest::newRow("9, an accented letter at the last place, composed")
            << u"9"_s << a59 + u"E\u0301B"_s << a59 + u"É"_s;
    }
    void aStoredNameLongerThanItsColumnIsSavedCut()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, saved);
        addSheet(Body, 1, kind, u"2011"_s, u"PROFESSOR"_s);
        addTermination(Body, 1, 1, name, PisA, u"15/03/2011"_s);
        open(kind);
        press(Qt::Key_F3);
        QCOMPARE(field(u"TxtNome"_s), name);
        press(Qt::Key_F2);
        QVERIFY(!m_w->isEditing());
        QCOMPARE(state().db().query(u"SELECT Nome FROM Itens").first().text(u"Nome"), saved);
        QCOMPARE(column(0), QStringList{saved});
    }

    void deletionAsksThenRefillsOrEmpties()
    {
        addSheet(Body, 1, u"9"_s, u"2011"_s, u"PROFESSOR"_s);
        addTermination(Body, 1, 1, u"ANA"_s, PisA, u"15/03/2011"_s);
        addTermination(Body, 1, 2, u"BRUNO"_s, PisB, u"15/04/2011"_s);
        addDeclaration(Body, 2, u"9"_s, u"2012"_s);
        open(u"9"_s);
        list()->setFocus();
        // Answering No deletes nothing, and all three rows stay.
        m_services.messages.expect(Confirma, Answer::No);
        press(Qt::Key_F4);
        QCOMPARE(last().icon, Icon::Question);
        QCOMPARE(last().buttons, Buttons::YesNo);
        QCOMPARE(m_w->model()->rowCount(), 3);

        // Down moves to BRUNO, which alone is selected for the deletion.
        press(Qt::Key_Down);  // BRUNO alone selected
        m_services.messages.expect(Confirma, Answer::Yes);
        press(Qt::Key_F4);
        // ANA and the declaration row, which has no name, remain; the first row becomes current.
        QCOMPARE(column(0), (QStringList{u"ANA"_s, QString()}));
        QCOMPARE(current(), 0);
        QCOMPARE(field(u"TxtNome"_s), u"ANA"_s);

        // With every row selected, both worksheets go, and the panel empties.
        list()->selectAll();
        m_services.messages.expect(Confirma, Answer::Yes);
        press(Qt::Key_F4);
        QCOMPARE(m_w->model()->rowCount(), 0);
        QCOMPARE(tfix::count(u"SELECT count(*) FROM Planilhas"), 0);
        QCOMPARE(field(u"MskDemissao"_s), Blank);
        QCOMPARE(field(u"MskAdmissao"_s), Blank);
        QCOMPARE(field(u"txtCargo"_s), QString());
        // With the list empty, Incluir and Imprimir stay enabled, while Alterar and Excluir do
        // not.
        QVERIFY(enabled(u"CmdIncluir"_s) && enabled(u"CmdImprimir"_s));
        QVERIFY(!enabled(u"CmdAlterar"_s) && !enabled(u"CmdExcluir"_s));
        QCOMPARE(get<QAbstractButton>(u"CmdImprimir"_s)->text(), u"F5 - I&mprimir..."_s);
    }

    // A deletion that went in while its list cannot be read again (another program took the
    // working file right after it) says so once and takes out the deleted row alone, the first
    // row current and shown. The list is read again at the window's next activation, and the
    // window deletes as before once the other program let go.
    void aDeletionWhoseListCannotBeReadAgainKeepsTheRest_data() { addKindRows(); }
    void aDeletionWhoseListCannotBeReadAgainKeepsTheRest()
    {
        QFETCH(QString, kind);
        addSheet(Body, 1, kind, u"2011"_s, u"PROFESSOR"_s);
        addTermination(Body, 1, 1, u"ANA"_s, PisA, u"15/03/2011"_s);
        addTermination(Body, 1, 2, u"BRUNO"_s, PisB, u"15/04/2011"_s);
        addTermination(Body, 1, 3, u"CAIO"_s, PisC, u"15/05/2011"_s);
        // Each refused read waits for the lock a moment only.
        state().db().executeScript(u"PRAGMA busy_timeout = 50;");
        open(kind);
        list()->setFocus();
        press(Qt::Key_Down);  // BRUNO alone selected
        {
            // Holds the file right after the deletion, so the window's read of the list again
            // fails; leaving the scope releases it.
            test::LockAfterDeletion lock(state().db(), state().db().path());
            m_services.messages.expect(Confirma, Answer::Yes);
            // One lock message, matched by the prefix of its code.
            m_services.messages.expect(QString::number(err::Locked) + u" - "_s).startingWith();
            press(Qt::Key_F4);
            QVERIFY(lock.taken());
            // Only BRUNO's row goes out of the list; ANA is current and shown.
            QCOMPARE(column(0), (QStringList{u"ANA"_s, u"CAIO"_s}));
            QCOMPARE(current(), 0);
            QCOMPARE(field(u"TxtNome"_s), u"ANA"_s);
        }
        QCOMPARE(tfix::count(u"SELECT count(*) FROM Itens"), 2);

        // Another program adds a termination meanwhile: the next activation reads the list.
        addTermination(Body, 1, 4, u"DORA"_s, PisB, u"15/06/2011"_s);
        QWidget elsewhere;
        elsewhere.show();
        // Activating another window and then this one makes the window read its list again.
        QVERIFY(test::activate(&elsewhere));
        QVERIFY(test::activate(m_w.get()));
        QCOMPARE(column(0), (QStringList{u"ANA"_s, u"CAIO"_s, u"DORA"_s}));
        list()->setFocus();
        // ANA, the current row, is deleted once the file is free.
        m_services.messages.expect(Confirma, Answer::Yes);
        press(Qt::Key_F4);
        QCOMPARE(column(0), (QStringList{u"CAIO"_s, u"DORA"_s}));
        QCOMPARE(tfix::count(u"SELECT count(*) FROM Itens"), 2);
        // Two confirmations and the single lock message.
        QCOMPARE(m_services.messages.shown.size(), 3);
    }

    // A change writes the termination it began on, and the list shows it at once, the other
    // terminations of its worksheet with the worksheet's new post: BRUNO deleted while the list
    // cannot be read again, DORA then changed and the window activated again during the change,
    // which reads nothing until the change ends. Under a lasting lock a change is refused and
    // stays open; OK once the other program let go writes the termination it began on.
    void aChangeWritesTheTerminationItBeganOn_data() { addKindRows(); }
    void aChangeWritesTheTerminationItBeganOn()
    {
        QFETCH(QString, kind);
        addSheet(Body, 1, kind, u"2011"_s, u"PROFESSOR"_s);
        addTermination(Body, 1, 1, u"ANA"_s, PisA, u"15/03/2011"_s);
        addTermination(Body, 1, 2, u"BRUNO"_s, PisB, u"15/04/2011"_s);
        addSheet(Body, 2, kind, u"2011"_s, u"MESTRE"_s, u"02/2010"_s);
        addTermination(Body, 2, 1, u"CAIO"_s, PisC, u"15/05/2011"_s, u"01/02/2005"_s);
        addTermination(Body, 2, 2, u"DORA"_s, PisB, u"15/06/2011"_s, u"01/03/2005"_s);
        state().db().execute(u"UPDATE Itens SET Observacao = 'OBS ' || Nome");
        // Reads refused by the lock fail after 50 ms.
        state().db().executeScript(u"PRAGMA busy_timeout = 50;");
        const QString locked = QString::number(err::Locked) + u" - "_s;
        const TerminationKind &k = kindOf(kind);
        open(kind);
        // Every row shows what the file holds.
        auto listedAsStored = [this, &kind] { return listedRows() == storedRows(kind); };
        // The current row's worksheet and item code, e.g. "2/2" for DORA, so tests check which
        // termination is current after the list changes.
        auto currentKey = [this]() -> QString {
            const TerminationModel::Row &r = m_w->model()->rowAt(current());
            return QString::number(r.worksheet) + u'/' + QString::number(r.item);
        };
        list()->setFocus();
        press(Qt::Key_Down);  // BRUNO
        {
            test::LockAfterDeletion lock(state().db(), state().db().path());
            m_services.messages.expect(Confirma, Answer::Yes);
            m_services.messages.expect(locked).startingWith();
            press(Qt::Key_F4);
            QVERIFY(lock.taken());
        }
        // The stored state after BRUNO's deletion, the base for the expected entries below.
        QStringList stored = terminationsAsStored(kind);
        // After the deletion the rows are ANA 1/1, CAIO 2/1 and DORA 2/2, so index 2 is DORA.
        test::selectRow(list(), 2);
        QCOMPARE(field(u"TxtNome"_s), u"DORA"_s);
        press(Qt::Key_F3);
        set(u"TxtNome"_s, u"NOVO NOME"_s);
        set(u"TxtDocumento"_s, test::PisD);
        set(k.postField, u"DIRETOR"_s);
        QWidget elsewhere;
        elsewhere.show();
        QVERIFY(test::activate(&elsewhere));
        // Activating the window during a change reads nothing, so the typed name survives.
        QVERIFY(test::activate(m_w.get()));
        QCOMPARE(field(u"TxtNome"_s), u"NOVO NOME"_s);
        press(Qt::Key_F2);
        QVERIFY(!m_w->isEditing());
        // DORA's name and PIS/PASEP change, and the new post goes to both terminations of
        // worksheet 2 through the worksheet's shared column.
        stored = withValues(stored, u"2/2"_s, Values{{u"Nome"_s, u"NOVO NOME"_s}, {u"NumeroDocumento"_s, test::PisD}});
        for (const QString &key : {u"2/1"_s, u"2/2"_s})
            stored = withValues(stored, key, Values{{u"CargoFuncao"_s, u"DIRETOR"_s}});
        QCOMPARE(terminationsAsStored(kind), stored);
        QVERIFY(listedAsStored());
        // The changed termination stays current.
        QCOMPARE(currentKey(), u"2/2"_s);

        auto other = Database::open(state().db().path());
        // A lasting lock from a second connection, released by the ROLLBACK below.
        other->executeScript(u"BEGIN EXCLUSIVE;");
        test::selectRow(list(), 0);
        press(Qt::Key_F3);
        set(u"TxtNome"_s, u"OUTRO NOME"_s);
        m_services.messages.expect(locked).startingWith();
        // OK under the lock shows the lock message and leaves the change open.
        press(Qt::Key_F2);
        QVERIFY(m_w->isEditing());
        QVERIFY(test::activate(&elsewhere));
        // An activation while the change is open reads nothing, so it cannot move the change to
        // another row.
        QVERIFY(test::activate(m_w.get()));
        other->executeScript(u"ROLLBACK;");
        // With the lock gone, OK writes ANA, the termination the change began on.
        press(Qt::Key_F2);
        QVERIFY(!m_w->isEditing());
        QCOMPARE(terminationsAsStored(kind), withValues(stored, u"1/1"_s, Values{{u"Nome"_s, u"OUTRO NOME"_s}}));
        QVERIFY(listedAsStored());
        QCOMPARE(currentKey(), u"1/1"_s);
        // The deletion's confirmation and two lock messages.
        QCOMPARE(m_services.messages.shown.size(), 3);
    }

    void headerClicksSortAscendingFirst()
    {
        addSheet(Body, 1, u"9"_s, u"2011"_s, u"PROFESSOR"_s);
        addTermination(Body, 1, 1, u"CARLA"_s, PisA, u"15/03/2011"_s);
        addTermination(Body, 1, 2, u"ANA"_s, PisB, u"01/12/2011"_s);
        addTermination(Body, 1, 3, u"BRUNO"_s, PisC, u"20/05/2011"_s);
        open(u"9"_s);
        // The first click on a heading sorts ascending.
        clickHeader(TerminationModel::Nome);
        QCOMPARE(column(0), (QStringList{u"ANA"_s, u"BRUNO"_s, u"CARLA"_s}));
        // The panel keeps CARLA, and the current index follows CARLA to its new row.
        QCOMPARE(field(u"TxtNome"_s), u"CARLA"_s);  // the panel stays
        QCOMPARE(list()->currentIndex().data().toString(), u"CARLA"_s);
        clickHeader(TerminationModel::Nome);
        QCOMPARE(column(0), (QStringList{u"CARLA"_s, u"BRUNO"_s, u"ANA"_s}));
        // Sorted as text, "01/12/2011" comes before "15/03/2011" and "20/05/2011", giving ANA,
        // CARLA, BRUNO.
        clickHeader(TerminationModel::Baixa);  // dates sort by their text
        QCOMPARE(column(0), (QStringList{u"ANA"_s, u"CARLA"_s, u"BRUNO"_s}));
    }

    void printingTheMarkedExercises_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reportTemplate");
        QTest::addColumn<QString>("formula");
        QTest::newRow("8") << "8" << "vkrtempobaixa.rpt"
                           << "{Planilhas.CodigoOrgao} = '0000000001' AND {Planilhas.ModeloPlanilha} = '8' And {Planilhas.Exercicio} In ['2010', '2011']";
        QTest::newRow("9") << "9" << "vkrconcubaixa.rpt"
                           << "{Planilhas.CodigoOrgao} = '0000000001' AND {Planilhas.ModeloPlanilha} = '9' And  {Planilhas.Exercicio} In ['2010', '2011']";
    }
    void printingTheMarkedExercises()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reportTemplate);
        QFETCH(QString, formula);
        addSheet(Body, 1, kind, u"2011"_s, u"PROFESSOR"_s);
        addTermination(Body, 1, 1, u"ANA"_s, PisA, u"15/03/2011"_s);
        // A declaration's exercise is offered for printing too.
        addDeclaration(Body, 2, kind, u"2010"_s);
        // A worksheet of the other kind, whose exercise 2013 must not be offered.
        addSheet(Body, 3, kind == u"8" ? u"9"_s : u"8"_s, u"2013"_s, u"OUTRO"_s);
        open(kind);
        QStringList offered;
        // Runs when the exercise dialog shows, before F5 returns.
        whenModal(u"frmSelExercicio"_s, [&](QWidget *d) {
            auto *exercises = d->findChild<QListWidget *>(u"List1"_s);
            for (int i = 0; i < exercises->count(); ++i)
                offered << exercises->item(i)->text();
            m_services.messages.expect(u"Favor selecionar pelo menos um Exercício."_s);
            // Return with nothing ticked shows the message and leaves the dialog open.
            QTest::keyClick(exercises, Qt::Key_Return);  // nothing marked: stays open
            QVERIFY(d->isVisible());
            // Ticked in reverse order; the formula still lists the exercises ascending.
            exercises->item(1)->setCheckState(Qt::Checked);
            exercises->item(0)->setCheckState(Qt::Checked);
            QTest::keyClick(exercises, Qt::Key_Return);
        });
        press(Qt::Key_F5);
        QCOMPARE(offered, (QStringList{u"2010"_s, u"2011"_s}));
        QCOMPARE(m_services.reports.jobs.size(), 1);
        const ReportJob &job = m_services.reports.jobs.first();
        QCOMPARE(job.destination, 0);
        QCOMPARE(job.formula, formula);
        QCOMPARE(QFileInfo(job.templateFile).fileName(), reportTemplate);
        QCOMPARE(job.dataFile, QString());
        QCOMPARE(job.sortField, QString());
        QCOMPARE(job.title, u"Velkor-Orvandel"_s);
        // QTRY waits for focus to return to the kind's starting widget after the dialog closes.
        QTRY_COMPARE(focused(), kind == u"8" ? u"LvwItens"_s : u"CmdIncluir"_s);

        // Leaving the selection prints nothing.
        whenModal(u"frmSelExercicio"_s, [](QWidget *d) { QTest::keyClick(d, Qt::Key_Escape); });
        press(Qt::Key_F5);
        QCOMPARE(m_services.reports.jobs.size(), 1);
    }

    // In the choice of exercises to print, each exercise a screen reader chooses (its row's
    // Toggle action) is ticked or unticked, as by a click on its tick box, the first one (current
    // from the start) included; Imprimir takes the exercises ticked.
    void aScreenReaderTicksTheExercisesItChooses()
    {
        test::ScreenReader reader;
        QVERIFY(reader.connected());
        // Exercises offered in this order, the first current from the start.
        frmSelExercicio dialog({u"2010"_s, u"2011"_s, u"2012"_s});
        test::inModal([&](QWidget *d) {
            auto *exercises = d->findChild<QListWidget *>(u"List1"_s);
            // Rows 0, 2 and 0 are toggled: row 0 is ticked and then unticked, so only 2012 stays
            // ticked.
            for (int row : {0, 2, 0}) {
                reader.send({test::ScreenReader::toggle(test::ScreenReader::cell(exercises, row))});
                QTRY_VERIFY(reader.answered());
                // Each toggle also makes its row current.
                QCOMPARE(exercises->currentRow(), row);
            }
            QTest::keyClick(exercises, Qt::Key_Return);
        });
        // choose returns the ticked exercises, here 2012 alone.
        QCOMPARE(dialog.choose(), std::optional<QStringList>(QStringList{u"2012"_s}));
    }

    // The delivery interview opens the window by name from its own modal dialog.
    void openedOverAModalDialogReturnsToIt()
    {
        // A modal dialog standing in the place of the delivery interview, found by its objectName.
        VDialog interview;
        interview.setObjectName(u"Interview"_s);
        bool returned = false;
        whenModal(u"Interview"_s, [&](QWidget *dialog) {
            // Registered before openWindow, so the termination window opened from the dialog is
            // closed by Escape as soon as it shows modally.
            whenModal(u"FrmBaixaTempo"_s, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
            QVERIFY(openWindow(u"FrmBaixaTempo"_s, dialog));
            // After the window closes, the dialog is both the active modal widget and the active
            // window again.
            QTRY_COMPARE(QApplication::activeModalWidget(), dialog);
            QTRY_COMPARE(QApplication::activeWindow(), dialog);
            returned = true;
            // Ends runModal, so the test goes on past it.
            interview.done(QDialog::Accepted);
        });
        interview.runModal();
        QVERIFY(returned);
        // The registry also knows FrmBaixaConc.
        QVERIFY(hasWindow(u"FrmBaixaConc"_s));
    }
};

// Creates the application and runs every private slot of the class as a test.
QTEST_MAIN(TestTerminationWindow)
#include "tst_terminationwindow.moc"
