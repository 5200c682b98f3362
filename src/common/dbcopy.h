#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace velkor {

// What the engine keeps beside a database file, under the file's name and these endings: the
// write-ahead log, the rollback journal, and the log's index.
inline const QStringList DatabaseCompanions{QStringLiteral("-wal"), QStringLiteral("-journal"), QStringLiteral("-shm")};

// Copies a database file of the system that the program did not write itself (a file the user
// chose) to `copy`, so that the copy holds what every reader of the file sees. A file in WAL mode
// keeps its last commits in its "-wal" file, and an interrupted writer leaves in its "-journal"
// what every reader must undo first: both go along under the copy's own names, and the engine,
// opening the copy, replays or undoes them exactly as it would on the file. The copy is then left
// as one file in rollback mode, cut to the database's own pages; of the main file only those
// pages are copied. The copy is one state of the file: another program that writes the file
// while it is copied makes it copy again, and when the file will not hold still the copy is
// refused. The file and its companions are only read, never opened by the engine. Throws DbError:
// a failed file copy as copyFailure tells it, anything else as the engine found the copy; on
// failure nothing of the copy is left.
void copyDatabaseAsSeen(const QString &file, const QString &copy);

// Removes a work copy with whatever the engine keeps beside it.
void removeDatabaseCopy(const QString &copy);

// Every name that a database copy under the name `copy` may leave when the program is killed
// while it is made: the copy, the first bytes read apart to learn the file's length, what the
// engine keeps beside each, and the temporary names they are written under.
QStringList databaseCopyNames(const QString &copy);

// The moments of a copy at which a test may act (see setCopyWatch).
enum class CopyStep {
    Companions,  // the "-wal" and "-journal" are copied, the main file not yet
    MainFile,    // the main file is copied too; the engine has not opened the copy yet
};

// For tests: `watch` is called at each step of every copy made from now on, with the copy's path.
// An empty function removes it.
void setCopyWatch(std::function<void(CopyStep step, const QString &copy)> watch);

}  // namespace velkor
