// Termination window over 10,000 terminations of a large body: opening and refilling the list,
// each beside the query that feeds it stepped raw. Program and baseline alternate, 5 runs each;
// the medians and spreads are printed.

#include "benchtimer.h"
#include "largedb.h"
#include "largeprogram.h"
#include "rawengine.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "common/services.h"
#include "common/state.h"
#include "worksheets/core/terminationstore.h"
#include "worksheets/termination/terminationkind.h"
#include "worksheets/termination/terminationwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeView>

using namespace velkor;

namespace {

constexpr int Terminations = 10000;
constexpr int PerWorksheet = 50;
constexpr int Runs = 5;

// Terminations of kind "8" beside the large body's other worksheets, above their codes.
void addTerminations(Database &db, const QString &body)
{
    // All 10,000 inserts go in one transaction, committed only after the last item.
    Transaction tx(db);
    // New codes start one past the body's highest worksheet code, so with 250 there already the
    // new worksheets take 251 to 450 and none collide.
    const qint64 first =
        db.query(u"SELECT max(CodigoPlanilha) FROM Planilhas WHERE CodigoOrgao = ?", {body}).first().at(0).toLongLong() + 1;
    Statement sheet = db.prepare(
        u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, CargoFuncao, "
        u"NumeroConcursoSelecao, Elaborador, Responsavel, Demissao, Departamento, ProcessoInterno) "
        u"VALUES (?, ?, '8', ?, ?, ?, 'ANA PAULA', 'BIA SOUZA', 'SIM', 'RECURSOS HUMANOS', ?)");
    Statement item = db.prepare(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, Nome, NumeroDocumento, "
                                u"DataUm, Observacao, DataDemissao) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    // 10,000 / 50 gives 200 worksheets of 50 items each.
    for (int s = 0; s < Terminations / PerWorksheet; ++s) {
        const qint64 code = first + s;
        // Years cycle through 2010–2024, one per worksheet.
        const int year = 2010 + s % 15;
        sheet.execute({body, code, QString::number(year), QStringLiteral("FUNCAO %1").arg(s),
                       QStringLiteral("%1/%2").arg(s).arg(year), QStringLiteral("PI-%1").arg(s)});
        // Each document number is "1" followed by s × 100 + i padded to ten digits (s = 3, i = 7 →
        // "10000000307"). Since i stays at 50 or below, no two items share one.
        for (int i = 1; i <= PerWorksheet; ++i)
            item.execute({body, code, i, QStringLiteral("SERVIDOR NUMERO %1 DA PLANILHA %2").arg(i).arg(s),
                          QStringLiteral("1%1").arg(s * 100 + i, 10, 10, QLatin1Char('0')),
                          QStringLiteral("%1-02-01").arg(year - 1), QStringLiteral("CONTRATO ENCERRADO"),
                          QStringLiteral("%1-03-15").arg(year)});
    }
    tx.commit();
}

}  // namespace

int main(int argc, char **argv)
{
    // A QApplication must exist before any widget is built.
    QApplication app(argc, argv);
    // The temporary folder, with the program folder and database inside it, is deleted when dir
    // goes out of scope at the end of main.
    QTemporaryDir dir;
    bench::YesMessages messages;
    // Installed before any window is built, so every message during the runs goes to messages.
    services().messages = &messages;
    const QString folder = bench::prepareProgramFolder(dir.filePath(QStringLiteral("programa")));
    ProgramFolder::setRoot(folder);
    const bench::LargeDb large = bench::generateLargeDatabase(QDir(folder).filePath(QStringLiteral("rur.mdb")));
    openWorkingDatabase();
    const QString body = large.body;
    addTerminations(state().db(), body);
    // Set only after the terminations are written, before any window is built.
    state().CodigoOrgaoAtual = body;

    // The window's query stepped raw, every value read.
    bench::RawStatement query(
        state().db().handle(),
        QStringLiteral("SELECT I.Nome, I.DataUm, I.DataDemissao, I.NumeroDocumento, I.Observacao, I.CodigoPlanilha, "
                       "I.CodigoItem, P.Exercicio, P.NumeroConcursoSelecao, P.CargoFuncao, P.Elaborador, "
                       "P.Responsavel, P.ModeloPlanilha, P.Departamento, P.ProcessoInterno, P.CodigoOrgao "
                       "FROM Planilhas P INNER JOIN Itens I ON I.CodigoOrgao = P.CodigoOrgao "
                       "AND I.CodigoPlanilha = P.CodigoPlanilha WHERE P.CodigoOrgao = ? AND P.ModeloPlanilha = ? "
                       "ORDER BY I.CodigoPlanilha, I.CodigoItem"));
    // The raw query and its parameters are bound once; each call steps it again over the same
    // rows.
    const auto queried = [&] { return query.run({body, QStringLiteral("8")}); };
    // Both the raw query and listTerminations must yield all 10,000 rows, otherwise the two timed
    // sides would not cover the same work.
    if (queried() != Terminations
        || terminations::listTerminations(state().db(), body, QStringLiteral("8")).size() != Terminations)
        qFatal("the generator's terminations are not all listed");

    // The window is destroyed when the lambda returns, so each timed open includes building,
    // showing and tearing down.
    const auto open = [] {
        TerminationWindow window(baixaTempoKind());
        window.show();
        QCoreApplication::processEvents();
    };
    open();  // the fonts and the first window's creation are not the workload
    // Five alternating runs per side; printComparison marks the open OVER if its median exceeds
    // five times the query's.
    const auto [opening, openingQuery] = bench::alternate(open, queried, Runs);
    bench::printComparison(QStringLiteral("termination window: open over 10,000 terminations"), opening, openingQuery,
                           5);

    // Unlike the open runs, one window stays alive for every refill run.
    TerminationWindow window(baixaTempoKind());
    window.show();
    QCoreApplication::processEvents();
    // Looked up by object name; the refill below dereferences both pointers without checking them.
    auto *list = window.findChild<QTreeView *>(QStringLiteral("LvwItens"));
    auto *excluir = window.findChild<QAbstractButton *>(QStringLiteral("CmdExcluir"));
    // Deleting with nothing selected fills the list again from the database.
    const auto [refill, refillQuery] = bench::alternate(
        [&] {
            list->clearSelection();
            excluir->click();
            // Processing events lets the work the click queues finish inside the timed run.
            QCoreApplication::processEvents();
        },
        queried, Runs);
    // After five refills the model must still hold exactly 10,000 rows, or the timings are of the
    // wrong workload.
    if (window.model()->rowCount() != Terminations)
        qFatal("the refill lost rows");
    bench::printComparison(QStringLiteral("termination window: refill of 10,000 terminations"), refill, refillQuery, 5);
    Finalizar();
    return 0;
}
