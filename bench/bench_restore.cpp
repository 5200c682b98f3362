// Restoring the backup of the large body alone (2,000 worksheets, each with a key of its own,
// 100,000 items): into an empty working database (every worksheet added) and into a copy of
// itself (every worksheet replaced). Each is timed beside its baseline: ATTACH and INSERT…SELECT
// of exactly the rows the restore leaves, in one transaction, followed by the same compaction.
// The rows are compared before any timing.
#include "benchtimer.h"
#include "largedb.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "common/schema.h"
#include "common/state.h"
#include "tools/core/maintenance.h"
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
    const MergeResult r = p1000_Restaurar(source, SourceShape{});
    if (r.outcome != MergeOutcome::Completed)
        qFatal("the restore did not complete: %s", qPrintable(r.message.text));
    Finalizar();
}

// The source's rows as the restore writes them: when the body held worksheets before, each is
// renumbered after the body's highest code, which equals its number of worksheets here.
QString copied(const TableDef &t, bool renumbered)
{
    QStringList values;
    for (int i = 0; i < t.columnCount(); ++i) {
        const QString c = t.columnName(i);
        if (renumbered && c == u"CodigoPlanilha")
            values << QStringLiteral("s.CodigoPlanilha + (SELECT MAX(m.CodigoPlanilha) FROM fonte.Planilhas m "
                                     "WHERE m.CodigoOrgao = s.CodigoOrgao)");
        else
            values << QStringLiteral("s.") + c;
    }
    return QStringLiteral("INSERT INTO main.%1 SELECT %2 FROM fonte.%1 s;")
        .arg(QString::fromUtf16(t.name), values.join(QStringLiteral(", ")));
}

// The baseline: the same rows by the engine alone, then the same compaction.
void rawCopy(const QString &working, const QString &source, bool replacing)
{
    {
        auto db = Database::open(working);
        db->attach(source, QStringLiteral("fonte"));
        {
            Transaction tx(*db);
            QString script;
            if (replacing) {
                // Row by row, as the restore deletes them (no whole-table shortcut).
                script = QStringLiteral("DELETE FROM main.Apostilas WHERE CodigoPlanilha > 0;"
                                        "DELETE FROM main.Itens WHERE CodigoPlanilha > 0;"
                                        "DELETE FROM main.Planilhas WHERE CodigoPlanilha > 0;");
            } else {
                script = QStringLiteral("INSERT INTO main.Orgao SELECT * FROM fonte.Orgao;");
            }
            script += copied(tablePlanilhas(), replacing) + copied(tableItens(), replacing)
                    + copied(tableApostilas(), replacing);
            db->executeScript(script);
            tx.commit();
        }
        db->detach(QStringLiteral("fonte"));
    }
    compactWorkingDatabase({}, {}, CompactionCheck::CopyOnly);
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
    bench::LargeDbShape shape;
    shape.bodies = 1;  // the large body's backup
    shape.ownKeys = true;
    const bench::LargeDb large = bench::generateLargeDatabase(source, shape);
    std::printf("source: the large body's backup, %d worksheets, each with its own key, %d items, %d amendment dates\n",
                large.worksheets, large.items, large.amendments);

    struct Workload {
        const char *name;
        QString start;  // the working database before the restore
        bool replacing;
    };
    for (const Workload &w : {Workload{"restore into an empty working file (all added)", templ, false},
                              Workload{"restore into its own copy (all replaced)", source, true}}) {
        auto prepare = [&] {
            Finalizar();
            state().BancoDados.reset();
            replaceWith(w.start, working);
        };
        // Both sides must leave the same rows before either is timed.
        prepare();
        restore(source);
        const QString program = rowsOf(working);
        prepare();
        rawCopy(working, source, w.replacing);
        const QString baseline = rowsOf(working);
        std::printf("rows after: %s\n", qPrintable(program));
        if (program != baseline)
            qFatal("the baseline leaves other rows: %s", qPrintable(baseline));
        const auto [restored, raw] =
            bench::alternate([&] { restore(source); }, [&] { rawCopy(working, source, w.replacing); }, 5, prepare);
        bench::printComparison(QString::fromLatin1(w.name), restored, raw, 1.5);
    }
    return 0;
}
