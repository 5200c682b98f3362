#include "dbcopy.h"

#include "database.h"
#include "failuretext.h"
#include "safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <chrono>
#include <ctime>
#include <thread>

namespace velkor {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

// The companions a reader of a database file reads as part of it.
const QString &wal()
{
    return DatabaseCompanions.at(0);
}
const QString &journal()
{
    return DatabaseCompanions.at(1);
}
// Beside a copy while it is made: the first bytes of the file, read apart to learn its length.
const QString FirstBytes = QStringLiteral("-inicio");

// Copies made again when the file was written meanwhile, before the copy is refused.
constexpr int Attempts = 4;
// Waits for a file written just now to hold still, before it is copied all the same.
constexpr int Waits = 2;
// The first bytes read to learn a file's length, and how much more each later read takes.
constexpr qint64 FirstRead = 64 * 1024;
constexpr qint64 ReadGrowth = 8;

std::function<void(CopyStep, const QString &)> &copyWatch()
{
    static std::function<void(CopyStep, const QString &)> watch;
    return watch;
}

void reachStep(CopyStep step, const QString &copy)
{
    if (copyWatch())
        copyWatch()(step, copy);
}

void copyBytes(const QString &from, const QString &to, qint64 length = -1)
{
    int number = 0;
    const QString e = copyFileSafely(from, to, length, &number);
    if (!e.isEmpty())
        throw copyFailure(e, number);
}

void removeWithCompanions(const QString &path)
{
    QFile::remove(path);
    for (const QString &suffix : DatabaseCompanions)
        QFile::remove(path + suffix);
}

// Whether the file's header, readable without a key (a plain database), says it is in WAL mode.
bool plainInWalMode(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(20);
    // The format versions for writing and reading, 2 for WAL.
    return header.size() == 20 && header.startsWith(QByteArrayView("SQLite format 3", 16)) && header.at(18) == 2
           && header.at(19) == 2;
}

// A program in the middle of writing the file keeps every reader waiting until its commit: the
// copy waits as a reader would, and is refused (err::Locked) when the writer holds on. Asked
// without the key, the engine takes and lets go of its reading lock and reads nothing of an
// encrypted file; a hot journal is left for the copy to undo. A file in WAL mode keeps no reader
// waiting, and the engine would open its -wal and wal-index beside it, even at rest (none there
// yet) when it can read the header: it is not asked.
void waitForWriters(const QString &file)
{
    if (QFileInfo::exists(file + wal()) || plainInWalMode(file))
        return;
    try {
        Database::openPlain(file, Database::OpenMode::ReadOnly);
    } catch (const DbError &e) {
        if (e.code() == err::Locked)
            throw;
        // Anything else of the file (an encrypted file is "not a database" without its key) is
        // for the copy to tell.
    }
}

nanoseconds now()
{
    timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return std::chrono::seconds(t.tv_sec) + nanoseconds(t.tv_nsec);
}

// The file and its companions at one look, and when it began.
struct Looks {
    FileStamp main;
    FileStamp wal;
    FileStamp journal;
    nanoseconds at{0};
    bool sameFiles(const Looks &o) const { return main == o.main && wal == o.wal && journal == o.journal; }
};

Looks lookAtAll(const QString &file)
{
    Looks looks;
    looks.at = now();
    looks.main = fileStamp(file);
    looks.wal = fileStamp(file + wal());
    looks.journal = fileStamp(file + journal());
    return looks;
}

// A file system sets a file's times from a clock of its own tick: a write within the tick of the
// last one may leave them as they were. Times in whole seconds are taken as a coarse clock's (FAT
// keeps two seconds), others as the system's, whose tick is some milliseconds.
nanoseconds tickOf(nanoseconds time)
{
    return time % 1s == 0ns ? nanoseconds(2050ms) : nanoseconds(50ms);
}

// How long until a write to the main file would surely show in its times, as seen in `looks`:
// nothing once either time lies a tick or more from the moment of the look. The companions are
// compared by their bytes.
nanoseconds unsettledFor(const Looks &looks)
{
    if (!looks.main.exists)
        return 0ns;
    nanoseconds wait = nanoseconds::max();
    for (const nanoseconds time : {nanoseconds(looks.main.modified), nanoseconds(looks.main.changed)}) {
        const nanoseconds tick = tickOf(time);
        const nanoseconds distance = looks.at - time;
        if (distance >= tick || distance <= -tick)
            return 0ns;
        wait = std::min(wait, tick - distance);
    }
    return wait;
}

// Looks at the file, waiting while it was written too recently for a later write to show; a
// file written on and on is waited for only so long.
Looks settledLooks(const QString &file)
{
    for (int waited = 0;; ++waited) {
        const Looks looks = lookAtAll(file);
        const nanoseconds wait = unsettledFor(looks);
        if (wait == 0ns || waited == Waits)
            return looks;
        std::this_thread::sleep_for(wait);
    }
}

bool sameBytes(const QString &a, const QString &b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(1 << 16);
        if (x.isEmpty() || x != fb.read(x.size()))
            return false;
    }
    return true;
}

// Whether each companion of the file is as it was copied: there, with the same bytes, or absent
// from both.
bool companionsAsCopied(const QString &file, const QString &copy)
{
    for (const QString &suffix : {wal(), journal()}) {
        const bool there = QFileInfo(file + suffix).isFile();
        if (there != QFileInfo::exists(copy + suffix) || (there && !sameBytes(file + suffix, copy + suffix)))
            return false;
    }
    return true;
}

