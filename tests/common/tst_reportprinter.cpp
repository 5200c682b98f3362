#include "common/programfolder.h"
#include "common/report/reportdocument.h"
#include "common/state.h"
#include "common/ui/desktopservices.h"
#include "common/ui/reportcontrol.h"
#include "common/ui/reportpreview.h"
#include "common/ui/reportprinter.h"
#include "fixtures.h"
#include "scripted.h"

#include <QApplication>
#include <QLabel>
#include <QSpinBox>
#include <QPrinterInfo>
#include <QTimer>
#include <QtTest>

using namespace velkor;
using namespace Qt::StringLiterals;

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

    // The preview opens on page 1 and paints a page only when it is shown; the toolbar, the
    // page number and the keys turn the pages.
    void previewTurnsPagesOnDemand()
    {
        Database &db = state().db();
        Statement add = db.prepare(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome)"
                                   u" VALUES ('0000000001', 1, ?, ?, ?)");
        for (int i = 2; i <= 120; ++i)
            add.execute({i, i, u"SERVIDOR %1"_s.arg(i)});
        QWidget owner;
        owner.show();
        QList<int> seen;
        int pages = 0, painted = -1;
        QString ofPages;
        test::inModal([&](QWidget *w) {
            auto *dialog = qobject_cast<ReportPreview *>(w);
            QVERIFY(dialog);
            pages = dialog->pageCount();
            ofPages = dialog->findChild<QLabel *>(u"LblPaginas"_s)->text();
            auto *number = dialog->findChild<QSpinBox *>(u"TxtPagina"_s);
            seen << dialog->currentPage();
            QTest::keyClick(dialog, Qt::Key_End);
            seen << dialog->currentPage() << number->value();
            QTest::keyClick(dialog, Qt::Key_PageUp);
            seen << dialog->currentPage();
            dialog->findChild<QAction *>(u"CmdPrimeira"_s)->trigger();
            seen << dialog->currentPage();
            dialog->findChild<QAction *>(u"CmdProxima"_s)->trigger();
            seen << dialog->currentPage();
            number->setValue(pages);
            seen << dialog->currentPage();
            QTest::keyClick(dialog, Qt::Key_PageDown);  // past the last page it stays
            seen << dialog->currentPage();
            QApplication::processEvents();
            painted = dialog->pagesPainted();
            // Kept for a look by eye when VELKOR_KEEP_REPORTS names a folder.
            if (const QByteArray keep = qgetenv("VELKOR_KEEP_REPORTS"); !keep.isEmpty())
                dialog->grab().save(QString::fromLocal8Bit(keep) + u"/visualizacao.png"_s);
            dialog->reject();
        });
        m_printer.run(sheetJob(0), &owner);
        QVERIFY(pages >= 3);
        QCOMPARE(ofPages.trimmed(), u"de %1"_s.arg(pages));
        QCOMPARE(seen, (QList<int>{0, pages - 1, pages, pages - 2, 0, 1, pages - 1, pages - 1}));
        QVERIFY2(painted <= 3, qPrintable(QString::number(painted)));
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

    // Destino 1 without an installed printer is an error, never a silent success.
    void printerMissingIsAnError()
    {
        if (!QPrinterInfo::availablePrinters().isEmpty() && !QPrinterInfo::defaultPrinter().isNull())
            QSKIP("a printer is installed here");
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
