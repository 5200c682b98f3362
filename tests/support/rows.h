#pragma once

// Rows written straight into a database, as the windows would have stored them, and ways to
// count what is there. Without a database argument they go to the working database of the
// process state.

#include "common/database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace velkor::test {

inline const QString Body = QStringLiteral("0000000001");
inline const QString OtherBody = QStringLiteral("0000000002");

// Valid PIS/PASEP numbers (check digit of weights 3,2,9,8,7,6,5,4,3,2).
inline const QString PisA = QStringLiteral("10000000008");
inline const QString PisB = QStringLiteral("10000000016");
inline const QString PisC = QStringLiteral("10000000024");
inline const QString PisD = QStringLiteral("10000000032");

// Columns of one row, by name; the columns left out take the table's defaults.
using Columns = std::initializer_list<std::pair<const char *, QVariant>>;
void insertRow(Database &db, const char *table, Columns columns);
void insertRow(const char *table, Columns columns);

// A body; without a name it is called "PREFEITURA " and the last digit of its code.
void addBody(Database &db, const QString &code, const QString &name = {});
void addBody(const QString &code, const QString &name = {});

// An amendment date of an item, as stored ("yyyy-mm-dd").
void addAmendment(Database &db, const QString &body, qint32 sheet, qint32 item, const QVariant &date);

// The first column of the first row the query gives (a count, mostly).
qint64 count(Database &db, QStringView sql, const QVariantList &params = {});
qint64 count(QStringView sql, const QVariantList &params = {});
// The rows of a worksheet in a table (Planilhas, Itens or Apostilas).
qint64 rowsOf(QStringView table, const QString &body, qint32 sheet);

// Every row of the three tables as text, NULL as "NULL": tells whether anything changed.
QStringList dumpTables(Database &db);

// Makes every write of the action (INSERT, UPDATE, DELETE) to the table fail, as a full disk
// would.
void failWrites(const char *table, const char *action);

}  // namespace velkor::test
