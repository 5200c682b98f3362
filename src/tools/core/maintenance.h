#pragma once

#include <QString>

#include <functional>

namespace velkor {

// Compacts the working database: every open database is closed, rur.mdb is checked, its
// compacted copy is written to vkrx.mdb (a leftover is replaced) and checked, beforeReplace
// runs with that copy's path, the copy is moved over rur.mdb and the working database is
// opened again. Throws DbError; rur.mdb is then as before and vkrx.mdb is gone.
void compactWorkingDatabase(const std::function<void(const QString &compacted)> &beforeReplace = {});

// The backup: the working database compacted, and its compacted copy written to Rur.Bkp
// (through a temporary name) before it replaces rur.mdb. Throws DbError; rur.mdb and the
// previous Rur.Bkp are then as before.
void writeBackup();

// Rur.Bkp's path in the program folder.
QString backupPath();

}  // namespace velkor
