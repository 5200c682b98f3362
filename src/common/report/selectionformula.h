#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace velkor {

struct TableDef;

// A column named in braces, {Table.Column}: one of Planilhas, Itens or Orgao, names matched
// without regard to case.
struct FieldRef {
    const TableDef *table = nullptr;
    int column = -1;

    QString tableName() const;
    QString columnName() const;  // as the schema spells it
    bool isValid() const { return table && column >= 0; }
};

// Finds {table.column}; throws ReportError (UnknownField) when either is unknown.
FieldRef resolveField(QStringView table, QStringView column);

// One condition of a selection formula: the field equals the value, or is one of the values.
// Values are already in the column's stored form (text, whole number or ISO date).
struct SelectionCondition {
    FieldRef field;
    QVariantList values;
    bool membership = false;  // "In [ ... ]"
};

// A record selection formula: conditions joined by AND, each {Table.Column} = 'text' | number
// or {Table.Column} In ['a', 'b']. Anything else is refused; nothing of it reaches SQL as text.
struct SelectionFormula {
    QList<SelectionCondition> conditions;

    static SelectionFormula parse(QStringView text);  // throws ReportError
};

// The sort field of the items: "+{Table.Column}" (ascending) or "" for none.
struct SortField {
    FieldRef field;  // invalid for none

    static SortField parse(QStringView text);  // throws ReportError
};

}  // namespace velkor
