/*
 * Cuts every text value to its column's size through fittedText; values of any other type pass
 * unchanged.
 */
#include "columnvalue.h"

#include "common/schema.h"

namespace velkor {

ColumnValues fittedToColumns(const TableDef &table, ColumnValues values)
{
    for (ColumnValue &v : values) {
        if (v.value.typeId() == QMetaType::QString)
            v.value = fittedText(table, v.column, v.value.toString());
    }
    return values;
}

}  // namespace velkor
