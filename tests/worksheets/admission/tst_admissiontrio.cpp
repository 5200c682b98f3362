/*
 * Tests the worksheet list and the header windows of the two admission kinds. It covers which
 * worksheets a list shows and in what order, which checks a header runs before storing and in what
 * order, how a new Planilhas row is numbered and written, and how a change is stored. Helpers seed
 * worksheets, fill header fields by object name and read a stored row back in table column order.
 * Header windows are driven through withHeader, which is given a kind, the key pressed (F2 for a
 * new worksheet, F3 for a change) and a callback acting on the header. Tests then compare
 * messages, state() and stored rows.
 */
#include "triofixture.h"
#include "worksheets/admission/admissionkinds.h"
#include "worksheets/worksheetheader.h"
#include "worksheets/worksheetlist.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace velkor;
using namespace trio;
using namespace Qt::StringLiterals;

namespace {

// The two kinds differ only in the case of the first letter of their not-found message.
const QString NotFound7 = QStringLiteral("Registro não localizado.");
const QString NotFound6 = QStringLiteral("registro não localizado.");
// Kind "7" refuses a worksheet with the same exercise, number and post.
const QString Duplicate7 =
    QStringLiteral("Planilha já cadastrada para o mesmo Exercício, Número de Concurso e Cargo. Verifique.");
// Shown when the extended validity date lies before the initial one.
const QString Check13 = QStringLiteral(
    "Data 'Prazo de Validade prorrogado' deve ser igual ou posterior a Data 'Prazo de Validade inicial: até'");
// Shown when the initial validity date lies before the homologation date.
const QString Check14 =
    QStringLiteral("Data 'Prazo de Validade inicial: até' deve ser igual ou posterior a Data de Homologação");
// Kind "6" refuses a worksheet with the same exercise, function and number.
const QString Duplicate6 =
    QStringLiteral("Planilha já cadastrada para o mesmo Exercício, Função e Número de Seleção. Verifique.");

const WorksheetKind &kindByCode(const QString &code)
{
    // Maps "7" to the examination kind and every other code to the temporary kind.
    return code == u"7" ? concursoKind() : tempoKind();
}

// A kind of any trio, its item window left out.
const WorksheetKind &headerKind(const QString &code)
{
    // Code "1" is used only by the responsible-field row of the access-key test.
    if (code == u"1")
        return withoutItems(aposentadoriaKind());
    return withoutItems(kindByCode(code));
}

// A worksheet of an admission kind with its post (or function) and number.
void addAdmission(qint32 code, const QString &kind, const QString &exercise, const QString &post,
                  const QString &number, const QString &body = Body)
{
    // addWorksheet sets only kind and exercise. The UPDATE then fills post and number on the row
    // matched by body and code. Body is used unless another is given.
    addWorksheet(body, code, kind, exercise);
    state().db().execute(u"UPDATE Planilhas SET CargoFuncao = ?, NumeroConcursoSelecao = ? "
                         u"WHERE CodigoOrgao = ? AND CodigoPlanilha = ?",
                         {post, number, body, code});
}

void set(QWidget *h, const char *name, const QString &text)
{
    // Sets the text directly, without keystrokes or leaving the field.
    find<QLineEdit>(h, name)->setText(text);
}

// Fills the examination header; dates as "dd/mm/yyyy" (empty: left blank).
void fillConcurso(QWidget *h, const QStringList &v)
{
    // Fills only the first v.size() fields in this order. For example, {} fills none and {"1970"}
    // fills only the exercise.
    const char *names[] = {"TxtExercicio", "txtSelecao",     "MskHomologacao", "txtFuncao",     "TxtNumVagas",
                           "MskPrazoInicial", "MskPrazoProrrogado", "TxtElaborado", "TxtResponsavel"};
    for (int i = 0; i < v.size(); ++i)
        set(h, names[i], v[i]);
}

// Gives a field the focus, types into it as the user would and leaves it with Tab.
void typeAndLeave(QWidget *h, const char *name, const QString &text)
{
    auto *edit = find<QLineEdit>(h, name);
    test::typeInto(edit, text);
    // The Tab leaves the field, so whatever the field does on leaving runs. The tests show "007"
    // becoming "7" that way.
    QTest::keyClick(edit, Qt::Key_Tab);
}

QVariantList storedRow(qint32 code)
{
    // Expects the row to exist. Values come back in table column order, so tests address columns
    // by index.
    const ResultSet r = state().db().query(u"SELECT * FROM Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = ?",
                                           {Body, code});
    QVariantList values;
    for (int i = 0; i < r.columns().size(); ++i)
        values << r.first().at(i);
    return values;
}

}  // namespace

