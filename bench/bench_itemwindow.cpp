// The item window of a worksheet with 10,000 and with 100 items: opening it beside the statement
// that lists its items, moving the current row down the list beside the queries a move runs, and the
// peak memory with the 10,000-item window open beside the open program's. Program and baseline
// runs alternate.
#include "benchtimer.h"
#include "largedb.h"
#include "memory.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "worksheets/core/itemstore.h"
#include "worksheets/itemwindow.h"
#include "worksheets/retirement/itemwindows.h"

#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>

using namespace velkor;

namespace {

constexpr int Runs = 5;
constexpr int Moves = 300;

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The memory run: the item window of the 10,000-item worksheet opened in the program.
    if (const int rc = bench::memoryRun(
            argc, argv, QStringLiteral("peak memory, the 10,000-item window open"), 1.3,
            [](QWidget *main, const QString &, const QString &body, int sheet) {
                state().CodigoOrgaoAtual = body;
                state().Operacao = QStringLiteral("L");
                state().CodigoPlanilhaAtual = sheet;
                ItemWindow window(*retirementItemKind(u'1'), main);
                window.show();
                QApplication::processEvents();
                if (window.findChild<QTreeView *>(QStringLiteral("LvwItens"))->model()->rowCount() != 10000)
                    qFatal("the window does not list the 10,000 items");
            });
        rc >= 0)
        return rc;

    QTemporaryDir dir;
    const QString folder = bench::prepareProgramFolder(dir.filePath(QStringLiteral("programa")));
    ProgramFolder::setRoot(folder);
    const bench::LargeDb large = bench::generateLargeDatabase(QDir(folder).filePath(QStringLiteral("rur.mdb")));
    openWorkingDatabase();
    Database &db = state().db();
    Module1 &s = state();
    s.CodigoOrgaoAtual = large.body;
    s.Operacao = QStringLiteral("A");

    bench::Spread perMove[2];
    int sheetIndex = 0;
    for (const int sheet : {large.smallWorksheet, large.bigWorksheet}) {
        s.CodigoPlanilhaAtual = sheet;
        const int items = items::listItems(db, large.body, sheet).size();
        std::unique_ptr<ItemWindow> window;
        const auto [open, query] = bench::alternate(
            [&] {
                window.reset();
                window = std::make_unique<ItemWindow>(*retirementItemKind(u'1'));
                window->show();
                QApplication::processEvents();  // the list painted
            },
            [&] {
                // The list's own statement stepped row by row, nothing kept.
                db.prepare(u"SELECT CodigoItem, OrdemClassificacao, Nome, NumeroDocumento FROM Itens "
                           u"WHERE CodigoOrgao = ? AND CodigoPlanilha = ? ORDER BY CodigoItem")
                    .forEachRow({large.body, sheet}, [](const Record &) {});
            },
            Runs);
        bench::printComparison(QStringLiteral("open the item window, %1 items").arg(items), open, query);

        // A move runs: the item and its amendment dates.
        auto *list = window->findChild<QTreeView *>(QStringLiteral("LvwItens"));
        list->setFocus();
        list->selectionModel()->setCurrentIndex(list->model()->index(items / 2, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const auto [move, moveQueries] = bench::alternate(
            [&] {
                for (int i = 0; i < Moves; ++i) {
                    QKeyEvent key(QEvent::KeyPress, i % 2 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
                    QApplication::sendEvent(list, &key);
                    QApplication::processEvents();  // the list repaints
                }
            },
            [&] {
                for (int i = 1; i <= Moves; ++i) {
                    items::loadItem(db, {large.body, sheet, i % items + 1});
                    items::amendmentDates(db, {large.body, sheet, i % items + 1});
                }
            },
            Runs);
        bench::printComparison(QStringLiteral("move one row %1 times, %2 items").arg(Moves).arg(items), move,
                               moveQueries);
        perMove[sheetIndex++] = move;
        window.reset();
    }
    bench::printComparison(QStringLiteral("move one row: 10,000 items beside 100 items"), perMove[1], perMove[0], 1.5);
    state().BancoDados.reset();

    bench::startMemoryRun(folder, large.body, large.bigWorksheet);
    return 0;
}
