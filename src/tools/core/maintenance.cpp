#include "maintenance.h"

#include "common/database.h"
#include "common/failuretext.h"
#include "common/dbcheck.h"
#include "common/programfolder.h"
#include "common/safefile.h"
#include "common/state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace velkor {
namespace {

void tellStep(const CompactionProgress &progress, const QString &step)
{
    if (progress.step)
        progress.step(step);
}

// Hands a connection to the window for as long as it is open.
class Watching {
public:
    Watching(const CompactionProgress &progress, Database &db) : m_progress(progress)
    {
        if (m_progress.watch)
            m_progress.watch(&db);
    }
    ~Watching()
    {
        if (m_progress.watch)
            m_progress.watch(nullptr);
    }
    Watching(const Watching &) = delete;
    Watching &operator=(const Watching &) = delete;

private:
    const CompactionProgress &m_progress;
};

// A folder where the backup has to write a file stops it before anything is touched.
void refuseWhatIsInTheWay(const QStringList &paths)
{
    for (const QString &p : paths) {
        const QString e = ProgramFolder::obstacle(p, QStringLiteral("a cópia de segurança precisa gravar um arquivo"));
        if (!e.isEmpty())
            throw DbError(err::PathAccess, e);
    }
}

// Copies the compacted file to the backup; a copy that failed for want of room says so.
void copyToBackup(const QString &compacted, const QString &backup)
{
    const QString e = copyFileSafely(compacted, backup);
    if (e.isEmpty())
        return;
    // The partial copy is gone again, so the room left now is the room the copy had.
    QStorageInfo disk(QFileInfo(backup).absolutePath());
    if (disk.isValid() && disk.bytesAvailable() < QFileInfo(compacted).size())
        throw namedFailure(DbError(err::DiskFull, e), {compacted, backup});
    throw DbError(err::PathAccess, e);
}

}  // namespace

QString backupPath()
{
    return ProgramFolder::path(QStringLiteral("Rur.Bkp"));
}

void compactWorkingFile(const std::function<void(const QString &compacted)> &beforeReplace,
                        const CompactionProgress &progress, CompactionCheck check)
{
    const QString working = ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName));
    const QString compacted = ProgramFolder::path(QString::fromUtf16(CompactedName));
    // The compacted copy is a work file of ours: a full disk is told as the folder's.
    const StepFiles compacting{working, ProgramFolder::root()};
    Finalizar();
    state().BancoDados.reset();
    try {
        // Other programs are kept off the working file from before it is read until the copy has
        // taken its name: no writer (what it wrote would be lost with the old file) and no reader
        // (it would go on reading a file that is gone). The file is checked and copied through
        // the connection that holds it, which the lock does not stop. A program that holds on is
        // told as a lock on the working file.
        auto hold = inStep({working, working}, [&] { return Database::openHeld(working); });
        {
            Watching watching(progress, *hold);
            if (check == CompactionCheck::WorkingAndCopy) {
                tellStep(progress, QStringLiteral("Verificando o banco de dados…"));
                inStep({working, working}, [&] {
                    const QString found = hold->integrityCheck();
                    if (found != QLatin1String("ok"))
                        throw DbError(err::Corrupt, QStringLiteral("O banco de dados está danificado: ") + found);
                });
            }
            tellStep(progress, QStringLiteral("Compactando…"));
            inStep(compacting, [&] { hold->exportTo(compacted); });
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
}

void reopenWorkingDatabase()
{
    const QString working = ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName));
    inStep({working, working}, [] { openWorkingDatabase(); });
}

void compactWorkingDatabase(const std::function<void(const QString &compacted)> &beforeReplace,
                            const CompactionProgress &progress, CompactionCheck check)
{
    compactWorkingFile(beforeReplace, progress, check);
    reopenWorkingDatabase();
}

void writeBackup(const CompactionProgress &progress)
{
    const QString compacted = ProgramFolder::path(QString::fromUtf16(CompactedName));
    const QString backup = backupPath();
    // The temporary names beside them: the export's and the safe copy's.
    refuseWhatIsInTheWay({compacted, compacted + QStringLiteral(".tmp"), backup, backup + QStringLiteral(".part")});
    compactWorkingDatabase(
        [&](const QString &copy) {
            tellStep(progress, QStringLiteral("Gravando a cópia de segurança…"));
            copyToBackup(copy, backup);
        },
        progress);
}

}  // namespace velkor
