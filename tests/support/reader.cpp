#include "reader.h"

#include <QTest>

#include <sqlcipher/sqlite3.h>

#include <cstring>

namespace velkor::test {

HeldReader::HeldReader(const QString &path) : m_db(Database::open(path))
{
    // The read lock is taken by the first read and kept until the transaction ends.
    m_db->executeScript(u"BEGIN;");
    m_db->query(u"SELECT count(*) FROM Itens");
}

HeldReader::~HeldReader()
{
    release();
}

void HeldReader::release()
{
    if (!m_db)
        return;
    try {
        m_db->executeScript(u"ROLLBACK;");
    } catch (const DbError &e) {
        QTest::qFail(qPrintable(QStringLiteral("the reader could not let go: ") + e.description()), __FILE__, __LINE__);
    }
    m_db.reset();
}

bool engineInAutocommit(Database &db)
{
    return !db.handle() || sqlite3_get_autocommit(db.handle()) != 0;
}

namespace {

int refuseOne(void *refused, int action, const char *what, const char *, const char *, const char *)
{
    if (!what)
        return SQLITE_OK;
    // A savepoint's steps are asked as SQLITE_SAVEPOINT, a transaction's as SQLITE_TRANSACTION.
    switch (*static_cast<const Refused *>(refused)) {
    case Refused::Rollback: return action == SQLITE_TRANSACTION && !std::strcmp(what, "ROLLBACK") ? SQLITE_DENY : SQLITE_OK;
    case Refused::Commit: return action == SQLITE_TRANSACTION && !std::strcmp(what, "COMMIT") ? SQLITE_DENY : SQLITE_OK;
    case Refused::RollbackTo: return action == SQLITE_SAVEPOINT && !std::strcmp(what, "ROLLBACK") ? SQLITE_DENY : SQLITE_OK;
    case Refused::Release: return action == SQLITE_SAVEPOINT && !std::strcmp(what, "RELEASE") ? SQLITE_DENY : SQLITE_OK;
    }
    return SQLITE_OK;
}

}  // namespace

void refuse(Database &db, Refused statement)
{
    static const Refused kinds[] = {Refused::Rollback, Refused::Commit, Refused::RollbackTo, Refused::Release};
    sqlite3_set_authorizer(db.handle(), refuseOne, const_cast<Refused *>(&kinds[int(statement)]));
}

void refuseNothing(Database &db)
{
    sqlite3_set_authorizer(db.handle(), nullptr, nullptr);
}

}  // namespace velkor::test
