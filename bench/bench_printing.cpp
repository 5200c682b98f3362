// Printing a worksheet of 100, 1,000 and 10,000 items to PDF and previewing it, beside the query
// the report runs; the time per page at 10,000 items beside 1,000; the peak memory of printing
// beside the open program's.
#include "benchtimer.h"
#include "largedb.h"
#include "memory.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "common/report/reportdocument.h"
#include "common/state.h"
#include "common/ui/reportpreview.h"
#include "common/ui/reportprinter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace velkor;

namespace {

ReportJob sheetJob(const QString &folder, const QString &body, int sheet, int destination = 0)
{
    ReportJob job;
    job.templateFile = QDir(folder).filePath(QStringLiteral("vkrapose.rpt"));
    job.sortField = QStringLiteral("+{Itens.NOME}");
    job.formula =
        QStringLiteral("{Planilhas.CodigoOrgao} = '%1' AND {Planilhas.CodigoPlanilha} = %2").arg(body).arg(sheet);
    job.destination = destination;
    job.title = QStringLiteral("RUR-Orvandel");
    return job;
}

// The statement the report runs for this template and sort.
void reportQuery(Database &db, const QString &body, int sheet)
{
    db.query(u"SELECT P.CodigoOrgao, P.CodigoPlanilha, P.ModeloPlanilha, P.Exercicio, P.Departamento, "
             u"P.ProcessoInterno, P.Elaborador, P.Responsavel, I.CodigoItem, I.OrdemClassificacao, I.Nome, "
             u"I.NumeroDocumento, I.DataUm, I.FundamentoLegal, I.Processo, I.NumeroRegistro, I.AnoRegistro, "
             u"I.Observacao, O.NomeOrgao, (SELECT group_concat(A.DataApostilamento) FROM Apostilas A "
             u"WHERE A.CodigoOrgao = I.CodigoOrgao AND A.CodigoPlanilha = I.CodigoPlanilha "
             u"AND A.CodigoItem = I.CodigoItem) AS Datas "
             u"FROM Planilhas P LEFT JOIN Orgao O ON O.CodigoOrgao = P.CodigoOrgao "
             u"LEFT JOIN Itens I ON I.CodigoOrgao = P.CodigoOrgao AND I.CodigoPlanilha = P.CodigoPlanilha "
             u"WHERE P.CodigoOrgao = ? AND P.CodigoPlanilha = ? "
             u"ORDER BY P.CodigoOrgao, P.Exercicio, P.CodigoPlanilha, I.Nome, I.CodigoItem",
             {body, sheet});
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The memory run: the 10,000-item worksheet printed to PDF in the open program.
    if (const int rc = bench::memoryRun(argc, argv, QStringLiteral("peak memory printing 10000 items"), 0,
                                        [](QWidget *, const QString &folder, const QString &body, int sheet) {
                                            renderPdf(sheetJob(folder, body, sheet),
                                                      QDir(folder).filePath(QStringLiteral("memoria.pdf")));
                                        });
        rc >= 0)
        return rc;

    QTemporaryDir dir;
    const QString folder = bench::prepareProgramFolder(dir.filePath(QStringLiteral("programa")));
    ProgramFolder::setRoot(folder);
    const bench::LargeDb large = bench::generateLargeDatabase(QDir(folder).filePath(QStringLiteral("rur.mdb")));
    std::printf("generated %d worksheets, %d items, %d amendment dates\n", large.worksheets, large.items,
                large.amendments);
    openWorkingDatabase();
    Database &db = state().db();

    double perPage[2] = {};
    for (const int sheet : {large.smallWorksheet, large.mediumWorksheet, large.bigWorksheet}) {
        const qint64 items =
            db.query(u"SELECT count(*) FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ?", {large.body, sheet})
                .first()
                .at(0)
                .toLongLong();
        const ReportJob job = sheetJob(folder, large.body, sheet);
        const double query = bench::bestSeconds([&] { reportQuery(db, large.body, sheet); });
        const QString pdf = dir.filePath(QStringLiteral("saida.pdf"));
        const double print = bench::bestSeconds([&] { renderPdf(job, pdf); }, items > 5000 ? 2 : 3);
        bench::printRatio(QStringLiteral("print %1 items to PDF").arg(items), print, query);
        // Kept for a look by eye when VELKOR_KEEP_REPORTS names a folder.
        if (const QByteArray keep = qgetenv("VELKOR_KEEP_REPORTS"); !keep.isEmpty())
            QFile::copy(pdf, QString::fromLocal8Bit(keep) + QStringLiteral("/planilha-%1.pdf").arg(items));
        std::unique_ptr<ReportDocument> doc;
        const double layout = bench::bestSeconds([&] { doc = std::make_unique<ReportDocument>(job); }, 1);
        bench::printRatio(QStringLiteral("  of which the layout of %1 pages").arg(doc->pageCount()), layout, query);
        if (sheet == large.mediumWorksheet)
            perPage[0] = print / doc->pageCount();
        if (sheet == large.bigWorksheet)
            perPage[1] = print / doc->pageCount();

        // The preview: from the command to page 1 on screen.
        ReportPrinter printer;
        QElapsedTimer clock;
        double firstPage = 0;
        QTimer::singleShot(0, [&] {
            auto *preview = qobject_cast<ReportPreview *>(QApplication::activeModalWidget());
            while (preview && preview->pagesPainted() == 0)
                QApplication::processEvents();
            firstPage = clock.nsecsElapsed() / 1e9;
            if (preview)
                preview->reject();
        });
        clock.start();
        printer.run(job, nullptr);
        bench::printRatio(QStringLiteral("preview page 1 of %1 items").arg(items), firstPage, query);
    }
    bench::printRatio(QStringLiteral("time per page: 10,000 items beside 1,000"), perPage[1], perPage[0]);
    state().BancoDados.reset();

    bench::startMemoryRun(folder, large.body, large.bigWorksheet);
    return 0;
}
