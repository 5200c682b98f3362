// Delivery file of a large body: every worksheet ticked (100,000 items), against a plain
// sqlcipher_export of the same rows measured in the same run.

#include "benchtimer.h"
#include "largeprogram.h"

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
    auto source = Database::open(bodyOnly);
    const QString exported = dir.filePath(QStringLiteral("exportado.db"));
    const double baseline = bench::bestSeconds([&] {
        QFile::remove(exported);
        source->attach(exported, QStringLiteral("destino"));
        source->query(u"SELECT sqlcipher_export('destino')");
        source->detach(QStringLiteral("destino"));
    });

    const double writer = bench::bestSeconds([&] { delivery::writeDeliveryFile(s.db(), selection); });
    const auto delivered = Database::open(ProgramFolder::path(QStringLiteral("RevEzeda.VRD")));
    if (delivered->query(u"SELECT count(*) FROM Itens").first().at(0).toLongLong() != items)
        qFatal("the delivery lost items");

    // The window's route: every row ticked, Gravar (the duplicate check runs until answered).
    const double window = bench::bestSeconds([&] {
        delivery::setDuplicatesAccepted(false);
        frmEnviar1 w;
        w.show();
        w.findChild<QAbstractButton *>(QStringLiteral("cmdMarcar"))->click();
        w.findChild<QAbstractButton *>(QStringLiteral("CmdEnviar"))->click();
    });

    const QString what = QStringLiteral("delivery: %1 worksheets, %2 items").arg(selection.worksheets.size()).arg(items);
    bench::printRatio(what + QStringLiteral(", file writer"), writer, baseline);
    bench::printRatio(what + QStringLiteral(", window (load, tick, Gravar)"), window, baseline);
    Finalizar();
    return 0;
}
