#pragma once

#include "delivery/core/lineprint.h"

#include <QDate>
#include <QString>

#include <array>
#include <vector>

namespace velkor {

class Database;

namespace duplicates {

enum Column { Documento, Orgao, Nome, Planilha, Exercicio, Cargo, Concurso, ColumnCount };

// One item whose PIS/PASEP number another item also carries; the number is shown on the first
// row of its group only.
struct Row {
    std::array<QString, ColumnCount> cells;
    const QString &operator[](int column) const { return cells[size_t(column)]; }
};

// Every item whose number occurs more than once, over all bodies, with its body and worksheet
// (empty cells where either is missing); by number, then body, worksheet and item. Empty and
// blank numbers are left out: they belong to declaration placeholders, not to persons.
std::vector<Row> find(Database &db);

// Prints the rows in their order, 40 to a page. Throws PrintFailure; the document is aborted then.
void print(PageSink &sink, const std::vector<Row> &rows, const QDate &today, const PrintProgress &progress = {});

}  // namespace duplicates
}  // namespace velkor
