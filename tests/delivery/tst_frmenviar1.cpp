/*
 * Drives the frmEnviar1 delivery window through Qt Test. Each slot seeds worksheets and items in a
 * temporary program folder through the fixture helpers, builds the window and ticks rows. It
 * queues the message boxes it expects, with their answers, on m_services, presses buttons, then
 * checks the list, the written delivery file and the working database. init gives each test a
 * fresh folder, resets the duplicates answer and registers recorders for the two termination
 * windows; cleanup drops the folder before calling test::verifyFinished on the scripted services.
 * The helpers in the anonymous namespace find and tick rows by their hidden code and build the
 * "kind/exercise" strings the assertions compare.
 */
#include "deliveryfixture.h"
#include "common/schema.h"
#include "delivery/frmEnviar1.h"
#include "scripted.h"
#include "screenreader.h"
#include "smalldisk.h"
#include "shell/windowregistry.h"
#include "common/ui/busyprogress.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QCloseEvent>
#include <QWindow>
#include <QTreeWidget>
#include <QtTest>


using namespace velkor;
using namespace delfix;

namespace {

// Converts UTF-8 literals so that accented Portuguese text compares equal to the window's
// QStrings.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Short alias for building the expected string lists used throughout the comparisons.
QStringList L(std::initializer_list<const char *> texts)
{
    return test::strs(texts);
}

// Texts of column c for every top-level row, top to bottom, as currently sorted.
QStringList column(QTreeWidget *list, int c)
{
    return test::columnTexts(list, c);
}

// "kind/exercise" of the ticked rows, in the list's order.
QStringList ticked(QTreeWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        // Only column 0 carries the tick box, and only Qt::Checked counts, so a partially checked
        // row would not be listed. A row of kind "7" and exercise "2024" yields "7/2024".
        if (row->checkState(0) == Qt::Checked)
            rows << frmEnviar1::rowKind(row) + QLatin1Char('/') + row->text(1);
    }
    return rows;
}

// Linear search by the worksheet code that frmEnviar1::rowCode reads back from a row; returns
// nullptr when no row has that code, so callers that may miss check the result first.
QTreeWidgetItem *rowOf(QTreeWidget *list, qint32 code)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (frmEnviar1::rowCode(list->topLevelItem(i)) == code)
            return list->topLevelItem(i);
    }
    return nullptr;
}

// Sets the check state directly instead of clicking, so the window need not be shown or focused;
// the codes are the CodigoPlanilha values passed to addSheet.
void tick(QTreeWidget *list, std::initializer_list<qint32> codes)
{
    for (qint32 code : codes)
        rowOf(list, code)->setCheckState(0, Qt::Checked);
}

QString closingMessage()
{
    // The final message of every successful delivery; the folder is shown with native separators,
    // so it matches on every platform the window runs on.
    return text("Encaminhar o arquivo abaixo ao VORDA.\n\nNome do arquivo: RevEzeda.VRD\nEstá gravado em: ")
           + QDir::toNativeSeparators(ProgramFolder::root());
}

// Wraps test::click so a button is found by its object name within the given window.
void press(QWidget *window, const char *button)
{
    test::click(window, button);
}

// Built from the UTF-16 constant DeclaracaoSemBaixa; rows written as declarations carry this text
// in CargoFuncao and in the list's column 2.
const QString Declaration = QString::fromUtf16(DeclaracaoSemBaixa);

}  // namespace

// Each slot owns its window on the stack, so the window is destroyed before cleanup runs.
class TestFrmEnviar1 : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    // Recreated in init and reset in cleanup, so every test starts from its own copy of the
    // database files.
    std::unique_ptr<test::TempProgramFolder> m_folder;
    QStringList m_opened;  // termination windows opened, by name

    // Queues one message the window must show, with the button the script answers; the tests queue
    // them in the order the window is expected to raise them.
    void expect(const QString &message, Answer answer = Answer::Ok)
    {
        m_services.messages.expect(message, answer);
    }

    // Only the year drives the window's questions: with year 2025 they concern the 2024 exercise,
    // with year 2012 they concern 2011 and then 2010.
    void setYear(int year) { m_services.clock.date = QDate(year, 3, 10); }

