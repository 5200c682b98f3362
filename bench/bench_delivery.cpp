// Delivery file of a large body: every worksheet ticked (100,000 items), by the file writer and
// through the window, each beside a plain sqlcipher_export of the same rows through the engine's
// C API, the new file given the page cache and journal the writer gives its copy. Program and
// baseline run alternately, five times each; the medians and spreads are printed.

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
    auto baseline = [&] {
        QFile::remove(exported);
        source.attach(exported, QStringLiteral("destino"));
        // The writer's settings for its copy: a 64 MB page cache and the journal in memory.
        bench::rawExec(source.handle(), "PRAGMA destino.cache_size = -65536;");
        bench::RawStatement(source.handle(), QStringLiteral("PRAGMA destino.journal_mode = MEMORY")).run();
        bench::RawStatement(source.handle(), QStringLiteral("SELECT sqlcipher_export('destino')")).run();
        source.detach(QStringLiteral("destino"));
    };

    // Both sides write the same rows: checked before anything is timed.
    baseline();
    delivery::writeDeliveryFile(s.db(), selection);
    const QStringList expected = counts(*Database::open(exported));
    if (counts(*Database::open(ProgramFolder::path(QStringLiteral("RevEzeda.VRD")))) != expected) {
        std::printf("the delivery file and the export differ: %s\n", qPrintable(expected.join(u' ')));
        return 1;
    }

    const QString what = QStringLiteral("delivery: %1 worksheets, %2 items").arg(selection.worksheets.size()).arg(items);
    auto [p, b] = bench::alternate([&] { delivery::writeDeliveryFile(s.db(), selection); }, baseline);
    bench::printComparison(what + QStringLiteral(", file writer"), p, b, 1.5);

    // The window's route: every row ticked, Gravar (the duplicate check runs until answered).
    std::tie(p, b) = bench::alternate(
        [&] {
            delivery::setDuplicatesAccepted(false);
            frmEnviar1 w;
            w.show();
            w.findChild<QAbstractButton *>(QStringLiteral("cmdMarcar"))->click();
            w.findChild<QAbstractButton *>(QStringLiteral("CmdEnviar"))->click();
        },
        baseline);
    bench::printComparison(QStringLiteral("  through the window (load, tick all, Gravar)"), p, b, 1.5);
    if (counts(*Database::open(ProgramFolder::path(QStringLiteral("RevEzeda.VRD")))) != expected) {
        std::printf("the window's delivery file differs from the export\n");
        return 1;
    }
    Finalizar();
    return 0;
}
