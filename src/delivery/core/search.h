#pragma once

#include "delivery/core/lineprint.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <vector>

namespace velkor {

class Database;

namespace search {

// What a search looks for: the visible parameter frame of the search window.
enum class Mode { None, Exercise, Post, Document, Kind };

// The result columns, in their order.
enum Column {
    Planilha, Exercicio, Concurso, Nome, Documento, Cargo, InicioValidade, FinalValidade, Processo, Departamento,
    ColumnCount
};

// One row of the result: an item, or an empty-termination declaration (worksheet columns only).
struct Row {
    std::array<QString, ColumnCount> cells;
    bool declaration = false;
    const QString &operator[](int column) const { return cells[size_t(column)]; }
};

// An entry of a choice list: what it shows and the value searched for.
struct Choice {
    QString text;
    QString value;
};

// The texts of the choice lists.
inline constexpr char16_t Nenhum[] = u"(Nenhum)";
// The kinds offered for a search by kind (the two Amendment-70 kinds are not).
QStringList kindChoices();

// "(Nenhum)" and every exercise stored, ordered as a reader orders text, case ignored.
QList<Choice> exerciseChoices(Database &db);
// "(Nenhum)" and the post of every worksheet that has items (one entry per worksheet), ordered
// likewise; a post holding no value is an empty entry.
QList<Choice> postChoices(Database &db);

// Searches every body with one joined query. Exercise, post and kind give one row per item of
// each worksheet found and one declaration row per empty-termination declaration; a document
// search gives one row per item whose number is exactly the value. Rows come by body, worksheet
// and item code, a declaration at its worksheet's place. Mode::None finds nothing.
std::vector<Row> find(Database &db, Mode mode, const QString &value);

// Prints the rows in the order given, under a header with the parameter line of the mode.
// Throws PrintFailure; the document is aborted then.
void print(PageSink &sink, Mode mode, const QString &parameter, const std::vector<Row> &rows, const QDate &today,
           const PrintProgress &progress = {});

}  // namespace search
}  // namespace velkor
