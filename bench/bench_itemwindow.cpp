// The item window of a worksheet with 10,000 and with 100 items: opening it beside the query that
// lists its items, and moving the current row down the list beside the queries a move runs.
#include "benchtimer.h"
#include "largedb.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "worksheets/core/itemstore.h"
#include "worksheets/itemwindow.h"
#include "worksheets/retirement/itemwindows.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTreeWidget>

#include <cstdio>

using namespace velkor;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = bench::prepareProgramFolder(dir.filePath(QStringLiteral("programa")));
    ProgramFolder::setRoot(folder);
    const bench::LargeDb large = bench::generateLargeDatabase(QDir(folder).filePath(QStringLiteral("rur.mdb")));
    openWorkingDatabase();
    Database &db = state().db();
    Module1 &s = state();
    s.CodigoOrgaoAtual = large.body;
    s.Operacao = QStringLiteral("A");

    constexpr int Moves = 300;
    double perMove[2] = {};
    int sheetIndex = 0;
    for (const int sheet : {large.smallWorksheet, large.bigWorksheet}) {
        s.CodigoPlanilhaAtual = sheet;
        const int items = items::listItems(db, large.body, sheet).size();
        const double query = bench::bestSeconds([&] { items::listItems(db, large.body, sheet); });
        std::unique_ptr<ItemWindow> window;
        const double open = bench::bestSeconds([&] {
            window.reset();
            window = std::make_unique<ItemWindow>(*retirementItemKind(u'1'));
            window->show();
        });
        bench::printRatio(QStringLiteral("open the item window, %1 items").arg(items), open, query);

        // A move runs: the item and its amendment dates.
        const double moveQueries = bench::bestSeconds([&] {
            for (int i = 1; i <= Moves; ++i) {
                items::loadItem(db, {large.body, sheet, i % items + 1});
                items::amendmentDates(db, {large.body, sheet, i % items + 1});
            }
        }) / Moves;
        auto *list = window->findChild<QTreeWidget *>(QStringLiteral("LvwItens"));
        list->setFocus();
        const double move = bench::bestSeconds([&] {
            list->setCurrentItem(list->topLevelItem(items / 2));
            for (int i = 0; i < Moves; ++i)
            {
                QKeyEvent key(QEvent::KeyPress, i % 2 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
                QApplication::sendEvent(list, &key);
                QApplication::processEvents();  // the list repaints
            }
        }) / Moves;
        bench::printRatio(QStringLiteral("move one row, %1 items").arg(items), move, moveQueries);
        perMove[sheetIndex++] = move;
    }
    bench::printRatio(QStringLiteral("move one row: 10,000 items beside 100 items"), perMove[1], perMove[0]);
    return 0;
}
