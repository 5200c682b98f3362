// Restoring the large database: into an empty working database (every worksheet added) and into
// a copy of itself (every worksheet replaced), each beside a raw bulk copy of the same rows.
#include "benchtimer.h"
#include "largedb.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "tools/core/restoremerge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace velkor;

namespace {

void replaceWith(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        qFatal("cannot copy %s", qPrintable(from));
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

// The raw baseline: every row of the source copied by the engine in one transaction into the
// working database (the rows it held deleted first), then compacted as the restore compacts.
void rawCopy(const QString &start, const QString &working, const QString &source, const QString &compacted)
{
    replaceWith(start, working);
    {
        auto db = Database::open(working);
        db->execute(u"ATTACH DATABASE ? AS fonte KEY ?", {source, databaseKey()});
        {
            Transaction tx(*db);
            db->executeScript(u"DELETE FROM Apostilas; DELETE FROM Itens; DELETE FROM Planilhas; DELETE FROM Orgao;"
                              u"INSERT INTO Orgao SELECT * FROM fonte.Orgao;"
                              u"INSERT INTO Planilhas SELECT * FROM fonte.Planilhas;"
                              u"INSERT INTO Itens SELECT * FROM fonte.Itens;"
                              u"INSERT INTO Apostilas SELECT * FROM fonte.Apostilas;");
            tx.commit();
        }
        db->executeScript(u"DETACH DATABASE fonte;");
        db->exportTo(compacted);
    }
    QFile::remove(working);
    QFile::rename(compacted, working);
}

void restore(const QString &source)
{
    if (p1000_Restaurar(source, SourceShape{}).outcome != MergeOutcome::Completed)
        qFatal("the restore did not complete");
    Finalizar();
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = bench::prepareProgramFolder(dir.filePath(QStringLiteral("programa")));
    ProgramFolder::setRoot(folder);
    const QDir f(folder);
    const QString source = f.filePath(QStringLiteral("rur1.bkp"));
    const QString working = f.filePath(QStringLiteral("rur.mdb"));
    const QString templ = f.filePath(QStringLiteral("Duv5.0.mdb"));
    const QString compacted = f.filePath(QStringLiteral("vkrx.mdb"));
    const bench::LargeDb large = bench::generateLargeDatabase(source);
    std::printf("source: %d worksheets, %d items, %d amendment dates\n", large.worksheets, large.items,
                large.amendments);

    const double rawAdded = bench::bestSeconds([&] { rawCopy(templ, working, source, compacted); });
    const double added = bench::bestSeconds([&] {
        replaceWith(templ, working);
        restore(source);
    });
    const double rawReplaced = bench::bestSeconds([&] { rawCopy(source, working, source, compacted); });
    const double replaced = bench::bestSeconds([&] {
        replaceWith(source, working);
        restore(source);
    });
    bench::printRatio(QStringLiteral("restore into an empty database (all added)"), added, rawAdded);
    bench::printRatio(QStringLiteral("restore into its own copy (all replaced)"), replaced, rawReplaced);
    return 0;
}
