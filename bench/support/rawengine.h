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
    // null, bytes as a blob, anything else as UTF-8 text.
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

// A connection to a database file of the system opened through the engine's C API alone, keyed
// and set up as the program sets up its own (the pinned cipher settings, its page cache and
// sync), for a baseline that opens files itself.
class RawConnection {
public:
    explicit RawConnection(const QString &path);
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    sqlite3 *handle() const { return m_db; }
    // Another file of the system under alias, with the same key and cipher settings.
    void attach(const QString &path, const QString &alias);
    void detach(const QString &alias);

private:
    sqlite3 *m_db = nullptr;
};

// Compacts a database file of the system as the engine does it alone: exported into a new file
// beside it, the copy's integrity checked, the copy renamed over the file and the folder synced.
void rawCompact(const QString &path);

}  // namespace velkor::bench
