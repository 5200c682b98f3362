// The item window of a worksheet with 10,000 and with 100 items: opening it beside the statement
// that lists its items (limit 5 at 10,000 items), moving the current row up and down the list
// beside the statements a move runs for the same items, both stepped through the engine's C API
// with every value read; and the peak memory with the 10,000-item window open beside the open
// program's. Program and baseline runs alternate.
#include "benchtimer.h"
#include "largedb.h"
#include "memory.h"
#include "rawengine.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "worksheets/itemwindow.h"
#include "worksheets/retirement/itemwindows.h"

#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>

#include <sqlcipher/sqlite3.h>

#include <cstdio>

using namespace velkor;

namespace {

constexpr int Runs = 5;
constexpr int Moves = 300;

// The key of the n-th move (from 0): down and up in turn, from the middle of the list.
Qt::Key moveKey(int n)
{
    return n % 2 ? Qt::Key_Up : Qt::Key_Down;
}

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
    {
        // The statements the window runs, stepped raw: its list (the columns it lists), and for the
        // row a move makes current, the item and its amendment dates.
        sqlite3 *h = db.handle();
        bench::RawStatement listed(h, QStringLiteral("SELECT CodigoItem, OrdemClassificacao, Nome, NumeroDocumento "
                                                     "FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ? "
                                                     "ORDER BY CodigoItem"));
        bench::RawStatement item(h, QStringLiteral("SELECT * FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ? "
                                                   "AND CodigoItem = ?"));
        bench::RawStatement dates(h, QStringLiteral("SELECT DataApostilamento FROM Apostilas WHERE CodigoOrgao = ? "
                                                    "AND CodigoPlanilha = ? AND CodigoItem = ? ORDER BY rowid"));
        int sheetIndex = 0;
        for (const int sheet : {large.smallWorksheet, large.bigWorksheet}) {
            s.CodigoPlanilhaAtual = sheet;
            const int items = listed.run({large.body, sheet});
            std::unique_ptr<ItemWindow> window;
            auto open = [&] {
                window.reset();
                window = std::make_unique<ItemWindow>(*retirementItemKind(u'1'));
                window->show();
                QApplication::processEvents();  // the list painted
            };
            open();  // the fonts and the first window's creation are not the workload
            auto *list = window->findChild<QTreeView *>(QStringLiteral("LvwItens"));
            if (list->model()->rowCount() != items)
                qFatal("the window lists %d items, the statement %d", list->model()->rowCount(), items);
            const auto [opening, query] = bench::alternate(open, [&] { listed.run({large.body, sheet}); }, Runs);
            list = window->findChild<QTreeView *>(QStringLiteral("LvwItens"));  // the last run's window
            bench::printComparison(QStringLiteral("open the item window, %1 items").arg(items), opening, query,
                                   items >= 10000 ? 5 : 0);

            // The moves go between the rows of the middle two items (codes from 1, in list order).
            const int middle = items / 2;
            auto codeAfter = [middle](int move) { return moveKey(move) == Qt::Key_Down ? middle + 2 : middle + 1; };
            list->setFocus();
            list->selectionModel()->setCurrentIndex(list->model()->index(middle, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            auto moveOnce = [&](int n) {
                QKeyEvent key(QEvent::KeyPress, moveKey(n), Qt::NoModifier);
                QApplication::sendEvent(list, &key);
                QApplication::processEvents();  // the list repaints
            };
            auto showRaw = [&](int n) {
                item.run({large.body, sheet, codeAfter(n)});
                dates.run({large.body, sheet, codeAfter(n)});
            };
            // Each move shows the item the baseline reads.
            {
                bench::RawStatement shown(h, QStringLiteral("SELECT Nome || '/' || NumeroDocumento FROM Itens "
                                                            "WHERE CodigoOrgao = ? AND CodigoPlanilha = ? "
                                                            "AND CodigoItem = ?"));
                auto text = [window = window.get()](const char *field) {
                    return window->findChild<QLineEdit *>(QLatin1String(field))->text();
                };
                for (int n = 0; n < 2; ++n) {
                    moveOnce(n);
                    shown.bind({large.body, sheet, codeAfter(n)});
                    if (!shown.step()
                        || text("TxtNome") + u'/' + text("TxtDocumento")
                               != QString::fromUtf8(
                                   reinterpret_cast<const char *>(sqlite3_column_text(shown.handle(), 0))))
                        qFatal("move %d does not show item %d", n, codeAfter(n));
                }
            }
            const auto [move, moveQueries] = bench::alternate(
                [&] {
                    for (int n = 0; n < Moves; ++n)
                        moveOnce(n);
                },
                [&] {
                    for (int n = 0; n < Moves; ++n)
                        showRaw(n);
                },
                Runs);
            bench::printComparison(QStringLiteral("move one row %1 times, %2 items").arg(Moves).arg(items), move,
                                   moveQueries);
            perMove[sheetIndex++] = move;
            window.reset();
        }
    }
    bench::printComparison(QStringLiteral("move one row: 10,000 items beside 100 items"), perMove[1], perMove[0], 1.5);
    state().BancoDados.reset();

    bench::startMemoryRun(folder, large.body, large.bigWorksheet);
    return 0;
}
