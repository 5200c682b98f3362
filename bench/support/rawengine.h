#pragma once

#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace velkor::bench {

// A statement run through the engine's C API on a connection the program opened (same key and
// settings), nothing of the program's layer between: what a raw baseline steps. Any engine
// failure ends the benchmark with its message.
class RawStatement {
public:
    RawStatement(sqlite3 *db, const QString &sql);
    ~RawStatement();
    RawStatement(const RawStatement &) = delete;
    RawStatement &operator=(const RawStatement &) = delete;

    // Resets the statement and binds the values in order: whole numbers as integers, null as
    // null, anything else as UTF-8 text.
    void bind(const QVariantList &values);
    bool step();     // true while there is a row
    void readRow();  // reads every value of the current row as the engine stored it
    // Binds, steps to the end reading every row, and returns the rows.
    int run(const QVariantList &values = {});
    int column(const char *name) const;  // -1 when the result has no such column
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Runs a statement without parameters (BEGIN, COMMIT).
void rawExec(sqlite3 *db, const char *sql);

}  // namespace velkor::bench
