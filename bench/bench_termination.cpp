// Termination window over 10,000 terminations: opening and refilling the list, each against
// the raw query that feeds it.

#include "benchtimer.h"
#include "common/database.h"
#include "common/schema.h"
#include "common/services.h"
#include "common/state.h"
#include "worksheets/core/terminationstore.h"
#include "worksheets/termination/terminationkind.h"
#include "worksheets/termination/terminationwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <QTreeView>

using namespace velkor;

namespace {

const QString Body = QStringLiteral("0000000001");
constexpr int Terminations = 10000;
constexpr int PerWorksheet = 50;

// Every question answered Yes, every notice OK.
class YesMessages final : public MessageService {
public:
    Answer show(const Message &m, QObject *) override
    {
        return m.buttons == Buttons::YesNo || m.buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
    }
};

void generate(Database &db)
{
    Transaction tx(db);
    db.execute(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES (?, 'PREFEITURA')", {Body});
    Statement sheet = db.prepare(
        u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, CargoFuncao, "
        u"NumeroConcursoSelecao, Elaborador, Responsavel, Demissao, Departamento, ProcessoInterno) "
        u"VALUES (?, ?, '8', ?, ?, ?, 'ANA PAULA', 'BIA SOUZA', 'SIM', 'RECURSOS HUMANOS', ?)");
    Statement item = db.prepare(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, Nome, NumeroDocumento, "
                                u"DataUm, Observacao, DataDemissao) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (int s = 1; s <= Terminations / PerWorksheet; ++s) {
        const int year = 2010 + s % 15;
        sheet.execute({Body, s, QString::number(year), QStringLiteral("FUNCAO %1").arg(s),
                       QStringLiteral("%1/%2").arg(s).arg(year), QStringLiteral("PI-%1").arg(s)});
        for (int i = 1; i <= PerWorksheet; ++i)
            item.execute({Body, s, i, QStringLiteral("SERVIDOR NUMERO %1 DA PLANILHA %2").arg(i).arg(s),
                          QStringLiteral("1%1").arg(s * 100 + i, 10, 10, QLatin1Char('0')),
                          QStringLiteral("%1-02-01").arg(year - 1), QStringLiteral("CONTRATO ENCERRADO"),
                          QStringLiteral("%1-03-15").arg(year)});
    }
    // Other kinds beside them, as a real file has.
    for (int s = 1; s <= 200; ++s)
        db.execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio) VALUES (?, ?, '1', '2015')",
                   {Body, Terminations + s});
    tx.commit();
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    YesMessages messages;
    services().messages = &messages;
    state().BancoDados = Database::open(dir.filePath(QStringLiteral("rur.mdb")), Database::OpenMode::Create);
    createSchema(state().db());
    generate(state().db());
    state().CodigoOrgaoAtual = Body;

    const double query = bench::bestSeconds([] {
        const ResultSet rows = terminations::listTerminations(state().db(), Body, QStringLiteral("8"));
        if (rows.size() != Terminations)
            qFatal("generator gave %d rows", int(rows.size()));
    });
    const double opening = bench::bestSeconds([] {
        TerminationWindow window(baixaTempoKind());
        window.show();
        QCoreApplication::processEvents();
    });
    TerminationWindow window(baixaTempoKind());
    window.show();
    QCoreApplication::processEvents();
    auto *list = window.findChild<QTreeView *>(QStringLiteral("LvwItens"));
    auto *excluir = window.findChild<QAbstractButton *>(QStringLiteral("CmdExcluir"));
    // Deleting with nothing selected fills the list again from the database.
    const double refill = bench::bestSeconds([&] {
        list->clearSelection();
        excluir->click();
        QCoreApplication::processEvents();
    });
    if (window.model()->rowCount() != Terminations)
        qFatal("the refill lost rows");

    bench::printRatio(QStringLiteral("termination window: open over 10,000 terminations"), opening, query);
    bench::printRatio(QStringLiteral("termination window: refill of 10,000 terminations"), refill, query);
    state().BancoDados.reset();
    return 0;
}
