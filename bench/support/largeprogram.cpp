/*
 * Builds the benchmarks' large program in a temporary directory: a program folder set as the root,
 * the generated database written into it as rur.mdb and opened, and the first large body made
 * current in the process state.
 */
#include "largeprogram.h"

#include "common/programfolder.h"
#include "common/state.h"

#include <QDir>
#include <QTemporaryDir>

namespace velkor::bench {

LargeDb openLargeProgram(const QTemporaryDir &dir)
{
    const QString folder = prepareProgramFolder(dir.filePath(QStringLiteral("programa")));
    ProgramFolder::setRoot(folder);
    const LargeDb large = generateLargeDatabase(QDir(folder).filePath(QStringLiteral("rur.mdb")));
    openWorkingDatabase();
    state().CodigoOrgaoAtual = large.body;
    state().NomeOrgaoAtual = large.bodyName;
    return large;
}

}  // namespace velkor::bench
