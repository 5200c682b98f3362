/*
 * Drives the search window FrmPesquisa as a user would. Choosing an entry in cboPesquisa shows one
 * parameter frame, a search fills lvwPesquisa, and CmdImprimir sends the list to recorded, paced
 * or PDF print sinks whose pages and columns are then checked. Each test gets a fresh searchfix
 * Fixture in init, with BodyA as the current body. Cleanup deletes any window still alive through
 * a QPointer, calls test::verifyFinished on the scripted services, then drops the fixture. Every
 * message a step is meant to bring is expected before that step. Two tests open the window from
 * MDIPrincipal to check it stays single and modeless and how it answers a held working file.
 */
#include "delivery/FrmPesquisa.h"
#include "delivery/lineprinter.h"
#include "delivery/searchregistration.h"
#include "scripted.h"
#include "searchfixture.h"
#include "screenreader.h"
#include "common/ui/formkit.h"
#include "shell/MDIPrincipal.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

using namespace velkor;
using namespace Qt::Literals::StringLiterals;
using namespace searchfix;

namespace {

// The message expected whenever a search finds nothing; the leading space is part of the compared
// text.
const QString NoResult = QStringLiteral(" Nenhuma informação encontrada com esse parâmetro");
// The first-column text of examination worksheet rows, which recurs in several expected lists.
const QString Concurso = QStringLiteral("Concurso Público/Processo Seletivo");

// Chooses an entry of a list as the user does.
void choose(QComboBox *box, const QString &text)
{
    // Exact match only, so a near spelling fails here with the wanted text shown, instead of
    // choosing index -1.
    const int i = box->findText(text, Qt::MatchExactly);
    QVERIFY2(i >= 0, qPrintable(text));
    // setCurrentIndex emits only currentIndexChanged; Qt emits activated only on a user's choice,
    // so it is emitted by hand to reach what listens for a real pick.
    box->setCurrentIndex(i);
    emit box->activated(i);
}

// Texts of one column of the result list, read from the view's model.
QStringList shownColumn(QWidget *w, int column)
{
    return test::columnTexts(control<QTreeView>(w, "lvwPesquisa")->model(), column);
}

// Every item text of a box in order, placeholder entries such as "(Nenhum)" included.
QStringList entries(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Names of the parameter frames not explicitly hidden; isHidden, unlike isVisible, gives the same
// answer whether or not the window itself is on screen.
QStringList visibleFrames(QWidget *w)
{
    QStringList v;
    for (const char *f : {"FraExercicio", "fraCargo", "fraPlanilha", "FRADOcumento"}) {
        if (!control<QGroupBox>(w, f)->isHidden())
            v << QLatin1String(f);
    }
    return v;
}

}  // namespace

class TestSearchWindow : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    // Rebuilt for every test in init and reset last in cleanup, after the window that reads it is
    // gone.
    std::unique_ptr<Fixture> m_fixture;
    // A QPointer becomes null when the window deletes itself, e.g. after sscsair, so the delete in
    // cleanup never frees it twice.
    QPointer<FrmPesquisa> m_window;

    // Stores the window so cleanup deletes it even when a check fails halfway through a test.
    FrmPesquisa *openWindow()
    {
        m_window = FrmPesquisa::open(nullptr);
        return m_window;
    }
    // Clicks rather than calling a slot, so the search runs exactly as from the button.
    void search(QWidget *w) { QTest::mouseClick(control<QPushButton>(w, "cmdPesquisa"), Qt::LeftButton); }

private slots:
    void init()
    {
        m_fixture = std::make_unique<Fixture>();
        state().CodigoOrgaoAtual = BodyA;
    }
    void cleanup()
    {
        // The window is deleted before the services are verified and before the fixture it reads
        // is dropped.
        delete m_window;
        test::verifyFinished(m_services);
        m_fixture.reset();
    }

