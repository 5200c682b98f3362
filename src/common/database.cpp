#define SQLITE_HAS_CODEC 1
#include "database.h"

#include "collation.h"
#include "failuretext.h"
#include "safefile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <iterator>

#ifndef VELKOR_DB_PASSWORD
#error "VELKOR_DB_PASSWORD must be set by the build"
#endif

namespace velkor {

QByteArray databaseKey()
{
    return QByteArrayLiteral(VELKOR_DB_PASSWORD);
}

// ---------------------------------------------------------------- results

int ResultData::columnIndex(QStringView name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (QStringView(columns.at(i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant Record::value(QStringView column) const
{
    const int index = m_data->columnIndex(column);
    if (index < 0)
        throw DbError(err::ItemNotFound, QStringLiteral("Item não encontrado nesta coleção: ") + column.toString());
    return at(index);
}

QVariant Record::at(int index) const
{
    if (m_row < 0 || size_t(m_row) >= m_data->rows.size())
        throw DbError(err::NoCurrentRecord, QStringLiteral("Nenhum registro atual."));
    return m_data->rows[size_t(m_row)].at(index);
}

// ---------------------------------------------------------------- errors

namespace {

int progressTick(void *tick)
{
    return (*static_cast<std::function<bool()> *>(tick))() ? 0 : 1;
}

constexpr qint64 LockWaitMs = 2000;

Database::DamageWatch &damageWatch()
{
    static Database::DamageWatch watch;
    return watch;
}

// Nothing is written into a file found damaged: every statement that would change its contents
// is refused as it is prepared.
int refuseWritesToDamagedFile(void *connection, int action, const char *first, const char *, const char *schema,
                              const char *)
{
    const Database::DamageWatch &watch = damageWatch();
    if (!watch.refused)
        return SQLITE_OK;
    const char *changed = nullptr;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
        changed = schema;
        break;
    case SQLITE_ALTER_TABLE:
        changed = first;
        break;
    default:
        return SQLITE_OK;
    }
    if (!changed || std::strcmp(changed, "main") != 0)
        return SQLITE_OK;
    return watch.refused(static_cast<const Database *>(connection)->path()) ? SQLITE_DENY : SQLITE_OK;
}

std::function<void()> &lockWaitHandler()
{
    static std::function<void()> serve;
    return serve;
}

// The engine's own busy timeout, with the lock-wait handler called between its sleeps.
int waitForLock(void *started, int count)
{
    auto *since = static_cast<QElapsedTimer *>(started);
    if (count == 0)
        since->start();
    const qint64 waited = since->elapsed();
    if (waited >= LockWaitMs)
        return 0;
    // The engine's own rising delays, kept short so that the windows are served often.
    static constexpr int Delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50};
    constexpr int Steps = int(std::size(Delays));
    sqlite3_sleep(int(std::min<qint64>(count < Steps ? Delays[count] : Delays[Steps - 1], LockWaitMs - waited)));
    // A statement run on a thread of its own (a whole check) leaves the windows to the thread
    // that waits for it.
    const QCoreApplication *app = QCoreApplication::instance();
    if (const std::function<void()> &serve = lockWaitHandler(); serve && app && QThread::currentThread() == app->thread())
        serve();
    return 1;
}

int mapEngineError(int rc, const QString &text)
{
    // Some failures reach us only as text, through a function or sqlite3_exec (the export).
    if (text.contains(QLatin1String("disk is full"), Qt::CaseInsensitive))
        return err::DiskFull;
    if (text.contains(QLatin1String("database is locked"), Qt::CaseInsensitive))
        return err::Locked;
    if (text.contains(QLatin1String("disk I/O error"), Qt::CaseInsensitive))
        return err::DiskError;
    if (text.contains(QLatin1String("no such column"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("has no column named"), Qt::CaseInsensitive))
        return err::UnknownColumn;
    if (text.contains(QLatin1String("no such table"), Qt::CaseInsensitive))
        return err::UnknownTable;
    if (text.contains(QString::fromUtf8(sqlite3_errstr(SQLITE_CORRUPT)), Qt::CaseInsensitive))
        return err::Corrupt;
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT: return err::DuplicateKey;
    case SQLITE_NOTADB: return err::NotADatabase;
    case SQLITE_CORRUPT: return err::Corrupt;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return err::Locked;
    case SQLITE_READONLY: return err::ReadOnly;
    case SQLITE_FULL: return err::DiskFull;
    case SQLITE_IOERR: return err::DiskError;
    case SQLITE_CANTOPEN: return err::PathAccess;
    case SQLITE_INTERRUPT: return err::Interrupted;
    // Only a file found damaged has its writes refused (see setDamageWatch).
    case SQLITE_AUTH: return err::Corrupt;
    case SQLITE_ERROR:
        if (text.contains(QLatin1String("syntax error"), Qt::CaseInsensitive))
            return err::SyntaxError;
        return err::Generic;
    default: return err::Generic;
    }
}

void bindValue(sqlite3_stmt *stmt, int index, const QVariant &v, Database &db)
{
    int rc = SQLITE_OK;
    if (v.isNull() || !v.isValid()) {
        rc = sqlite3_bind_null(stmt, index);
    } else {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
            break;
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(stmt, index, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, index, v.toDouble());
            break;
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            if (!d.isValid()) {
                rc = sqlite3_bind_null(stmt, index);
            } else {
                const QByteArray iso = d.toString(Qt::ISODate).toUtf8();
                rc = sqlite3_bind_text(stmt, index, iso.constData(), int(iso.size()), SQLITE_TRANSIENT);
            }
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray u = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        db.raise(rc);
}

QVariant columnValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)),
                                   sqlite3_column_bytes(stmt, i)));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                          sqlite3_column_bytes(stmt, i)));
    }
}

