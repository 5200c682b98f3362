// Temporary-admission items of a 10,000-item worksheet in the large database: opening the item
// window against the query that feeds it, and a deletion that renumbers the 9,999 items left
// against the same UPDATEs run raw in one transaction.

#include "benchtimer.h"
#include "largedb.h"
#include "largeprogram.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "common/services.h"
#include "common/state.h"
#include "worksheets/admission/admissionitems.h"
#include "worksheets/core/itemstore.h"
#include "worksheets/itemwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QItemSelectionModel>
#include <QTreeView>

#include <algorithm>
#include <limits>

using namespace velkor;

namespace {

constexpr int Items = 10000;
constexpr int Runs = 3;

// A temporary-admission worksheet of the large body with Items hires, above its other codes.
qint32 addTemporaryWorksheet(Database &db, const QString &body)
{
    Transaction tx(db);
    const qint32 code = qint32(
        db.query(u"SELECT max(CodigoPlanilha) FROM Planilhas WHERE CodigoOrgao = ?", {body}).first().at(0).toLongLong()
        + 1);
    db.execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, Semestre, CargoFuncao, "
               u"NumeroConcursoSelecao, LeiAutorizadora, DiasPrazoMaximo, Elaborador, Responsavel, Departamento, "
               u"ProcessoInterno) VALUES (?, ?, '6', '2011', '', 'PROFESSOR', '01/2011', 'LEI 100/2010', '180', "
               u"'DIVISAO DE PESSOAL', 'SECRETARIA', '', '')",
               {body, code});
    Statement item = db.prepare(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, "
                                u"NumeroDocumento, DataUm, DataDois, Observacao) VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?)");
    for (int i = 1; i <= Items; ++i)
        item.execute({body, code, i, QStringLiteral("CONTRATADO TEMPORARIO NUMERO %1").arg(i),
                      QStringLiteral("2%1").arg(i, 10, 10, QLatin1Char('0')), QStringLiteral("2011-02-01"),
                      i % 3 ? QVariant(QStringLiteral("2011-12-31")) : QVariant(), QStringLiteral("CONTRATO")});
    tx.commit();
    return code;
}

// Puts the first item back when a run has deleted it, and every item back at order 0 as
// inserted, so that each run renumbers all the others.
void restoreFirstItem(Database &db, const QString &body, qint32 sheet)
{
    db.execute(u"UPDATE Itens SET OrdemClassificacao = 0 WHERE CodigoOrgao = ? AND CodigoPlanilha = ?", {body, sheet});
    db.execute(u"INSERT OR IGNORE INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, "
               u"NumeroDocumento, DataUm) VALUES (?, ?, 1, 0, 'CONTRATADO TEMPORARIO NUMERO 1', '20000000001', "
               u"'2011-02-01')",
               {body, sheet});
}

// The best of Runs timings of work, each after an untimed prepare.
double bestTimed(const std::function<void()> &prepare, const std::function<void()> &work)
{
    double best = std::numeric_limits<double>::max();
    for (int run = 0; run < Runs; ++run) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::YesMessages messages;
    services().messages = &messages;
    const QString folder = bench::prepareProgramFolder(dir.filePath(QStringLiteral("programa")));
    ProgramFolder::setRoot(folder);
    const bench::LargeDb large = bench::generateLargeDatabase(QDir(folder).filePath(QStringLiteral("rur.mdb")));
    openWorkingDatabase();
    Database &db = state().db();
    const QString body = large.body;
    const qint32 sheet = addTemporaryWorksheet(db, body);
    state().CodigoOrgaoAtual = body;
    state().CodigoPlanilhaAtual = sheet;
    state().Operacao = QStringLiteral("L");

    // Opening the window over its 10,000 items.
    const double query = bench::bestSeconds([&] {
        if (items::listItems(db, body, sheet).size() != Items)
            qFatal("the worksheet lost items");
    });
    const double opening = bench::bestSeconds([] {
        ItemWindow window(tempoItemKind());
        window.show();
        QCoreApplication::processEvents();
    });

    // Deleting the first item renumbers the 9,999 left.
    const auto renumbered = [&] {
        if (db.query(u"SELECT count(*) FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ? "
                     u"AND OrdemClassificacao = CodigoItem - 1",
                     {body, sheet})
                .first()
                .at(0)
                .toLongLong()
            != Items - 1)
            qFatal("the deletion did not renumber");
    };
    const double deletion = bestTimed([&] { restoreFirstItem(db, body, sheet); },
                                      [&] { items::deleteItems(db, body, sheet, {1}, true); });
    renumbered();
    const double raw = bestTimed([&] { restoreFirstItem(db, body, sheet); }, [&] {
        Transaction tx(db);
        Statement update = db.prepare(u"UPDATE Itens SET OrdemClassificacao = ? "
                                      u"WHERE CodigoOrgao = ? AND CodigoPlanilha = ? AND CodigoItem = ?");
        db.execute(u"DELETE FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ? AND CodigoItem = 1", {body, sheet});
        for (qint64 code = 2; code <= Items; ++code)
            update.execute({code - 1, body, sheet, code});
        tx.commit();
    });

    // The window's whole command: the deletion, then the list filled again.
    restoreFirstItem(db, body, sheet);
    ItemWindow window(tempoItemKind());
    window.show();
    QCoreApplication::processEvents();
    auto *list = window.findChild<QTreeView *>(QStringLiteral("LvwItens"));
    auto *excluir = window.findChild<QAbstractButton *>(QStringLiteral("CmdExcluir"));
    // Each run deletes the first row left: the rows after it renumbered each time.
    const double command = bestTimed(
        [&] {
            db.execute(u"UPDATE Itens SET OrdemClassificacao = 0 WHERE CodigoOrgao = ? AND CodigoPlanilha = ?",
                       {body, sheet});
            list->selectionModel()->select(list->model()->index(0, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        },
        [&] {
            excluir->click();
            QCoreApplication::processEvents();
        });
    if (list->model()->rowCount() != Items - Runs)
        qFatal("the command did not delete one row a run");

    bench::printRatio(QStringLiteral("temporary items: open a 10,000-item worksheet (limit 5)"), opening, query);
    bench::printRatio(QStringLiteral("temporary items: delete one, renumber 9,999 (limit 2)"), deletion, raw);
    bench::printRatio(QStringLiteral("temporary items: Excluir with the list filled again"), command, raw + query);
    return 0;
}