    void opensWithNoParameterAndListsFilledOnce()
    {
        FrmPesquisa *w = openWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Pesquisa"));
        QCOMPARE(w->windowModality(), Qt::NonModal);
        QCOMPARE(control<QGroupBox>(w, "FraGeral")->title(), QStringLiteral("Selecione o parâmetro para a Pesquisa"));
        // Before a parameter is chosen, none of the four parameter frames shows and the result
        // list is hidden.
        QVERIFY(visibleFrames(w).isEmpty());
        QVERIFY(control<QTreeView>(w, "lvwPesquisa")->isHidden());
        QCOMPARE(w->focusWidget(), control<QComboBox>(w, "cboPesquisa"));
        auto *pesquisa = control<QComboBox>(w, "cboPesquisa");
        QVERIFY(pesquisa->isEditable());
        QCOMPARE(pesquisa->currentText(), QStringLiteral("(Nenhum)"));
        // The five entries the data rows below choose from; index 3 is PIS/PASEP, as the
        // typed-parameter test relies on.
        QCOMPARE(pesquisa->count(), 5);
        auto *exercicio = control<QComboBox>(w, "cboExercicio");
        QCOMPARE(exercicio->currentText(), QStringLiteral("(Nenhum)"));
        // "(Nenhum)", 2023 and 2024, the same three a later test reads from a window opened with
        // nothing held.
        QCOMPARE(exercicio->count(), 3);
        auto *cargo = control<QComboBox>(w, "cbocargo");
        QCOMPARE(cargo->currentText(), QString());  // empty posts sort first
        // PROFESSOR sorts last among the posts, below the empty post that is current.
        QCOMPARE(cargo->findText(QStringLiteral("PROFESSOR")), cargo->count() - 1);
        auto *modelo = control<QComboBox>(w, "cbomodelo");
        QCOMPARE(modelo->count(), 9);
        // Nine worksheet kinds listed, none chosen yet.
        QCOMPARE(modelo->currentIndex(), -1);
        QCOMPARE(control<QLineEdit>(w, "TxtDocumento")->maxLength(), 60);

        // Worksheets recorded while it is open do not reach the lists.
        sheet({BodyB, 7, QStringLiteral("6"), QStringLiteral("2030"), QStringLiteral("VIGIA")});
        // A worksheet and item added after the window opened; the exercise count staying at three
        // shows its lists were filled once, at opening.
        item(BodyB, 7, 1, QStringLiteral("HUGO"), QStringLiteral("3"));
        QCOMPARE(exercicio->count(), 3);
    }

    void searchesByTheVisibleParameter_data()
    {
        // Each row gives the parameter, the value put in its control, the expected first column in
        // order, and the message expected, or an empty string for none.
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QString>("message");
        // In the search's order: by body, worksheet and item, the declaration at its worksheet's place.
        QTest::newRow("exercise") << "EXERCÍCIO" << "2024"
                                  << QStringList{Concurso, Concurso, u"Baixa por Concurso Público/Processo Seletivo"_s,
                                                 u"Pensão Mensal"_s}
                                  << QString();
        QTest::newRow("post") << "CARGO" << "PROFESSOR" << QStringList{Concurso, Concurso} << QString();
        QTest::newRow("PIS/PASEP") << "PIS/PASEP" << X << QStringList{u"Aposentadoria"_s, u"Pensão Mensal"_s} << QString();
        // Text holding SQL quote characters finds nothing and brings NoResult.
        QTest::newRow("quote") << "PIS/PASEP" << "' OR '1'='1" << QStringList{} << NoResult;
        QTest::newRow("empty PIS/PASEP, the placeholder's number")
            << "PIS/PASEP" << "" << QStringList{u"Baixa por Concurso Público/Processo Seletivo"_s} << QString();
        QTest::newRow("kind") << "PLANILHA" << "Pensão Mensal" << QStringList{u"Pensão Mensal"_s} << QString();
        // With no kind chosen the choose call is skipped, and the search finds nothing.
        QTest::newRow("no kind chosen") << "PLANILHA" << "" << QStringList{} << NoResult;
        QTest::newRow("exercise (Nenhum)") << "EXERCÍCIO" << "(Nenhum)" << QStringList{} << NoResult;
        QTest::newRow("(Nenhum)") << "(Nenhum)" << "" << QStringList{} << NoResult;
    }
    void searchesByTheVisibleParameter()
    {
        QFETCH(QString, parameter);
        QFETCH(QString, value);
        QFETCH(QStringList, kinds);
        QFETCH(QString, message);
        FrmPesquisa *w = openWindow();
        choose(control<QComboBox>(w, "cboPesquisa"), parameter);
        // Only the control of the chosen parameter's frame is filled; "(Nenhum)" fills none.
        if (parameter == u"EXERCÍCIO")
            choose(control<QComboBox>(w, "cboExercicio"), value);
        else if (parameter == u"CARGO")
            choose(control<QComboBox>(w, "cbocargo"), value);
        else if (parameter == u"PLANILHA" && !value.isEmpty())
            choose(control<QComboBox>(w, "cbomodelo"), value);
        else if (parameter == u"PIS/PASEP")
            test::typeText(control<QLineEdit>(w, "TxtDocumento"), value);
        // Expected before the click because the message is shown while the click is being handled.
        if (!message.isEmpty())
            m_services.messages.expect(message);
        search(w);
        // The list is shown even when the search found nothing.
        QVERIFY(control<QTreeView>(w, "lvwPesquisa")->isVisible());
        QCOMPARE(shownColumn(w, 0), kinds);
        if (!message.isEmpty()) {
            // Exclamation icon and the application title for the no-result message.
            QCOMPARE(m_services.messages.shown.last().icon, Icon::Exclamation);
            QCOMPARE(m_services.messages.shown.last().title, appTitle());
        }
        // A failed PIS/PASEP search returns the focus to the number box for retyping.
        if (parameter == u"PIS/PASEP" && !message.isEmpty())
            QCOMPARE(w->focusWidget(), control<QLineEdit>(w, "TxtDocumento"));
    }

