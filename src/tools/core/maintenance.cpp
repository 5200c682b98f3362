#include "maintenance.h"

#include "common/database.h"
#include "common/dbcheck.h"
#include "common/programfolder.h"
#include "common/safefile.h"
#include "common/state.h"

#include <QFile>

namespace velkor {

QString backupPath()
{
    return ProgramFolder::path(QStringLiteral("Rur.Bkp"));
}

void compactWorkingDatabase(const std::function<void(const QString &compacted)> &beforeReplace)
{
    const QString working = ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName));
    const QString compacted = ProgramFolder::path(QString::fromUtf16(CompactedName));
    Finalizar();
    state().BancoDados.reset();
    try {
        {
            auto db = Database::open(working);
            const QString check = db->integrityCheck();
            if (check != QLatin1String("ok"))
                throw DbError(err::Corrupt, QStringLiteral("O banco de dados está danificado: ") + check);
            db->exportTo(compacted);
        }
        if (beforeReplace)
            beforeReplace(compacted);
        const QString e = replaceFile(compacted, working);
        if (!e.isEmpty())
            throw DbError(err::PathAccess, e);
    } catch (...) {
        QFile::remove(compacted);
        throw;
    }
    openWorkingDatabase();
}

void writeBackup()
{
    compactWorkingDatabase([](const QString &compacted) {
        const QString e = copyFileSafely(compacted, backupPath());
        if (!e.isEmpty())
            throw DbError(err::PathAccess, e);
    });
}

}  // namespace velkor
