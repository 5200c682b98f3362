#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace velkor {

// A value for one named column of a table. A null QVariant is written as NULL.
struct ColumnValue {
    QString column;
    QVariant value;
};
using ColumnValues = QList<ColumnValue>;

}  // namespace velkor
