// Printing a worksheet to PDF at 100, 1,000 and 10,000 items, beside the query that reads its rows.
#include "benchtimer.h"
#include "largedb.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "common/report/reportdocument.h"
#include "common/state.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace velkor;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = bench::prepareProgramFolder(dir.filePath(QStringLiteral("programa")));
    ProgramFolder::setRoot(folder);
    const bench::LargeDb large = bench::generateLargeDatabase(QDir(folder).filePath(QStringLiteral("rur.mdb")));
    std::printf("generated %d worksheets, %d items, %d amendment dates\n", large.worksheets, large.items,
                large.amendments);
    openWorkingDatabase();
    Database &db = state().db();

    for (const int sheet : {large.smallWorksheet, large.mediumWorksheet, large.bigWorksheet}) {
        const qint64 items =
            db.query(u"SELECT count(*) FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ?", {large.body, sheet})
                .first()
                .at(0)
                .toLongLong();
        ReportJob job;
        job.templateFile = QDir(folder).filePath(QStringLiteral("vkrapose.rpt"));
        job.sortField = QStringLiteral("+{Itens.NOME}");
        job.formula = QStringLiteral("{Planilhas.CodigoOrgao} = '%1' AND {Planilhas.CodigoPlanilha} = %2")
                          .arg(large.body)
                          .arg(sheet);
        const double query = bench::bestSeconds([&] {
            // The statement the report runs for this template and sort.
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
                     {large.body, sheet});
        });
        const QString pdf = dir.filePath(QStringLiteral("saida.pdf"));
        const double print = bench::bestSeconds([&] { renderPdf(job, pdf); }, items > 5000 ? 1 : 3);
        bench::printRatio(QStringLiteral("print %1 items to PDF").arg(items), print, query);
        std::unique_ptr<ReportDocument> doc;
        const double layout = bench::bestSeconds([&] { doc = std::make_unique<ReportDocument>(job); }, 1);
        bench::printRatio(QStringLiteral("  of which layout of %1 pages").arg(doc->pageCount()), layout, query);
    }
    return 0;
}
