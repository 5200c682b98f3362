#include "common/programfolder.h"
#include "common/report/reportdocument.h"
#include "common/state.h"
#include "common/ui/busyprogress.h"
#include "common/ui/desktopservices.h"
#include "common/ui/reportcontrol.h"
#include "common/ui/reportpreview.h"
#include "common/ui/reportprinter.h"
#include "fixtures.h"
#include "scripted.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace velkor;
using namespace Qt::StringLiterals;

namespace {

// Persons enough for several pages of the landscape template.
void addPersons(int count)
{
    Database &db = state().db();
    Transaction tx(db);
    Statement add = db.prepare(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome)"
                               u" VALUES ('0000000001', 1, ?, ?, ?)");
    for (int i = 2; i <= count; ++i)
        add.execute({i, i, u"SERVIDOR %1"_s.arg(i, 4, 10, QLatin1Char('0'))});
    tx.commit();
}

// The preview of a job as the printer opens it: the first page laid out, the rest behind.
struct Preview {
    ReportDocument doc;
    ReportPreview window;
    static ReportDocument &firstPageLaidOut(ReportDocument &d)
    {
        d.layOutPage(0);
        return d;
    }
    explicit Preview(const ReportJob &job)
        : doc(job, ReportDocument::Pace::OnDemand), window(firstPageLaidOut(doc), nullptr)
    {
        window.resize(1000, 700);
    }
    template <typename T>
    T *find(const char *name) { return window.findChild<T *>(QString::fromLatin1(name)); }
};

}  // namespace

