#pragma once

#include <QString>

#include <optional>

namespace velkor {

class Database;

namespace delivery {

// Whether the body already has a worksheet of that kind for that exercise.
bool hasWorksheetFor(Database &db, const QString &body, const QString &kind, const QString &exercise);

// Writes the declaration that the body had no termination of kind ("8" or "9") in the
// exercise: the worksheet, numbered one above the body's highest over every kind, and its
// placeholder item, all or nothing. When the body already has a worksheet of that kind and
// exercise nothing is written and the result is empty. Throws DbError.
std::optional<qint32> createEmptyDeclaration(Database &db, const QString &body, const QString &kind,
                                             const QString &exercise);

}  // namespace delivery
}  // namespace velkor
