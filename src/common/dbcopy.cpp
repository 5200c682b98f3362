#include "dbcopy.h"

#include "database.h"
#include "failuretext.h"
#include "safefile.h"

#include <QFile>
#include <QFileInfo>

namespace velkor {
namespace {

// What the engine keeps beside a database file under the file's name.
const QString Companions[] = {QStringLiteral("-wal"), QStringLiteral("-journal"), QStringLiteral("-shm")};

void copyBytes(const QString &from, const QString &to)
{
    int number = 0;
    const QString e = copyFileSafely(from, to, -1, &number);
    if (!e.isEmpty())
        throw copyFailure(e, number);
}

// A program in the middle of writing the file keeps every reader waiting until its commit: the
// copy waits as a reader would, and is refused (err::Locked) when the writer holds on. Asked
// without the key, the engine takes and lets go of its reading lock and reads nothing of the
// file; a hot journal is left for the copy to undo. A file in WAL mode keeps no reader waiting,
// and its readers' wal-index would be opened beside it: it is not asked.
void waitForWriters(const QString &file)
{
    if (QFileInfo::exists(file + Companions[0]))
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

}  // namespace

bool hasJournalBeside(const QString &file)
{
    return QFileInfo::exists(file + Companions[0]) || QFileInfo::exists(file + Companions[1]);
}

void removeDatabaseCopy(const QString &copy)
{
    QFile::remove(copy);
    for (const QString &suffix : Companions)
        QFile::remove(copy + suffix);
}

void copyDatabaseAsSeen(const QString &file, const QString &copy)
{
    // Whatever an earlier copy left under these names would be replayed into this one.
    removeDatabaseCopy(copy);
    waitForWriters(file);
    try {
        // The companions first: a writer that commits meanwhile leaves a main file that the
        // journal copied before it still undoes whole. The wal-index (-shm) is the file's
        // readers' own; the engine rebuilds it from the -wal.
        for (const QString &suffix : {Companions[0], Companions[1]}) {
            if (QFileInfo(file + suffix).isFile())
                copyBytes(file + suffix, copy + suffix);
        }
        copyBytes(file, copy);
        qint64 length = 0;
        {
            // Opening the copy replays its -wal or undoes its hot journal; leaving WAL mode writes
            // the replayed pages into the copy, which then stands alone.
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