// Each test builds its own list or header, so no window is kept between tests.
class TestAdmissionTrio : public Suite {
    Q_OBJECT
private slots:
    // ------------------------------------------------------------ lists

    void listsShowTheirKindInTheirOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("secondColumn");
        // Both kinds show seven columns. The second column holds the number for kind "7" and the
        // function for kind "6".
        QTest::newRow("7") << "7"
                           << QStringList{u"Exercício"_s, u"Concurso"_s, u"Cargo"_s, u"Eleborador"_s, u"Responsável"_s, u"Departamento"_s,
                                          u"Processo Interno"_s}
                           << QStringList{u"01"_s, u"02"_s, u"01"_s};
        QTest::newRow("6") << "6"
                           << QStringList{u"Exercício"_s, u"Função"_s, u"Seleção"_s, u"Eleborador"_s, u"Responsável"_s, u"Departamento"_s,
                                          u"Processo Interno"_s}
                           << QStringList{u"AGENTE"_s, u"MEDICO"_s, u"AGENTE"_s};
    }
    void listsShowTheirKindInTheirOrder()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, headers);
        QFETCH(QStringList, secondColumn);
        // Within 2011 the examination list orders by number then post, the temporary one by
        // function then number; other kinds and bodies never show.
        addAdmission(1, kind, QStringLiteral("2011"), QStringLiteral("MEDICO"), QStringLiteral("01"));
        addAdmission(2, kind, QStringLiteral("2011"), QStringLiteral("AGENTE"), QStringLiteral("02"));
        addAdmission(3, kind, QStringLiteral("2012"), QStringLiteral("AGENTE"), QStringLiteral("01"));
        // Worksheet 4 has the other admission kind and worksheet 5 another body, so neither may
        // appear. That leaves three rows.
        addAdmission(4, kind == u"7" ? QStringLiteral("6") : QStringLiteral("7"), QStringLiteral("2011"),
                     QStringLiteral("X"), QStringLiteral("X"));
        addAdmission(5, kind, QStringLiteral("2011"), QStringLiteral("X"), QStringLiteral("X"), OtherBody);

        WorksheetList list(kindByCode(kind));
        QTreeWidget *lvw = list.list();
        QStringList captions;
        for (int i = 0; i < lvw->columnCount(); ++i)
            captions << lvw->headerItem()->text(i);
        QCOMPARE(captions, headers);
        // Exercises are right-aligned in eight characters.
        QCOMPARE(columnTexts(lvw, 0), (QStringList{u"    2011"_s, u"    2011"_s, u"    2012"_s}));
        QCOMPARE(columnTexts(lvw, 1), secondColumn);
        QCOMPARE(find<QAbstractButton>(&list, "CmdLancamentos")->text(), QStringLiteral("F5-A&brir Planilha"));
        // A row key begins with "X", the body and the kind code.
        QCOMPARE(list.rowKey(lvw->topLevelItem(0)).left(12), QString(QStringLiteral("X") + Body + kind));
        // The hint line is 950 twips narrower than the window.
        QCOMPARE(find<QLabel>(&list, "Pnl1")->width(), tw(11050));
    }

    void voltarWritesTheStatusBarForExaminationsOnly()
    {
        // Each list sits in its own block, so it is destroyed before the status text is read.
        mainwindow::setStatusText(QStringLiteral("ANTES"));
        {
            WorksheetList list(tempoKind());
            list.show();
            QTest::keyClick(&list, Qt::Key_Escape);
        }
        // Closing the kind "6" list leaves the status text as it was.
        QCOMPARE(mainwindow::statusText(), QStringLiteral("ANTES"));
        {
            WorksheetList list(concursoKind());
            list.show();
            QTest::keyClick(&list, Qt::Key_Escape);
        }
        // Closing the kind "7" list writes "PREFEITURA 1" to the status bar.
        QCOMPARE(mainwindow::statusText(), QStringLiteral("PREFEITURA 1"));
    }
    // ------------------------------------------------------------ examination header

    void newExaminationWorksheetIsNumberedAndStored()
    {
        // Body already has codes 1 and 7, of other kinds, and OtherBody has code 20. The new
        // worksheet takes 8, one above Body's highest code whatever the kind; OtherBody's 20 is
        // ignored.
        addWorksheet(Body, 1, QStringLiteral("1"), QStringLiteral("2010"));
        addWorksheet(Body, 7, QStringLiteral("9"), QStringLiteral("2010"));
        addWorksheet(OtherBody, 20, QStringLiteral("7"), QStringLiteral("2010"));
        withHeader(withoutItems(concursoKind()), Qt::Key_F2, [](QWidget *h) {
            QCOMPARE(h->windowTitle(), QStringLiteral("Incluir Nova Planilha"));
            QCOMPARE(find<QGroupBox>(h, "Frame1")->title(), QStringLiteral("Concurso"));
            fillConcurso(h, {u"2011"_s, u"01/2011"_s, u"10/05/2011"_s, u"PROFESSOR"_s, u""_s, u"10/05/2013"_s, u""_s, u"ANA"_s, u"BIA"_s});
            // The vacancies field is left blank by fillConcurso and then typed, so leaving it
            // drops the leading zeros.
            typeAndLeave(h, "TxtNumVagas", QStringLiteral("007"));
            QCOMPARE(find<QLineEdit>(h, "TxtNumVagas")->text(), QStringLiteral("7"));
            set(h, "txtDepartamento", QStringLiteral("D'ÁGUA \"X\""));
            find<QAbstractButton>(h, "CmdIncluir")->click();
        });
        QCOMPARE(state().CodigoPlanilhaAtual, 8);
        // After storing, the current worksheet is 8 and the operation is cleared.
        QCOMPARE(state().Operacao, QString());
        const QVariantList row = storedRow(8);
        // Dates are stored as yyyy-mm-dd. The blank extended validity (column 10) is stored as
        // NULL, while other blank fields are stored as empty strings.
        const QVariantList expected{Body, 8, u"7"_s, u"2011"_s, u""_s, u"PROFESSOR"_s, u"01/2011"_s, u"2011-05-10"_s, u"7"_s, u"2013-05-10"_s,
                                    QVariant(), u""_s, u""_s, u"ANA"_s, u"BIA"_s, u""_s, u"D'ÁGUA \"X\""_s, u""_s};
        QCOMPARE(row.size(), expected.size());
        for (int i = 0; i < row.size(); ++i) {
            // Null-ness is compared on its own because a NULL and an empty string both give an
            // empty toString().
            QCOMPARE(row[i].isNull(), expected[i].isNull());
            QCOMPARE(row[i].toString(), expected[i].toString());
        }
    }

    void examinationChecksRunInOrder_data()
    {
        // Each row fills the header from the exercise onward, one field further than the previous
        // row, so each fails exactly at the next check. The icon differs from check to check.
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("focus");
        const int critical = int(Icon::Critical);
        const int information = int(Icon::Information);
        const int exclamation = int(Icon::Exclamation);
        const QString wrong = QStringLiteral("Data 'Homologado em' está incorreta.");
        QTest::newRow("all empty") << QStringList{} << "Informe um Exercício válido." << critical << "TxtExercicio";
        // Exercises start at 1970, so 1969 is refused.
        QTest::newRow("1969") << QStringList{u"1969"_s} << "Informe um Exercício a partir de 1970." << critical
                              << "TxtExercicio";
        QTest::newRow("exercise only") << QStringList{u"1970"_s} << "Favor informar o Número do Concurso." << information
                                       << "txtSelecao";
        QTest::newRow("no homologation") << QStringList{u"1970"_s, u"1"_s} << "Data 'Homologado em' precisa ser preenchida."
                                         << exclamation << "MskHomologacao";
        QTest::newRow("half a year") << QStringList{u"1970"_s, u"1"_s, u"12/05/20__"_s} << wrong << critical << "MskHomologacao";
        QTest::newRow("no such day") << QStringList{u"1970"_s, u"1"_s, u"31/02/2011"_s} << wrong << critical << "MskHomologacao";
        // 31/12/1949 is refused, while 01/01/1950 in the next row passes, so 1950 is the lowest
        // year accepted.
        QTest::newRow("before 1950") << QStringList{u"1970"_s, u"1"_s, u"31/12/1949"_s} << wrong << critical << "MskHomologacao";
        QTest::newRow("no post") << QStringList{u"1970"_s, u"1"_s, u"01/01/1950"_s} << "Favor informar o Cargo." << information
                                 << "txtFuncao";
        // A blank vacancies field passes, since the row fails only at the next field.
        QTest::newRow("no validity") << QStringList{u"1970"_s, u"1"_s, u"10/05/2011"_s, u"X"_s}
                                     << "Data 'Prazo de Validade inicial' precisa ser preenchida." << exclamation
                                     << "MskPrazoInicial";
        QTest::newRow("validity after 2099") << QStringList{u"1970"_s, u"1"_s, u"10/05/2011"_s, u"X"_s, u""_s, u"01/01/2100"_s}
                                             << "Data 'Prazo de Validade inicial' está incorreta." << critical
                                             << "MskPrazoInicial";
        QTest::newRow("extended half typed") << QStringList{u"1970"_s, u"1"_s, u"10/05/2011"_s, u"X"_s, u""_s, u"10/05/2011"_s, u"1_/__/____"_s}
                                             << "Data 'Prazo de Validade prorrogado' está incorreta." << critical
                                             << "MskPrazoProrrogado";
        // Extended (08/05) before initial (09/05) is caught by Check13 first, before the initial
        // date is compared with the homologation date.
        QTest::newRow("both before") << QStringList{u"1970"_s, u"1"_s, u"10/05/2011"_s, u"X"_s, u""_s, u"09/05/2011"_s, u"08/05/2011"_s}
                                     << Check13 << critical << "MskPrazoProrrogado";
        // Equal initial and extended dates pass Check13. Then Check14 fails because 09/05/2011
        // precedes the 10/05/2011 homologation.
        QTest::newRow("validity before homologation")
            << QStringList{u"1970"_s, u"1"_s, u"10/05/2011"_s, u"X"_s, u""_s, u"09/05/2011"_s, u"09/05/2011"_s} << Check14 << critical
            << "MskPrazoInicial";
        // A preparer made of one space counts as empty.
        QTest::newRow("no preparer") << QStringList{u"1970"_s, u"1"_s, u"10/05/2011"_s, u"X"_s, u""_s, u"10/05/2011"_s, u""_s, u" "_s}
                                     << "Favor informar o Elaborador" << exclamation << "TxtElaborado";
        QTest::newRow("no responsible") << QStringList{u"1970"_s, u"1"_s, u"10/05/2011"_s, u"X"_s, u""_s, u"10/05/2011"_s, u""_s, u"A"_s}
                                        << "Favor informar o Responsável" << exclamation << "TxtResponsavel";
    }
    void examinationChecksRunInOrder()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(QString, focus);
        // The message is expected before the header opens, because the click that raises it
        // happens inside the callback.
        m_services.messages.expect(message);
        withHeader(withoutItems(concursoKind()), Qt::Key_F2, [&](QWidget *h) {
            fillConcurso(h, values);
            find<QAbstractButton>(h, "CmdIncluir")->click();
            QVERIFY(h->isVisible());
            QWidget *offending = h->findChild<QWidget *>(focus);
            QVERIFY(offending);
            // QTRY waits, in case the focus arrives after the click returns.
            QTRY_VERIFY(offending->hasFocus());
            // Closing with CmdSair ends the header without storing.
            find<QAbstractButton>(h, "CmdSair")->click();
        });
        QCOMPARE(m_services.messages.shown.last().icon, Icon(icon));
        QCOMPARE(m_services.messages.shown.last().title, QStringLiteral("Atenção"));
        // No refused header may leave a row in the table, of any kind or body.
        QCOMPARE(state().db().query(u"SELECT count(*) AS n FROM Planilhas").first().number(u"n"), 0);
    }

    void duplicateIsPerKindAndLeavesTheChangedWorksheetOut()
    {
        // Worksheet 1, of kind "7", holds exercise 2011, number 01 and post PROFESSOR.
        addAdmission(1, QStringLiteral("7"), QStringLiteral("2011"), QStringLiteral("PROFESSOR"), QStringLiteral("01"));
        const QStringList same{u"2011"_s, u"01"_s, u"10/05/2011"_s, u"PROFESSOR"_s, u""_s, u"10/05/2011"_s, u""_s, u"ANA"_s, u"BIA"_s};
        m_services.messages.expect(Duplicate7);
        withHeader(withoutItems(concursoKind()), Qt::Key_F2, [&](QWidget *h) {
            fillConcurso(h, same);
            find<QAbstractButton>(h, "CmdIncluir")->click();
            // After the duplicate refusal the focus goes to the exercise field.
            QTRY_VERIFY(find<QLineEdit>(h, "TxtExercicio")->hasFocus());
            find<QAbstractButton>(h, "CmdSair")->click();
        });
        QCOMPARE(m_services.messages.shown.last().icon, Icon::Exclamation);

        // The same exercise, function and number under kind "6" is stored, which shows the
        // duplicate check is per kind.
        withHeader(withoutItems(tempoKind()), Qt::Key_F2, [](QWidget *h) {
            for (const auto &[name, text] : {std::pair{"TxtExercicio", "2011"}, {"txtFuncao", "PROFESSOR"},
                                             {"txtSelecao", "01"}, {"TxtElaborado", "ANA"}, {"TxtResponsavel", "BIA"}})
                set(h, name, QString::fromUtf8(text));
            find<QAbstractButton>(h, "CmdIncluir")->click();
        });
        // The kind "6" worksheet is stored as code 2, next after worksheet 1.
        QCOMPARE(rowsOf(u"Planilhas", Body, 2), 1);

        // The examination worksheet itself changed without touching the three keys.
        QStringList changed = same;
        // Index 7 is the preparer field (TxtElaborado); the three key fields keep their stored
        // values.
        changed[7] = QStringLiteral("CARLA");
        // F3 opens worksheet 1 for a change. It is accepted because the worksheet being changed is
        // not counted as its own duplicate.
        withHeader(concursoKind(), Qt::Key_F3, [&](QWidget *h) {
            fillConcurso(h, changed);
            find<QAbstractButton>(h, "CmdIncluir")->click();
        });
        // Column 13 of the stored row holds the preparer.
        QCOMPARE(storedRow(1).at(13).toString(), QStringLiteral("CARLA"));
    }

    // The last field typed and OK reached by Alt+O, the focus still in the field: stored as
    // if the field had been left. Post and number compare with a stored worksheet's without
    // regard to case, accented letters included.
    void okByItsAccessKeyTakesTheFieldAsLeft_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("refusal");
        // Rows with an empty refusal expect the typed text to be stored in the named column as
        // shown. Rows with a refusal expect no row at all.
        QTest::newRow("7 vacancies") << "7" << "TxtNumVagas" << "007" << "NumeroVagas" << "7" << "";
        QTest::newRow("7 post") << "7" << "txtFuncao" << "PROFESSOR " << "CargoFuncao" << "PROFESSOR" << "";
        QTest::newRow("6 term") << "6" << "TxtPrazo" << "0030" << "DiasPrazoMaximo" << "30" << "";
        QTest::newRow("6 function") << "6" << "txtFuncao" << " VIGIA " << "CargoFuncao" << "VIGIA" << "";
        QTest::newRow("1 responsible") << "1" << "TxtResponsavel" << "BIA " << "Responsavel" << "BIA" << "";
        // The stored post "Técnico" matches "técnico " whatever the case of the accented letter
        // and despite the trailing blank.
        QTest::newRow("7 post beside a stored one") << "7" << "txtFuncao" << "técnico " << "" << "" << Duplicate7;
        QTest::newRow("6 function beside a stored one") << "6" << "txtFuncao" << "TÉCNICO" << "" << "" << Duplicate6;
        // The stored number "sel 01" matches "sel 01 " typed over "SEL 01".
        QTest::newRow("7 number beside a stored one") << "7" << "txtSelecao" << "sel 01 " << "" << "" << Duplicate7;
    }
    void okByItsAccessKeyTakesTheFieldAsLeft()
    {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        // As another writer (the import) may have stored it; a new worksheet of another
        // exercise is no duplicate.
        addAdmission(9, kind, QStringLiteral("2011"), QStringLiteral("Técnico"), QStringLiteral("sel 01"));
        if (!refusal.isEmpty())
            m_services.messages.expect(refusal);
        withHeader(headerKind(kind), Qt::Key_F2, [&](QWidget *h) {
            // Kind "7" gets its full header with an empty exercise, which is set below.
            if (kind == u"7")
                fillConcurso(h, {u""_s, u"SEL 01"_s, u"10/05/2011"_s, u"TÉCNICO"_s, u""_s, u"10/05/2013"_s, u""_s,
                                 u"ANA"_s, u"BIA"_s});
            // Fields a kind's header lacks are skipped: findChild returns null for them.
            for (const auto &[name, text] :
                 {std::pair{"txtFuncao", "TÉCNICO"}, {"txtSelecao", "SEL 01"}, {"TxtElaborado", "ANA"}, {"TxtResponsavel", "BIA"}}) {
                if (auto *e = h->findChild<QLineEdit *>(QLatin1String(name)))
                    e->setText(QString::fromUtf8(text));
            }
            set(h, "TxtExercicio", refusal.isEmpty() ? QStringLiteral("2012") : QStringLiteral("2011"));
            // The header must be the active window for the Alt+O access key to reach OK.
            QVERIFY(test::activate(h));
            auto *edit = h->findChild<QLineEdit *>(field);
            QVERIFY(edit);
            edit->setFocus();
            QTRY_VERIFY(edit->hasFocus());
            // Selecting everything first makes the typed text replace the field's contents.
            edit->selectAll();
            test::typeText(edit, typed);
            QTest::keyClick(edit, Qt::Key_O, Qt::AltModifier);
            if (refusal.isEmpty()) {
                // An accepted header closes itself.
                QTRY_VERIFY(!h->isVisible());
                return;
            }
            // Exactly one message, the refusal, must be shown before the header is closed by hand.
            QTRY_COMPARE(m_services.messages.shown.size(), 1);
            QVERIFY(h->isVisible());
            find<QAbstractButton>(h, "CmdSair")->click();
        });
        const ResultSet rows = state().db().query(u"SELECT * FROM Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = 10",
                                                  {Body});
        if (!refusal.isEmpty()) {
            QVERIFY(rows.isEmpty());
            return;
        }
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().text(column), stored);
    }

    void aWorksheetGoneBehindTheListIsNotFound_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("7") << "7" << NotFound7;
        QTest::newRow("6") << "6" << NotFound6;
    }
    void aWorksheetGoneBehindTheListIsNotFound()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // Worksheet 1 (2011) lists before worksheet 2 (2012). It is deleted behind the list's back
        // after the list has loaded, so F3 targets a row that is no longer stored.
        addAdmission(1, kind, QStringLiteral("2011"), QStringLiteral("A"), QStringLiteral("1"));
        addAdmission(2, kind, QStringLiteral("2012"), QStringLiteral("A"), QStringLiteral("1"));
        WorksheetList list(kindByCode(kind));
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        state().db().execute(u"DELETE FROM Planilhas WHERE CodigoPlanilha = 1");
        m_services.messages.expect(message);
        QTest::keyClick(list.list(), Qt::Key_F3);
        // The not-found message has no icon and carries the application title, not "Atenção".
        QCOMPARE(m_services.messages.shown.last().icon, Icon::None);
        QCOMPARE(m_services.messages.shown.last().title, appTitle());
        // The list stays open, the operation is cleared and the list reloads with only 2012.
        QVERIFY(list.isVisible());
        QCOMPARE(state().Operacao, QString());
        QCOMPARE(columnTexts(list.list(), 0), QStringList{u"    2012"_s});
    }

    // ------------------------------------------------------------ temporary-admission header

    void temporaryHeaderWritesTheExampleThenAChange()
    {
        // Six worksheets of kind "1" take codes 1 to 6, so the new kind "6" worksheet takes 7 and
        // is the only one its list shows.
        for (qint32 code = 1; code <= 6; ++code)
            addWorksheet(Body, code, QStringLiteral("1"), QString::number(2000 + code));
        withHeader(withoutItems(tempoKind()), Qt::Key_F2, [](QWidget *h) {
            QCOMPARE(find<QLineEdit>(h, "TxtExercicio")->toolTip(), QStringLiteral("A partir de 1970."));
            bool suffix = false;
            for (const QLabel *l : h->findChildren<QLabel *>())
                suffix = suffix || l->text() == u"(Em dias)";
            QVERIFY(suffix);
            for (const auto &[name, text] :
                 {std::pair{"TxtExercicio", "2011"}, {"txtFuncao", "PROFESSOR"}, {"txtSelecao", "01/2011"},
                  {"TxtLei", "LEI 100/2010"}, {"TxtPrazo", "180"}, {"TxtElaborado", "DIVISAO DE PESSOAL"},
                  {"TxtResponsavel", "SECRETARIA"}})
                set(h, name, QString::fromUtf8(text));
            find<QAbstractButton>(h, "CmdIncluir")->click();
        });
        QCOMPARE(state().CodigoPlanilhaAtual, 7);
        // Kind "6" leaves the homologation date (7) and both validity dates (9, 10) NULL and the
        // vacancies (8) empty. It stores the law at 11 and the term at 12.
        const QVariantList example{Body, 7, u"6"_s, u"2011"_s, u""_s, u"PROFESSOR"_s, u"01/2011"_s, QVariant(), u""_s, QVariant(),
                                   QVariant(), u"LEI 100/2010"_s, u"180"_s, u"DIVISAO DE PESSOAL"_s, u"SECRETARIA"_s, u""_s, u""_s, u""_s};
        QVariantList row = storedRow(7);
        for (int i = 0; i < row.size(); ++i) {
            QCOMPARE(row[i].isNull(), example[i].isNull());
            QCOMPARE(row[i].toString(), example[i].toString());
        }

        WorksheetList list(tempoKind());
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        QCOMPARE(columnTexts(list.list(), 0), QStringList{u"    2011"_s});
        // F3 on the list opens this header for the change.
        whenModal(QStringLiteral("FrmPlaTem"), [](QWidget *h) {
            QCOMPARE(h->windowTitle(), QStringLiteral("Alterar Planilha"));
            QCOMPARE(find<QLineEdit>(h, "TxtLei")->text(), QStringLiteral("LEI 100/2010"));
            typeAndLeave(h, "TxtPrazo", QStringLiteral("0030"));
            QCOMPARE(find<QLineEdit>(h, "TxtPrazo")->text(), QStringLiteral("30"));
            set(h, "txtDepartamento", QStringLiteral("D'ÁGUA \"X\""));
            find<QAbstractButton>(h, "CmdIncluir")->click();
        });
        QTest::keyClick(list.list(), Qt::Key_F3);
        QVERIFY(list.isVisible());
        row = storedRow(7);
        // Leaving the term field turned "0030" into 30. The department is stored exactly as typed,
        // and the homologation date stays NULL after the change.
        QCOMPARE(row.at(12).toString(), QStringLiteral("30"));
        QCOMPARE(row.at(16).toString(), QStringLiteral("D'ÁGUA \"X\""));
        QCOMPARE(row.at(7), QVariant());
        // The exercise must be stored with SQLite type text, not integer.
        QCOMPARE(state().db().query(u"SELECT typeof(Exercicio) AS t FROM Planilhas WHERE CodigoPlanilha = 7")
                     .first()
                     .text(u"t"),
                 QStringLiteral("text"));
        // The list's Departamento column is refreshed with the changed value.
        QCOMPARE(list.list()->topLevelItem(0)->text(5), QStringLiteral("D'ÁGUA \"X\""));
    }

    void examinationChangeShowsStoredNullsEmpty()
    {
        // Worksheet 4 has only kind, exercise, post and number set, so its other columns are NULL.
        addAdmission(4, QStringLiteral("7"), QStringLiteral("2011"), QStringLiteral("PROFESSOR"), QStringLiteral("01"));
        withHeader(concursoKind(), Qt::Key_F3, [](QWidget *h) {
            QCOMPARE(h->windowTitle(), QStringLiteral("Alterar Planilha"));
            QCOMPARE(find<QLineEdit>(h, "txtSelecao")->text(), QStringLiteral("01"));
            // A NULL date shows as the empty mask and a NULL text field shows as empty.
            QCOMPARE(find<DateEdit>(h, "MskHomologacao")->maskText(), QStringLiteral("__/__/____"));
            QCOMPARE(find<QLineEdit>(h, "txtDepartamento")->text(), QString());
            // Alt+V reaches the vacancies field, not Voltar (an access key needs the active window).
            QVERIFY(test::activate(h));
            QTest::keyClick(h, Qt::Key_V, Qt::AltModifier);
            QTRY_VERIFY(find<QLineEdit>(h, "TxtNumVagas")->hasFocus());
            QVERIFY(h->isVisible());
            QTest::keyClick(h, Qt::Key_Escape);
        });
        // Leaving with Escape clears the operation.
        QCOMPARE(state().Operacao, QString());
    }
};

QTEST_MAIN(TestAdmissionTrio)
#include "tst_admissiontrio.moc"
