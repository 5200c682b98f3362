// Enter moves on from every text and date field of every window, exactly where Tab goes, and
// what the user types after it lands in the next field; after a file is chosen, Enter takes the
// window's next step.
#include "triofixture.h"
#include "triokinds.h"

#include "shell/FrmOrgaoNovo.h"
#include "tools/frmImportacao.h"
#include "tools/frmRestaurarCopiaSeguranca.h"
#include "worksheets/itemwindow.h"
#include "worksheets/termination/terminationkind.h"
#include "worksheets/termination/terminationwindow.h"

#include <QLineEdit>

using namespace velkor;
using namespace trio;
using namespace Qt::StringLiterals;
using test::focused;
using test::press;
using test::Trio;
using test::Trios;
using test::trioOf;

namespace {

const QString Department = u"setor de benefícios previdenciários"_s;
const QString Process = u"proc. 12/2024"_s;

// What a user types into each field on the way through a header dialog or a termination window
// (empty: nothing, the field is passed with Enter alone).
const QHash<QString, QString> &typed()
{
    static const QHash<QString, QString> values{
        {u"TxtExercicio"_s, u"2011"_s},       {u"TxtElaborado"_s, u"ana"_s},
        {u"txtElaborador"_s, u"ana"_s},       {u"TxtResponsavel"_s, u"bia"_s},
        {u"txtDepartamento"_s, Department},   {u"txtProcessoInterno"_s, Process},
        {u"txtSelecao"_s, u"01/2010"_s},      {u"MskHomologacao"_s, u"10012010"_s},
        {u"txtFuncao"_s, u"professor"_s},     {u"txtCargo"_s, u"professor"_s},
        {u"TxtNumVagas"_s, u"10"_s},          {u"MskPrazoInicial"_s, u"10012012"_s},
        {u"MskPrazoProrrogado"_s, QString()}, {u"TxtLei"_s, u"lei 12"_s},
        {u"TxtPrazo"_s, u"365"_s},            {u"TxtNome"_s, u"ana"_s},
        {u"TxtDocumento"_s, test::PisA},      {u"MskDemissao"_s, u"15032011"_s},
        {u"MskDemissaoTDet"_s, u"15032011"_s}, {u"MskAdmissao"_s, QString()},
        {u"MskVigenciaDe"_s, QString()},      {u"TxtObservacao"_s, QString()},
    };
    return values;
}

// Types the value of each field the focus reaches, then Enter, until the focus is on a button;
// gives the fields passed, in order.
QStringList typeThrough(int most = 20)
{
    QStringList passed;
    while (most-- > 0 && typed().contains(focused())) {
        const QString name = focused();
        passed << name;
        if (!typed().value(name).isEmpty())
            test::typeText(QApplication::focusWidget(), typed().value(name));
        press(Qt::Key_Return);
    }
    return passed;
}

// The fields of a window that take the focus, in Tab order.
QList<QLineEdit *> fieldsInTabOrder(QWidget *window)
{
    QList<QLineEdit *> fields;
    QWidget *w = window;
    for (int guard = 0; guard < 500; ++guard) {
        w = w->nextInFocusChain();
        if (w == window)
            break;
        auto *box = qobject_cast<QLineEdit *>(w);
        if (box && box->window() == window && box->isVisible() && box->isEnabled()
            && (box->focusPolicy() & Qt::TabFocus) && !fields.contains(box))
            fields << box;
    }
    return fields;
}

// For every field of the window: Enter moves the focus where Tab moves it, leaves the text as
// it was and keeps the window open. The moves as "field>next".
void enterPaths(QWidget *window, QStringList &paths)
{
    const QList<QLineEdit *> fields = fieldsInTabOrder(window);
    QVERIFY2(!fields.isEmpty(), qPrintable(window->objectName()));
    for (QLineEdit *field : fields) {
        const QString name = field->objectName();
        QVERIFY2(test::focusOn(field), qPrintable(name));
        const QString text = field->displayText();
        press(Qt::Key_Tab);
        const QString byTab = focused();
        QVERIFY2(test::focusOn(field), qPrintable(name));
        press(Qt::Key_Return);
        QVERIFY2(window->isVisible(), qPrintable(name));
        QCOMPARE(name + u'>' + focused(), name + u'>' + byTab);
        QCOMPARE(field->displayText(), text);
        paths << name + u'>' + byTab;
    }
}

}  // namespace