    void enterSearchesAndChangingTheParameterEmptiesTheList()
    {
        FrmPesquisa *w = openWindow();
        choose(control<QComboBox>(w, "cboPesquisa"), QStringLiteral("PIS/PASEP"));
        // Choosing PIS/PASEP shows only its frame and moves the focus into its box.
        QCOMPARE(visibleFrames(w), QStringList{u"FRADOcumento"_s});
        auto *documento = control<QLineEdit>(w, "TxtDocumento");
        QCOMPARE(w->focusWidget(), documento);
        test::typeText(documento, X);
        // Return in the number box searches without the button.
        QTest::keyClick(documento, Qt::Key_Return);
        QCOMPARE(shownColumn(w, 3), (QStringList{u"CARLOS DIAS"_s, u"DIANA REIS"_s}));

        // Changing the parameter empties the list but leaves it on screen, and moves the focus to
        // the new frame's box.
        choose(control<QComboBox>(w, "cboPesquisa"), QStringLiteral("CARGO"));
        QCOMPARE(visibleFrames(w), QStringList{u"fraCargo"_s});
        QCOMPARE(w->focusWidget(), control<QComboBox>(w, "cbocargo"));
        QCOMPARE(shownColumn(w, 0), QStringList{});
        QVERIFY(control<QTreeView>(w, "lvwPesquisa")->isVisible());
        QCOMPARE(documento->text(), X);  // kept for a later search

        choose(control<QComboBox>(w, "cbocargo"), QStringLiteral("PROFESSOR"));
        // Enter in the post box searches too.
        QTest::keyClick(control<QComboBox>(w, "cbocargo"), Qt::Key_Enter);
        QCOMPARE(shownColumn(w, 3), (QStringList{u"ANA LIMA"_s, u"BRUNO ALVES"_s}));
    }

    // Rows stand in the search's order (the printout too) until a header is clicked; then the
    // sort stays on for later searches, and the first click on "Planilha" sorts descending.
    void rowsKeepTheSearchsOrderUntilAHeaderIsClicked()
    {
        // Captures every printed document so pages and lines can be checked.
        RecordedPrints prints;
        FrmPesquisa *w = openWindow();
        choose(control<QComboBox>(w, "cboPesquisa"), QStringLiteral("EXERCÍCIO"));
        choose(control<QComboBox>(w, "cboExercicio"), QStringLiteral("2024"));
        search(w);
        auto *view = control<QTreeView>(w, "lvwPesquisa");
        QHeaderView *head = view->header();
        // The third row, of the "Baixa" kind, has an empty name.
        QCOMPARE(shownColumn(w, 3), (QStringList{u"ANA LIMA"_s, u"BRUNO ALVES"_s, u""_s, u"DIANA REIS"_s}));
        QVERIFY(!head->isSortIndicatorShown());
        QCOMPARE(view->columnWidth(3), 267);  // 4000 twips
        m_services.messages.expect(QStringLiteral("Impressão OK"));
        QTest::mouseClick(control<QPushButton>(w, "CmdImprimir"), Qt::LeftButton);
        // The eight heading lines are skipped, leaving only row lines; the printout keeps the
        // unsorted order shown on screen.
        const QStringList printed = searchfix::texts(prints.documents->first().pages.first()).mid(8);
        QCOMPARE(printed.size(), 4);
        QVERIFY(printed[0].contains(u"ANA LIMA"_s) && printed[1].contains(u"BRUNO ALVES"_s));
        QVERIFY(printed[2].startsWith(u"Baixa por"_s) && printed[3].contains(u"DIANA REIS"_s));

        // Clicks five pixels inside the first section of the header, the "Planilha" column.
        QTest::mouseClick(head->viewport(), Qt::LeftButton, {}, QPoint(head->sectionViewportPosition(0) + 5, 5));
        // The first click on "Planilha" sorts descending: "Pensão Mensal" first, the longer "Baixa
        // por" text last.
        const QStringList descending{u"Pensão Mensal"_s, Concurso, Concurso, u"Baixa por Concurso Público/Processo Seletivo"_s};
        QCOMPARE(shownColumn(w, 0), descending);
        // A new search keeps the sort chosen by the click.
        search(w);
        QCOMPARE(shownColumn(w, 0), descending);

        // Another column sorts ascending by its text.
        QTest::mouseClick(head->viewport(), Qt::LeftButton, {}, QPoint(head->sectionViewportPosition(3) + 5, 5));
        // Ascending by name: the empty name comes first.
        QCOMPARE(shownColumn(w, 3), (QStringList{u""_s, u"ANA LIMA"_s, u"BRUNO ALVES"_s, u"DIANA REIS"_s}));
    }

