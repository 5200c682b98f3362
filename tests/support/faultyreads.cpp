/*
 * Installs a wrapping file layer as the database engine's default, so that tests can make reads of
 * one named file fail or run slowly. Each file opened through it gets the wrapper's methods, and
 * every call except a read passes straight to the real file. Reads of the failing file return a
 * read error. Reads of the slowed file can be held, then are delayed, and are counted with their
 * first and last times. The destructor makes the engine's own layer the default again.
 */
#include "faultyreads.h"

#include <QFileInfo>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace velkor::test {
namespace {

using Clock = std::chrono::steady_clock;

// The engine's default layer at construction; every wrapped call ends in it.
sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_faulty;
// Both names match a file's final name in any folder, ignoring case; an empty name matches
// nothing.
QString g_failing;
QString g_slow;
std::chrono::milliseconds g_slowBy{0};
std::atomic<int> g_slowReads{0};
// Steady-clock ticks, zero while no slowed read has happened since slowReadsOf.
std::atomic<Clock::rep> g_firstSlow{0};
std::atomic<Clock::rep> g_lastSlow{0};
std::atomic<bool> g_held{false};

bool named(const char *path, const QString &name)
{
    return !name.isEmpty() && path && QFileInfo(QString::fromUtf8(path)).fileName().compare(name, Qt::CaseInsensitive) == 0;
}

// Each file the engine opens through the wrapper: the real file follows it in the same block.
struct Wrapped {
    sqlite3_file base;
    sqlite3_file *real;
    const char *name;  // the engine keeps it until the file is closed
};

// Valid because szOsFile reserves room for the real file right after the Wrapped header.
sqlite3_file *real(sqlite3_file *f)
{
    return reinterpret_cast<Wrapped *>(f)->real;
}

int wClose(sqlite3_file *f)
{
    return real(f)->pMethods->xClose(real(f));
}

int wRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    const auto *w = reinterpret_cast<Wrapped *>(f);
    // Failing is checked first, so a file named for both failing and slowing fails.
    if (named(w->name, g_failing))
        return SQLITE_IOERR_READ;
    if (!named(w->name, g_slow))
        return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
    Clock::rep none = 0;
    // Only the first slowed read since the reset finds zero here and records its time.
    g_firstSlow.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
    // A held read waits in one-millisecond steps until released, but at most a minute, so a test
    // that never releases still ends.
    for (const auto until = Clock::now() + std::chrono::minutes(1); g_held && Clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(g_slowBy);
    const int rc = real(f)->pMethods->xRead(real(f), buffer, amount, offset);
    // Stored after the real read, so it marks when the last slowed read finished.
    g_lastSlow = Clock::now().time_since_epoch().count();
    ++g_slowReads;
    return rc;
}

int wWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}

int wTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    return real(f)->pMethods->xTruncate(real(f), size);
}

int wSync(sqlite3_file *f, int flags)
{
    return real(f)->pMethods->xSync(real(f), flags);
}

int wFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}

int wLock(sqlite3_file *f, int level)
{
    return real(f)->pMethods->xLock(real(f), level);
}

int wUnlock(sqlite3_file *f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}

int wCheckReservedLock(sqlite3_file *f, int *out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}

int wFileControl(sqlite3_file *f, int op, void *arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}

int wSectorSize(sqlite3_file *f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}

int wDeviceCharacteristics(sqlite3_file *f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}

// Version 1: no shared memory and no memory mapping, which the program does not use.
const sqlite3_io_methods g_methods = {1, wClose, wRead, wWrite, wTruncate, wSync, wFileSize, wLock, wUnlock,
                                      wCheckReservedLock, wFileControl, wSectorSize, wDeviceCharacteristics,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

int wOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *w = reinterpret_cast<Wrapped *>(file);
    w->real = reinterpret_cast<sqlite3_file *>(w + 1);
    w->name = name;
    // Left null when the real open gives no methods, so the engine never calls the wrapper on a
    // file that was not opened.
    w->base.pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, w->real, flags, outFlags);
    if (w->real->pMethods)
        w->base.pMethods = &g_methods;
    return rc;
}

}  // namespace

FaultyReads::FaultyReads()
{
    g_real = sqlite3_vfs_find(nullptr);
    // A copy keeps every other method of the real layer; only the open and the per-file size
    // change.
    g_faulty = *g_real;
    g_faulty.zName = "velkor_faulty_reads";
    g_faulty.szOsFile = int(sizeof(Wrapped)) + g_real->szOsFile;
    g_faulty.xOpen = wOpen;
    g_faulty.pNext = nullptr;
    g_failing.clear();
    // Clears the slowed file and its counters.
    slowReadsOf(QString(), {});
    // Registered as the default, so databases opened from now on go through the wrapper.
    sqlite3_vfs_register(&g_faulty, 1);
}

FaultyReads::~FaultyReads()
{
    g_held = false;
    g_failing.clear();
    g_slow.clear();
    sqlite3_vfs_unregister(&g_faulty);
    sqlite3_vfs_register(g_real, 1);
}

void FaultyReads::failReadsOf(const QString &fileName)
{
    g_failing = fileName;
}

void FaultyReads::slowReadsOf(const QString &fileName, std::chrono::milliseconds each)
{
    g_slow = fileName;
    g_slowBy = each;
    g_slowReads = 0;
    g_firstSlow = 0;
    g_lastSlow = 0;
}

void FaultyReads::holdSlowedReads()
{
    g_held = true;
}

void FaultyReads::releaseSlowedReads()
{
    g_held = false;
}

FaultyReads::Slowed FaultyReads::slowed() const
{
    return {g_slowReads, Clock::time_point(Clock::duration(g_firstSlow)), Clock::time_point(Clock::duration(g_lastSlow))};
}

// The most slowed reads between two consecutive marks. For example, 10 reads with marks {3, 7, 12}
// gives 0, 3, 7, 10 and a result of 4.
int longestRun(const FaultyReads::Slowed &slowed, std::vector<int> readsAt)
{
    // Marks at or before zero or at or past the total are dropped, since the added ends cover
    // them.
    std::erase_if(readsAt, [&](int reads) { return reads <= 0 || reads >= slowed.reads; });
    readsAt.push_back(0);
    readsAt.push_back(slowed.reads);
    std::sort(readsAt.begin(), readsAt.end());
    int longest = 0;
    for (size_t i = 1; i < readsAt.size(); ++i)
        longest = std::max(longest, readsAt[i] - readsAt[i - 1]);
    return longest;
}

}  // namespace velkor::test