class TestEnterKey : public trio::Suite {
    Q_OBJECT

    // Opens the window of the row with its fields taking input and runs act on it.
    void withWindow(const QString &window, const std::function<void(QWidget *)> &act)
    {
        const QString kind = window.section(u' ', 1);
        if (window.startsWith(u"header")) {
            newWorksheet(withoutItems(trioOf(kind).list()), [&](QWidget *h) {
                act(h);
                if (h->isVisible())
                    test::click(h, "CmdSair");
            });
        } else if (window.startsWith(u"items")) {
            wsfix::addWorksheet(Body, 1, kind, u"2011"_s);
            state().Operacao = u"L"_s;
            state().CodigoPlanilhaAtual = 1;
            ItemWindow w(trioOf(kind).items());
            w.show();
            QVERIFY(test::activate(&w));
            press(Qt::Key_F2);
            QVERIFY(w.isEditing());
            act(&w);
        } else if (window.startsWith(u"baixa")) {
            TerminationWindow w(*terminationKind(kind));
            w.show();
            QVERIFY(test::activate(&w));
            press(Qt::Key_F2);
            QVERIFY(w.isEditing());
            act(&w);
        } else if (window == u"orgao") {
            FrmOrgaoNovo w;
            w.show();
            QVERIFY(test::activate(&w));
            test::click(&w, "CmdIncluir");
            act(&w);
        } else if (window == u"importacao") {
            frmImportacao w(nullptr, [](const LayoutFile &, QWidget *) {});
            w.show();
            QVERIFY(test::activate(&w));
            act(&w);
        } else {
            frmRestaurarCopiaSeguranca w;
            w.show();
            QVERIFY(test::activate(&w));
            act(&w);
        }
    }

private slots:
    void init() { Suite::init(); }
    void cleanup() { Suite::cleanup(); }

