#pragma once

#include <QString>

namespace velkor {

// Copies a database file of the system that the program did not write itself (a file the user
// chose) to `copy`, so that the copy holds what every reader of the file sees. A file in WAL mode
// keeps its last commits in its "-wal" file, and an interrupted writer leaves in its "-journal"
// what every reader must undo first: both go along under the copy's own names, and the engine,
// opening the copy, replays or undoes them exactly as it would on the file. The copy is then left
// as one file in rollback mode, cut to the database's own pages. The file and its companions are
// only read, never opened by the engine. Throws DbError: a failed file copy as copyFailure tells
// it, anything else as the engine found the copy; on failure nothing of the copy is left.
void copyDatabaseAsSeen(const QString &file, const QString &copy);

// Whether the engine keeps a "-wal" or "-journal" beside the file: only then may a reader of the
// file see other than its main file's bytes.
bool hasJournalBeside(const QString &file);

// Removes a work copy with whatever the engine keeps beside it.
void removeDatabaseCopy(const QString &copy);

}  // namespace velkor