int collatePtBr(void *, int la, const void *a, int lb, const void *b)
{
    return comparePtBrUtf8(static_cast<const char *>(a), la, static_cast<const char *>(b), lb);
}

// An encrypted file that the key does not open is a wrong password; a plain SQLite file,
// a text file or a file too short for a database page is not a database of the system.
bool looksEncrypted(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    if (size < 1024 || size % 1024 != 0)
        return false;
    const QByteArray head = f.read(1024);
    if (head.startsWith(QByteArrayLiteral("SQLite format 3")))
        return false;
    int printable = 0;
    for (char ch : head) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 0x20 && c < 0x7f) || c == '\n' || c == '\r' || c == '\t')
            ++printable;
    }
    return printable < head.size() * 9 / 10;
}

// Once the key has opened a file's first page, the key is right: a page of the file that the
// engine cannot decrypt or read as a page of a database is damage, not another password or
// another kind of file. The engine tells such a page as "not a database", or, when an earlier
// statement of the transaction has already met it, as a logic error without a message of its own.
bool unreadablePage(int rc, const QString &text)
{
    if ((rc & 0xff) == SQLITE_NOTADB)
        return true;
    if ((rc & 0xff) != SQLITE_ERROR)
        return false;
    const QString bare = QString::fromUtf8(sqlite3_errstr(SQLITE_ERROR));
    return text == bare || text.endsWith(QStringLiteral(": ") + bare);
}

}  // namespace

DbError Database::engineError(int rc, const QString &engineText) const
{
    int code = mapEngineError(rc, engineText);
    if (!m_readingFirstPage && unreadablePage(rc, engineText))
        code = err::Corrupt;
    const QString cause = causeOf(DbError(code, engineText), m_path);
    DbError error(code, cause.isEmpty() ? engineText : cause);
    error.setEngineCode(m_db ? sqlite3_extended_errcode(m_db) : rc);
    // With another file attached, the damage may be that one's: the step names it (namedFailure).
    if (code == err::Corrupt && m_attached == 0 && damageWatch().found)
        damageWatch().found(m_path);
    return error;
}

void Database::raise(int rc, const QString &context)
{
    QString text = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    throw engineError(rc, text);
}

// ---------------------------------------------------------------- statements

Statement::Statement(Database &db, QStringView sql) : m_db(&db)
{
    if (!db.isOpen())
        throw DbError(err::HandleClosed, QStringLiteral("O banco de dados não está aberto."));
    db.reopenIfPending();
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        db.raise(rc);
    }
    db.m_statements.push_back(this);
}

Statement::Statement(Statement &&other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt)
{
    other.m_stmt = nullptr;
    other.m_db = nullptr;
    if (m_db)
        std::replace(m_db->m_statements.begin(), m_db->m_statements.end(), &other, this);
}

