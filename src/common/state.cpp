/*
 * Keeps the program's shared state in one static Module1 and registers the database damage watch
 * the first time state() is called. workingFileFoundDamaged marks the working file damaged and
 * arms the one-time advice that showMessage adds; the watch then refuses writes to that file.
 */
#include "state.h"

#include "programfolder.h"

namespace velkor {

namespace {

// Every connection tells the damage it meets on the working file, and refuses to write into it
// once it is known.
bool watchDamage()
{
    Database::setDamageWatch({[](const QString &path) {
                                  if (isWorkingFile(path))
                                      workingFileFoundDamaged();
                              },
                              [](const QString &path) { return state().BancoDanificado && isWorkingFile(path); }});
    return true;
}

}  // namespace

Module1 &state()
{
    static Module1 m;
    // The static makes watchDamage run exactly once, on the first call.
    [[maybe_unused]] static const bool watching = watchDamage();
    return m;
}

bool isWorkingFile(const QString &path)
{
    // An empty path never counts as the working file, even if the program folder path were empty.
    return !path.isEmpty() && path == ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName));
}

void workingFileFoundDamaged()
{
    Module1 &s = state();
    // Set only on the first finding, so later findings do not repeat the advice.
    if (!s.BancoDanificado)
        s.DanoPorAvisar = true;
    s.BancoDanificado = true;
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
    // The old connection is released before a new one is opened on the same file.
    s.BancoDados.reset();
    s.BancoDados = Database::open(ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName)));
}

void Finalizar()
{
    Module1 &s = state();
    // Only handles that hold a connection are closed.
    for (auto *handle : {&s.BancoDados, &s.BancoDestino, &s.BancoEnvio, &s.BancoCopia}) {
        if (*handle)
            (*handle)->close();
    }
}

}  // namespace velkor