    // What is typed into the parameter box chooses nothing, by Enter or by leaving the box.
    void typedParameterChoosesNothing_data()
    {
        // The key that ends the typing in the parameter box.
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Tab") << int(Qt::Key_Tab);
    }
    void typedParameterChoosesNothing()
    {
        QFETCH(int, key);
        FrmPesquisa *w = openWindow();
        // The window must be active so the focus checks below can pass.
        QVERIFY(QTest::qWaitForWindowActive(w));
        choose(control<QComboBox>(w, "cboPesquisa"), QStringLiteral("PIS/PASEP"));
        auto *documento = control<QLineEdit>(w, "TxtDocumento");
        test::typeText(documento, X);
        // A first search gives two rows, which must survive the typed parameter.
        QTest::keyClick(documento, Qt::Key_Return);
        QCOMPARE(shownColumn(w, 3).size(), 2);

        auto *pesquisa = control<QComboBox>(w, "cboPesquisa");
        pesquisa->setFocus();
        // Focus changes go through the event loop, hence the retrying check.
        QTRY_VERIFY(pesquisa->hasFocus());
        // Selecting everything makes the typed text replace "PIS/PASEP" instead of adding to it.
        pesquisa->lineEdit()->selectAll();
        test::typeText(pesquisa, QStringLiteral("CARGO"));
        QCOMPARE(pesquisa->currentText(), QStringLiteral("CARGO"));
        QTest::keyClick(pesquisa, Qt::Key(key));
        // After Enter or Tab the chosen entry stays PIS/PASEP at index 3; its frame and its two
        // rows remain.
        QCOMPARE(pesquisa->currentIndex(), 3);
        QCOMPARE(visibleFrames(w), QStringList{u"FRADOcumento"_s});
        QCOMPARE(shownColumn(w, 3).size(), 2);
        // Leaving by Tab also puts the chosen entry's text back into the box.
        if (key == Qt::Key_Tab)
            QCOMPARE(pesquisa->currentText(), QStringLiteral("PIS/PASEP"));
    }

    // The window may be resized and maximised, its list growing with it; an eleven-digit
    // PIS/PASEP number is shown whole.
    void theListGrowsWithTheWindowAndShowsWholeNumbers()
    {
        FrmPesquisa *w = openWindow();
        choose(control<QComboBox>(w, "cboPesquisa"), QStringLiteral("PIS/PASEP"));
        control<QLineEdit>(w, "TxtDocumento")->setText(X);
        search(w);
        auto *view = control<QTreeView>(w, "lvwPesquisa");
        // Different minimum and maximum sizes mean the window can be resized.
        QVERIFY(w->minimumSize() != w->maximumSize());
        const QRect before = view->geometry();
        w->resize(w->width() + 300, w->height() + 200);
        // The list takes all extra width and height while its top-left corner stays put; layout
        // settles through the event loop, hence the retry.
        QTRY_COMPARE(view->width(), before.width() + 300);
        QCOMPARE(view->height(), before.height() + 200);
        QCOMPARE(view->pos(), before.topLeft());
        w->showMaximized();
        // Either the list grew, or at least the window reports the maximised state.
        QTRY_VERIFY(view->width() >= before.width() + 300 || w->windowState() & Qt::WindowMaximized);

        // One focus-frame margin plus one pixel, allowed on each side of the text.
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const QString widest = QStringLiteral("00000000000");
        // Eleven zeros stand for the widest eleven-digit number; the PIS/PASEP column must fit it
        // plus both margins.
        QVERIFY(view->columnWidth(search::Documento) >= view->fontMetrics().horizontalAdvance(widest) + 2 * margin);
        QCOMPARE(shownColumn(w, search::Documento).first(), X);
    }

    // Retirement rows leave the examination number and the post empty: a wide window gives the
    // room to the cut names, and the empty columns give theirs too, keeping their headings.
    void roomGoesToTheCutNames()
    {
        const QString longName = QStringLiteral("MARIA APARECIDA DE ASSUNÇÃO GONÇALVES DOS SANTOS FERREIRA LI");
        // 28 items, numbered 2 to 29, in BodyA's worksheet 3; each number is "1000000" plus i in
        // four digits, e.g. i = 2 gives 10000000002.
        for (int i = 2; i < 30; ++i)
            item(BodyA, 3, i, longName, QStringLiteral("1000000%1").arg(i, 4, 10, QLatin1Char('0')));
        FrmPesquisa *w = openWindow();
        choose(control<QComboBox>(w, "cboPesquisa"), QStringLiteral("EXERCÍCIO"));
        choose(control<QComboBox>(w, "cboExercicio"), QStringLiteral("2023"));
        search(w);
        auto *view = control<QTreeView>(w, "lvwPesquisa");
        const auto *asView = static_cast<const QAbstractItemView *>(view);
        // The 28 added items plus the one the fixture already holds.
        QCOMPARE(shownColumn(w, search::Nome).size(), 29);
        // The post column's width before the window is widened.
        const int designedPost = view->columnWidth(search::Cargo);
        w->resize(tw(19500), w->height());
        // Retried because the widths are spread after the resize event; the name column ends at
        // least as wide as its longest name needs.
        QTRY_VERIFY2(view->columnWidth(search::Nome) >= asView->sizeHintForColumn(search::Nome),
                     qPrintable(QString::number(view->columnWidth(search::Nome))));
        // The empty post column gives up width to the names.
        QVERIFY(view->columnWidth(search::Cargo) < designedPost);
        // The examination and post columns keep at least their header's hint, so their headings
        // stay readable.
        for (int c : {int(search::Concurso), int(search::Cargo)})
            QVERIFY(view->columnWidth(c) >= view->header()->sectionSizeHint(c));
    }