class TestReportPrinter : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    std::unique_ptr<test::TempProgramFolder> m_folder;
    ReportPrinter m_printer;

    static ReportJob sheetJob(int destination)
    {
        ReportJob j;
        j.dataFile = ProgramFolder::root() + u"\\RUR.mdb"_s;
        j.templateFile = ProgramFolder::root() + u"\\Vkrapose.rpt"_s;
        j.sortField = u"+{Itens.NOME}"_s;
        j.formula = u"{Planilhas.CodigoOrgao} = '0000000001' AND {Planilhas.CodigoPlanilha} = 1"_s;
        j.destination = destination;
        j.title = u"RUR-Orvandel"_s;
        return j;
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<test::TempProgramFolder>();
        m_folder->openState();
        Database &db = state().db();
        db.execute(u"INSERT INTO Orgao VALUES ('0000000001', 'PREFEITURA MUNICIPAL DE ORVANDEL')");
        db.execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, Elaborador, Responsavel)"
                   u" VALUES ('0000000001', 1, '1', '2020', 'MARIA DA SILVA', 'JOÃO PEREIRA')");
        db.execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, NumeroDocumento)"
                   u" VALUES ('0000000001', 1, 1, 1, 'ÁLVARO DIAS', '10000000008')");
    }

    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        m_folder.reset();
    }

    // Destino 0: the pages in a print preview with the job's title, modal over the window
    // that printed.
    void previewIsModalOverTheOwner()
    {
        QWidget owner;
        owner.show();
        QString title;
        QWidget *parent = nullptr;
        bool modal = false;
        int pages = -1;
        test::inModal([&](QWidget *w) {
            auto *dialog = qobject_cast<ReportPreview *>(w);
            QVERIFY(dialog);
            title = dialog->windowTitle();
            parent = dialog->parentWidget();
            modal = dialog->isModal();
            pages = dialog->pageCount();
            dialog->reject();
        });
        m_printer.run(sheetJob(0), &owner);
        QCOMPARE(title, u"RUR-Orvandel"_s);
        QCOMPARE(parent, &owner);
        QVERIFY(modal);
        QCOMPARE(pages, 1);
    }

    // Page Down/Page Up/Home/End turn the page whether the focus is in the page number or on
    // the page, and the page number follows.
    void previewPageKeys_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("page");  // from page 2 (index 1); -1: the last page
        for (const char *focus : {"TxtPagina", "AreaPagina"}) {
            QTest::addRow("%s, Page Down", focus) << QString::fromLatin1(focus) << int(Qt::Key_PageDown) << 2;
            QTest::addRow("%s, Page Up", focus) << QString::fromLatin1(focus) << int(Qt::Key_PageUp) << 0;
            QTest::addRow("%s, Home", focus) << QString::fromLatin1(focus) << int(Qt::Key_Home) << 0;
            QTest::addRow("%s, End", focus) << QString::fromLatin1(focus) << int(Qt::Key_End) << -1;
        }
    }

    void previewPageKeys()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, page);
        addPersons(120);
        Preview p(sheetJob(0));
        QVERIFY(p.doc.layOutPage(2));
        p.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&p.window));
        p.window.showPage(1);
        QWidget *target = p.window.findChild<QWidget *>(focus);
        target->setFocus();
        QTRY_VERIFY(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        const int expected = page < 0 ? p.doc.pageCount() - 1 : page;
        QCOMPARE(p.window.currentPage(), expected);
        QCOMPARE(p.find<QSpinBox>("TxtPagina")->value(), expected + 1);
        if (page < 0)
            QVERIFY(p.window.isComplete());  // the last page is known only once all are laid out
        // Past the first and the last page the keys stay.
        QTest::keyClick(QApplication::focusWidget(), page == 0 ? Qt::Key_PageUp : Qt::Key_End);
        QTest::keyClick(QApplication::focusWidget(), page == 0 ? Qt::Key_PageUp : Qt::Key_PageDown);
        QCOMPARE(p.window.currentPage(), page == 0 ? 0 : p.doc.pageCount() - 1);
    }

    // The page buttons know the ends: first and previous are off on the first page, next and
    // last on the last page once it is known, all four at "1 de 1"; the keys turn the pages
    // where there is a page to turn to.
    void previewPageButtonsKnowTheEnds_data()
    {
        QTest::addColumn<int>("persons");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("page");         // where the keys lead; -1: the last page, -2: the one before
        QTest::addColumn<QString>("enabled");  // CmdPrimeira, CmdAnterior, CmdProxima, CmdUltima
        const int down = Qt::Key_PageDown, up = Qt::Key_PageUp, home = Qt::Key_Home, end = Qt::Key_End;
        QTest::newRow("1 de 1") << 1 << QList<int>{} << 0 << u"0000"_s;
        QTest::newRow("1 de 1, every key") << 1 << QList<int>{down, end, up, home} << 0 << u"0000"_s;
        QTest::newRow("first page") << 120 << QList<int>{} << 0 << u"0011"_s;
        QTest::newRow("second page") << 120 << QList<int>{down} << 1 << u"1111"_s;
        QTest::newRow("last page") << 120 << QList<int>{end} << -1 << u"1100"_s;
        QTest::newRow("past the last") << 120 << QList<int>{end, down} << -1 << u"1100"_s;
        QTest::newRow("back from the last") << 120 << QList<int>{end, up} << -2 << u"1111"_s;
        QTest::newRow("home from the last") << 120 << QList<int>{end, home} << 0 << u"0011"_s;
    }

    void previewPageButtonsKnowTheEnds()
    {
        QFETCH(int, persons);
        QFETCH(QList<int>, keys);
        QFETCH(int, page);
        QFETCH(QString, enabled);
        addPersons(persons);
        Preview p(sheetJob(0));
        p.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&p.window));
        for (int key : keys)
            QTest::keyClick(&p.window, Qt::Key(key));
        QTRY_VERIFY(p.window.isComplete());
        const int expected = page < 0 ? p.window.pageCount() + page : page;
        QVERIFY(p.window.pageCount() >= (persons > 1 ? 3 : 1));
        QCOMPARE(p.window.currentPage(), expected);
        QString state;
        for (const char *name : {"CmdPrimeira", "CmdAnterior", "CmdProxima", "CmdUltima"})
            state += p.find<QAction>(name)->isEnabled() ? u'1' : u'0';
        QCOMPARE(state, enabled);
        if (persons == 1)
            QCOMPARE(p.find<QLabel>("LblPaginas")->text().trimmed(), u"de 1"_s);
    }

    // A portrait report opens with its whole first page in view, a landscape one across the
    // window's width; the toolbar switches between the two, and a zoom of one's own leaves both.
    void previewOpensFitted_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<int>("fit");
        QTest::newRow("portrait") << u"vkrconcu.rpt"_s << int(ReportPreview::Fit::WholePage);
        QTest::newRow("landscape") << u"vkrapose.rpt"_s << int(ReportPreview::Fit::Width);
    }

    void previewOpensFitted()
    {
        QFETCH(QString, templateName);
        QFETCH(int, fit);
        addPersons(120);
        ReportJob j = sheetJob(0);
        j.templateFile = ProgramFolder::path(templateName);
        Preview p(j);
        p.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        auto *area = p.find<QScrollArea>("AreaPagina");
        auto *page = p.find<QWidget>("PaginaRelatorio");
        auto *wholePage = p.find<QAction>("CmdPaginaInteira");
        auto *width = p.find<QAction>("CmdLargura");
        auto whole = [&] {
            const QSize room = area->viewport()->size();
            return page->width() <= room.width() && page->height() <= room.height()
                   && (room.width() - page->width() <= 20 || room.height() - page->height() <= 20);
        };
        auto acrossTheWidth = [&] {
            return area->viewport()->width() - page->width() <= 20 && !area->horizontalScrollBar()->isVisible();
        };
        QCOMPARE(int(p.window.fit()), fit);
        QTRY_VERIFY(fit == int(ReportPreview::Fit::WholePage) ? whole() : acrossTheWidth());
        QCOMPARE(wholePage->isChecked(), fit == int(ReportPreview::Fit::WholePage));
        QCOMPARE(width->isChecked(), fit == int(ReportPreview::Fit::Width));

        (fit == int(ReportPreview::Fit::WholePage) ? width : wholePage)->trigger();
        QTRY_VERIFY(fit == int(ReportPreview::Fit::WholePage) ? acrossTheWidth() : whole());
        // The fit holds when the window changes size.
        p.window.resize(800, 900);
        QTRY_VERIFY(fit == int(ReportPreview::Fit::WholePage) ? acrossTheWidth() : whole());

        p.find<QAction>("CmdAmpliar")->trigger();
        QCOMPARE(p.window.fit(), ReportPreview::Fit::None);
        QVERIFY(!wholePage->isChecked() && !width->isChecked());
    }

    // The preview opens before the last page is laid out; behind it the rest is laid out and
    // counted, and then it has the pages of a whole layout.
    void previewCountsItsPagesBehindTheFirst()
    {
        addPersons(400);
        const ReportDocument whole(sheetJob(0));
        Preview p(sheetJob(0));
        QVERIFY(!p.window.isComplete());
        QCOMPARE(p.find<QLabel>("LblPaginas")->text().trimmed(), u"de …"_s);
        p.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        QTRY_VERIFY(p.window.isComplete());
        QCOMPARE(p.window.pageCount(), whole.pageCount());
        QTRY_COMPARE(p.find<QLabel>("LblPaginas")->text().trimmed(), u"de %1"_s.arg(whole.pageCount()));
        QCOMPARE(p.find<QSpinBox>("TxtPagina")->maximum(), whole.pageCount());
        for (int page = 0; page < whole.pageCount(); ++page) {
            QCOMPARE(p.doc.pageText(page), whole.pageText(page));
            QCOMPARE(p.doc.pageFooterText(page), whole.pageFooterText(page));
        }
        // The toolbar and the page number turn the pages.
        p.find<QAction>("CmdUltima")->trigger();
        QCOMPARE(p.window.currentPage(), whole.pageCount() - 1);
        p.find<QAction>("CmdAnterior")->trigger();
        QCOMPARE(p.window.currentPage(), whole.pageCount() - 2);
        p.find<QAction>("CmdPrimeira")->trigger();
        p.find<QAction>("CmdProxima")->trigger();
        QCOMPARE(p.window.currentPage(), 1);
        p.find<QSpinBox>("TxtPagina")->setValue(4);
        QCOMPARE(p.window.currentPage(), 3);
        // Kept for a look by eye when VELKOR_KEEP_REPORTS names a folder.
        if (const QByteArray keep = qgetenv("VELKOR_KEEP_REPORTS"); !keep.isEmpty())
            p.window.grab().save(QString::fromLocal8Bit(keep) + u"/visualizacao.png"_s);
    }

    // Printing is a long command: its window is up until the last page is out, and neither Esc,
    // the close box nor a click on another command does anything meanwhile.
    void printingIsALongCommand()
    {
        addPersons(120);
        QWidget owner;
        auto *other = new QPushButton(u"Outro comando"_s, &owner);
        int clicks = 0;
        connect(other, &QPushButton::clicked, this, [&] { ++clicks; });
        owner.show();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        ReportDocument doc(sheetJob(0), ReportDocument::Pace::OnDemand);
        QVERIFY(doc.layOutPage(0));
        bool busySeen = false, busyStayed = false;
        QTimer::singleShot(0, this, [&] {
            BusyProgress *busy = BusyProgress::current();
            busySeen = busy && busy->isVisible();
            if (!busy)
                return;
            QTest::keyClick(busy, Qt::Key_Escape);
            busy->close();
            QTest::mouseClick(other, Qt::LeftButton);
            busyStayed = busy->isVisible() && BusyProgress::current() == busy;
        });
        const QString pdf = ProgramFolder::path(u"impresso.pdf"_s);
        {
            QPdfWriter writer(pdf);
            printDocument(doc, &writer, &owner);
        }
        QVERIFY(busySeen);
        QVERIFY(busyStayed);
        QCOMPARE(clicks, 0);
        QVERIFY(!BusyProgress::current());
        QVERIFY(doc.isComplete());
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        static const QRegularExpression pageObject(u"/Type\\s*/Page(?!s)"_s);
        QCOMPARE(int(QString::fromLatin1(f.readAll()).count(pageObject)), doc.pageCount());
    }

    // A failed run fails before any window appears.
    void badRunShowsNoWindow()
    {
        ReportJob j = sheetJob(0);
        j.formula = u"{Planilhas.CodigoOrgao} = "_s;
        bool windowShown = false;
        QTimer::singleShot(0, this, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                windowShown = true;
                w->close();
            }
        });
        QVERIFY_THROWS_EXCEPTION(ReportError, m_printer.run(j, nullptr));
        QCoreApplication::processEvents();
        QVERIFY(!windowShown);
    }

    // Destino 1 without an installed printer is an error, never a silent success. The test runs
    // itself again in a process whose print system is out of reach (its server a socket nobody
    // listens on, no settings of the user), so it runs whatever printers this machine has.
    void printerMissingIsAnError()
    {
        if (!qEnvironmentVariableIsSet("VELKOR_WITHOUT_PRINTERS")) {
            QTemporaryDir nowhere;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"VELKOR_WITHOUT_PRINTERS"_s, u"1"_s);
            env.insert(u"CUPS_SERVER"_s, nowhere.filePath(u"cups.sock"_s));
            env.insert(u"CUPS_SERVERROOT"_s, nowhere.path());
            env.insert(u"HOME"_s, nowhere.path());
            QProcess child;
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(), {u"printerMissingIsAnError"_s});
            QVERIFY2(child.waitForFinished(120000), "the run without printers did not end");
            const QString out = QString::fromLocal8Bit(child.readAll());
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(out));
            QVERIFY2(out.contains(u"PASS   : TestReportPrinter::printerMissingIsAnError()"_s), qPrintable(out));
            return;
        }
        QStringList printers;
        for (const QPrinterInfo &p : QPrinterInfo::availablePrinters())
            printers << p.printerName();
        QVERIFY2(printers.isEmpty(), qPrintable(u"printers listed with the print system out of reach: "_s + printers.join(u", ")));
        try {
            m_printer.run(sheetJob(1), nullptr);
            QFAIL("no error");
        } catch (const ReportError &e) {
            QCOMPARE(e.code(), int(reporterr::NoPrinter));
            QVERIFY(e.description().contains(u"impressora"));
        }
    }

    void badDestinationIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(ReportError, m_printer.run(sheetJob(2), nullptr));
    }

    // The window's report control reaches the real output once the desktop services are in.
    void desktopServicesInstallTheOutput()
    {
        const Services scripted = services();
        installDesktopServices();
        ReportOutput *installed = services().reports;
        services() = scripted;
        QVERIFY(dynamic_cast<ReportPrinter *>(installed));

        services().reports = &m_printer;
        QWidget owner;
        ReportControl control(&owner);
        control.ArquivoDados = ProgramFolder::root() + u"\\RUR.mdb"_s;
        control.ArquivoRelatorio = ProgramFolder::root() + u"\\vkrapose.rpt"_s;
        control.setCampoOrdenacao(0, u"+{Itens.ORDEMCLASSIFICACAO}"_s);
        control.FormulaSelecao = u"{Planilhas.CodigoOrgao} = '0000000001' AND {Planilhas.CodigoPlanilha} = 1"_s;
        control.TituloJanela = u"Velkor-Orvandel"_s;
        QString title;
        test::inModal([&](QWidget *w) {
            title = w->windowTitle();
            w->close();
        });
        control.ExecutaRelatorio();
        services().reports = &m_services.reports;
        QCOMPARE(title, u"Velkor-Orvandel"_s);
    }
};

QTEST_MAIN(TestReportPrinter)
#include "tst_reportprinter.moc"
