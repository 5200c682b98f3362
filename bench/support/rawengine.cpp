// Drives SQLCipher directly through its C API for raw baselines. RawConnection opens and keys a
// file with the program's pinned cipher, cache and sync settings, and RawStatement prepares,
// binds, steps and reads rows on that handle. rawCompact combines both to export a file into a new
// copy, verify it and rename it over the original. Every engine return passes through check, which
// ends the process with the engine's message on any code but OK, ROW or DONE.
#define SQLITE_HAS_CODEC 1
#include "rawengine.h"

#include "common/database.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace velkor::bench {
namespace {

void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        qFatal("engine: %s", sqlite3_errmsg(db));
}

}  // namespace

RawStatement::RawStatement(sqlite3 *db, const QString &sql) : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    // A statement that fails to prepare stops the benchmark here, so every other member works on a
    // prepared statement.
    check(m_db, sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr));
}

RawStatement::~RawStatement()
{
    sqlite3_finalize(m_stmt);
}

void RawStatement::bind(const QVariantList &values)
{
    // Resetting first lets one prepared statement run again with new values; each position,
    // counted from 1 as the engine counts, gets its new binding.
    sqlite3_reset(m_stmt);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        const int type = v.typeId();
        if (v.isNull()) {
            check(m_db, sqlite3_bind_null(m_stmt, i + 1));
        } else if (type == QMetaType::QByteArray) {
            const QByteArray bytes = v.toByteArray();
            // SQLITE_TRANSIENT makes the engine copy the bytes, since the local array is gone when
            // this branch ends.
            check(m_db, sqlite3_bind_blob(m_stmt, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT));
        } else if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt) {
            check(m_db, sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong()));
        } else {
            const QByteArray text = v.toString().toUtf8();
            check(m_db, sqlite3_bind_text(m_stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT));
        }
    }
}

bool RawStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    // ROW and DONE both pass check, so run's loop ends with false at DONE.
    check(m_db, rc);
    return rc == SQLITE_ROW;
}

void RawStatement::readRow()
{
    // The values are fetched and dropped so the engine converts each column as a real caller would
    // and the baseline pays for those reads; for text and blobs the text is taken before its byte
    // count.
    for (int c = 0; c < sqlite3_column_count(m_stmt); ++c) {
        switch (sqlite3_column_type(m_stmt, c)) {
        case SQLITE_INTEGER: sqlite3_column_int64(m_stmt, c); break;
        case SQLITE_FLOAT: sqlite3_column_double(m_stmt, c); break;
        case SQLITE_NULL: break;
        default:
            sqlite3_column_text(m_stmt, c);
            sqlite3_column_bytes(m_stmt, c);
        }
    }
}

int RawStatement::run(const QVariantList &values)
{
    bind(values);
    int rows = 0;
    while (step()) {
        readRow();
        ++rows;
    }
    return rows;
}

int RawStatement::column(const char *name) const
{
    // Names compare exactly, case included; the first match wins.
    for (int c = 0; c < sqlite3_column_count(m_stmt); ++c) {
        if (qstrcmp(sqlite3_column_name(m_stmt, c), name) == 0)
            return c;
    }
    return -1;
}

void rawExec(sqlite3 *db, const char *sql)
{
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

RawConnection::RawConnection(const QString &path)
{
    if (!QFileInfo(path).isFile())
        qFatal("no database at %s", qPrintable(path));
    const QByteArray name = QFile::encodeName(path);
    // As the program's: CREATE is given so that an attached file may be new (existence is checked above).
    check(m_db, sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
    // Waits up to two seconds on a lock held by another connection before a statement reports
    // busy.
    sqlite3_busy_timeout(m_db, 2000);
    const QByteArray key = databaseKey();
    check(m_db, sqlite3_key(m_db, key.constData(), int(key.size())));
    // The cipher settings follow the key and come before the first read, which is the one that
    // uses them.
    rawExec(m_db, "PRAGMA cipher_page_size = 1024; PRAGMA kdf_iter = 64000; PRAGMA cipher_use_hmac = ON;");
    // The key is tried at the first read.
    rawExec(m_db, "SELECT count(*) FROM sqlite_master");
    // A negative cache_size counts kibibytes: -32768 gives a 32 MiB page cache.
    rawExec(m_db, "PRAGMA synchronous = FULL; PRAGMA cache_size = -32768;");
}

RawConnection::~RawConnection()
{
    sqlite3_close_v2(m_db);
}

void RawConnection::attach(const QString &path, const QString &alias)
{
    // The file attached (or created by the attachment) takes the pinned settings, not the library's.
    rawExec(m_db, "PRAGMA cipher_default_page_size = 1024; PRAGMA cipher_default_kdf_iter = 64000;"
                  "PRAGMA cipher_default_use_hmac = ON;");
    // An alias cannot be a bound parameter, so it goes into the text; the path and key are bound.
    RawStatement attach(m_db, QString(QStringLiteral("ATTACH DATABASE ? AS ") + alias + QStringLiteral(" KEY ?")));
    attach.run({path, databaseKey()});
}

void RawConnection::detach(const QString &alias)
{
    rawExec(m_db, QString(QStringLiteral("DETACH DATABASE ") + alias).toUtf8().constData());
}

void rawCompact(const QString &path)
{
    // Any file left at the copy's path is removed so the export writes into a new file.
    const QString copy = path + QStringLiteral(".compacto");
    QFile::remove(copy);
    {
        RawConnection db(path);
        db.attach(copy, QStringLiteral("compacto"));
        RawStatement(db.handle(), QStringLiteral("SELECT sqlcipher_export('compacto')")).run();
        db.detach(QStringLiteral("compacto"));
    }
    {
        RawConnection db(copy);
        RawStatement check(db.handle(), QStringLiteral("PRAGMA integrity_check"));
        // The check returns the single row "ok" when the file is sound; no row or any other text
        // stops the benchmark with the original untouched.
        if (!check.step() || qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(check.handle(), 0)), "ok") != 0)
            qFatal("the compacted copy of %s is damaged", qPrintable(path));
    }
    // rename replaces the original in one step, then the folder is synced so the new directory
    // entry reaches the disk.
    if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) != 0)
        qFatal("cannot rename %s", qPrintable(copy));
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

}  // namespace velkor::bench
