#pragma once

#include "database.h"

#include <QString>

#include <utility>

namespace velkor {

// A failure that comes from the machine or from a file, told in one sentence that names its
// cause and the file it hit, the same in every command ("Não há espaço no disco para gravar o
// arquivo "…": libere espaço no disco e tente novamente."). Empty for any other failure, which
// the command tells in its own words. A folder stands for the files a step writes there ("…
// para gravar na pasta "…"…"). The file a step named (DbError::file) goes before `file`.
// An error whose connection had to be opened anew (DbError::connectionReopened) says so after it.
QString causeOf(const DbError &error, const QString &file);

// The failure as "n - descrição" for a command's message: the machine's causes as causeOf
// tells them, a row the database refused, or the failure's own description.
QString failureCause(const DbError &error, const QString &file);
// The same for a command that writes only the working database.
QString workingFailureCause(const DbError &error);

// What the user is told to do once the working file is found damaged: restore a backup, the only
// command left.
QString damagedFileAdvice();

// What the user is told when a refused commit made the program open the database anew.
QString reopenedNote();

// The files one step of a command works on, so that its failure names the one at fault and not
// the file its connection happens to have open.
struct StepFiles {
    StepFiles(QString read, QString written, QString held = {})
        : reads(std::move(read)), writes(std::move(written)), locked(std::move(held))
    {
    }
    QString reads;   // whose contents the step reads: a damaged or foreign file, another password, a read error
    QString writes;  // the file, or the folder, it writes: a full disk, a read-only file, a write error
    QString locked;  // the file another program may hold; the working database when empty
};

// The file of `files` a failure concerns, by its cause; empty for a failure that is not the
// machine's or a file's.
QString fileAtFault(const DbError &error, const StepFiles &files);

// The failure told as concerning its file at fault: its description says so, and an outer step
// names no other. A failure already named by an inner step is left as it is.
DbError namedFailure(const DbError &error, const StepFiles &files);

// Runs one step; its failures are named by the step's files.
template <class Work>
auto inStep(const StepFiles &files, Work &&work)
{
    try {
        return std::forward<Work>(work)();
    } catch (const DbError &e) {
        throw namedFailure(e, files);
    }
}

// A file copy that failed (copyFileSafely's message and system error number) as the error the
// windows show: a full disk as such, anything else as a path that could not be reached.
DbError copyFailure(const QString &message, int systemError);

// When something other than an ordinary file stands at a path the user chose, the sentence
// that says so ("O caminho escolhido "…" é uma pasta, não um arquivo."); empty for a file or
// nothing at all.
QString notAFile(const QString &path);

}  // namespace velkor
