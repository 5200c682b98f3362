// Printing a worksheet of 100, 1,000 and 10,000 items to PDF beside the report's own statement
// stepped row by row through the engine's C API as the report steps it; the first page of the preview, from the command to
// the painted page, at 10,000 items beside 100; the time per page at 10,000 items beside 1,000;
// the peak memory of printing beside the open program's. Both sides of a comparison alternate.
#include "benchservices.h"
#include "benchtimer.h"
#include "largedb.h"
#include "memory.h"
#include "rawengine.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "common/report/reportdocument.h"
#include "common/state.h"
#include "common/ui/reportpreview.h"
#include "common/ui/reportprinter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <optional>

using namespace velkor;

namespace {

constexpr int Runs = 5;

ReportJob sheetJob(const QString &folder, const QString &body, int sheet)
{
    ReportJob job;
    job.templateFile = QDir(folder).filePath(QStringLiteral("vkrapose.rpt"));
    job.sortField = QStringLiteral("+{Itens.NOME}");
    job.formula =
        QStringLiteral("{Planilhas.CodigoOrgao} = '%1' AND {Planilhas.CodigoPlanilha} = %2").arg(body).arg(sheet);
    job.title = QStringLiteral("RUR-Orvandel");
    return job;
}

// The baseline: the report's own statement (its columns, its order with the Portuguese
// collation), prepared and stepped row by row through the engine's C API with each value read,
// and each item's amendment dates read by the report's own statement for them, as the report
// reads its rows; nothing of the program's layer between.
int stepStatement(Database &db, const ReportStatement &report)
{
    bench::RawStatement statement(db.handle(), report.sql);
    std::optional<bench::RawStatement> amendments;
    if (!report.amendmentsSql.isEmpty())
        amendments.emplace(db.handle(), report.amendmentsSql);
    sqlite3_stmt *row = statement.handle();
    const int body = statement.column("P_CodigoOrgao");
    const int sheet = statement.column("P_CodigoPlanilha");
    const int item = statement.column("I_CodigoItem");
    statement.bind(report.params);
    int rows = 0;
    while (statement.step()) {
        statement.readRow();
        if (amendments && sqlite3_column_type(row, item) != SQLITE_NULL) {
            sqlite3_stmt *dates = amendments->handle();
            sqlite3_reset(dates);
            sqlite3_bind_text(dates, 1, reinterpret_cast<const char *>(sqlite3_column_text(row, body)),
                              sqlite3_column_bytes(row, body), SQLITE_TRANSIENT);
            sqlite3_bind_int64(dates, 2, sqlite3_column_int64(row, sheet));
            sqlite3_bind_int64(dates, 3, sqlite3_column_int64(row, item));
            while (amendments->step())
                amendments->readRow();
        }
        ++rows;
    }
    return rows;
}

// From the command to the first page painted in the preview window.
void previewFirstPage(const ReportJob &job)
{
    ReportPrinter printer;
    QTimer::singleShot(0, [] {
        auto *preview = qobject_cast<ReportPreview *>(QApplication::activeModalWidget());
        while (preview && preview->pagesPainted() == 0)
            QApplication::processEvents();
        if (preview)
            preview->reject();
    });
    printer.run(job, nullptr);
}

}  // namespace

int main(int argc, char **argv)
{
    // The preview is measured on the display's own platform when there is one (xvfb-run gives
    // one); without a display, offscreen.
    const bool display = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (!display && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
    std::printf("platform of the preview: %s\n", qPrintable(QGuiApplication::platformName()));
    openWorkingDatabase();
    Database &db = state().db();
    bench::installUnattendedServices();

    double perPage[2] = {};
    const QString pdf = dir.filePath(QStringLiteral("saida.pdf"));
    for (const int sheet : {large.smallWorksheet, large.mediumWorksheet, large.bigWorksheet}) {
        const ReportJob job = sheetJob(folder, large.body, sheet);
        const ReportStatement statement = reportStatement(job);
        const int items = stepStatement(db, statement);
        // What is timed prints every item once: a row each beside the box's three and the head.
        const ReportDocument check(job);
        int rows = 0;
        for (int page = 0; page < check.pageCount(); ++page) {
            for (const ReportDocument::PagePart &part : check.pageParts(page))
                rows += part.kind == ReportDocument::PagePart::Row && !part.repeated;
        }
        if (items < 100 || rows != items + 4)
            qFatal("the report holds %d rows for the worksheet's %d items", rows, items);

        const auto [print, query] = bench::alternate([&] { renderPdf(job, pdf); },
                                                     [&] { stepStatement(db, statement); }, Runs);
        bench::printComparison(QStringLiteral("print %1 items to PDF").arg(items), print, query,
                               items >= 10000 ? 20 : 0);
        const auto [layout, query2] = bench::alternate([&] { ReportDocument doc(job); },
                                                       [&] { stepStatement(db, statement); }, Runs);
        bench::printComparison(QStringLiteral("  of which the layout of %1 pages").arg(check.pageCount()), layout,
                               query2);
        if (sheet == large.mediumWorksheet)
            perPage[0] = print.median / check.pageCount();
        if (sheet == large.bigWorksheet)
            perPage[1] = print.median / check.pageCount();
        // Kept for a look by eye when VELKOR_KEEP_REPORTS names a folder.
        if (const QByteArray keep = qgetenv("VELKOR_KEEP_REPORTS"); !keep.isEmpty())
            QFile::copy(pdf, QString::fromLocal8Bit(keep) + QStringLiteral("/planilha-%1.pdf").arg(items));
    }
    std::printf("%-56s %9.4f s  beside %9.4f s  ratio %6.2f\n", "time per page: 10,000 items beside 1,000",
                perPage[1], perPage[0], perPage[0] > 0 ? perPage[1] / perPage[0] : 0);

    // The first page of the preview does not wait for the rest of the worksheet.
    const ReportJob big = sheetJob(folder, large.body, large.bigWorksheet);
    const ReportJob small = sheetJob(folder, large.body, large.smallWorksheet);
    previewFirstPage(small);  // the fonts and the window's first creation are not the workload
    const auto [bigPreview, smallPreview] =
        bench::alternate([&] { previewFirstPage(big); }, [&] { previewFirstPage(small); }, Runs);
    // The limits are those of a window on a display; offscreen a window costs next to nothing, so
    // the statement's few milliseconds weigh more there and no limit is judged: the times are only
    // shown.
    const QString platform = QGuiApplication::platformName();
    const bool onDisplay = platform != QLatin1String("offscreen");
    bench::printComparison(QStringLiteral("preview page 1 on %1: 10,000 items beside 100").arg(platform), bigPreview,
                           smallPreview, onDisplay ? 1.3 : 0);
    const QString verdict = onDisplay ? QStringLiteral("limit 0.3000 s %1 on %2")
                                            .arg(bigPreview.median <= 0.3 ? QStringLiteral("ok") : QStringLiteral("OVER"),
                                                 platform)
                                      : QStringLiteral("offscreen: no limit judged");
    std::printf("%-56s %9.4f s  %s\n", "preview page 1 of 10,000 items, command to painted page", bigPreview.median,
                qPrintable(verdict));
    std::fflush(stdout);  // before the memory run's line
    state().BancoDados.reset();

    bench::startMemoryRun(folder, large.body, large.bigWorksheet);
    return 0;
}