// How many bytes of the main file are the database's own pages, as its readers count them: the
// engine reads the count from a copy of the file's first bytes, the rest of it left a hole (no
// room taken on the disk), after it has read the pages of the schema. When these lie further in,
// more is read. A writer that died in the middle of a commit leaves in the first page the count
// it was writing (smaller, after a compaction), and in its journal the pages that were there:
// the scratch undoes the copied journal first, as every reader does. -1 when the file is no
// larger than what would be read, or the count cannot be had: then the whole file is copied, and
// the engine tells what is wrong with it.
qint64 databaseLength(const QString &file, const QString &copiedJournal, const QString &scratch)
{
    const qint64 size = QFileInfo(file).size();
    const auto removeScratch = qScopeGuard([&scratch] { removeWithCompanions(scratch); });
    for (qint64 first = FirstRead; first < size; first *= ReadGrowth) {
        removeWithCompanions(scratch);
        copyBytes(file, scratch, first);
        if (QFileInfo::exists(copiedJournal))
            copyBytes(copiedJournal, scratch + journal());
        QFile head(scratch);
        if (!head.resize(size))
            return -1;
        try {
            // A file in WAL mode is read through a -wal of the scratch's own, which stays empty.
            auto db = Database::open(scratch);
            return db->query(u"PRAGMA page_count").first().at(0).toLongLong()
                   * db->query(u"PRAGMA page_size").first().at(0).toLongLong();
        } catch (const DbError &e) {
            // Only a page not read yet (a hole, read as zeros) is worth reading further for.
            if (e.code() != err::Corrupt)
                return -1;
        }
    }
    return -1;
}

// Copies the file and its companions as they stood at one moment: another program that wrote
// them meanwhile (a commit, a checkpoint, a journal begun or ended, the file replaced) makes them
// be copied again, and the copy is refused when they never hold still. The main file's times show
// each write once they are older than their clock's tick; the companions, small, are compared
// byte for byte with their copies.
void copyOneState(const QString &file, const QString &copy)
{
    for (int attempt = 1;; ++attempt) {
        const Looks before = settledLooks(file);
        bool held = false;
        try {
            for (const QString &suffix : {wal(), journal()}) {
                if (QFileInfo(file + suffix).isFile())
                    copyBytes(file + suffix, copy + suffix);
            }
            reachStep(CopyStep::Companions, copy);
            copyBytes(file, copy, databaseLength(file, copy + journal(), copy + FirstBytes));
            reachStep(CopyStep::MainFile, copy);
            const Looks after = lookAtAll(file);
            held = after.sameFiles(before) && unsettledFor(before) == 0ns && unsettledFor(after) == 0ns
                   && companionsAsCopied(file, copy);
        } catch (const DbError &) {
            // A copy that failed as the file changed under it is made again.
            if (lookAtAll(file).sameFiles(before))
                throw;
        }
        if (held)
            return;
        removeDatabaseCopy(copy);
        if (attempt == Attempts)
            throw DbError(err::PathAccess, QStringLiteral("O arquivo \"") + QDir::toNativeSeparators(file)
                                               + QStringLiteral("\" foi alterado por outro programa enquanto era "
                                                                "copiado: feche esse programa e tente novamente."));
    }
}

}  // namespace

void removeDatabaseCopy(const QString &copy)
{
    removeWithCompanions(copy);
    removeWithCompanions(copy + FirstBytes);
}

QStringList databaseCopyNames(const QString &copy)
{
    QStringList names;
    for (const QString &file : {copy, QString(copy + FirstBytes)}) {
        for (const QString &companion : QStringList{QString()} + DatabaseCompanions)
            names << file + companion << file + companion + QStringLiteral(".part");
    }
    return names;
}

void setCopyWatch(std::function<void(CopyStep, const QString &)> watch)
{
    copyWatch() = std::move(watch);
}

void copyDatabaseAsSeen(const QString &file, const QString &copy)
{
    // Whatever an earlier copy left under these names would be replayed into this one.
    removeDatabaseCopy(copy);
    waitForWriters(file);
    try {
        // The wal-index (-shm) is the file's readers' own; the engine rebuilds it from the -wal.
        copyOneState(file, copy);
        qint64 length = 0;
        {
            // Opening the copy replays its -wal or undoes its hot journal; leaving WAL mode writes
            // the replayed pages into the copy, which then stands alone. The -wal may hold pages
            // past the main file's: the copy grows to take them.
            auto db = Database::open(copy);
            const QString mode = db->query(u"PRAGMA journal_mode = DELETE").first().at(0).toString();
            if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
                throw DbError(err::Generic, QStringLiteral("O registro de alterações da cópia ") + copy
                                                + QStringLiteral(" não pôde ser incorporado a ela."));
            length = db->query(u"PRAGMA page_count").first().at(0).toLongLong()
                   * db->query(u"PRAGMA page_size").first().at(0).toLongLong();
        }
        // Anything the file holds after the database's own pages is not the database's.
        QFile copied(copy);
        if (copied.size() > length && !copied.resize(length))
            throw DbError(err::PathAccess, QStringLiteral("Não foi possível ajustar o tamanho de ") + copy);
    } catch (...) {
        removeDatabaseCopy(copy);
        throw;
    }
}

}  // namespace velkor
