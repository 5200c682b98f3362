#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace velkor {

class Database;

enum class ColumnType { Text, Number, Date };

struct ColumnDef {
    const char16_t *name;
    ColumnType type;
    // The longest text the windows and the import write into the column; 0 for numbers and dates.
    int size = 0;
};

struct TableDef {
    const char16_t *name;
    std::vector<ColumnDef> columns;  // physical order; positional inserts rely on it
    QString columnName(int i) const { return QString::fromUtf16(columns.at(size_t(i)).name); }
    int columnCount() const { return int(columns.size()); }
    int indexOf(QStringView column) const;
};

// The four tables of every database file of the system.
const TableDef &tableOrgao();
const TableDef &tablePlanilhas();
const TableDef &tableItens();
const TableDef &tableApostilas();
const std::vector<const TableDef *> &allTables();

// A text as the column holds it: cut to the column's size, its accents composed with their
// letters first, never between a letter and its accent or the two halves of a character. A text
// that fits, and any text of a column without a size (a number, a date) or of another table, is
// kept whole as it is.
QString fittedText(const TableDef &table, QStringView column, const QString &text);

// Creates the four tables and their indexes in an empty database.
void createSchema(Database &db);
// Adds the indexes that files made by earlier builds lack; the start-up runs it once the working
// database has passed its check, so searches over every body stay indexed.
void createMissingIndexes(Database &db);

// Every row of Planilhas, Itens and Apostilas is filed under a body: one filed under an empty
// code belongs to no body's list, search or delivery. Throws DbError err::EmptyKey, before
// anything is written, when `body` is empty.
void requireBody(const QString &body);

// The text of a worksheet's empty-termination declaration.
inline constexpr char16_t DeclaracaoSemBaixa[] = u"NÃO HOUVE BAIXA NESTE EXERCÍCIO";

}  // namespace velkor
