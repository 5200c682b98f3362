#pragma once

#include "database.h"

#include <QString>

namespace velkor {

// A failure that comes from the machine or from a file, told in one sentence that names its
// cause and the file it hit, the same in every command ("Não há espaço no disco para gravar o
// arquivo "…": libere espaço no disco e tente novamente."). Empty for any other failure, which
// the command tells in its own words.
QString causeOf(const DbError &error, const QString &file);

}  // namespace velkor
