#pragma once

#include "codederror.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace velkor {

// Error numbers the windows react to. The engine's own failures are mapped onto the
// numbers of the same kind so that every caller can keep one reaction per number.
namespace err {
inline constexpr int FileNotFound = 53;       // a file the program needs is missing
inline constexpr int PathAccess = 75;         // a file or folder could not be reached
inline constexpr int ObjectNotSet = 91;       // a handle that was never opened
inline constexpr int Generic = 3000;          // any engine failure without a closer number
inline constexpr int DuplicateKey = 3022;     // a key already present
inline constexpr int DbFileNotFound = 3024;   // the database file does not exist
inline constexpr int DiskFull = 3026;
inline constexpr int ReadOnly = 3027;
inline constexpr int WrongPassword = 3031;    // encrypted file that the key does not open
inline constexpr int DiskError = 3043;
inline constexpr int Corrupt = 3049;
inline constexpr int UnknownColumn = 3061;    // a statement names a column the table lacks
inline constexpr int SyntaxError = 3075;
inline constexpr int UnknownTable = 3078;
inline constexpr int Locked = 3260;
inline constexpr int NotADatabase = 3343;     // a plain, foreign or text file
inline constexpr int HandleClosed = 3420;     // a handle already closed
inline constexpr int ItemNotFound = 3265;     // a field name the result does not have
inline constexpr int NoCurrentRecord = 3021;  // a record read from an empty result
inline constexpr int Interrupted = 3059;      // the operation was stopped before it ended
inline constexpr int EmptyKey = 3315;         // a key field given an empty text: a row under no body
}  // namespace err

class DbError : public CodedError {
public:
    using CodedError::CodedError;
    // The connection had to be closed and opened again to leave a transaction whose commit the
    // engine refused; nothing of that transaction was written.
    bool connectionReopened() const noexcept { return m_reopened; }
    void markReopened() noexcept { m_reopened = true; }
    // The file (or folder) the failure concerns, as the step it happened in named it (see
    // failuretext.h); empty until a step has. An inner step knows better than the command around it.
    const QString &file() const noexcept { return m_file; }
    void setFile(const QString &file) { m_file = file; }
    // The engine's own code, extended (a read apart from a write); 0 when the engine did not fail.
    int engineCode() const noexcept { return m_engineCode; }
    void setEngineCode(int code) noexcept { m_engineCode = code; }

private:
    bool m_reopened = false;
    QString m_file;
    int m_engineCode = 0;
};

// The rows of a snapshot, shared by the result and every record taken from it.
struct ResultData {
    QStringList columns;
    std::vector<QVariantList> rows;
    int columnIndex(QStringView name) const;  // -1 when absent
};

// One row of a snapshot; fields by case-insensitive name or by position. NULL stays a null QVariant.
// A record keeps its rows alive, so it may outlive the result it came from.
class Record {
public:
    Record(std::shared_ptr<const ResultData> data, int row) : m_data(std::move(data)), m_row(row) {}
    QVariant value(QStringView column) const;
    QVariant at(int index) const;
    QVariant operator[](QStringView column) const { return value(column); }
    QString text(QStringView column) const { return value(column).toString(); }
    qint64 number(QStringView column) const { return value(column).toLongLong(); }
    bool isNull(QStringView column) const { return value(column).isNull(); }

private:
    std::shared_ptr<const ResultData> m_data;
    int m_row;
};

// A result read fully when the query runs: a static copy that later writes do not move.
class ResultSet {
public:
    ResultSet() : m_data(std::make_shared<ResultData>()) {}
    ResultSet(QStringList columns, std::vector<QVariantList> rows)
        : m_data(std::make_shared<ResultData>(ResultData{std::move(columns), std::move(rows)})) {}

    const QStringList &columns() const { return m_data->columns; }
    int size() const { return static_cast<int>(m_data->rows.size()); }
    bool isEmpty() const { return m_data->rows.empty(); }
    Record operator[](int row) const { return Record(m_data, row); }
    Record first() const { return Record(m_data, 0); }
    int columnIndex(QStringView name) const { return m_data->columnIndex(name); }
    const QVariantList &rowValues(int row) const { return m_data->rows.at(static_cast<size_t>(row)); }

    class const_iterator {
    public:
        const_iterator(const ResultSet *s, int r) : m_s(s), m_r(r) {}
        Record operator*() const { return (*m_s)[m_r]; }
        const_iterator &operator++() { ++m_r; return *this; }
        bool operator!=(const const_iterator &o) const { return m_r != o.m_r; }