    void printsTheListInPagesOf41Rows()
    {
        // 42 rows for 2024: 38 more items in A's examination worksheet, one with a 50-character name.
        for (int i = 3; i < 41; ++i)
            item(BodyA, 1, i, i == 3 ? QString(50, u'N') : QStringLiteral("PESSOA %1").arg(i, 2, 10, QLatin1Char('0')),
                 QStringLiteral("2000000%1").arg(i, 4, 10, QLatin1Char('0')));
        RecordedPrints prints;
        FrmPesquisa *w = openWindow();
        choose(control<QComboBox>(w, "cboPesquisa"), QStringLiteral("EXERCÍCIO"));
        choose(control<QComboBox>(w, "cboExercicio"), QStringLiteral("2024"));
        search(w);
        QCOMPARE(shownColumn(w, 0).size(), 42);
        m_services.messages.expect(QStringLiteral("Impressão OK"));
        QTest::mouseClick(control<QPushButton>(w, "CmdImprimir"), Qt::LeftButton);
        // The success message carries no icon.
        QCOMPARE(m_services.messages.shown.last().icon, Icon::None);

        QCOMPARE(prints.documents->size(), 1);
        const PrintedDocument &doc = prints.documents->first();
        QVERIFY(doc.ended);
        // The print is set up at nine points.
        QCOMPARE(doc.setup.pointSize, 9);
        // 41 rows fill the first page, so the 42nd starts a second.
        QCOMPARE(doc.pages.size(), 2);
        const QList<PrintedLine> &p1 = doc.pages[0];
        // Header pieces are checked by their starting column in the line.
        QCOMPARE(PrintedDocument::columnOf(p1[0], QStringLiteral("DI-DROVANI")), 1);
        QCOMPARE(PrintedDocument::columnOf(p1[0], QStringLiteral("VORDA")), 64);
        QCOMPARE(PrintedDocument::columnOf(p1[0], QStringLiteral("15/06/2026")), 120);
        QCOMPARE(PrintedDocument::columnOf(p1[2], QStringLiteral("VELKOR - SISTEMA DE ORVANDEL")), 52);
        QCOMPARE(PrintedDocument::columnOf(p1[2], QStringLiteral("Página: 01")), 120);
        QCOMPARE(p1[4].text.trimmed(), QStringLiteral("PARÂMETRO DA PESQUISA:  EXERCÍCIO: 2024"));
        QCOMPARE(PrintedDocument::columnOf(p1[4], QStringLiteral("PARÂMETRO")), 62);
        QVERIFY(p1[4].bold);
        QVERIFY(!p1[6].bold);
        QCOMPARE(PrintedDocument::columnOf(p1[6], QStringLiteral("Nome")), 35);
        QCOMPARE(PrintedDocument::columnOf(p1[6], QStringLiteral("Cargo/Função")), 80);
        QCOMPARE(PrintedDocument::columnOf(p1[6], QStringLiteral("Nº do Concurso")), 120);
        // The rule under the heads is 191 characters; the closing rule of the page is 235.
        QCOMPARE(p1[7].text, QString(191, u'='));
        QCOMPARE(p1.last().text, QString(235, u'='));
        // 41 rows, one of them on two lines: the long name pushes the post to column 80 below.
        QCOMPARE(p1.size(), 8 + 41 + 1 + 1);
        int longName = -1;
        for (int i = 8; i < p1.size(); ++i) {
            if (p1[i].text.contains(QString(50, u'N')))
                longName = i;
        }
        QVERIFY(longName > 0);
        QCOMPARE(PrintedDocument::columnOf(p1[longName], QString(50, u'N')), 35);
        // The continuation line carries the post at column 80 and the examination number at 120,
        // as the heads do.
        QCOMPARE(PrintedDocument::columnOf(p1[longName + 1], QStringLiteral("PROFESSOR")), 80);
        QCOMPARE(PrintedDocument::columnOf(p1[longName + 1], QStringLiteral("CONCURSO 001/2024")), 120);

        const QList<PrintedLine> &p2 = doc.pages[1];
        // The second page repeats the header with its own page number.
        QCOMPARE(PrintedDocument::columnOf(p2[2], QStringLiteral("Página: 02")), 120);
        // Eight heading lines and the last row; this page has no closing rule line.
        QCOMPARE(p2.size(), 9);
        // "Pensão Mensal" is 13 characters; 21 spaces after it start the name at column 35, where
        // the "Nome" head stands.
        QCOMPARE(p2[8].text, QStringLiteral("Pensão Mensal") + QString(21, u' ') + QStringLiteral("DIANA REIS"));
    }

