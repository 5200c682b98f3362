#include "rawengine.h"

#include <QByteArray>
#include <QtGlobal>

#include <sqlcipher/sqlite3.h>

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
    check(m_db, sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr));
}

RawStatement::~RawStatement()
{
    sqlite3_finalize(m_stmt);
}

void RawStatement::bind(const QVariantList &values)
{
    sqlite3_reset(m_stmt);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        const int type = v.typeId();
        if (v.isNull()) {
            check(m_db, sqlite3_bind_null(m_stmt, i + 1));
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
    check(m_db, rc);
    return rc == SQLITE_ROW;
}

void RawStatement::readRow()
{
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

}  // namespace velkor::bench