Statement::~Statement()
{
    if (m_db)
        std::erase(m_db->m_statements, this);
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

void Statement::release()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_db = nullptr;
}

Database &Statement::live() const
{
    if (!m_db)
        throw DbError(err::HandleClosed, QStringLiteral("O banco de dados desta consulta foi fechado."));
    return *m_db;
}

void Statement::reset()
{
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

void Statement::fail(int rc)
{
    const DbError error = live().engineError(rc, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt))));
    reset();
    throw error;
}

void Statement::bind(const QVariantList &params)
{
    live();
    reset();
    if (!m_stmt)
        return;
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    if (expected != params.size())
        throw DbError(err::Generic, QStringLiteral("Número de parâmetros incorreto: esperado %1, recebido %2")
                                        .arg(expected).arg(params.size()));
    for (int i = 0; i < params.size(); ++i)
        bindValue(m_stmt, i + 1, params.at(i), *m_db);
}

int Statement::execute(const QVariantList &params)
{
    bind(params);
    return step();
}

ResultSet Statement::query(const QVariantList &params)
{
    live().checkTransaction();
    bind(params);
    if (!m_stmt)
        return {};
    const int n = sqlite3_column_count(m_stmt);
    QStringList columns;
    columns.reserve(n);
    for (int i = 0; i < n; ++i)
        columns << QString::fromUtf8(sqlite3_column_name(m_stmt, i));
    std::vector<QVariantList> rows;
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << columnValue(m_stmt, i);
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        fail(rc);
    reset();
    return ResultSet(std::move(columns), std::move(rows));
}