    void printoutLayoutsFollowTheParameter_data()
    {
        // The parameter line is compared from its 62nd character, where "PARÂMETRO" starts; heads
        // are compared with their spacing collapsed.
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("parameterLine");
        QTest::addColumn<QString>("heads");
        QTest::newRow("PIS/PASEP") << "PIS/PASEP" << X << u"PARÂMETRO DA PESQUISA:  PIS/PASEP Nº"_s + X
                                   << "Planilha Nome Exer. Data InicioData Fim Cargo/Função Nº do Concurso";
        QTest::newRow("post") << "CARGO" << "PROFESSOR" << "PARÂMETRO DA PESQUISA:  CARGO:PROFESSOR"
                              << "Planilha Nome Nº do Concurso";
        QTest::newRow("kind") << "PLANILHA" << Concurso << u"PARÂMETRO DA PESQUISA:  PLANILHA: "_s + Concurso
                              << "Nome Cargo/Função Nº do Concurso";
        // No parameter: nothing is listed, so no parameter line or heads are printed.
        QTest::newRow("(Nenhum)") << "(Nenhum)" << "" << "" << "";
    }
    void printoutLayoutsFollowTheParameter()
    {
        QFETCH(QString, parameter);
        QFETCH(QString, value);
        QFETCH(QString, parameterLine);
        QFETCH(QString, heads);
        RecordedPrints prints;
        FrmPesquisa *w = openWindow();
        choose(control<QComboBox>(w, "cboPesquisa"), parameter);
        if (parameter == u"CARGO")
            choose(control<QComboBox>(w, "cbocargo"), value);
        else if (parameter == u"PLANILHA")
            choose(control<QComboBox>(w, "cbomodelo"), value);
        else if (parameter == u"PIS/PASEP")
            control<QLineEdit>(w, "TxtDocumento")->setText(value);
        // A search by "(Nenhum)" finds nothing, and its message comes before the print.
        if (parameter == u"(Nenhum)")
            m_services.messages.expect(NoResult);
        search(w);
        m_services.messages.expect(QStringLiteral("Impressão OK"));
        QTest::mouseClick(control<QPushButton>(w, "CmdImprimir"), Qt::LeftButton);
        const QList<PrintedLine> &p1 = prints.documents->first().pages.first();
        if (heads.isEmpty()) {
            // No parameter: no parameter line and no heads, the header only.
            QCOMPARE(searchfix::texts(p1).size(), 6);
            QCOMPARE(p1.last().text, QString(191, u'='));
            return;
        }
        QCOMPARE(p1[4].text.mid(61), parameterLine);
        // The heads leave out the parameter's own column: a post search has no "Cargo/Função"
        // head, a kind search no "Planilha" head.
        QCOMPARE(p1[6].text.simplified(), heads);
        QCOMPARE(p1[7].text, QString(191, u'='));
        if (parameter == u"PIS/PASEP") {
            // Competition number from its 8th character, at column 132; heads at their columns.
            QCOMPARE(PrintedDocument::columnOf(p1[6], QStringLiteral("Nº do Concurso")), 132);
            // With its leading space at column 73, "Data Inicio" starts at 74, right after the
            // exercise.
            QCOMPARE(PrintedDocument::columnOf(p1[6], QStringLiteral(" Data Inicio")), 73);
            QCOMPARE(PrintedDocument::columnOf(p1[8], QStringLiteral("CARLOS DIAS")), 20);
            QCOMPARE(PrintedDocument::columnOf(p1[8], QStringLiteral("2023")), 68);
        }
        if (parameter == u"PLANILHA") {
            // A kind search starts rows with the name at column 1, the kind column being dropped.
            QCOMPARE(PrintedDocument::columnOf(p1[8], QStringLiteral("ANA LIMA")), 1);
            QCOMPARE(PrintedDocument::columnOf(p1[8], QStringLiteral("PROFESSOR")), 50);
            QCOMPARE(PrintedDocument::columnOf(p1[8], QStringLiteral("CONCURSO 001/2024")), 95);
        }
    }

    void printsOnPaperAsAPdf()
    {
        // VELKOR_PDF_DIR keeps the file, to look at the pages by eye.
        QTemporaryDir temp;
        // The file goes to the temporary folder unless VELKOR_PDF_DIR names another.
        const QString pdf = QDir(qEnvironmentVariable("VELKOR_PDF_DIR", temp.path())).filePath(u"pesquisa.pdf"_s);
        // 87 more items; each number is "2" plus i in ten digits, e.g. i = 5 gives 20000000005,
        // the item given the 50-character name.
        for (int i = 3; i < 90; ++i)
            item(BodyA, 1, i, i == 5 ? QString(50, u'N') : u"PESSOA %1"_s.arg(i), u"2%1"_s.arg(i, 10, 10, QLatin1Char('0')));
        // Prints go to a real PDF printer sink; the default factory is restored right after the
        // print so later tests are unaffected.
        setPageSinkFactory([pdf] { return std::make_unique<PrinterPageSink>(pdf); });
        FrmPesquisa *w = openWindow();
        choose(control<QComboBox>(w, "cboPesquisa"), u"EXERCÍCIO"_s);
        choose(control<QComboBox>(w, "cboExercicio"), u"2024"_s);
        search(w);
        m_services.messages.expect(u"Impressão OK"_s);
        QTest::mouseClick(control<QPushButton>(w, "CmdImprimir"), Qt::LeftButton);
        setPageSinkFactory({});
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A PDF file begins with "%PDF".
        QVERIFY(f.read(4) == "%PDF");
        // A file over 1000 bytes shows that pages were written, not just an empty document.
        QVERIFY(f.size() > 1000);
    }