    private:
        const ResultSet *m_s;
        int m_r;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    std::shared_ptr<ResultData> m_data;
};

class Database;

// A prepared statement, reused for bulk work. Values are always bound, never pasted. It lives no
// longer than its connection: once the connection is closed or let go, it throws
// err::HandleClosed.
class Statement {
public:
    Statement(Database &db, QStringView sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement(Statement &&other) noexcept;

    void bind(const QVariantList &params);
    int execute(const QVariantList &params = {});   // returns the rows changed
    ResultSet query(const QVariantList &params = {});
    // Hands each row to `row` as it is read, a one-row result, instead of holding them all;
    // for results too large to keep twice. When `row` closes the connection or lets it go, the
    // walk ends there with err::HandleClosed.
    void forEachRow(const QVariantList &params, const std::function<void(const Record &)> &row);
    // Reads the rows one at a time, for a reader that stops between rows: start() binds, each
    // next() steps to the following row (false after the last), value() reads the current row.
    // The statement stays open until the next start, bind or its end.
    void start(const QVariantList &params);
    bool next();
    QVariant value(int column) const;
    QStringList columnNames() const;

    // Binding by position (from 1) without QVariant, for bulk writes: bind every parameter, then
    // step(). bindUtf8 copies the bytes unless `copy` is false, in which case they must stay
    // unchanged until step() returns.
    void bindNull(int index);
    void bindInt(int index, qint64 value);
    void bindUtf8(int index, const char *utf8, qsizetype size, bool copy = true);
    // Runs the statement with the values bound, then resets it and clears them; returns the
    // rows changed.
    int step();

private:
    void reset();
    [[noreturn]] void fail(int rc);
    // The connection, or the error of a statement whose connection was closed or let go.
    Database &live() const;
    // The connection lets go of the statement: it is finalized and cannot run again.
    void release();
    Database *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    friend class Database;
};

class Database {
public:
    // ReadOnly: an existing file that this connection can never change.
    enum class OpenMode { Existing, Create, ReadOnly };

    // Opens an encrypted database file with the system's password.
    static std::unique_ptr<Database> open(const QString &path, OpenMode mode = OpenMode::Existing);
    // Same with another key; for tools and tests that need a file with another password.
    static std::unique_ptr<Database> openWithKey(const QString &path, const QByteArray &key,
                                                 OpenMode mode = OpenMode::Existing);
    // Opens a plain, unencrypted file: tests that build files in foreign shapes. Read-only, it
    // also asks whether another program is writing an encrypted file (err::Locked) without
    // reading its pages (see dbcopy.cpp).
    static std::unique_ptr<Database> openPlain(const QString &path, OpenMode mode);
    // Opens an existing file of the system and keeps every other connection, of this program or
    // another, off it until this one closes: nothing can read it or write it in between. Waits
    // for the others as long as a statement waits for a lock, then throws err::Locked.
    static std::unique_ptr<Database> openHeld(const QString &path);

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void close();
    // Open, or set aside to be opened again at its next use (see Transaction).
    bool isOpen() const { return m_db != nullptr || m_reopenPending; }
    const QString &path() const { return m_path; }

    ResultSet query(QStringView sql, const QVariantList &params = {});
    int execute(QStringView sql, const QVariantList &params = {});
    Statement prepare(QStringView sql) { return Statement(*this, sql); }
    // Runs a script of statements without parameters (schema building).
    void executeScript(QStringView sql);

    bool hasTable(const QString &table);
    QStringList columns(const QString &table);  // physical order
    bool hasColumn(const QString &table, const QString &column);

    // Writes a compacted, encrypted copy of this database to path (replaced atomically),
    // then reopens the copy and checks its integrity.
    void exportTo(const QString &path);
    // Writes a copy of the main file, byte for byte, to path (replaced atomically). The bytes are
    // read through this connection's own file handle: opening and closing the file elsewhere in
    // the process would end the locks the connection holds on it.
    void copyFileTo(const QString &path);
    // Attaches another database file of the system (its password and cipher settings) under
    // alias, so that one statement can copy rows between the two; detach() lets it go.
    void attach(const QString &path, const QString &alias);
    void detach(const QString &alias);
    // "ok" when the file (or the attached one of that alias) is sound, else the engine's findings.
    // With a progress handler set, the tick keeps being called while the engine checks (see
    // setProgressHandler). Throws DbError when the file cannot be read.
    QString integrityCheck(const QString &schema = QStringLiteral("main"));
    // The same without comparing the indexes with their tables.
    QString quickCheck(const QString &schema = QStringLiteral("main"));

    // integrityCheck of the main file run on a thread of its own, so that the caller can go on
    // with other work on other connections: this connection is the check's alone until result()
    // has returned. A check dropped before then is stopped and waited for.
    class RunningCheck {
    public:
        RunningCheck(RunningCheck &&) noexcept;
        ~RunningCheck();
        // Waits for the end, calling `tick` (when there is one) about every 20 ms; a tick that
        // answers false stops the check (err::Interrupted, once the engine has finished it).
        // Gives what integrityCheck gives and throws what it throws, on the caller's thread. Once
        // only.
        QString result(const std::function<bool()> &tick);

    private:
        friend class Database;
        struct Worker;
        explicit RunningCheck(std::unique_ptr<Worker> worker);
        std::unique_ptr<Worker> m_worker;
    };
    RunningCheck startIntegrityCheck();

