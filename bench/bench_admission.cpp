// Temporary-admission items of a 10,000-item worksheet in the large database: opening the item
// window beside the statement of its list, and a deletion that renumbers the 9,999 items left
// beside the same statements run raw in one transaction. Program and baseline alternate, 5 runs
// each; the medians and spreads are printed.

#include "benchtimer.h"
#include "largedb.h"
#include "largeprogram.h"
#include "rawengine.h"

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
#include <QTemporaryDir>
#include <QItemSelectionModel>
#include <QTreeView>

#include <memory>

using namespace velkor;

namespace {

constexpr int Items = 10000;
constexpr int Runs = 5;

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

// The deletion's statements run raw in one transaction: the first item deleted, the 9,999 left
// numbered again, nothing of the program's layer between.
void renumberRaw(Database &db, const QString &body, qint32 sheet)
{
    sqlite3 *h = db.handle();
    bench::rawExec(h, "BEGIN");
    bench::RawStatement(h, QStringLiteral("DELETE FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ? AND CodigoItem = 1"))
        .run({body, sheet});
    bench::RawStatement update(h, QStringLiteral("UPDATE Itens SET OrdemClassificacao = ? "
                                                 "WHERE CodigoOrgao = ? AND CodigoPlanilha = ? AND CodigoItem = ?"));
    for (qint64 code = 2; code <= Items; ++code)
        update.run({code - 1, body, sheet, code});
    bench::rawExec(h, "COMMIT");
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

    // Opening the window over its 10,000 items, beside the statement of its list (the columns it
    // lists) stepped raw.
    bench::RawStatement listed(db.handle(), QStringLiteral("SELECT CodigoItem, Nome, NumeroDocumento FROM Itens "
                                                           "WHERE CodigoOrgao = ? AND CodigoPlanilha = ? ORDER BY CodigoItem"));
    if (listed.run({body, sheet}) != Items)
        qFatal("the worksheet lost items");
    const auto open = [] {
        ItemWindow window(tempoItemKind());
        window.show();
        QCoreApplication::processEvents();
    };
    open();  // the fonts and the first window's creation are not the workload
    const auto [opening, query] = bench::alternate(open, [&] { listed.run({body, sheet}); }, Runs);
    bench::printComparison(QStringLiteral("temporary items: open a 10,000-item worksheet"), opening, query, 5);

    // Deleting the first item renumbers the 9,999 left; both sides do the same rows.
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
    const auto fresh = [&] { restoreFirstItem(db, body, sheet); };
    const auto deletion = [&] { items::deleteItems(db, body, sheet, {1}, true); };
    fresh();
    deletion();
    renumbered();
    fresh();
    renumberRaw(db, body, sheet);
    renumbered();
    const auto [deleted, raw] = bench::alternate(deletion, [&] { renumberRaw(db, body, sheet); }, Runs, fresh);
    bench::printComparison(QStringLiteral("temporary items: delete one, renumber 9,999"), deleted, raw, 2);

    // The window's whole command: the question, the deletion, then the list filled again; each
    // run on a window opened (untimed) over the restored worksheet with its first row selected.
    std::unique_ptr<ItemWindow> window;
    QAbstractButton *excluir = nullptr;
    QTreeView *list = nullptr;
    const auto openWindow = [&] {
        fresh();
        window.reset();
        window = std::make_unique<ItemWindow>(tempoItemKind());
        window->show();
        QCoreApplication::processEvents();
        list = window->findChild<QTreeView *>(QStringLiteral("LvwItens"));
        excluir = window->findChild<QAbstractButton *>(QStringLiteral("CmdExcluir"));
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    const auto command = [&] {
        excluir->click();
        QCoreApplication::processEvents();
    };
    openWindow();
    command();
    if (list->model()->rowCount() != Items - 1)
        qFatal("the command did not delete one row");
    renumbered();
    const auto [commands, rawAndList] = bench::alternate(
        command,
        [&] {
            renumberRaw(db, body, sheet);
            listed.run({body, sheet});
        },
        Runs, openWindow);
    bench::printComparison(QStringLiteral("temporary items: Excluir with the list filled again"), commands, rawAndList);
    return 0;
}