    // A printout that takes more than a moment shows its progress in the window of a long
    // command until it ends; a quick one shows none. The closing message comes after it.
    void aSlowPrintoutShowsItsProgress_data() { pacedPrintoutRows(); }
    void aSlowPrintoutShowsItsProgress()
    {
        QFETCH(int, slowLine);
        QFETCH(int, failAtLine);
        // 38 more items give the 42 rows checked below.
        for (int i = 3; i < 41; ++i)
            item(BodyA, 1, i, u"PESSOA %1"_s.arg(i), u"2%1"_s.arg(i, 10, 10, QLatin1Char('0')));
        PacedPrints prints(slowLine, failAtLine);
        FrmPesquisa *w = openWindow();
        choose(control<QComboBox>(w, "cboPesquisa"), u"EXERCÍCIO"_s);
        choose(control<QComboBox>(w, "cboExercicio"), u"2024"_s);
        search(w);
        QCOMPARE(shownColumn(w, 0).size(), 42);
        // A job set to fail ends with the printer problem message, any other with the success
        // message.
        m_services.messages.expect(failAtLine < 0 ? u"Impressão OK"_s : u"Problema(s) com a impressora."_s);
        QTest::mouseClick(control<QPushButton>(w, "CmdImprimir"), Qt::LeftButton);
        // Checks the progress window against the slow line, the failing line and the 42 rows.
        verifyPacedProgress(prints, slowLine, failAtLine, 42);
    }

    void aFailingPrinterSaysSoAndAbortsTheJob()
    {
        // Printing starts without any search having been run.
        RecordedPrints prints(60, 3);
        FrmPesquisa *w = openWindow();
        m_services.messages.expect(QStringLiteral("Problema(s) com a impressora."));
        QTest::mouseClick(control<QPushButton>(w, "CmdImprimir"), Qt::LeftButton);
        QCOMPARE(m_services.messages.shown.last().icon, Icon::None);
        // The failing job is aborted, and the success message never appears.
        QVERIFY(prints.documents->first().aborted);
        QVERIFY(!m_services.messages.texts().contains(QStringLiteral("Impressão OK")));
    }

    // Opened from the main window while another program holds the working file, the window says so
    // once (the main window, left behind it, says nothing) and its lists of exercises and posts
    // are off and empty, not those of a file without worksheets. Activated again while the file is
    // held it says nothing more; at its first activation after the other program let go it lists
    // what the file holds, as a window opened then does, and searches by it.
    void listsTheLockKeptFromBeingReadAreReadAtTheNextActivation()
    {
        // Registers the search windows so the main window's menu command can open one.
        registerSearchWindows();
        state().MDIAtivado = true;
        MDIPrincipal main;
        main.show();
        QVERIFY(test::activate(&main));
        QVERIFY(main.entry(u"mnuPesquisa"_s)->isEnabled());
        QStringList exercises;
        QStringList posts;
        {
            // A window opened while nothing is held reads what the file holds; its lists are kept
            // for comparison and the window is destroyed at the end of the scope.
            FrmPesquisa loaded;
            exercises = entries(control<QComboBox>(&loaded, "cboExercicio"));
            posts = entries(control<QComboBox>(&loaded, "cbocargo"));
        }
        QCOMPARE(exercises, (QStringList{u"(Nenhum)"_s, u"2023"_s, u"2024"_s}));

        HeldWorkingFile held;
        // The failure message comes with no icon, once.
        m_services.messages.expect(u"Falha "_s + HeldWorkingFile::cause()).withIcon(Icon::None);
        main.runCommand(u"mnuPesquisa"_s);
        // One message only: the main window left behind the search window says nothing.
        QCOMPARE(m_services.messages.shown.size(), 1);
        // runCommand returns no window, so the visible one is found among the top-level widgets;
        // storing it lets cleanup delete it.
        for (QWidget *t : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<FrmPesquisa *>(t); found && found->isVisible())
                m_window = found;
        }
        QVERIFY(m_window);
        FrmPesquisa *w = m_window;
        auto *exercicio = control<QComboBox>(w, "cboExercicio");
        auto *cargo = control<QComboBox>(w, "cbocargo");
        // A second window to move activation away, so each return to the search window is a new
        // activation.
        QWidget elsewhere;
        elsewhere.show();
        // Two activations under the lock: both boxes stay off and empty each time, and no further
        // message comes.
        for (int activation = 0; activation < 2; ++activation) {
            QVERIFY(test::activate(w));
            for (QComboBox *box : {exercicio, cargo}) {
                QVERIFY(!box->isEnabled());
                QCOMPARE(box->count(), 0);
            }
            QVERIFY(test::activate(&elsewhere));
        }

