// The search over every body and the duplicate PIS/PASEP report on a large working database:
// 1,000,000 items in 100 bodies (100 worksheets of 100 items each), 1,000 numbers carried by
// three items each. Each workload is timed beside its raw query in the same run.

#include "benchtimer.h"
#include "largedb.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "delivery/FrmPesquisa.h"
#include "delivery/core/duplicates.h"
#include "delivery/core/lineprint.h"
#include "delivery/core/search.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace velkor;

namespace {

constexpr int Bodies = 100;
constexpr int SheetsPerBody = 100;
constexpr int ItemsPerSheet = 100;
constexpr int DuplicateGroups = 1000;
constexpr int PerGroup = 3;

const char *const Kinds[] = {"1", "7", "3", "6", "9", "2", "4", "5", "8", "0"};

QString documentOf(int item)
{
    // The first 3,000 items share 1,000 numbers; every other item has its own.
    if (item < DuplicateGroups * PerGroup)
        return QStringLiteral("2%1").arg(item % DuplicateGroups, 10, 10, QLatin1Char('0'));
    return QStringLiteral("1%1").arg(item, 10, 10, QLatin1Char('0'));
}

void generate(const QString &path)
{
    std::printf("generating %s ...\n", qPrintable(path));
    std::fflush(stdout);
    QFile::remove(path);
    const QDir folder(bench::prepareProgramFolder(QFileInfo(path).absolutePath()));
    QFile::copy(folder.filePath(QStringLiteral("Duv5.0.mdb")), path);
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto db = Database::open(path);
    Transaction t(*db);
    Statement body = db->prepare(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES (?, ?)");
    Statement sheet = db->prepare(
        u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, CargoFuncao, "
        u"NumeroConcursoSelecao, DataInicioValidade, Elaborador, Responsavel, Departamento, ProcessoInterno) "
        u"VALUES (?, ?, ?, ?, ?, ?, ?, 'ANA', 'BIA', 'RH', 'PI')");
    Statement item = db->prepare(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, "
                                 u"Nome, NumeroDocumento, FundamentoLegal) VALUES (?, ?, ?, ?, ?, ?, 'ART 40')");
    int n = 0;
    for (int b = 1; b <= Bodies; ++b) {
        const QString code = QStringLiteral("%1").arg(b, 10, 10, QLatin1Char('0'));
        body.execute({code, QStringLiteral("ORGAO %1").arg(b)});
        for (int s = 1; s <= SheetsPerBody; ++s) {
            const QString kind = QString::fromLatin1(Kinds[s % 10]);
            const bool admission = kind == u"7" || kind == u"6" || kind == u"9" || kind == u"8";
            sheet.execute({code, s, kind, QString::number(1969 + s),
                           admission ? QStringLiteral("CARGO %1").arg(s % 37) : QString(),
                           admission ? QStringLiteral("CONCURSO %1/%2").arg(s).arg(1969 + s) : QString(),
                           kind == u"7" ? QVariant(QStringLiteral("2020-01-01")) : QVariant()});
            for (int i = 1; i <= ItemsPerSheet; ++i, ++n)
                item.execute({code, s, i, i, QStringLiteral("PESSOA %1").arg(n), documentOf(n)});
        }
    }
    t.commit();
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data-search"));
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath(QStringLiteral("rur.mdb"));
    if (!QFileInfo::exists(file))
        generate(file);
    ProgramFolder::setRoot(dir);
    openWorkingDatabase();  // adds the indexes an older file lacks, as the program's start does
    Database &db = state().db();

    const QString number = documentOf(7);
    const QString exercise = QStringLiteral("2019");
    std::vector<search::Row> rows;
    std::vector<duplicates::Row> dupRows;

    double t = bench::bestSeconds([&] { rows = search::find(db, search::Mode::Document, number); });
    double base = bench::bestSeconds([&] { db.query(u"SELECT * FROM Itens WHERE NumeroDocumento = ?", {number}); });
    bench::printRatio(QStringLiteral("PIS/PASEP search (%1 rows)").arg(rows.size()), t, base);

    t = bench::bestSeconds([&] { rows = search::find(db, search::Mode::Exercise, exercise); });
    base = bench::bestSeconds([&] {
        db.query(u"SELECT * FROM Planilhas p JOIN Itens i ON i.CodigoOrgao = p.CodigoOrgao "
                 u"AND i.CodigoPlanilha = p.CodigoPlanilha WHERE p.Exercicio = ?",
                 {exercise});
    });
    bench::printRatio(QStringLiteral("exercise search (%1 rows)").arg(rows.size()), t, base);

    t = bench::bestSeconds([&] { dupRows = duplicates::find(db); });
    base = bench::bestSeconds([&] {
        db.query(u"SELECT NumeroDocumento FROM Itens GROUP BY NumeroDocumento HAVING count(*) > 1");
    });
    bench::printRatio(QStringLiteral("duplicate report (%1 rows)").arg(dupRows.size()), t, base);

    t = bench::bestSeconds([&] {
        search::exerciseChoices(db);
        search::postChoices(db);
    });
    base = bench::bestSeconds([&] { db.query(u"SELECT CargoFuncao FROM Planilhas"); });
    bench::printRatio(QStringLiteral("search window lists (exercises, posts)"), t, base);

    t = bench::bestSeconds([&] { delete new FrmPesquisa; }, 1);
    bench::printRatio(QStringLiteral("search window opening"), t, base);

    auto docs = std::make_shared<QList<PrintedDocument>>();
    rows = search::find(db, search::Mode::Exercise, exercise);
    t = bench::bestSeconds([&] {
        RecordingSink sink(docs);
        search::print(sink, search::Mode::Exercise, exercise, rows, QDate::currentDate());
    });
    base = bench::bestSeconds([&] {
        QStringList lines;
        for (const search::Row &r : rows)
            lines << r[search::Planilha] + r[search::Nome] + r[search::Cargo] + r[search::Concurso];
    });
    bench::printRatio(QStringLiteral("exercise printout, %1 rows (recorded)").arg(rows.size()), t, base);
    return 0;
}
