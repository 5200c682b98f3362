/*
 * Tests FrmPendencias, the window that lists repeated PIS/PASEP numbers, and its printout. Each
 * test gets a fresh search Fixture and adds items sharing numbers through the fixture's helpers.
 * It then opens the window, reads its lvwPendencias list as rows joined by '|' and drives its
 * buttons. Expected messages are declared on m_services before the click that shows them.
 * Printouts are captured by RecordedPrints, PacedPrints or a PrinterPageSink writing a PDF, and
 * are checked by the column where each text starts on a 132-character line.
 */
#include "delivery/FrmPendencias.h"
#include "delivery/lineprinter.h"
#include "delivery/searchregistration.h"
#include "scripted.h"
#include "searchfixture.h"
#include "screenreader.h"
#include "shell/MDIPrincipal.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

using namespace velkor;
using namespace Qt::Literals::StringLiterals;
using namespace searchfix;

namespace {

QStringList rowsOf(QWidget *w)
{
    // Returns one string per row of the model behind lvwPendencias, with the row's cells joined by
    // '|'.
    return test::rowTexts(control<QTreeView>(w, "lvwPendencias")->model());
}

}  // namespace

class TestDuplicateReport : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    std::unique_ptr<Fixture> m_fixture;

private slots:
    void init()
    {
        m_fixture = std::make_unique<Fixture>();
    }
    void cleanup()
    {
        test::verifyFinished(m_services);
        m_fixture.reset();
    }

    void listsEachRepeatedNumberWithItsItems()
    {
        // X on three items in two bodies, Y on one, two placeholders with ''.
        item(BodyB, 1, 2, QStringLiteral("ELIAS"), X);
        item(BodyB, 1, 3, QStringLiteral("FABIO"), QStringLiteral("19999999999"));
        sheet({BodyB, 3, QStringLiteral("8"), QStringLiteral("2024"), QString::fromUtf16(DeclaracaoSemBaixa)});
        item(BodyB, 3, 1, QString(), QString());
        FrmPendencias w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Duplicidades de PIS/PASEP"));
        QCOMPARE(control<QGroupBox>(&w, "Frame1")->title(), QStringLiteral("Duplicidades de PIS/PASEP"));
        QAbstractItemModel *m = control<QTreeView>(&w, "lvwPendencias")->model();
        QStringList heads;
        for (int c = 0; c < m->columnCount(); ++c)
            heads << m->headerData(c, Qt::Horizontal).toString();
        // The last heading keeps its leading blank.
        QCOMPARE(heads, (QStringList{u"Documento"_s, u"Orgão"_s, u"Nome"_s, u"Planilha"_s, u"Exercício"_s, u"Cargo/Função"_s,
                                     u" Nº Concurso/Seleção"_s}));
        // Only X's group is listed: FABIO's number is held once and the placeholder's number is
        // empty, so neither shows. The number appears on the group's first row only.
        QCOMPARE(rowsOf(&w), (QStringList{
                                 X + u"|PREFEITURA DE ALVORADA|CARLOS DIAS|Aposentadoria|2023||"_s,
                                 u"|CAMARA DE BURITI|DIANA REIS|Pensão Mensal|2024||"_s,
                                 u"|CAMARA DE BURITI|ELIAS|Pensão Mensal|2024||"_s,
                             }));
        auto *imprimir = control<QPushButton>(&w, "CmdImprimir");
        QVERIFY(imprimir->isEnabled());
        // Imprimir is the default button, so Return prints; Escape reaches CmdFechar.
        QVERIFY(imprimir->isDefault());
        QCOMPARE(imprimir->text(), QStringLiteral("&Imprimir"));
        QCOMPARE(w.escapeButton(), control<QPushButton>(&w, "CmdFechar"));
    }

    // A screen reader reads the list by its frame's caption.
    void theListIsNamedByItsFrame()
    {
        test::ScreenReader reader;
        QVERIFY(reader.connected());
        FrmPendencias w;
        reader.send({test::ScreenReader::readName(control<QTreeView>(&w, "lvwPendencias"))});
        QTRY_VERIFY(reader.answered());
        QCOMPARE(reader.answers(), QStringList{u"Duplicidades de PIS/PASEP"_s});
    }

    void withoutRepeatedNumbersPrintingIsOffAndEscCloses()
    {
        // Moving DIANA REIS to '99' leaves X on one item, so the file holds no repeated number.
        state().db().execute(u"UPDATE Itens SET NumeroDocumento = '99' WHERE Nome = 'DIANA REIS'");
        registerSearchWindows();
        state().MDIAtivado = true;
        MDIPrincipal main;
        main.show();
        main.PreparaMDI();  // no body selected: the report is offered all the same
        QAction *button = main.button(QStringLiteral("Pendencia"));
        QVERIFY(button->isEnabled());
        QVERIFY(main.entry(QStringLiteral("MnuPendencias"))->isEnabled());
        bool seen = false;
        // Runs while the window opened by the button is modal; Escape closes it so that trigger
        // returns.
        test::inModal([&seen](QWidget *modal) {
            QCOMPARE(modal->objectName(), QStringLiteral("FrmPendencias"));
            QVERIFY(!control<QPushButton>(modal, "CmdImprimir")->isEnabled());
            QCOMPARE(rowsOf(modal), QStringList{});
            QTest::keyClick(modal, Qt::Key_Return);  // the disabled default does nothing
            QVERIFY(modal->isVisible());
            QTest::keyClick(modal, Qt::Key_Escape);
            seen = true;
        });
        button->trigger();
        QVERIFY(seen);
        QVERIFY(!QApplication::activeModalWidget());
        setPageSinkFactory({});
    }

    void printsFortyRowsAPage()
    {
        // 41 items with one number; the first with a post longer than its column.
        sheet({BodyB, 4, QStringLiteral("7"), QStringLiteral("2021"),
               QStringLiteral("PROFESSOR DE EDUCACAO BASICA NIVEL III"), QStringLiteral("EDITAL 0123456789")});
        for (int i = 1; i <= 41; ++i)
            item(BodyB, 4, i, QStringLiteral("PESSOA %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("15555555555"));
        RecordedPrints prints;
        FrmPendencias w;
        QCOMPARE(rowsOf(&w).size(), 43);  // X twice and the 41
        m_services.messages.expect(QStringLiteral("O documento foi enviado à impressora"));
        QTest::mouseClick(control<QPushButton>(&w, "CmdImprimir"), Qt::LeftButton);
        // The success message carries no icon.
        QCOMPARE(m_services.messages.shown.last().icon, Icon::None);

        const PrintedDocument &doc = prints.documents->first();
        QCOMPARE(doc.setup.pointSize, 10);
        QCOMPARE(doc.pages.size(), 2);
        const QList<PrintedLine> &p1 = doc.pages[0];
        QCOMPARE(PrintedDocument::columnOf(p1[0], QStringLiteral("VORDA")), 64);
        QCOMPARE(PrintedDocument::columnOf(p1[0], QStringLiteral("15/06/2026")), 120);
        QCOMPARE(PrintedDocument::columnOf(p1[2], QStringLiteral("RUR - ORVANDEL")), 59);
        QCOMPARE(PrintedDocument::columnOf(p1[2], QStringLiteral("Página: 01")), 120);
        QCOMPARE(PrintedDocument::columnOf(p1[4], QStringLiteral("Relatório com PIS/PASEP em Duplicidade")), 47);
        QVERIFY(p1[4].bold);
        QCOMPARE(PrintedDocument::columnOf(p1[6], QStringLiteral("Nº Concurso/")), 123);
        const QList<QPair<QString, int>> heads{{u"PIS/PASEP"_s, 1}, {u"Orgao"_s, 13},        {u"Nome"_s, 57},    {u"Planilha"_s, 75},
                                               {u"Exercício"_s, 88}, {u"Cargo/Função"_s, 98}, {u"Seleção"_s, 123}};
        for (const auto &[text, column] : heads)
            QCOMPARE(PrintedDocument::columnOf(p1[7], text), column);
        QCOMPARE(p1[8].text, QString(132, u'='));
        // Nine header lines, forty rows and the closing rule make a full page of 50 lines.
        QCOMPARE(p1.size(), 9 + 40 + 1);
        QCOMPARE(p1.last().text, QString(132, u'='));
        // The number on its group's first row; the post cut so the number keeps column 123.
        const PrintedLine &first = p1[11];
        QCOMPARE(PrintedDocument::columnOf(first, QStringLiteral("15555555555")), 1);
        QCOMPARE(PrintedDocument::columnOf(first, QStringLiteral("CAMARA DE BURITI")), 13);
        // The name starts at column 44, not under its heading at 57.
        QCOMPARE(PrintedDocument::columnOf(first, QStringLiteral("PESSOA 01")), 44);
        // The kind is cut to 12 characters, columns 75 to 86, so the exercise keeps column 88.
        QCOMPARE(PrintedDocument::columnOf(first, QStringLiteral("Concurso Púb")), 75);
        QCOMPARE(PrintedDocument::columnOf(first, QStringLiteral("2021")), 88);
        // The post is cut to 25 characters, columns 98 to 122, the last one a blank.
        QCOMPARE(PrintedDocument::columnOf(first, QStringLiteral("PROFESSOR DE EDUCACAO BA ")), 98);
        QCOMPARE(PrintedDocument::columnOf(first, QStringLiteral("EDITAL 012")), 123);
        // The selection number is cut to ten characters so it ends at column 132.
        QVERIFY(!first.text.contains(QStringLiteral("EDITAL 0123")));
        QCOMPARE(PrintedDocument::columnOf(p1[12], QStringLiteral("PESSOA 02")), 44);
        // Later rows of a group leave the number blank, so the line starts with twelve blanks
        // before the body at column 13.
        QVERIFY(p1[12].text.startsWith(QString(12, u' ')));

        // Rows 41 to 43 under the header of page 02.
        const QList<PrintedLine> &p2 = doc.pages[1];
        QCOMPARE(PrintedDocument::columnOf(p2[2], QStringLiteral("Página: 02")), 120);
        // The partial last page ends at its last row, with no closing rule.
        QCOMPARE(p2.size(), 9 + 3);
        // X's two rows come first, so the 41st row overall is PESSOA 39.
        QCOMPARE(PrintedDocument::columnOf(p2[9], QStringLiteral("PESSOA 39")), 44);

        // Printing again is a document of its own, numbered from 01.
        m_services.messages.expect(QStringLiteral("O documento foi enviado à impressora"));
        QTest::mouseClick(control<QPushButton>(&w, "CmdImprimir"), Qt::LeftButton);
        QCOMPARE(prints.documents->size(), 2);
        QCOMPARE(PrintedDocument::columnOf(prints.documents->last().pages[0][2], QStringLiteral("Página: 01")), 120);
    }

    void fortyRowsFitAPaperPage()
    {
        // VELKOR_PDF_DIR keeps the file, to look at the pages by eye.
        QTemporaryDir temp;
        // Without the variable, the PDF goes into temp and is deleted with it when the test ends.
        const QString pdf = QDir(qEnvironmentVariable("VELKOR_PDF_DIR", temp.path())).filePath(u"pendencias.pdf"_s);
        for (int i = 0; i < 80; ++i)
            item(BodyB, 1, i + 2, u"PESSOA %1"_s.arg(i), u"2%1"_s.arg(i / 2, 10, 10, QLatin1Char('0')));
        PrinterPageSink sink(pdf);
        std::vector<duplicates::Row> rows = duplicates::find(state().db());
        // 80 paired rows plus X's group of two.
        QCOMPARE(rows.size(), size_t(82));
        duplicates::print(sink, rows, QDate(2026, 6, 15));
        // The real page must hold the 50 lines a full page uses; on failure the message shows the
        // actual count.
        QVERIFY2(sink.linesPerPage() >= 9 + 40 + 1, qPrintable(QString::number(sink.linesPerPage())));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A PDF file begins with the bytes %PDF.
        QVERIFY(f.read(4) == "%PDF");
    }

    // A printout that takes more than a moment shows its progress in the window of a long
    // command until it ends; a quick one shows none. The closing message comes after it.
    void aSlowPrintoutShowsItsProgress_data() { pacedPrintoutRows(); }
    void aSlowPrintoutShowsItsProgress()
    {
        QFETCH(int, slowLine);
        QFETCH(int, failAtLine);
        for (int i = 1; i <= 41; ++i)
            item(BodyB, 1, i + 1, u"PESSOA %1"_s.arg(i), u"15555555555"_s);
        PacedPrints prints(slowLine, failAtLine);
        FrmPendencias w;
        QCOMPARE(rowsOf(&w).size(), 43);
        // A negative failAtLine means the printout does not fail, which selects the success
        // message.
        m_services.messages.expect(failAtLine < 0 ? u"O documento foi enviado à impressora"_s
                                                  : u"Problema(s) com a impressora."_s);
        QTest::mouseClick(control<QPushButton>(&w, "CmdImprimir"), Qt::LeftButton);
        verifyPacedProgress(prints, slowLine, failAtLine, 43);
    }

    // A report opened while another program holds the working file says so once and is no report
    // of a file without repeated numbers: its list is off and Imprimir with it. Activated again
    // while the file is held it says nothing more; at its first activation after the other program
    // let go it lists what the file holds, and only then is an empty list a file without them.
    void aListTheLockKeptFromBeingReadIsReadAtTheNextActivation_data()
    {
        QTest::addColumn<bool>("repeated");  // whether the file holds repeated numbers
        QTest::newRow("repeated numbers") << true;
        QTest::newRow("no repeated number") << false;
    }
    void aListTheLockKeptFromBeingReadIsReadAtTheNextActivation()
    {
        QFETCH(bool, repeated);
        Database &db = state().db();
        QStringList expected;
        if (repeated) {
            // Three items sharing one number form a second group, listed after X's.
            for (int i = 2; i <= 4; ++i)
                item(BodyB, 1, i, u"PESSOA %1"_s.arg(i), u"15555555555"_s);
            expected = QStringList{X + u"|PREFEITURA DE ALVORADA|CARLOS DIAS|Aposentadoria|2023||"_s,
                                   u"|CAMARA DE BURITI|DIANA REIS|Pensão Mensal|2024||"_s,
                                   u"15555555555|CAMARA DE BURITI|PESSOA 2|Pensão Mensal|2024||"_s,
                                   u"|CAMARA DE BURITI|PESSOA 3|Pensão Mensal|2024||"_s,
                                   u"|CAMARA DE BURITI|PESSOA 4|Pensão Mensal|2024||"_s};
        } else {
            db.execute(u"UPDATE Itens SET NumeroDocumento = '99' WHERE Nome = 'DIANA REIS'");
        }
        HeldWorkingFile held;
        // Exactly one message, with the critical icon, is expected for the whole test; the last
        // check confirms no second one.
        m_services.messages.expect(u"3260 - "_s + HeldWorkingFile::cause()).withIcon(Icon::Critical);
        FrmPendencias w;
        // A second visible window to switch to, so each activate of w that follows is a new
        // activation.
        QWidget elsewhere;
        elsewhere.show();
        w.show();
        auto *imprimir = control<QPushButton>(&w, "CmdImprimir");
        for (int activation = 0; activation < 2; ++activation) {
            QVERIFY(test::activate(&w));
            // While the file is held, LblNaoLido shows, marking the empty list as unread rather
            // than empty.
            QVERIFY(control<QLabel>(&w, "LblNaoLido")->isVisible());
            QVERIFY(!imprimir->isEnabled());
            QCOMPARE(rowsOf(&w), QStringList{});
            QVERIFY(test::activate(&elsewhere));
        }

        held.release();
        // The first activation after release reads the file: the label hides and Imprimir is
        // enabled only if there are groups.
        QVERIFY(test::activate(&w));
        QVERIFY(!control<QLabel>(&w, "LblNaoLido")->isVisible());
        QCOMPARE(rowsOf(&w), expected);
        QCOMPARE(imprimir->isEnabled(), repeated);
        QCOMPARE(m_services.messages.shown.size(), 1);
    }

    void aFailingPrinterSaysSo()
    {
        RecordedPrints prints(60, 10);  // fails on the second row
        FrmPendencias w;
        m_services.messages.expect(QStringLiteral("Problema(s) com a impressora."));
        QTest::mouseClick(control<QPushButton>(&w, "CmdImprimir"), Qt::LeftButton);
        // The document is aborted, and only the failure message is shown, with no success message
        // after it.
        QVERIFY(prints.documents->first().aborted);
        QCOMPARE(m_services.messages.shown.size(), 1);
    }
};

QTEST_MAIN(TestDuplicateReport)
#include "tst_duplicatereport.moc"
