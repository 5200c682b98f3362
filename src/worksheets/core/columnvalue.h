#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace velkor {

struct TableDef;

// A value for one named column of a table. A null QVariant is written as NULL.
struct ColumnValue {
    QString column;
    QVariant value;
};
using ColumnValues = QList<ColumnValue>;

// The values as the table's columns hold them: each text cut to its column's size (fittedText).
ColumnValues fittedToColumns(const TableDef &table, ColumnValues values);

}  // namespace velkor
