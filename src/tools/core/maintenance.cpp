#include "maintenance.h"

#include "common/database.h"
#include "common/dbcopy.h"
#include "common/failuretext.h"
#include "common/dbcheck.h"
#include "common/programfolder.h"
#include "common/safefile.h"
#include "common/state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <optional>
#include <unistd.h>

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

namespace {

// The file `from` compacted, and its copy moved over the working file.
void compactOver(const QString &from, const std::function<void(const QString &compacted)> &beforeReplace,
                 const CompactionProgress &progress, CompactionCheck check)
{
    const QString working = ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName));
    const QString compacted = ProgramFolder::path(QString::fromUtf16(CompactedName));
    // The compacted copy is a work file of ours: a full disk is told as the folder's.
    const StepFiles compacting{from, ProgramFolder::root()};
    Finalizar();
    state().BancoDados.reset();
    try {
        // Other programs are kept off the working file from before it is read until the copy has
        // taken its name: no writer (what it wrote would be lost with the old file) and no reader
        // (it would go on reading a file that is gone). The file is checked and copied through
        // the connection that holds it, which the lock does not stop. A program that holds on is
        // told as a lock on the working file.
        auto hold = inStep({from, from, from}, [&] { return Database::openHeld(from); });
        {
            Watching watching(progress, *hold);
            if (check == CompactionCheck::WorkingAndCopy) {
                tellStep(progress, QStringLiteral("Verificando o banco de dados…"));
                inStep({from, from, from}, [&] {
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

std::function<int(ReplaceStep)> &replaceFault()
{
    static std::function<int(ReplaceStep)> planted;
    return planted;
}

int fault(ReplaceStep step)
{
    return replaceFault() ? replaceFault()(step) : 0;
}

// The damaged working file under a name of its own, with what the engine keeps beside it, until
// undone.
class KeptAside {
public:
    // hold: the connection that keeps other programs off the working file, if any.
    KeptAside(const QString &working, const QString &aside, Database *hold) : m_working(working), m_aside(aside)
    {
        // A link keeps the working file in place until the new one takes its name; where the
        // folder takes none, a copy does the same, read through the holding connection (a handle
        // of our own closed on the file would end its hold).
        if (fault(ReplaceStep::Link) != 0
            || ::link(QFile::encodeName(working).constData(), QFile::encodeName(aside).constData()) != 0) {
            // From here on the copy is undone on every failure, its own too.
            m_made = true;
            try {
                if (const int planted = fault(ReplaceStep::CopyAside); planted != 0)
                    throw namedFailure(copyFailure(QDir::toNativeSeparators(aside) + QStringLiteral(": ") + systemErrorText(planted), planted),
                                       {working, ProgramFolder::root()});
                if (hold) {
                    inStep({working, ProgramFolder::root()}, [&] { hold->copyFileTo(aside); });
                } else {
                    int number = 0;
                    const QString e = copyFileSafely(working, aside, -1, &number);
                    if (!e.isEmpty())
                        throw namedFailure(copyFailure(e, number), {working, ProgramFolder::root()});
                }
            } catch (...) {
                undo();
                throw;
            }
        }
        m_made = true;
        // What the engine keeps beside the file goes along: it would take it for the next file of
        // the name.
        for (const QString &c : DatabaseCompanions) {
            const QString from = working + c;
            if (!QFileInfo::exists(from))
                continue;
            if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(aside + c).constData()) != 0) {
                const QString e = systemErrorText(errno);
                undo();
                throw DbError(err::PathAccess, QStringLiteral("Não foi possível mover ") + QDir::toNativeSeparators(from)
                                                   + QStringLiteral(": ") + e);
            }
            m_moved << c;
        }
    }
    void undo()
    {
        for (const QString &c : std::as_const(m_moved))
            ::rename(QFile::encodeName(m_aside + c).constData(), QFile::encodeName(m_working + c).constData());
        m_moved.clear();
        if (m_made)
            QFile::remove(m_aside);
        m_made = false;
    }

private:
    QString m_working;
    QString m_aside;
    QStringList m_moved;
    bool m_made = false;
};

// The first name of rur_danificado.mdb, rur_danificado_2.mdb, … free with every companion's.
QString freeAsideName()
{
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? QStringLiteral("rur_danificado.mdb") : QStringLiteral("rur_danificado_%1.mdb").arg(n);
        bool taken = QFileInfo::exists(ProgramFolder::path(name));
        for (const QString &c : DatabaseCompanions)
            taken = taken || QFileInfo::exists(ProgramFolder::path(name + c));
        if (!taken)
            return ProgramFolder::path(name);
    }
}

}  // namespace

void compactWorkingFile(const std::function<void(const QString &compacted)> &beforeReplace,
                        const CompactionProgress &progress, CompactionCheck check)
{
    compactOver(ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName)), beforeReplace, progress, check);
}

QString replaceDamagedWorkingFile(const QString &fresh, const CompactionProgress &progress)
{
    const QString working = ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName));
    const QString aside = freeAsideName();
    // Other programs are kept off the damaged file too until the new one has its name, where the
    // engine can open it at all.
    std::unique_ptr<Database> hold;
    fault(ReplaceStep::Hold);
    try {
        hold = inStep({working, working}, [&] { return Database::openHeld(working); });
    } catch (const DbError &e) {
        if (e.code() != err::Corrupt && e.code() != err::NotADatabase)
            throw;
    }
    std::optional<KeptAside> kept;
    try {
        compactOver(
            fresh,
            [&](const QString &compacted) {
                kept.emplace(working, aside, hold.get());
                if (const int planted = fault(ReplaceStep::TakeName); planted != 0) {
                    throw DbError(err::PathAccess, QStringLiteral("Não foi possível substituir ") + QDir::toNativeSeparators(working)
                                                       + QStringLiteral(" por ") + QDir::toNativeSeparators(compacted)
                                                       + QStringLiteral(": ") + systemErrorText(planted));
                }
            },
            progress, CompactionCheck::CopyOnly);
    } catch (...) {
        if (kept)
            kept->undo();
        throw;
    }
    return aside;
}

QString damagedFileKeptName()
{
    return freeAsideName();
}

void setReplaceFault(std::function<int(ReplaceStep)> planted)
{
    replaceFault() = std::move(planted);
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