void Statement::bindNull(int index)
{
    live();
    if (const int rc = sqlite3_bind_null(m_stmt, index); rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindInt(int index, qint64 value)
{
    live();
    if (const int rc = sqlite3_bind_int64(m_stmt, index, value); rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindUtf8(int index, const char *utf8, qsizetype size, bool copy)
{
    live();
    const int rc = sqlite3_bind_text(m_stmt, index, size ? utf8 : "", int(size), copy ? SQLITE_TRANSIENT : SQLITE_STATIC);
    if (rc != SQLITE_OK)
        fail(rc);
}

int Statement::step()
{
    live().checkTransaction();
    if (!m_stmt)
        return 0;
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(rc);
    const int changed = sqlite3_changes(sqlite3_db_handle(m_stmt));
    reset();
    return changed;
}

void Statement::forEachRow(const QVariantList &params, const std::function<void(const Record &)> &row)
{
    live().checkTransaction();
    bind(params);
    if (!m_stmt)
        return;
    const int n = sqlite3_column_count(m_stmt);
    QStringList columns;
    columns.reserve(n);
    for (int i = 0; i < n; ++i)
        columns << QString::fromUtf8(sqlite3_column_name(m_stmt, i));
    // The statement is left ready for another run even when the caller's work throws.
    struct Rewind {
        Statement *s;
        ~Rewind() { s->reset(); }
    } rewind{this};
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
        QVariantList values;
        values.reserve(n);
        for (int i = 0; i < n; ++i)
            values << columnValue(m_stmt, i);
        const ResultSet one(columns, {std::move(values)});
        row(one.first());
        // The caller's work may have closed the connection or let it go, and the statement with it.
        live();
    }
    if (rc != SQLITE_DONE)
        fail(rc);
}

void Statement::start(const QVariantList &params)
{
    live().checkTransaction();
    bind(params);
}

bool Statement::next()
{
    live();
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail(rc);
    reset();
    return false;
}

QVariant Statement::value(int column) const
{
    live();
    return m_stmt ? columnValue(m_stmt, column) : QVariant();
}

QStringList Statement::columnNames() const
{
    live();
    QStringList names;
    const int n = m_stmt ? sqlite3_column_count(m_stmt) : 0;
    for (int i = 0; i < n; ++i)
        names << QString::fromUtf8(sqlite3_column_name(m_stmt, i));
    return names;
}

// ---------------------------------------------------------------- database

std::unique_ptr<Database> Database::open(const QString &path, OpenMode mode)
{
    const QByteArray key = databaseKey();
    return openWithKey(path, key, mode);
}

std::unique_ptr<Database> Database::openWithKey(const QString &path, const QByteArray &key, OpenMode mode)
{
    std::unique_ptr<Database> db(new Database);
    db->openImpl(path, &key, mode);
    return db;
}

std::unique_ptr<Database> Database::openPlain(const QString &path, OpenMode mode)
{
    std::unique_ptr<Database> db(new Database);
    db->openImpl(path, nullptr, mode);
    return db;
}

std::unique_ptr<Database> Database::openHeld(const QString &path)
{
    auto db = open(path);
    // BEGIN EXCLUSIVE waits for the readers, as a commit does; in exclusive locking mode the
    // engine then keeps that lock until the connection closes. Nothing is written: the file
    // stays byte for byte as it was.
    db->executeScript(u"PRAGMA main.locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;");
    return db;
}

void Database::openImpl(const QString &path, const QByteArray *key, OpenMode mode)
{
    const QFileInfo info(path);
    if (mode != OpenMode::Create) {
        if (!info.exists())
            throw DbError(err::DbFileNotFound, QStringLiteral("Arquivo não encontrado: ") + path);
        if (!info.isFile() || info.size() == 0)
            throw DbError(err::NotADatabase, QStringLiteral("Formato de banco de dados não reconhecido: ") + path);
    }
    // CREATE is always given: attached copies inherit the flags. Existence was checked above.
    const int flags =
        mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const QByteArray native = QFile::encodeName(path);
    int rc = sqlite3_open_v2(native.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        close();
        throw DbError(err::PathAccess, QStringLiteral("Não foi possível abrir o arquivo \"")
                                           + QDir::toNativeSeparators(path) + QStringLiteral("\"."));
    }
    m_path = path;
    m_keyed = key != nullptr;
    m_key = key ? *key : QByteArray();
    m_mode = mode == OpenMode::Create ? OpenMode::Existing : mode;
    // Another program's lock is waited for up to 2 s from the first read on, the key's included.
    sqlite3_busy_handler(m_db, waitForLock, &m_lockWait);
    sqlite3_set_authorizer(m_db, refuseWritesToDamagedFile, this);
    m_readingFirstPage = true;
    const auto read = qScopeGuard([this] { m_readingFirstPage = false; });
    try {
        if (key) {
            rc = sqlite3_key(m_db, key->constData(), int(key->size()));
            if (rc != SQLITE_OK)
                raise(rc);
            // The cipher settings are pinned so that files do not depend on library defaults.
            executeScript(u"PRAGMA cipher_page_size = 1024; PRAGMA kdf_iter = 64000; PRAGMA cipher_use_hmac = ON;");
            const ResultSet v = query(u"PRAGMA cipher_version");
            if (v.isEmpty() || v.first().at(0).toString().isEmpty())
                throw DbError(err::Generic, QStringLiteral("O mecanismo de banco de dados não oferece criptografia."));
        }
        try {
            query(u"SELECT count(*) FROM sqlite_master");
        } catch (const DbError &e) {
            if (e.code() == err::NotADatabase && key && looksEncrypted(path))
                throw DbError(err::WrongPassword, QStringLiteral("Senha inválida para o arquivo ") + path);
            throw;
        }
        rc = sqlite3_create_collation_v2(m_db, PtBrCollation, SQLITE_UTF8, nullptr, collatePtBr, nullptr);
        if (rc != SQLITE_OK)
            raise(rc);
        // A page cache fit for a large body (32 MB); the file format is untouched by it.
        executeScript(u"PRAGMA synchronous = FULL; PRAGMA cache_size = -32768;");
    } catch (...) {
        close();
        throw;
    }
}

Database::~Database()
{
    close();
}

bool Database::transactionLost() const
{
    return isOpen() && m_savepointDepth > 0 && autocommit();
}

bool Database::autocommit() const
{
    // A connection set aside has left its transaction for good: the next use opens a fresh one.
    return !m_db || sqlite3_get_autocommit(m_db) != 0;
}

void Database::reopenIfPending()
{
    if (!m_reopenPending)
        return;
    m_reopenPending = false;
    try {
        openImpl(m_path, m_keyed ? &m_key : nullptr, m_mode);
    } catch (...) {
        m_reopenPending = true;  // the file may be back at the next use
        throw;
    }
    if (m_tick)
        sqlite3_progress_handler(m_db, m_tickSteps, progressTick, &m_tick);
}

void Database::setDamageWatch(DamageWatch watch)
{
    damageWatch() = std::move(watch);
}

void Database::closeHandle()
{
    m_attached = 0;
    for (Statement *statement : m_statements)
        statement->release();
    m_statements.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool Database::endTransaction()
{
    if (!m_db || autocommit())
        return false;
    // Nothing may stop the rollback halfway: the window's progress handler is held back.
    if (m_tick)
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (m_tick)
        sqlite3_progress_handler(m_db, m_tickSteps, progressTick, &m_tick);
    if (autocommit())
        return false;
    // The engine keeps the transaction: the connection is let go, which undoes it, and a new one
    // is opened at the next use.
    closeHandle();
    m_reopenPending = true;
    return true;
}

void Database::checkTransaction() const
{
    if (transactionLost())
        throw DbError(err::Generic, QStringLiteral("A transação foi desfeita pelo banco de dados; "
                                                   "nada da operação foi gravado."));
}

void Database::setProgressHandler(std::function<bool()> tick, int steps)
{
    m_tick = std::move(tick);
    m_tickSteps = steps;
    if (!m_db)
        return;
    if (m_tick)
        sqlite3_progress_handler(m_db, steps, progressTick, &m_tick);
    else
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

void Database::setLockWaitHandler(std::function<void()> serve)
{
    lockWaitHandler() = std::move(serve);
}

void Database::close()
{
    m_reopenPending = false;
    closeHandle();
}

ResultSet Database::query(QStringView sql, const QVariantList &params)
{
    Statement st(*this, sql);
    return st.query(params);
}

int Database::execute(QStringView sql, const QVariantList &params)
{
    Statement st(*this, sql);
    return st.execute(params);
}

void Database::executeScript(QStringView sql)
{
    checkTransaction();
    runScript(sql);
}

void Database::runScript(QStringView sql)
{
    if (!isOpen())
        throw DbError(err::HandleClosed, QStringLiteral("O banco de dados não está aberto."));
    reopenIfPending();
    const QByteArray utf8 = sql.toUtf8();
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, utf8.constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        throw engineError(rc, text);
    }
}

bool Database::hasTable(const QString &table)
{
    return !query(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", {table})
                .isEmpty();
}

QStringList Database::columns(const QString &table)
{
    QStringList names;
    QString quoted = table;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    const ResultSet info = query(QString(QStringLiteral("PRAGMA table_info(\"") + quoted + QStringLiteral("\")")));
    for (const Record r : info)
        names << r.text(u"name");
    return names;
}

bool Database::hasColumn(const QString &table, const QString &column)
{
    const QStringList names = columns(table);
    for (const QString &n : names) {
        if (n.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

namespace {

// What a check found, or how it failed, as the engine said it.
struct WholeCheckResult {
    int rc = SQLITE_OK;
    int extendedCode = 0;
    QString failure;
    QStringList lines;
};

WholeCheckResult runCheck(sqlite3 *db, const QByteArray &sql)
{
    WholeCheckResult out;
    sqlite3_stmt *stmt = nullptr;
    out.rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
    if (out.rc == SQLITE_OK) {
        while ((out.rc = sqlite3_step(stmt)) == SQLITE_ROW)
            out.lines << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        if (out.rc == SQLITE_DONE)
            out.rc = SQLITE_OK;
    }
    if (out.rc != SQLITE_OK) {
        out.extendedCode = sqlite3_extended_errcode(db);
        out.failure = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
    return out;
}

}  // namespace

QString Database::integrityCheck(const QString &schema)
{
    return wholeCheck(u"integrity_check", schema);
}

QString Database::quickCheck(const QString &schema)
{
    return wholeCheck(u"quick_check", schema);
}

QByteArray Database::checkStatement(QStringView pragma, const QString &schema)
{
    if (!isOpen())
        throw DbError(err::HandleClosed, QStringLiteral("O banco de dados não está aberto."));
    reopenIfPending();
    return (QStringLiteral("PRAGMA ") + schema + u'.' + pragma).toUtf8();
}

// The engine checks a whole file in one step of its program, which the progress handler never
// sees: the check runs on a thread of its own while the caller's thread calls the tick. The
// connection is the worker's alone until it ends; the caller does not use it meanwhile (the tick
// may not use a database), and the engine's interruption is the one call made on it from there.
// On every way out the worker has ended before the connection is used again.
struct Database::RunningCheck::Worker {
    Worker(Database &connection, const QByteArray &sql) : db(connection)
    {
        // The tick belongs to the caller's thread: the worker never calls it.
        sqlite3_progress_handler(db.m_db, 0, nullptr, nullptr);
        try {
            check = std::async(std::launch::async, runCheck, db.m_db, sql);
        } catch (...) {
            restoreTick();
            throw;
        }
    }
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;
    ~Worker()
    {
        if (check.valid()) {
            sqlite3_interrupt(db.m_db);
            check.wait();
        }
        restoreTick();
    }

    void restoreTick()
    {
        if (db.m_db && db.m_tick)
            sqlite3_progress_handler(db.m_db, db.m_tickSteps, progressTick, &db.m_tick);
    }

    // The engine looks at an interruption only once the check is over: the tick is called until
    // then.
    WholeCheckResult wait(const std::function<bool()> &tick)
    {
        bool stopping = false;
        while (check.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            if (tick && !tick() && !stopping) {
                stopping = true;
                sqlite3_interrupt(db.m_db);
            }
        }
        return check.get();
    }

    // What a check found, or its failure as the windows show it.
    static QString findings(const Database &db, const WholeCheckResult &out)
    {
        if (out.rc != SQLITE_OK) {
            DbError error = db.engineError(out.rc, out.failure);
            error.setEngineCode(out.extendedCode);
            throw error;
        }
        return out.lines.join(QLatin1Char('\n'));
    }

    Database &db;
    std::future<WholeCheckResult> check;
};

Database::RunningCheck::RunningCheck(std::unique_ptr<Worker> worker) : m_worker(std::move(worker)) {}
Database::RunningCheck::RunningCheck(RunningCheck &&) noexcept = default;
Database::RunningCheck::~RunningCheck() = default;

QString Database::RunningCheck::result(const std::function<bool()> &tick)
{
    Q_ASSERT(m_worker);
    const Database &db = m_worker->db;
    const WholeCheckResult out = m_worker->wait(tick);
    m_worker.reset();
    return Worker::findings(db, out);
}

Database::RunningCheck Database::startIntegrityCheck()
{
    const QByteArray sql = checkStatement(u"integrity_check", QStringLiteral("main"));
    return RunningCheck(std::make_unique<RunningCheck::Worker>(*this, sql));
}

QString Database::wholeCheck(QStringView pragma, const QString &schema)
{
    const QByteArray sql = checkStatement(pragma, schema);
    if (!m_tick)
        return RunningCheck::Worker::findings(*this, runCheck(m_db, sql));
    return RunningCheck(std::make_unique<RunningCheck::Worker>(*this, sql)).result(m_tick);
}

void Database::attach(const QString &path, const QString &alias)
{
    // ATTACH reads the file's schema at once, so the pinned cipher settings must already be the
    // defaults by then; setting them on the attached schema afterwards would come too late.
    executeScript(u"PRAGMA cipher_default_page_size = 1024; PRAGMA cipher_default_kdf_iter = 64000;"
                  u"PRAGMA cipher_default_use_hmac = ON;");
    // The key goes in as a blob parameter, never as statement text; the alias is ours, not the user's.
    try {
        m_readingFirstPage = true;
        const auto read = qScopeGuard([this] { m_readingFirstPage = false; });
        execute(QString(QStringLiteral("ATTACH DATABASE ? AS ") + alias + QStringLiteral(" KEY ?")), {path, databaseKey()});
        ++m_attached;
    } catch (const DbError &e) {
        // As at an open: an encrypted file the key does not open has another password.
        if (e.code() != err::NotADatabase || !looksEncrypted(path))
            throw;
        DbError wrong(err::WrongPassword, QStringLiteral("Senha inválida para o arquivo ") + path);
        wrong.setEngineCode(e.engineCode());
        throw wrong;
    }
}

void Database::detach(const QString &alias)
{
    executeScript(QString(QStringLiteral("DETACH DATABASE ") + alias));
    m_attached = std::max(0, m_attached - 1);
}

void Database::exportTo(const QString &path)
{
    const QString temp = path + QStringLiteral(".tmp");
    QFile::remove(temp);
    {
        const QString alias = QStringLiteral("velkor_export");
        attach(temp, alias);
        try {
            query(u"SELECT sqlcipher_export('velkor_export')");
            detach(alias);
        } catch (...) {
            try { detach(alias); } catch (...) {}
            QFile::remove(temp);
            throw;
        }
    }
    {
        auto copy = Database::open(temp);
        // The check reads the whole copy; it keeps the caller's window painted like the export.
        copy->setProgressHandler(m_tick);
        const QString check = copy->integrityCheck();
        if (check != QLatin1String("ok")) {
            copy.reset();
            QFile::remove(temp);
            throw DbError(err::Corrupt, QStringLiteral("A cópia compactada está danificada: ") + check);
        }
    }
    if (!replaceFile(temp, path).isEmpty())
        throw DbError(err::PathAccess, QStringLiteral("Não foi possível substituir o arquivo ") + path);
}

namespace {

// A connection's main file read through the engine's own handle: its raw bytes, as on disk.
class EngineFile final : public QIODevice {
public:
    explicit EngineFile(sqlite3_file *file) : m_file(file)
    {
        sqlite3_int64 size = 0;
        if (m_file->pMethods->xFileSize(m_file, &size) == SQLITE_OK)
            m_size = size;
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char *data, qint64 wanted) override
    {
        const qint64 n = std::min({wanted, m_size - m_offset, qint64(1) << 20});
        if (n <= 0)
            return 0;
        if (m_file->pMethods->xRead(m_file, data, int(n), m_offset) != SQLITE_OK)
            return -1;
        m_offset += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    sqlite3_file *m_file;
    qint64 m_size = -1;
    qint64 m_offset = 0;
};

}  // namespace

void Database::copyFileTo(const QString &path)
{
    reopenIfPending();
    sqlite3_file *file = nullptr;
    if (!m_db || sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        throw DbError(err::HandleClosed, QStringLiteral("O banco de dados não está aberto."));
    EngineFile in(file);
    in.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    int number = 0;
    const QString e = copyFileSafely(in, m_path, path, -1, &number);
    if (!e.isEmpty())
        throw copyFailure(e, number);
}

// ---------------------------------------------------------------- transactions

Transaction::Transaction(Database &db, Lock lock) : m_db(db)
{
    // A savepoint opened after the engine dropped the outer transaction would start a new one.
    m_db.checkTransaction();
    m_level = ++m_db.m_savepointDepth;
    m_name = QStringLiteral("velkor_sp%1").arg(m_level);
    m_begun = m_level == 1 && lock == Lock::Exclusive;
    try {
        m_db.runScript(m_begun ? QStringLiteral("BEGIN EXCLUSIVE") : QString(QStringLiteral("SAVEPOINT ") + m_name));
    } catch (...) {
        --m_db.m_savepointDepth;
        throw;
    }
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    m_done = true;
    --m_db.m_savepointDepth;
    if (!m_db.isOpen() || m_db.autocommit())
        return;
    if (m_level == 1) {
        // Never ROLLBACK TO and RELEASE here: that RELEASE is a commit, and another program's
        // reader refuses it just as it refused the commit, leaving the transaction open.
        m_db.endTransaction();
        return;
    }
    try {
        m_db.runScript(QString(QStringLiteral("ROLLBACK TO ") + m_name + QStringLiteral("; RELEASE ") + m_name));
    } catch (...) {
        // A level that cannot be undone takes the whole transaction with it, so that the outer
        // levels cannot commit half of it (they find it lost).
        m_db.endTransaction();
    }
}

void Transaction::commit()
{
    m_db.checkTransaction();
    try {
        m_db.runScript(m_begun ? QStringLiteral("COMMIT") : QString(QStringLiteral("RELEASE ") + m_name));
    } catch (const DbError &e) {
        if (m_level > 1)
            throw;  // the destructor undoes this level
        m_done = true;
        --m_db.m_savepointDepth;
        if (!m_db.endTransaction())
            throw;
        DbError reopened(e.code(), e.description() + u' ' + reopenedNote());
        reopened.markReopened();
        throw reopened;
    }
    m_done = true;
    --m_db.m_savepointDepth;
}

bool failedReading(const DbError &error)
{
    const int code = error.engineCode();
    return code == SQLITE_IOERR_READ || code == SQLITE_IOERR_SHORT_READ;
}

QString parameterMarks(qsizetype count)
{
    QString marks;
    marks.reserve(count * 3);
    for (qsizetype i = 0; i < count; ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return marks;
}

}  // namespace velkor