private slots:
    void init()
    {
        // A fresh folder per test, so worksheets added by one test never reach another.
        m_folder = std::make_unique<test::TempProgramFolder>(false);
        m_folder->openState();
        selectBody();
        // The accepted answer outlives the window (see duplicateQuestion), so it is cleared here
        // to keep one test's Yes from skipping another's duplicate question.
        delivery::setDuplicatesAccepted(false);
        // Emptied before the recorders are registered, so m_opened lists only the windows opened
        // in this test.
        m_opened.clear();
        // Stand-ins of the termination windows: each records a termination of its kind when told to.
        for (const char *name : {"FrmBaixaTempo", "FrmBaixaConc"})
            registerWindow(QLatin1String(name), [this, name](QWidget *) { m_opened << QLatin1String(name); });
    }

    void cleanup()
    {
        // The folder is released first, so its database is closed before the scripted services are
        // checked.
        m_folder.reset();
        test::verifyFinished(m_services);
    }

    void listsEveryWorksheetNewestFirstThenByKindAsText()
    {
        // Worksheets are ordered by exercise, newest first, then by kind compared as text: in
        // 2024, "." (0x2E) sorts before "0" (0x30), which sorts before "8", which gives the
        // expected first three rows.
        addSheet(Body, 1, QStringLiteral("1"), QStringLiteral("2023"), QStringLiteral("PROFESSOR"));
        addSheet(Body, 2, QStringLiteral("8"), QStringLiteral("2024"));
        addSheet(Body, 3, QStringLiteral("."), QStringLiteral("2024"));
        addSheet(Body, 12, QStringLiteral("0"), QStringLiteral("2024"));
        // This worksheet belongs to the other body and its 2025 exercise would head the list, so
        // its absence shows that only the selected body is listed.
        addSheet(OtherBody, 5, QStringLiteral("1"), QStringLiteral("2025"));
        frmEnviar1 w;
        QCOMPARE(w.windowTitle(), QString());
        QCOMPARE(w.findChild<QGroupBox *>(QStringLiteral("Frame1"))->title(), text("  Gravar arquivo para o VORDA "));
        for (const char *name : {"CmdEnviar", "CmdCancelar", "cmdMarcar", "cmdDesmarcar"})
            QVERIFY2(w.findChild<QAbstractButton *>(QLatin1String(name)), name);
        QVERIFY(!w.findChild<QLabel *>(QStringLiteral("PnlAguarde"))->isVisibleTo(&w));
        QTreeWidget *list = w.list();
        QCOMPARE(list->objectName(), QStringLiteral("LvwPlanilhas"));
        QCOMPARE(column(list, 0), L({"Pensão Mensal Emenda 70", "Aposentadoria Emenda 70", "Baixa de Tempo Determinado",
                                     "Aposentadoria"}));
        QCOMPARE(column(list, 1), L({"2024", "2024", "2024", "2023"}));
        QCOMPARE(column(list, 2), L({"", "", "", "PROFESSOR"}));
        QCOMPARE(column(list, 4), L({".", "0", "8", "1"}));
        // The kind is kept in hidden column 4, where the sort by kind and rowKind read it.
        QVERIFY(list->isColumnHidden(4));
        QCOMPARE(list->headerItem()->text(3), text("Nº Concurso / Seleção"));
        // Row 1 is the sheet of code 12; the key pads the code to four characters with its prefix.
        QCOMPARE(frmEnviar1::rowKey(list->topLevelItem(1)), QStringLiteral("X012"));
        QCOMPARE(frmEnviar1::rowCode(list->topLevelItem(1)), 12);
        QCOMPARE(ticked(list), QStringList());
        // The first row starts current, although nothing is ticked.
        QCOMPARE(list->currentItem(), list->topLevelItem(0));
    }

    void reloadKeepsTicksByKeyAndTicksNewWorksheets()
    {
        for (qint32 code = 1; code <= 4; ++code)
            addSheet(Body, code, QStringLiteral("1"), QString::number(2020 + code));
        frmEnviar1 w;
        // Ticks the 2021 and 2023 worksheets before the 2023 one is deleted behind the window's
        // back.
        tick(w.list(), {1, 3});
        state().db().execute(u"DELETE FROM Planilhas WHERE CodigoPlanilha = 3");
        addSheet(Body, 5, QStringLiteral("9"), QStringLiteral("2022"));
        // Reloads from the database: the deleted row vanishes, code 1 keeps its tick through its
        // key, the new kind 9 row of 2022 arrives ticked, and codes 2 and 4 stay unticked. Both
        // 2022 rows appear, kind "1" before "9".
        w.ProcessaSelecionados();
        QCOMPARE(column(w.list(), 1), L({"2024", "2022", "2022", "2021"}));
        QCOMPARE(ticked(w.list()), L({"9/2022", "1/2021"}));
    }

    void headClickSortsAsTextAndTheFileFollowsTheOrder()
    {
        addSheet(Body, 1, QStringLiteral("1"), QStringLiteral("2023"));
        addSheet(Body, 2, QStringLiteral("3"), QStringLiteral("2021"));
        addSheet(Body, 3, QStringLiteral("5"), QStringLiteral("2022"));
        frmEnviar1 w;
        w.show();
        QTreeWidget *list = w.list();
        tick(list, {1, 2, 3});
        auto clickHead = [list](int section) {
            QHeaderView *head = list->header();
            // Clicks the middle of the section in header viewport coordinates, so any scrolling of
            // the header is taken into account.
            const QPoint at(head->sectionViewportPosition(section) + head->sectionSize(section) / 2, head->height() / 2);
            QTest::mouseClick(head->viewport(), Qt::LeftButton, {}, at);
        };
        // The first click on a column sorts ascending and a second click on the same column
        // reverses it.
        clickHead(1);
        QCOMPARE(column(list, 1), L({"2021", "2022", "2023"}));
        clickHead(1);
        QCOMPARE(column(list, 1), L({"2023", "2022", "2021"}));
        // Sorting by column 0 orders by the shown kind name, not by the hidden kind code.
        clickHead(0);
        QCOMPARE(column(list, 0), L({"Aposentadoria", "Complementação de Aposentadoria/Pensão", "Pensão Mensal"}));
        clickHead(1);
        QCOMPARE(column(list, 1), L({"2021", "2022", "2023"}));
        QCOMPARE(ticked(list), L({"3/2021", "5/2022", "1/2023"}));

        expect(closingMessage());
        press(&w, "CmdEnviar");
        // The file holds the sheets in the order the list shows them, not in code or kind order.
        QCOMPARE(sheetsOf(*openDelivery()), L({"3/2021", "5/2022", "1/2023"}));
    }

    void tickAllAndClearAll()
    {
        addSheet(Body, 1, QStringLiteral("1"), QStringLiteral("2023"));
        addSheet(Body, 2, QStringLiteral("3"), QStringLiteral("2021"));
        frmEnviar1 w;
        // Marking and clearing act on every row at once, whatever is current.
        press(&w, "cmdMarcar");
        QCOMPARE(ticked(w.list()).size(), 2);
        press(&w, "cmdDesmarcar");
        QCOMPARE(ticked(w.list()), QStringList());
    }

    // Space ticks and clears the current row, whichever of its cells is current.
    void spaceTicksTheCurrentRowFromEveryColumn_data()
    {
        // Only the four visible columns are tried; column 4 is hidden.
        QTest::addColumn<int>("column");
        for (int c = 0; c < 4; ++c)
            QTest::newRow(qPrintable(QString::number(c))) << c;
    }
    void spaceTicksTheCurrentRowFromEveryColumn()
    {
        QFETCH(int, column);
        addSheet(Body, 1, QStringLiteral("1"), QStringLiteral("2024"), QStringLiteral("PROFESSOR"));
        addSheet(Body, 2, QStringLiteral("7"), QStringLiteral("2023"), QStringLiteral("MEDICO"));
        frmEnviar1 w;
        w.show();
        // The key events reach the list only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTreeWidget *list = w.list();
        list->setFocus();
        // Newest first, so row 1 is the 2023 sheet of kind 7, code 2.
        list->setCurrentItem(list->topLevelItem(1), column);
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(ticked(list), L({"7/2023"}));
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(ticked(list), QStringList());
    }

    // A screen reader chooses rows by their Toggle action or by the list's row selection: each
    // choice ticks or unticks the row, as a click on its tick box, and makes it the current row,
    // the first row (current from the start) included; Gravar delivers exactly the rows ticked.
    // The current row is drawn as the selected one.
    void aScreenReaderTicksTheRowsItChooses_data()
    {
        // Each choice is "way row": "Toggle 1" sends the Toggle action to row 1; "AddRowSelection
        // 2" selects row 2. All sheets are from 2023, so rows follow kind order: row 0 is 1/2023
        // and row 2 is 3/2023.
        QTest::addColumn<QStringList>("choices");  // "way row"
        QTest::addColumn<QStringList>("delivered");
        QTest::newRow("the first row") << L({"Toggle 0"}) << L({"1/2023"});
        // Row 1 is ticked and then unticked, so only row 2, 3/2023, remains.
        QTest::newRow("a row ticked and unticked, another ticked")
            << L({"Toggle 1", "Toggle 2", "Toggle 1"}) << L({"3/2023"});
        // Rows are delivered in list order, not in the order chosen: 2 then 0 gives 1/2023,
        // 3/2023.
        QTest::newRow("row selection") << L({"AddRowSelection 2", "AddRowSelection 0"}) << L({"1/2023", "3/2023"});
    }
    void aScreenReaderTicksTheRowsItChooses()
    {
        QFETCH(QStringList, choices);
        QFETCH(QStringList, delivered);
        for (int kind = 1; kind <= 3; ++kind)
            addSheet(Body, kind, QString::number(kind), QStringLiteral("2023"));
        // No question is scripted for this year, so the ticks alone decide what is delivered.
        setYear(2025);
        test::ScreenReader reader;
        QVERIFY(reader.connected());
        frmEnviar1 w;
        w.show();
        QVERIFY(test::activate(&w));
        QTreeWidget *list = w.list();
        int last = 0;
        for (const QString &choice : choices) {
            last = choice.section(u' ', 1).toInt();
            // The second argument is the text before the first space, such as "Toggle".
            reader.send({test::ScreenReader::chooseRow(list, last, choice.section(u' ', 0, 0))});
            QTRY_VERIFY(reader.answered());
            // Every choice also moves the current row, so the last choice decides which row is
            // drawn highlighted.
            QCOMPARE(list->currentItem(), list->topLevelItem(last));
        }
        QCOMPARE(ticked(list), delivered);
        // The current row shows highlighted (the style shades the colour a little), the others
        // not, in a cell no text covers.
        const QImage shown = list->viewport()->grab().toImage();
        // The active palette is used because the window was activated above.
        const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
        // Each channel may differ by up to 15 from the palette colour, allowing for the style's
        // shading.
        auto highlighted = [&](int row) {
            // Samples the centre of column 3, which these sheets leave empty, so no glyph covers
            // the pixel.
            const QColor c = shown.pixelColor(list->visualRect(list->model()->index(row, 3)).center());
            return qAbs(c.red() - highlight.red()) < 16 && qAbs(c.green() - highlight.green()) < 16
                   && qAbs(c.blue() - highlight.blue()) < 16;
        };
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            QCOMPARE(highlighted(r), r == last);
        expect(closingMessage());
        press(&w, "CmdEnviar");
        auto out = openDelivery();
        QCOMPARE(sheetsOf(*out), delivered);
    }

    // A screen reader reads the list by its frame's caption.
    void theListIsNamedByItsFrame()
    {
        test::ScreenReader reader;
        QVERIFY(reader.connected());
        frmEnviar1 w;
        reader.send({test::ScreenReader::readName(w.list())});
        QTRY_VERIFY(reader.answered());
        // The name is the frame title without its leading and trailing spaces.
        QCOMPARE(reader.answers(), QStringList{QStringLiteral("Gravar arquivo para o VORDA")});
    }

    // A click on a cell partly out of view leaves the tick boxes where they are.
    void aClickOnARightHandCellKeepsTheTickBoxesInView()
    {
        addSheet(Body, 1, QStringLiteral("7"), QStringLiteral("2024"), QStringLiteral("PROFESSOR"));
        frmEnviar1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTreeWidget *list = w.list();
        // Column 3 as wide as the viewport makes the row wider than the view, which brings up a
        // horizontal scroll bar.
        list->setColumnWidth(3, list->viewport()->width());
        QScrollBar *bar = list->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        const QRect cell = list->visualItemRect(list->topLevelItem(0));
        // Five pixels inside column 3's left edge, so the click lands on a cell that is only
        // partly visible.
        const int x = list->header()->sectionViewportPosition(3) + 5;
        QVERIFY(x < list->viewport()->width());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
        QCOMPARE(list->currentColumn(), 3);
        // The click did not scroll the view to reveal the whole cell, so column 0's tick boxes are
        // still in view.
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(ticked(list), L({"7/2024"}));
    }

    // A declaration written during the interview is the current row, scrolled into view.
    void aDeclarationWrittenDuringTheInterviewIsShown()
    {
        // Sixty older worksheets (1951 to 2010) make the list longer than the viewport, so the
        // rows added at the end start out of view.
        for (qint32 code = 1; code <= 60; ++code)
            addSheet(Body, code, QStringLiteral("1"), QString::number(1950 + code));
        addSheet(Body, 61, QStringLiteral("7"), QStringLiteral("2024"));
        setYear(2025);
        frmEnviar1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        tick(w.list(), {61});
        // Answering No writes two declarations for 2024, numbered above the highest code 61, so 62
        // and 63; row 63 sorts last of the 2024 rows.
        expect(text("Houve baixa de Tempo Determinado e de Concurso no exercício de 2024?"), Answer::No);
        expect(closingMessage());
        press(&w, "CmdEnviar");
        QTreeWidget *list = w.list();
        QTreeWidgetItem *last = rowOf(list, 63);
        QVERIFY(last);
        QCOMPARE(list->currentItem(), last);
        QCOMPARE(last->checkState(0), Qt::Checked);
        // The whole row rectangle must lie inside the viewport, not merely overlap it.
        QVERIFY(list->viewport()->rect().contains(list->visualItemRect(last)));
    }

    // While the file is written, Esc, the close boxes and clicks elsewhere do nothing: the
    // writing ends, its one closing message shows and the window stays.
    void theWritingCannotBeInterruptedOrEnteredAgain()
    {
        addSheet(Body, 1, QStringLiteral("1"), QStringLiteral("2024"));
        addPerson(Body, 1, 1, QStringLiteral("12345678901"));
        // With duplicates already accepted, the duplicate check asks nothing, so only the closing
        // message is scripted.
        delivery::setDuplicatesAccepted(true);
        frmEnviar1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        tick(w.list(), {1});
        int pokes = 0;
        // A zero-interval timer fires on each turn of the event loop, including the loops that run
        // while the progress window is up.
        QTimer poke;
        connect(&poke, &QTimer::timeout, &w, [&] {
            BusyProgress *busy = BusyProgress::current();
            // Acts only while the delivery's progress window is current, so the pokes target the
            // writing and nothing else.
            if (!busy || busy->objectName() != u"ProgressoEnvio")
                return;
            ++pokes;
            QTest::keyClick(busy, Qt::Key_Escape);
            QTest::keyClick(w.list(), Qt::Key_Escape);
            // The close boxes, as the window system reports them to the windows.
            for (QWidget *window : {static_cast<QWidget *>(busy), static_cast<QWidget *>(&w)}) {
                QCloseEvent closeBox;
                // Sent to the QWindow, where the window system's close request arrives, rather
                // than to the widget.
                QCoreApplication::sendEvent(window->windowHandle(), &closeBox);
            }
            for (const char *button : {"CmdEnviar", "CmdCancelar"})
                QTest::mouseClick(w.findChild<QAbstractButton *>(QLatin1String(button)), Qt::LeftButton);
            // After each round of pokes the progress window is still shown, so none of them ended
            // the writing.
            QVERIFY(busy->isVisible());
        });
        poke.start(0);
        expect(closingMessage());
        press(&w, "CmdEnviar");
        poke.stop();
        QVERIFY(pokes > 0);
        QVERIFY(w.isVisible());
        // Only the closing message appeared, so none of the pokes started a second writing or
        // raised another message.
        QCOMPARE(m_services.messages.shown.size(), 1);
        QCOMPARE(sheetsOf(*openDelivery()), L({"1/2024"}));
        QCOMPARE(BusyProgress::current(), nullptr);
    }

    // The progress window names each step of the writing as it begins, in the order they run.
    void theProgressWindowNamesEachStep()
    {
        addSheet(Body, 1, QStringLiteral("1"), QStringLiteral("2024"));
        addPerson(Body, 1, 1, QStringLiteral("12345678901"));
        frmEnviar1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        tick(w.list(), {1});
        QStringList shown;
        QTimer watch;
        connect(&watch, &QTimer::timeout, &w, [&shown] {
            const BusyProgress *busy = BusyProgress::current();
            // A step is recorded only when it differs from the last one recorded, so repeated
            // samples of the same step count once.
            if (busy && (shown.isEmpty() || shown.last() != busy->step()))
                shown << busy->step();
        });
        watch.start(0);
        expect(closingMessage());
        press(&w, "CmdEnviar");
        watch.stop();
        // The duplicate check is reported before any writing, and RevEzeda.VRD is the last step.
        QCOMPARE(shown, L({"Verificando duplicidade de PIS/PASEP…", "Gravando, aguarde...",
                           "Copiando o modelo do banco de dados…", "Gravando as planilhas…", "Gravando os itens…",
                           "Gravando as datas das apostilas…", "Criando os índices…", "Gravando RevEzeda.MDB…",
                           "Conferindo o arquivo…", "Gravando RevEzeda.VRD…"}));
    }

    void delivery_data()
    {
        // "+" marks a sheet to tick; sheets get codes 1, 2, … in the order given.
        QTest::addColumn<QStringList>("sheets");   // "kind/exercise", codes from 1, "+" ticked
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("questions");  // each answered No
        QTest::addColumn<QStringList>("delivered");  // "kind/exercise" in the file, in order
        QTest::newRow("benefit kinds only: no question")
            << L({"+2/2023", "+3/2023"}) << 2025 << QStringList() << L({"2/2023", "3/2023"});
        QTest::newRow("an admission: both declarations")
            << L({"+7/2024"}) << 2025 << L({"Houve baixa de Tempo Determinado e de Concurso no exercício de 2024?"})
            << L({"7/2024", "8/2024", "9/2024"});
        QTest::newRow("an unticked concurso termination stays out")
            << L({"9/2024", "+7/2024"}) << 2025 << L({"Houve baixa de Tempo Determinado no exercício de 2024?"})
            << L({"7/2024", "8/2024"});
        QTest::newRow("early years: four declarations")
            << L({"+6/2011"}) << 2012
            << L({"Houve baixa de 'Tempo Determinado' e/ou 'Concurso Público' no exercício de 2011?",
                  "Houve baixa de 'Tempo Determinado' e/ou 'Concurso Público' no exercício de 2010?"})
            << L({"6/2011", "8/2011", "9/2011", "8/2010", "9/2010"});
    }
    void delivery()
    {
        QFETCH(QStringList, sheets);
        QFETCH(int, year);
        QFETCH(QStringList, questions);
        QFETCH(QStringList, delivered);
        // Code 20 is the body's highest, so declarations are numbered from 21.
        addSheet(Body, 20, QStringLiteral("1"), QStringLiteral("1999"));  // the highest code, not ticked
        for (int i = 0; i < sheets.size(); ++i) {
            // Drops the optional "+" and splits "7/2024" into kind "7" and exercise "2024".
            const QStringList p = sheets[i].mid(sheets[i].startsWith(u'+') ? 1 : 0).split(QLatin1Char('/'));
            addSheet(Body, i + 1, p[0], p[1]);
        }
        setYear(year);
        frmEnviar1 w;
        w.show();
        for (int i = 0; i < sheets.size(); ++i) {
            if (sheets[i].startsWith(u'+'))
                tick(w.list(), {i + 1});
        }
        auto *aguarde = w.findChild<QLabel *>(QStringLiteral("PnlAguarde"));
        for (const QString &q : questions)
            m_services.messages.expect(q, Answer::No, [aguarde] { QVERIFY(aguarde->isVisible()); });
        expect(closingMessage());
        press(&w, "CmdEnviar");

        auto out = openDelivery();
        QCOMPARE(sheetsOf(*out), delivered);
        // The delivered Orgao table carries the current body's name.
        QCOMPARE(out->query(u"SELECT NomeOrgao FROM Orgao").first().text(u"NomeOrgao"), state().NomeOrgaoAtual);
        // Declarations: numbered above the body's highest, ticked, delivered with their placeholder.
        const ResultSet declared = state().db().query(
            u"SELECT CodigoPlanilha FROM Planilhas WHERE CargoFuncao = ? ORDER BY CodigoPlanilha", {Declaration});
        for (int i = 0; i < declared.size(); ++i) {
            // Declarations are numbered consecutively: with highest code 20 and two declarations,
            // 21 and 22.
            QCOMPARE(declared[i].number(u"CodigoPlanilha"), 21 + i);
            QCOMPARE(rowOf(w.list(), 21 + i)->checkState(0), Qt::Checked);
            QCOMPARE(rowOf(w.list(), 21 + i)->text(2), Declaration);
        }
        // These sheets have no items of their own, so every delivered item comes from a
        // declaration: one per declaration.
        QCOMPARE(out->query(u"SELECT count(*) FROM Itens").first().at(0).toInt(), declared.size());
        // The working file used while writing is removed once the delivery succeeds.
        QVERIFY(!QFileInfo::exists(workPath()));
        // Once the writing ends, the window is enabled again and the waiting panel is hidden.
        QVERIFY(w.isEnabled());
        QVERIFY(!aguarde->isVisible());
    }

    void yesOpensTheTerminationWindowsByName()
    {
        // Early years: both windows, then the list reloads and the questions start again.
        addSheet(Body, 1, QStringLiteral("6"), QStringLiteral("2011"));
        setYear(2012);
        // Replaces init's recorder for FrmBaixaConc: besides recording itself, it enters real
        // 9/2011 and 8/2011 terminations, as a user would.
        registerWindow(QStringLiteral("FrmBaixaConc"), [this](QWidget *) {
            m_opened << QStringLiteral("FrmBaixaConc");
            addSheet(Body, 2, QStringLiteral("9"), QStringLiteral("2011"));
            addSheet(Body, 3, QStringLiteral("8"), QStringLiteral("2011"));
        });
        frmEnviar1 w;
        tick(w.list(), {1});
        expect(text("Houve baixa de 'Tempo Determinado' e/ou 'Concurso Público' no exercício de 2011?"), Answer::Yes);
        expect(text("Deseja lançar a(s) Baixa(s) de Tempo Determinado do exercício de 2011 agora?\n\n Caso também "
                    "exista(m) baixa(s) de Concurso Público e você ainda não informou, aproveite para informar também e "
                    "depois volte para gravar o arquivo ao VORDA."),
               Answer::Yes);
        // The 2011 question is not asked again after the reload, because 2011 now has real
        // terminations; only 2010 is asked.
        expect(text("Houve baixa de 'Tempo Determinado' e/ou 'Concurso Público' no exercício de 2010?"), Answer::No);
        expect(closingMessage());
        press(&w, "CmdEnviar");
        QCOMPARE(m_opened, L({"FrmBaixaTempo", "FrmBaixaConc"}));
        // The new 2011 sheets arrive ticked on reload and are delivered with the 2010
        // declarations.
        QCOMPARE(sheetsOf(*openDelivery()), L({"6/2011", "8/2011", "9/2011", "8/2010", "9/2010"}));
    }

    void yesForALaterYearEndsWithoutReloading()
    {
        addSheet(Body, 1, QStringLiteral("7"), QStringLiteral("2024"));
        setYear(2025);
        registerWindow(QStringLiteral("FrmBaixaTempo"), [this](QWidget *) {
            m_opened << QStringLiteral("FrmBaixaTempo");
            addSheet(Body, 2, QStringLiteral("8"), QStringLiteral("2024"));
        });
        frmEnviar1 w;
        tick(w.list(), {1});
        expect(text("Houve baixa de Tempo Determinado e de Concurso no exercício de 2024?"), Answer::Yes);
        // For a later year only FrmBaixaTempo opens, and the delivery stops there: no closing
        // message is scripted.
        expect(text("Deseja lançar a(s) Baixa(s) de Tempo Determinado no exercício de 2024 agora?"), Answer::Yes);
        press(&w, "CmdEnviar");
        QCOMPARE(m_opened, L({"FrmBaixaTempo"}));
        // The sheet added by the window is not listed, because this path does not reload.
        QCOMPARE(w.list()->topLevelItemCount(), 1);
        QVERIFY(!QFileInfo::exists(deliveryPath()));
        QVERIFY(!w.findChild<QLabel *>(QStringLiteral("PnlAguarde"))->isVisible());
    }

    void staleListDeclaresNothingAndReloads()
    {
        addSheet(Body, 1, QStringLiteral("9"), QStringLiteral("2024"));
        addSheet(Body, 2, QStringLiteral("7"), QStringLiteral("2024"));
        setYear(2025);
        frmEnviar1 w;
        tick(w.list(), {1, 2});
        // This worksheet reaches the database after the list was loaded, so the list still lacks
        // kind 8.
        addSheet(Body, 3, QStringLiteral("8"), QStringLiteral("2024"));  // entered elsewhere meanwhile
        // The question is based on the loaded list, which holds 9/2024 but not 8/2024.
        expect(text("Houve baixa de Tempo Determinado no exercício de 2024?"), Answer::No);
        expect(closingMessage());
        press(&w, "CmdEnviar");
        // Answering No wrote no declaration, because the database already holds 8/2024; the list
        // reloads instead and ticks the new sheet.
        QCOMPARE(state().db().query(u"SELECT count(*) FROM Planilhas WHERE CargoFuncao = ?", {Declaration}).first().at(0).toInt(), 0);
        QCOMPARE(ticked(w.list()), L({"7/2024", "8/2024", "9/2024"}));
        QCOMPARE(sheetsOf(*openDelivery()), L({"7/2024", "8/2024", "9/2024"}));
    }

    void duplicateQuestion()
    {
        addSheet(Body, 1, QStringLiteral("1"), QStringLiteral("2024"));
        // The same PIS/PASEP number in both bodies triggers the duplicate question.
        addPerson(Body, 1, 1, QStringLiteral("12345678901"));
        addSheet(OtherBody, 1, QStringLiteral("1"), QStringLiteral("2024"));
        addPerson(OtherBody, 1, 1, QStringLiteral("12345678901"));
        QFile old(deliveryPath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("entrega anterior");
        old.close();
        // Hash of the earlier delivery file, used to prove that a No leaves it untouched.
        const QByteArray before = test::fileHash(deliveryPath());
        const QString question = text("Existe duplicidade de PIS/PASEP nas Planilhas selecionadas. Deseja continuar mesmo assim?");
        {
            frmEnviar1 w;
            tick(w.list(), {1});
            expect(question, Answer::No);
            press(&w, "CmdEnviar");
            QCOMPARE(m_services.messages.shown.last().title, text("AVISO - Duplicidade de PIS/PASEP"));
            QCOMPARE(m_services.messages.shown.last().icon, Icon::Question);
            QVERIFY(!QFileInfo::exists(workPath()));
            // Refusing stops before anything is written: no working file and the old file
            // unchanged.
            QCOMPARE(test::fileHash(deliveryPath()), before);
            expect(question, Answer::Yes);
            expect(closingMessage());
            press(&w, "CmdEnviar");
            QCOMPARE(sheetsOf(*openDelivery()), L({"1/2024"}));
        }
        // The answer outlives the window.
        frmEnviar1 again;
        // No question is scripted for the new window, so the earlier Yes still applies.
        tick(again.list(), {1});
        expect(closingMessage());
        press(&again, "CmdEnviar");
    }

    void emptyPlaceholdersAreNoDuplicates()
    {
        setYear(2025);
        addSheet(Body, 1, QStringLiteral("7"), QStringLiteral("2024"));
        for (qint32 code : {2, 3}) {
            // Kinds 8 and 9 of 2024 already exist as declarations, so no question is asked about
            // 2024.
            addSheet(Body, code, code == 2 ? QStringLiteral("8") : QStringLiteral("9"), QStringLiteral("2024"), Declaration);
            // Each declaration gets one item with empty text fields, the placeholder that a real
            // declaration would carry.
            state().db().execute(u"INSERT INTO Itens VALUES (?, ?, 1, 0, '', '', NULL, NULL, '', '', '', '', '', '', '', NULL)",
                                 {Body, code});
        }
        frmEnviar1 w;
        press(&w, "cmdMarcar");
        expect(closingMessage());
        press(&w, "CmdEnviar");
        // Both placeholder items are delivered without a duplicate question, though their empty
        // values are equal.
        QCOMPARE(openDelivery()->query(u"SELECT count(*) FROM Itens").first().at(0).toInt(), 2);
    }

    void failuresAreReportedAndLeaveTheWindowUsable()
    {
        addSheet(Body, 1, QStringLiteral("1"), QStringLiteral("2024"));
        // A folder named like the delivery file stops it from being replaced, which triggers the
        // PathAccess error.
        QVERIFY(QDir(m_folder->root()).mkdir(QStringLiteral("RevEzeda.VRD")));
        frmEnviar1 w;
        w.show();
        tick(w.list(), {1});
        expect(QString::number(err::PathAccess) + text(" - Não foi possível substituir ") + deliveryPath()
               + QStringLiteral(": há uma pasta com esse nome"));
        press(&w, "CmdEnviar");
        QVERIFY(w.isEnabled());
        QVERIFY(!w.findChild<QLabel *>(QStringLiteral("PnlAguarde"))->isVisible());
        // The failed attempt leaves no working file behind.
        QVERIFY(!QFileInfo::exists(workPath()));
    }

    // A failure of the machine is told in Portuguese and names the file it concerns: the delivery
    // file for a full disk, the working database for another program's lock. Nothing is
    // delivered and the working database is as it was.
    void machineFailuresNameTheirFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("full disk") << "full"
                                   << "3026 - Não há espaço no disco para gravar o arquivo \"%1\": libere espaço no "
                                      "disco e tente novamente.";
        // Each message has a %1 that the test fills with the file the fault concerns.
        QTest::newRow("another program's lock") << "lock"
                                                << "3260 - O arquivo \"%1\" está bloqueado por outro programa: feche "
                                                   "esse programa e tente novamente.";
    }

    void machineFailuresNameTheirFile()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        std::unique_ptr<test::SmallDisk> disk;
        if (fault == u"full") {
            // The program folder moves to a disk of its own.
            disk = std::make_unique<test::SmallDisk>(m_folder->path(QStringLiteral("disco")));
            if (!disk->mounted())
                QSKIP("no disk of its own can be mounted here");
            // The state is closed before the database files are copied, then reopened from the new
            // root.
            Finalizar();
            for (const char *name : {"rur.mdb", "Duv5.0.mdb"})
                QVERIFY(QFile::copy(m_folder->path(QLatin1String(name)), m_folder->path(QStringLiteral("disco/") + QLatin1String(name))));
            ProgramFolder::setRoot(m_folder->path(QStringLiteral("disco")));
            openWorkingDatabase();
        }
        addSheet(Body, 1, QStringLiteral("1"), QStringLiteral("2024"));
        // Four hundred items with sixty-character names make the rows too large for the free space
        // left below.
        for (qint32 item = 1; item <= 400; ++item)
            addPerson(Body, 1, item, QString(), QString(60, QChar(u'A' + item % 26)));
        const QString working = ProgramFolder::path(QStringLiteral("rur.mdb"));
        const QByteArray before = test::fileHash(working);
        frmEnviar1 w;
        w.show();
        tick(w.list(), {1});
        std::unique_ptr<Database> other;
        if (fault == u"full") {
            // Room for the copy of the template, not for the rows.
            QVERIFY(disk->leaveFree(QFileInfo(ProgramFolder::path(QStringLiteral("Duv5.0.mdb"))).size() + 4096));
            message = message.arg(QDir::toNativeSeparators(deliveryPath()));
        } else {
            // The delivery file's own connection meets the lock on the working database it reads.
            delivery::setDuplicatesAccepted(true);
            other = Database::open(working);
            // An exclusive transaction on a second connection locks the working database until
            // other is reset.
            other->executeScript(u"BEGIN EXCLUSIVE;");
            message = message.arg(QDir::toNativeSeparators(working));
        }
        expect(message);
        press(&w, "CmdEnviar");
        // The lock is released before the working database is hashed and the window is checked.
        other.reset();
        QVERIFY(w.isEnabled());
        QVERIFY(!QFileInfo::exists(deliveryPath()));
        QVERIFY(!QFileInfo::exists(workPath()));
        QCOMPARE(test::fileHash(working), before);
        w.close();
        // The state is closed before the disk is unmounted, which holds its database files.
        Finalizar();
        disk.reset();
    }

    void aFailedDeclarationIsNotDelivered()
    {
        addSheet(Body, 1, QStringLiteral("7"), QStringLiteral("2024"));
        setYear(2025);
        // The trigger fails only on items whose Nome is NULL, as the declaration items written
        // below are.
        state().db().executeScript(u"CREATE TRIGGER falha BEFORE INSERT ON Itens WHEN NEW.Nome IS NULL "
                                   u"BEGIN SELECT RAISE(ABORT, 'falha no item'); END;");
        frmEnviar1 w;
        tick(w.list(), {1});
        expect(text("Houve baixa de Tempo Determinado e de Concurso no exercício de 2024?"), Answer::No);
        // The trigger's abort message is reported with the DuplicateKey code.
        expect(QString::number(err::DuplicateKey) + QStringLiteral(" - falha no item"));
        press(&w, "CmdEnviar");
        // The declaration worksheets were not kept: only the original sheet remains, and the list
        // was not grown.
        QCOMPARE(state().db().query(u"SELECT count(*) FROM Planilhas").first().at(0).toInt(), 1);
        QCOMPARE(w.list()->topLevelItemCount(), 1);
        QVERIFY(!QFileInfo::exists(deliveryPath()));
    }

    void nothingTickedOrNoTemplate()
    {
        addSheet(Body, 1, QStringLiteral("1"), QStringLiteral("2024"));
        frmEnviar1 w;
        // With nothing ticked, the window only informs and writes nothing.
        expect(QStringLiteral("Nenhuma Planilha foi selecionada."));
        press(&w, "CmdEnviar");
        QCOMPARE(m_services.messages.shown.last().icon, Icon::Information);
        QVERIFY(!QFileInfo::exists(deliveryPath()));

        // Without the template the window reports a critical error and asks the services to exit
        // with code 1.
        QVERIFY(QFile::remove(m_folder->path(QStringLiteral("Duv5.0.mdb"))));
        tick(w.list(), {1});
        expect(text("Arquivos necessários estão faltando, faça uma cópia de segurança e reinstale o Velkor. O sistema "
                    "será finalizado"));
        press(&w, "CmdEnviar");
        QCOMPARE(m_services.messages.shown.last().icon, Icon::Critical);
        QCOMPARE(m_services.exits, QList<int>{1});
        QVERIFY(!QFileInfo::exists(deliveryPath()));
    }

    void theMainWindowsCommandOpensIt()
    {
        addSheet(Body, 1, QStringLiteral("1"), QStringLiteral("2024"));
        registerDeliveryWindow();
        bool seen = false;
        // The callback runs while the modal window is up; it records the window's name and closes
        // it with Cancel.
        test::inModal([&seen](QWidget *modal) {
            seen = modal->objectName() == u"frmEnviar1";
            press(modal, "CmdCancelar");
        });
        // Opening by name goes through the registry entry set by registerDeliveryWindow and
        // returns once the modal closes.
        QVERIFY(openWindow(QStringLiteral("frmEnviar1"), nullptr));
        QVERIFY(seen);
    }
};

// Generates main, which creates the application the widgets need and runs every slot of
// TestFrmEnviar1.
QTEST_MAIN(TestFrmEnviar1)
#include "tst_frmenviar1.moc"
