#pragma once

#include "database.h"

#include <QString>

namespace velkor {

// A failure that comes from the machine or from a file, told in one sentence that names its
// cause and the file it hit, the same in every command ("Não há espaço no disco para gravar o
// arquivo "…": libere espaço no disco e tente novamente."). Empty for any other failure, which
// the command tells in its own words.
// An error whose connection had to be opened anew (DbError::connectionReopened) says so after it.
QString causeOf(const DbError &error, const QString &file);

// The failure as "n - descrição" for a command's message: the machine's causes as causeOf
// tells them, a row the database refused, or the failure's own description.
QString failureCause(const DbError &error, const QString &file);
// The same for a command that writes only the working database.
QString workingFailureCause(const DbError &error);

// What the user is told when a refused commit made the program open the database anew.
QString reopenedNote();

}  // namespace velkor
