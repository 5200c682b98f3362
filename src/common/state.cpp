#include "state.h"

#include "programfolder.h"

namespace velkor {

Module1 &state()
{
    static Module1 m;
    return m;
}

Database &Module1::db()
{
    if (!BancoDados || !BancoDados->isOpen())
        throw DbError(err::HandleClosed, QStringLiteral("O banco de dados de trabalho não está aberto."));
    return *BancoDados;
}

void openWorkingDatabase()
{
    Module1 &s = state();
    s.BancoDados.reset();
    s.BancoDados = Database::open(ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName)));
}

void Finalizar()
{
    Module1 &s = state();
    for (auto *handle : {&s.BancoDados, &s.BancoDestino, &s.BancoEnvio, &s.BancoCopia}) {
        if (*handle)
            (*handle)->close();
    }
}

}  // namespace velkor
