// Delivery file of a large body: every worksheet ticked (100,000 items), by the file writer and
// through the window, each beside a plain sqlcipher_export of the same rows through the engine's
// C API (the limit's measure) and beside the same export with the page cache and journal the
// writer gives its copy. The three run in turn, five times each; the medians and spreads are
// printed.

#include "benchtimer.h"
#include "largeprogram.h"
#include "rawengine.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "common/services.h"
#include "common/state.h"
#include "delivery/core/deliveryfile.h"
#include "delivery/frmEnviar1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

using namespace velkor;

namespace {

// A database that holds exactly the body's rows, as the delivery file does.
void writeBodyOnly(const QString &from, const QString &to, const QString &body)
{
    QFile::remove(to);
    QFile::copy(ProgramFolder::path(QStringLiteral("Duv5.0.mdb")), to);
    auto out = Database::open(to);
    out->attach(from, QStringLiteral("origem"));
    Transaction tx(*out);
    for (const char16_t *table : {u"Orgao", u"Planilhas", u"Itens", u"Apostilas"})
        out->execute(QString(QStringLiteral("INSERT INTO main.") + QString::fromUtf16(table)
                             + QStringLiteral(" SELECT * FROM origem.") + QString::fromUtf16(table)
                             + QStringLiteral(" WHERE CodigoOrgao = ?")),
                     {body});
    tx.commit();
    out->detach(QStringLiteral("origem"));
}

// Rows of each table of a database, "table=count".
QStringList counts(Database &db)
{
    QStringList out;
    for (const char16_t *table : {u"Orgao", u"Planilhas", u"Itens", u"Apostilas"})
        out << QString::fromUtf16(table) + u'='
                   + QString::number(
                       db.query(QString(u"SELECT count(*) FROM " + QString::fromUtf16(table))).first().at(0).toLongLong());
    return out;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::YesMessages messages;
    services().messages = &messages;
    const bench::LargeDb large = bench::openLargeProgram(dir);
    Module1 &s = state();

    delivery::DeliverySelection selection{large.body, large.bodyName, {}};
    for (const Record r : s.db().query(u"SELECT CodigoPlanilha FROM Planilhas WHERE CodigoOrgao = ? "
                                       u"ORDER BY Exercicio DESC, ModeloPlanilha",
                                       {large.body}))
        selection.worksheets << qint32(r.number(u"CodigoPlanilha"));
    const qint64 items =
        s.db().query(u"SELECT count(*) FROM Itens WHERE CodigoOrgao = ?", {large.body}).first().at(0).toLongLong();

    // Baseline: the same rows in a database of their own, exported whole.
    const QString bodyOnly = dir.filePath(QStringLiteral("orgao.db"));
    writeBodyOnly(s.db().path(), bodyOnly, large.body);
    bench::RawConnection source(bodyOnly);
    const QString exported = dir.filePath(QStringLiteral("exportado.db"));
    auto exportTo = [&](bool writersSettings) {
        QFile::remove(exported);
        source.attach(exported, QStringLiteral("destino"));
        if (writersSettings) {
            // A 64 MB page cache and the journal in memory, as the writer sets its copy.
            bench::rawExec(source.handle(), "PRAGMA destino.cache_size = -65536;");
            bench::RawStatement(source.handle(), QStringLiteral("PRAGMA destino.journal_mode = MEMORY")).run();
        }
        bench::RawStatement(source.handle(), QStringLiteral("SELECT sqlcipher_export('destino')")).run();
        source.detach(QStringLiteral("destino"));
    };
    const std::function<void()> plain = [&] { exportTo(false); };
    const std::function<void()> withWritersSettings = [&] { exportTo(true); };

    // Every side writes the same rows: checked before anything is timed.
    delivery::writeDeliveryFile(s.db(), selection);
    const QStringList written = counts(*Database::open(ProgramFolder::path(QStringLiteral("RevEzeda.VRD"))));
    for (const auto &baseline : {plain, withWritersSettings}) {
        baseline();
        if (counts(*Database::open(exported)) != written) {
            std::printf("the delivery file and the export differ: %s\n", qPrintable(written.join(u' ')));
            return 1;
        }
    }

    // The limit holds against the plain export; the line beside it shows the writer's settings.
    auto compare = [&](const QString &workload, const std::function<void()> &program) {
        const std::vector<bench::Spread> t = bench::alternateAll({program, plain, withWritersSettings});
        bench::printComparison(workload, t[0], t[1], 1.5);
        bench::printComparison(QStringLiteral("    beside the export with the writer's settings"), t[0], t[2]);
    };
    const QString what = QStringLiteral("delivery: %1 worksheets, %2 items").arg(selection.worksheets.size()).arg(items);
    compare(what + QStringLiteral(", file writer"), [&] { delivery::writeDeliveryFile(s.db(), selection); });

    // The window's route: every row ticked, Gravar (the duplicate check runs until answered).
    compare(QStringLiteral("  through the window (load, tick all, Gravar)"), [&] {
        delivery::setDuplicatesAccepted(false);
        frmEnviar1 w;
        w.show();
        w.findChild<QAbstractButton *>(QStringLiteral("cmdMarcar"))->click();
        w.findChild<QAbstractButton *>(QStringLiteral("CmdEnviar"))->click();
    });
    if (counts(*Database::open(ProgramFolder::path(QStringLiteral("RevEzeda.VRD")))) != written) {
        std::printf("the window's delivery file differs from the export\n");
        return 1;
    }
    Finalizar();
    return 0;
}