    // True when a transaction of ours is open but the engine has ended it by itself (full disk,
    // I/O error, lock, memory): every later statement would commit on its own. Callers that catch
    // a failure and go on must stop instead.
    bool transactionLost() const;
    // Throws the lost-transaction error when transactionLost().
    void checkTransaction() const;
    // The engine's own answer: true when no transaction is open on the connection.
    bool autocommit() const;

    // Calls `tick` about every `steps` engine instructions while a statement runs, so a long
    // statement keeps the windows painted; when `tick` returns false the statement stops with
    // err::Interrupted. A whole check of a file, one instruction of the engine however long it
    // takes, runs on another thread meanwhile, and `tick` is called here about every 20 ms until
    // it ends (stopped, it ends with err::Interrupted once the engine has finished it). An empty
    // function removes it.
    void setProgressHandler(std::function<bool()> tick, int steps = 20000);
    // A statement that meets another program's lock waits for it up to 2 s, in short sleeps;
    // `serve` is called between them, on every connection of the process, when the statement
    // runs on the GUI thread (a whole check does not: see setProgressHandler), so that the windows
    // keep answering. It must not use any database. An
    // empty function removes it.
    static void setLockWaitHandler(std::function<void()> serve);

    // What the process knows of damaged files, asked by every connection. `found` is told the
    // file of a connection with nothing attached whose statement found it damaged (a page that
    // cannot be read); `refused` answers whether a file is known damaged: then every statement
    // that would change it fails as it is prepared, with err::Corrupt.
    struct DamageWatch {
        std::function<void(const QString &path)> found;
        std::function<bool(const QString &path)> refused;
    };
    static void setDamageWatch(DamageWatch watch);

    sqlite3 *handle() const { return m_db; }
    [[noreturn]] void raise(int rc, const QString &context = {});

private:
    Database() = default;
    void openImpl(const QString &path, const QByteArray *key, OpenMode mode);
    // Opens the connection again when a refused transaction made it set the old one aside; when
    // that fails, the next use tries again.
    void reopenIfPending();
    // Closes the engine's connection at once: every statement still prepared on it is finalized
    // first, since the engine would keep the connection, its transaction and its locks for them.
    void closeHandle();
    // Ends whatever transaction the connection is in after a failure: a plain ROLLBACK, and when
    // the engine still keeps one open, the connection is set aside to be opened anew. True when
    // it had to be set aside.
    bool endTransaction();
    // An engine failure as the error the windows show: the machine's causes in Portuguese,
    // naming this connection's file.
    DbError engineError(int rc, const QString &engineText) const;

    void runScript(QStringView sql);
    // PRAGMA schema.pragma, one of the engine's checks of a whole file: its lines joined.
    QString wholeCheck(QStringView pragma, const QString &schema);
    // Its statement, on an open connection.
    QByteArray checkStatement(QStringView pragma, const QString &schema);

    sqlite3 *m_db = nullptr;
    QString m_path;
    QByteArray m_key;
    bool m_keyed = false;
    OpenMode m_mode = OpenMode::Existing;
    bool m_reopenPending = false;
    // A file's first page is being read with the key (an open, an attach): only there does a page
    // that does not decrypt mean another password or another kind of file.
    bool m_readingFirstPage = false;
    int m_savepointDepth = 0;
    int m_attached = 0;  // files attached to the connection
    std::vector<Statement *> m_statements;  // prepared on m_db and not finalized
    std::function<bool()> m_tick;
    int m_tickSteps = 20000;
    QElapsedTimer m_lockWait;  // since the current wait for another program's lock began
    friend class Transaction;
    friend class Statement;
};

// All or nothing: rolls back unless commit() was reached. Nests through savepoints. The outermost
// level always leaves the connection outside any transaction: when its commit is refused (another
// program reading the file, a full disk) it is rolled back whole before commit() throws.
class Transaction {
public:
    // Deferred: other programs may read the file until the commit, which waits for them.
    // Exclusive (for long work): the outermost level takes the lock that keeps every reader out
    // before anything is written, and throws err::Locked when another program holds on to the
    // file past the usual wait for a lock; a change larger than the page cache would otherwise
    // wait on the readers page by page. Levels nested in another take what the outermost took.
    enum class Lock { Deferred, Exclusive };
    explicit Transaction(Database &db, Lock lock = Lock::Deferred);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Database &m_db;
    QString m_name;
    int m_level = 0;
    bool m_done = false;
    bool m_begun = false;  // the outermost level began with BEGIN, and ends with COMMIT
};

// Whether the engine failed reading a file (not writing one).
bool failedReading(const DbError &error);

// The system's database password, from the one build setting.
QByteArray databaseKey();

// "?, ?, ?": the parameter marks of a statement's list of `count` values.
QString parameterMarks(qsizetype count);

}  // namespace velkor