        held.release();
        // The first activation after the release reads the lists, equal to those of a window
        // opened with nothing held.
        QVERIFY(test::activate(w));
        QVERIFY(exercicio->isEnabled());
        QVERIFY(cargo->isEnabled());
        QCOMPARE(entries(exercicio), exercises);
        QCOMPARE(entries(cargo), posts);
        choose(control<QComboBox>(w, "cboPesquisa"), u"EXERCÍCIO"_s);
        choose(exercicio, u"2024"_s);
        search(w);
        // All four 2024 rows show 2024 in the second column.
        QCOMPARE(shownColumn(w, 1), QStringList(4, u"2024"_s));
        // The main window, turned back to, applies its rules without a word.
        QVERIFY(test::activate(&main));
        // Still one message after turning back to the main window.
        QCOMPARE(m_services.messages.shown.size(), 1);
    }

    void theMainWindowKeepsOneModelessWindowThatSurvivesAReopen()
    {
        registerSearchWindows();
        state().MDIAtivado = true;
        MDIPrincipal main;
        main.show();
        state().CodigoOrgaoAtual = BodyA;
        main.PreparaMDI();
        QVERIFY(main.entry(QStringLiteral("mnuPesquisa"))->isEnabled());
        main.runCommand(QStringLiteral("mnuPesquisa"));
        // Top-level widgets whose object name is FrmPesquisa, to count the search windows alive.
        auto windows = [] {
            QList<QWidget *> found;
            for (QWidget *t : QApplication::topLevelWidgets()) {
                if (t->objectName() == u"FrmPesquisa")
                    found << t;
            }
            return found;
        };
        QCOMPARE(windows().size(), 1);
        auto *w = qobject_cast<FrmPesquisa *>(windows().first());
        m_window = w;
        QVERIFY(w->isVisible());
        // Opened without any modal widget, so the main window stays usable.
        QVERIFY(!QApplication::activeModalWidget());
        choose(control<QComboBox>(w, "cboPesquisa"), QStringLiteral("PIS/PASEP"));
        control<QLineEdit>(w, "TxtDocumento")->setText(X);
        // A second menu command brings the window forward: the count stays one and the chosen
        // parameter's frame is still shown.
        main.runCommand(QStringLiteral("mnuPesquisa"));
        QCOMPARE(windows().size(), 1);
        QCOMPARE(visibleFrames(w), QStringList{u"FRADOcumento"_s});  // brought forward, not reloaded

        // The working database reopened meanwhile (as a restore does): the search still works.
        openWorkingDatabase();
        // After the database is reopened, the same window still finds the two PIS/PASEP rows.
        search(w);
        QCOMPARE(shownColumn(w, 3).size(), 2);

        QTest::mouseClick(control<QPushButton>(w, "sscsair"), Qt::LeftButton);
        // The close button deletes the window; the QPointer turns null once it is gone, hence the
        // retry.
        QTRY_VERIFY(!m_window);
        main.runCommand(QStringLiteral("mnuPesquisa"));
        QCOMPARE(windows().size(), 1);
        m_window = qobject_cast<FrmPesquisa *>(windows().first());
        // The window opened after the close starts with no frame shown.
        QVERIFY(visibleFrames(m_window).isEmpty());  // loaded afresh
        // Deleting through the QPointer leaves it null, so cleanup has nothing left to delete.
        delete m_window;
        setPageSinkFactory({});
    }

    // A screen reader reads the box the parameter is typed into and the PIS/PASEP box by the
    // captions of their frames, and the result list by the window's title.
    void boxesAndListAreNamed()
    {
        test::ScreenReader reader;
        QVERIFY(reader.connected());
        FrmPesquisa *w = openWindow();
        // Asks for the accessible name of the parameter box's line edit, the PIS/PASEP box and the
        // result list, in that order; the answers come back in the same order.
        reader.send({test::ScreenReader::readName(control<QComboBox>(w, "cboPesquisa")->lineEdit()),
                     test::ScreenReader::readName(control<QLineEdit>(w, "TxtDocumento")),
                     test::ScreenReader::readName(control<QTreeView>(w, "lvwPesquisa"))});
        QTRY_VERIFY(reader.answered());
        QCOMPARE(reader.answers(), (QStringList{u"Selecione o parâmetro para a Pesquisa"_s,
                                                u"Favor informar o PIS/PASEP"_s, u"Pesquisa"_s}));
    }
};

// Creates the application object and runs every private slot as a test, with init and cleanup
// around each.
QTEST_MAIN(TestSearchWindow)
#include "tst_searchwindow.moc"