    // Every text and date field of every window: Enter goes where Tab goes. The fields that had
    // no Enter of their own are named.
    void enterMovesAsTab_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("moves");
        const QStringList optional{u"txtDepartamento>txtProcessoInterno"_s, u"txtProcessoInterno>CmdIncluir"_s};
        for (const Trio &t : Trios) {
            QTest::addRow("header %s", t.code) << u"header "_s + QLatin1String(t.code) << optional;
            QTest::addRow("items %s", t.code) << u"items "_s + QLatin1String(t.code) << QStringList{u"TxtNome>TxtDocumento"_s};
        }
        QTest::newRow("baixa 9") << u"baixa 9"_s
                                 << QStringList{u"TxtExercicio>TxtNome"_s, u"txtSelecao>txtCargo"_s,
                                                u"txtDepartamento>txtProcessoInterno"_s, u"txtProcessoInterno>CmdOK"_s};
        QTest::newRow("baixa 8") << u"baixa 8"_s
                                 << QStringList{u"TxtExercicio>TxtNome"_s, u"txtSelecao>txtFuncao"_s,
                                                u"txtDepartamento>txtProcessoInterno"_s, u"txtProcessoInterno>CmdOK"_s};
        QTest::newRow("orgao") << u"orgao"_s << QStringList{u"TxtNome>CmdOK"_s};
        QTest::newRow("importacao") << u"importacao"_s << QStringList{u"File1>CmdProcurar"_s};
        QTest::newRow("restauracao") << u"restauracao"_s << QStringList{u"File1>CmdProcurar"_s};
    }
    void enterMovesAsTab()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, moves);
        QStringList paths;
        withWindow(window, [&](QWidget *w) { enterPaths(w, paths); });
        for (const QString &move : std::as_const(moves))
            QVERIFY2(paths.contains(move), qPrintable(move + u" not in " + paths.join(u' ')));
    }

    // A header typed field by field with Enter between them, Enter on OK: each text is stored in
    // its own column (the department no longer takes the internal process).
    void headerTypedWithEnterIsStored_data()
    {
        QTest::addColumn<QString>("kind");
        for (const Trio &t : Trios)
            QTest::newRow(t.code) << QString::fromLatin1(t.code);
    }
    void headerTypedWithEnterIsStored()
    {
        QFETCH(QString, kind);
        QStringList passed;
        newWorksheet(withoutItems(trioOf(kind).list()), [&](QWidget *h) {
            QTRY_COMPARE(focused(), u"TxtExercicio"_s);
            passed = typeThrough();
            QCOMPARE(focused(), u"CmdIncluir"_s);
            press(Qt::Key_Return);
            QTRY_VERIFY(!h->isVisible());
        });
        QCOMPARE(passed.mid(passed.size() - 2), (QStringList{u"txtDepartamento"_s, u"txtProcessoInterno"_s}));
        const ResultSet rows = state().db().query(
            u"SELECT Exercicio, Elaborador, Responsavel, Departamento, ProcessoInterno FROM Planilhas "
            u"WHERE ModeloPlanilha = ?",
            {kind});
        QCOMPARE(rows.size(), 1);
        const Record r = rows.first();
        QCOMPARE((QStringList{r.text(u"Exercicio"), r.text(u"Elaborador"), r.text(u"Responsavel"),
                              r.text(u"Departamento"), r.text(u"ProcessoInterno")}),
                 (QStringList{u"2011"_s, u"ANA"_s, u"BIA"_s, Department, Process}));
    }

    // A termination typed from the exercise on with Enter between the fields, Enter on OK: the
    // name, PIS/PASEP and date after the exercise are stored, and so are the department and
    // the process.
    void terminationTypedWithEnterIsStored_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("concurso") << u"9"_s;
        QTest::newRow("tempo") << u"8"_s;
    }
    void terminationTypedWithEnterIsStored()
    {
        QFETCH(QString, kind);
        TerminationWindow w(*terminationKind(kind));
        w.show();
        QVERIFY(test::activate(&w));
        press(Qt::Key_F2);
        QVERIFY(test::focusOn(test::child(&w, "TxtExercicio")));
        QCOMPARE(typeThrough().size(), 12);
        QCOMPARE(focused(), u"CmdOK"_s);
        press(Qt::Key_Return);
        // Saved: the next person of the same worksheet is typed at once.
        QTRY_COMPARE(focused(), u"TxtNome"_s);
        const ResultSet rows = state().db().query(
            u"SELECT P.Exercicio, P.Departamento, P.ProcessoInterno, I.Nome, I.NumeroDocumento, I.DataDemissao "
            u"FROM Planilhas P JOIN Itens I ON I.CodigoOrgao = P.CodigoOrgao AND I.CodigoPlanilha = P.CodigoPlanilha");
        QCOMPARE(rows.size(), 1);
        const Record r = rows.first();
        QCOMPARE((QStringList{r.text(u"Exercicio"), r.text(u"Nome"), r.text(u"NumeroDocumento"),
                              displayDate(r.value(u"DataDemissao")), r.text(u"Departamento"), r.text(u"ProcessoInterno")}),
                 (QStringList{u"2011"_s, u"ANA"_s, test::PisA, u"15/03/2011"_s, Department, Process}));
    }

    // Once a file is chosen, the focus is on the window's next step, so Enter takes it instead of
    // opening the file dialog again.
    void enterAfterChoosingAFileTakesTheNextStep_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("message");
        QTest::newRow("importacao") << u"importacao"_s << u"LAYOUT.TXT"_s << u"SSCverificar"_s
                                    << u"Tipo de registro deve ser 1 (um) para a primeira linha, verifique."_s;
        QTest::newRow("restauracao") << u"restauracao"_s << u"rur1.bkp"_s << u"CmdRestaura"_s
                                     << u"Arquivo não é do tipo esperado, favor verificar."_s;
    }
    void enterAfterChoosingAFileTakesTheNextStep()
    {
        QFETCH(QString, window);
        QFETCH(QString, file);
        QFETCH(QString, next);
        QFETCH(QString, message);
        const QString path = ProgramFolder::path(file);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Isto não é um banco de dados.\n");
        f.close();
        withWindow(window, [&](QWidget *w) {
            QTRY_COMPARE(focused(), u"CmdProcurar"_s);
            m_services.files.answers << path;
            press(Qt::Key_Return);
            QVERIFY(m_services.files.answers.isEmpty());
            QCOMPARE(test::child<QLineEdit>(w, "File1")->text(), path);
            QCOMPARE(focused(), next);
            m_services.messages.expect(message).startingWith();
            press(Qt::Key_Return);
            QVERIFY(m_services.files.answers.isEmpty());
            QCOMPARE(m_services.messages.shown.size(), 1);
        });
    }
};

QTEST_MAIN(TestEnterKey)
#include "tst_enterkey.moc"
