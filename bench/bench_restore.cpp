// Restoring the backup of the large body alone (2,000 worksheets, each with a key of its own,
// 100,000 items): into an empty working database (every worksheet added) and into a copy of
// itself (every worksheet replaced). Each is timed beside its baseline through the engine's C
// API alone: whole-record copies (INSERT INTO … SELECT *) of the rows the restore leaves, in one
// transaction, followed by the same compaction (export, check of the copy, rename). The program's
// side also copies the source and checks it whole (integrity_check) first, with a tick as the
// restore window gives it: the whole checks run on a thread of their own while the tick is
// called, here serving no window. The rows are compared before any timing.
#include "benchtimer.h"
#include "largedb.h"
#include "rawengine.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "common/schema.h"
#include "common/state.h"
#include "tools/core/restoremerge.h"

#include <QCoreApplication>
#include <QCryptographicHash>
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

// Every row of the four tables, in a fixed order, reduced to row counts and one digest.
QString rowsOf(const QString &path)
{
    auto db = Database::open(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList counts;
    for (const TableDef *t : allTables()) {
        QStringList names;
        for (int i = 0; i < t->columnCount(); ++i)
            names << t->columnName(i);
        const QString table = QString::fromUtf16(t->name);
        int n = 0;
        Statement all = db->prepare(QString(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY ")
                                            + names.join(QStringLiteral(", "))));
        all.forEachRow({}, [&](const Record &r) {
            for (int i = 0; i < t->columnCount(); ++i) {
                const QVariant v = r.at(i);
                hash.addData((v.isNull() ? QStringLiteral("<null>") : v.toString() + u':' + QLatin1String(v.typeName()))
                                 .toUtf8());
                hash.addData("|");
            }
            ++n;
        });
        counts << table + u' ' + QString::number(n);
    }
    return counts.join(QStringLiteral(", ")) + QStringLiteral(" / ") + QString::fromLatin1(hash.result().toHex().left(16));
}

void restore(const QString &source)
{
    MergeHooks hooks;
    hooks.tick = [] { return true; };
    const MergeResult r = p1000_Restaurar(source, hooks);
    if (r.outcome != MergeOutcome::Completed)
        qFatal("the restore did not complete: %s", qPrintable(r.message.text));
    Finalizar();
}

// The definitions of the tables and indexes: the engine copies whole records only between tables
// whose columns and indexes match.
QString schemaOf(const QString &path)
{
    QStringList out;
    for (const Record r : Database::open(path)->query(
             u"SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY type, name"))
        out << r.text(u"type") + u' ' + r.text(u"name") + u' ' + r.text(u"sql");
    return out.join(u'\n');
}

// A copy of the backup whose worksheets have the codes the restore gives them when it replaces
// every worksheet of the body: each after the body's highest code, which equals its number of
// worksheets here.
QString renumberedCopy(const QString &source, const QString &copy)
{
    replaceWith(source, copy);
    auto db = Database::open(copy);
    Transaction tx(*db);
    const qint64 highest = db->query(u"SELECT max(CodigoPlanilha) FROM Planilhas").first().at(0).toLongLong();
    for (const TableDef *t : {&tablePlanilhas(), &tableItens(), &tableApostilas()})
        db->execute(QString(QStringLiteral("UPDATE ") + QString::fromUtf16(t->name)
                            + QStringLiteral(" SET CodigoPlanilha = CodigoPlanilha + ?")),
                    {highest});
    tx.commit();
    return copy;
}

// The baseline: the rows the restore leaves, copied whole record by whole record from `rows`
// by the engine alone in one transaction, then the same compaction.
void rawCopy(const QString &working, const QString &rows, bool replacing)
{
    {
        bench::RawConnection db(working);
        db.attach(rows, QStringLiteral("fonte"));
        sqlite3 *h = db.handle();
        bench::rawExec(h, "BEGIN");
        if (replacing) {
            // Row by row, as the restore deletes them (no whole-table shortcut).
            bench::rawExec(h, "DELETE FROM main.Apostilas WHERE CodigoPlanilha > 0;"
                              "DELETE FROM main.Itens WHERE CodigoPlanilha > 0;"
                              "DELETE FROM main.Planilhas WHERE CodigoPlanilha > 0;");
        } else {
            bench::rawExec(h, "INSERT INTO main.Orgao SELECT * FROM fonte.Orgao;");
        }
        bench::rawExec(h, "INSERT INTO main.Planilhas SELECT * FROM fonte.Planilhas;"
                          "INSERT INTO main.Itens SELECT * FROM fonte.Itens;"
                          "INSERT INTO main.Apostilas SELECT * FROM fonte.Apostilas;");
        bench::rawExec(h, "COMMIT");
        db.detach(QStringLiteral("fonte"));
    }
    bench::rawCompact(working);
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
    bench::LargeDbShape shape;
    shape.bodies = 1;  // the large body's backup
    shape.ownKeys = true;
    const bench::LargeDb large = bench::generateLargeDatabase(source, shape);
    std::printf("source: the large body's backup, %d worksheets, each with its own key, %d items, %d amendment dates\n",
                large.worksheets, large.items, large.amendments);

    struct Workload {
        const char *name;
        QString start;  // the working database before the restore
        QString rows;   // a file of exactly the rows the restore leaves, for the baseline
        bool replacing;
    };
    for (const Workload &w :
         {Workload{"restore into an empty working file (all added)", templ, source, false},
          Workload{"restore into its own copy (all replaced)", source,
                   renumberedCopy(source, f.filePath(QStringLiteral("renumerada.bkp"))), true}}) {
        auto prepare = [&] {
            Finalizar();
            state().BancoDados.reset();
            replaceWith(w.start, working);
        };
        // Both sides must leave the same rows before either is timed.
        prepare();
        if (schemaOf(working) != schemaOf(w.rows))
            qFatal("the baseline's tables differ from the working file's: no whole-record copy");
        restore(source);
        const QString program = rowsOf(working);
        prepare();
        rawCopy(working, w.rows, w.replacing);
        const QString baseline = rowsOf(working);
        std::printf("rows after: %s\n", qPrintable(program));
        if (program != baseline)
            qFatal("the baseline leaves other rows: %s", qPrintable(baseline));
        const auto [restored, raw] =
            bench::alternate([&] { restore(source); }, [&] { rawCopy(working, w.rows, w.replacing); }, 5, prepare);
        bench::printComparison(QString::fromLatin1(w.name), restored, raw, 1.5);
    }
    return 0;
}
