#pragma once

// Another program reading a database file while the program writes it, as a database browser or
// the `sqlcipher` shell left open on the file does.

#include "common/database.h"

#include <QString>

#include <memory>

namespace velkor::test {

// A connection of its own, opened with the system's password, inside `BEGIN; SELECT …`: it holds
// its read lock on the file until release(), so every commit on the file waits and is refused.
class HeldReader {
public:
    explicit HeldReader(const QString &path);
    ~HeldReader();
    HeldReader(const HeldReader &) = delete;
    HeldReader &operator=(const HeldReader &) = delete;

    // Ends the read transaction and closes the connection.
    void release();

private:
    std::unique_ptr<Database> m_db;
};

// The engine's own answer (sqlite3_get_autocommit): true when no transaction is open on db.
bool engineInAutocommit(Database &db);

// From now on the engine refuses one kind of statement on this connection, as if it failed there
// for a cause it cannot get past; every other statement still works. Gone with the connection.
enum class Refused {
    Rollback,    // a plain ROLLBACK: the engine cannot end its transaction
    Commit,      // COMMIT
    RollbackTo,  // ROLLBACK TO of a savepoint
    Release,     // RELEASE of a savepoint
};
void refuse(Database &db, Refused statement);
// Ends refuse(): the engine runs every statement again.
void refuseNothing(Database &db);
inline void refuseRollback(Database &db) { refuse(db, Refused::Rollback); }

}  // namespace velkor::test
