#pragma once

#include <QString>

#include <functional>

namespace velkor {

class Database;

// What a compaction tells the window of its command while it runs.
struct CompactionProgress {
    // The step under way, named for the user ("Compactando…").
    std::function<void(const QString &step)> step;
    // The connection the next long statements run on, so the window can stay painted during
    // them; nullptr before that connection closes.
    std::function<void(Database *db)> watch;
};

// Which files a compaction checks whole: the working database before it is copied and the
// copy, or only the copy (after a command that has just written the working database through
// the engine, which a damaged file would have refused).
enum class CompactionCheck { WorkingAndCopy, CopyOnly };

// Compacts the working database: every open database is closed, rur.mdb is checked (unless
// CopyOnly), its compacted copy is written to vkrx.mdb (a leftover is replaced) and checked,
// beforeReplace runs with that copy's path, and the copy is moved over rur.mdb. The working
// database is left closed. Throws DbError; rur.mdb is then as before and vkrx.mdb is gone.
void compactWorkingFile(const std::function<void(const QString &compacted)> &beforeReplace = {},
                        const CompactionProgress &progress = {},
                        CompactionCheck check = CompactionCheck::WorkingAndCopy);

// Puts the working database `fresh` (a work file) in the place of a damaged rur.mdb, which is
// kept, with what the engine keeps beside it, under the first free name of rur_danificado.mdb,
// rur_danificado_2.mdb, …: fresh is compacted into vkrx.mdb, the copy checked and moved over
// rur.mdb, which stays in place until then. The working database is left closed. Returns the path
// the damaged file was kept under. Throws DbError; rur.mdb is then as before, nothing kept aside.
QString replaceDamagedWorkingFile(const QString &fresh, const CompactionProgress &progress = {});

// Where replaceDamagedWorkingFile would keep the damaged file now.
QString damagedFileKeptName();

// The steps of replaceDamagedWorkingFile a test may make fail: the hard link that keeps the
// damaged file, the copy made where the folder takes none, and the move of the new file to the
// working name. The planted function gives the system error number the step fails with (0: it
// runs as ever). At Hold, before the damaged file is held, it is only called (another program
// may take the file there).
enum class ReplaceStep { Hold, Link, CopyAside, TakeName };
void setReplaceFault(std::function<int(ReplaceStep)> planted);

// Opens the working database again after it was replaced; a failure names rur.mdb. Throws DbError.
void reopenWorkingDatabase();

// compactWorkingFile, then the working database opened again. Throws DbError; when the opening
// failed, the compacted file is already in place.
void compactWorkingDatabase(const std::function<void(const QString &compacted)> &beforeReplace = {},
                            const CompactionProgress &progress = {},
                            CompactionCheck check = CompactionCheck::WorkingAndCopy);

// The backup: the working database compacted, and its compacted copy written to Rur.Bkp
// (through a temporary name) before it replaces rur.mdb. Throws DbError whose description names
// the cause and the file ("Não há espaço no disco para gravar …"); rur.mdb and the previous
// Rur.Bkp are then as before.
void writeBackup(const CompactionProgress &progress = {});

// Rur.Bkp's path in the program folder.
QString backupPath();

}  // namespace velkor
