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

int refuseTheRollback(void *, int action, const char *what, const char *, const char *, const char *)
{
    return action == SQLITE_TRANSACTION && what && std::strcmp(what, "ROLLBACK") == 0 ? SQLITE_DENY : SQLITE_OK;
}

}  // namespace

void refuseRollback(Database &db)
{
    sqlite3_set_authorizer(db.handle(), refuseTheRollback, nullptr);
}

}  // namespace velkor::test
