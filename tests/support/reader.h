#pragma once

// Another program reading a database file while the program writes it, as a database browser or
// the `sqlcipher` shell left open on the file does.

#include "common/database.h"

#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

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

// Another program that takes a database file for itself (BEGIN EXCLUSIVE) the moment the
// program's connection, having deleted rows, begins its next read outside a transaction: the
// deletion is in the file, the read that would show it is refused. It watches the connection
// while it lives and holds the file until release() or its end.
class LockAfterDeletion {
public:
    LockAfterDeletion(Database &program, const QString &path);
    ~LockAfterDeletion();
    LockAfterDeletion(const LockAfterDeletion &) = delete;
    LockAfterDeletion &operator=(const LockAfterDeletion &) = delete;

    // Whether the file was taken.
    bool taken() const { return m_taken; }
    // Lets the file go (the other program ends its transaction) and stops watching.
    void release();

private:
    static int traced(unsigned type, void *self, void *statement, void *);
    Database &m_program;
    std::unique_ptr<Database> m_other;
    bool m_deleted = false;
    bool m_taken = false;
};

// Another program writing to a database file as fast as it can: a process of its own (this test
// executable started again, see runIfEagerWriter) that adds one body after another to Orgao, each
// in a transaction of its own, retries a lock without pausing, and opens the file anew when its
// connection fails. It reports every row whose commit the engine accepted.
class EagerWriter {
public:
    // Returns once the writer has committed its first row.
    explicit EagerWriter(const QString &path);
    ~EagerWriter();
    EagerWriter(const EagerWriter &) = delete;
    EagerWriter &operator=(const EagerWriter &) = delete;

    // Stops the writer; the codes of the bodies it committed.
    QStringList stop();

    // For a suite's main(): when the arguments start the writer, runs it and returns its exit code;
    // else -1.
    static int runIfAsked(int argc, char *argv[]);

private:
    std::unique_ptr<QProcess> m_process;
    QString m_stopFile;
};

// The codes of the bodies in a database file, read through a connection of its own.
QStringList bodyCodes(const QString &path);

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
