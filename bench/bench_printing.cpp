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
            db.query(u"SELECT * FROM Planilhas P JOIN Itens I ON I.CodigoOrgao = P.CodigoOrgao AND "
                     u"I.CodigoPlanilha = P.CodigoPlanilha WHERE P.CodigoOrgao = ? AND P.CodigoPlanilha = ? "
                     u"ORDER BY I.Nome",
                     {large.body, sheet});
        });
        const QString pdf = dir.filePath(QStringLiteral("saida.pdf"));
        const double print = bench::bestSeconds([&] { renderPdf(job, pdf); }, items > 5000 ? 1 : 3);
        bench::printRatio(QStringLiteral("print %1 items to PDF").arg(items), print, query);
    }
    return 0;
}
