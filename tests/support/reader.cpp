#include "reader.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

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

namespace {

// Whether the statement's text begins with the word, blanks before it and case aside.
bool beginsWith(const char *sql, const char *word)
{
    while (sql && (*sql == ' ' || *sql == '\n' || *sql == '\t'))
        ++sql;
    return sql && sqlite3_strnicmp(sql, word, int(std::strlen(word))) == 0;
}

}  // namespace

LockAfterDeletion::LockAfterDeletion(Database &program, const QString &path)
    : m_program(program), m_other(Database::open(path))
{
    sqlite3_trace_v2(m_program.handle(), SQLITE_TRACE_STMT, &LockAfterDeletion::traced, this);
}

LockAfterDeletion::~LockAfterDeletion()
{
    release();
}

void LockAfterDeletion::release()
{
    if (!m_other)
        return;
    if (m_program.handle())
        sqlite3_trace_v2(m_program.handle(), 0, nullptr, nullptr);
    if (m_taken)
        m_other->executeScript(u"ROLLBACK;");
    m_other.reset();
}

int LockAfterDeletion::traced(unsigned type, void *self, void *statement, void *)
{
    // Called as each statement begins, before it takes any lock on the file.
    auto *lock = static_cast<LockAfterDeletion *>(self);
    auto *stmt = static_cast<sqlite3_stmt *>(statement);
    if (type != SQLITE_TRACE_STMT || lock->m_taken)
        return 0;
    const char *sql = sqlite3_sql(stmt);
    if (beginsWith(sql, "DELETE")) {
        lock->m_deleted = true;
    } else if (lock->m_deleted && beginsWith(sql, "SELECT") && sqlite3_get_autocommit(sqlite3_db_handle(stmt))) {
        try {
            lock->m_other->executeScript(u"BEGIN EXCLUSIVE;");
            lock->m_taken = true;
        } catch (const DbError &e) {
            QTest::qFail(qPrintable(QStringLiteral("the other program could not take the file: ") + e.description()),
                         __FILE__, __LINE__);
        }
    }
    return 0;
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

const char EagerWriterFlag[] = "--eager-writer";

// Tries the lock again at once, looking for the stop file now and then.
int retryAtOnce(void *stopFile, int tries)
{
    if (tries % 4096 == 4095 && QFile::exists(*static_cast<const QString *>(stopFile)))
        return 0;
    std::this_thread::yield();
    return 1;
}

int runEagerWriter(const QString &path, const QString &stopFile)
{
    std::unique_ptr<Database> db;
    int next = 1;
    while (!QFile::exists(stopFile)) {
        const QString code = QStringLiteral("8%1").arg(next, 9, 10, QLatin1Char('0'));
        try {
            if (!db) {
                db = Database::open(path);
                sqlite3_busy_handler(db->handle(), retryAtOnce, const_cast<QString *>(&stopFile));
            }
            db->execute(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES (?, ?)",
                        {code, QStringLiteral("ESCRITOR %1").arg(next)});
            std::printf("%s\n", qPrintable(code));
            std::fflush(stdout);
            ++next;
            // A moment between rows, so that the program gets its turn at the lock.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } catch (const DbError &e) {
            if (e.code() == err::DuplicateKey)
                ++next;
            else
                db.reset();  // the file may have been replaced: it is opened anew
        }
    }
    return 0;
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

EagerWriter::EagerWriter(const QString &path)
    : m_process(std::make_unique<QProcess>()), m_stopFile(path + QStringLiteral(".parar"))
{
    QFile::remove(m_stopFile);
    // What goes wrong in it shows in the suite's output.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QCoreApplication::applicationFilePath(),
                     {QString::fromLatin1(EagerWriterFlag), path, m_stopFile});
    // Its first row shows it at work. A busy machine may take long to start it: only its end
    // without a row says it did not start.
    while (!m_process->canReadLine()) {
        if (!m_process->waitForReadyRead(-1)) {
            QTest::qFail("the writer did not start", __FILE__, __LINE__);
            return;
        }
    }
}

EagerWriter::~EagerWriter()
{
    stop();
}

QStringList EagerWriter::stop()
{
    if (m_process->state() == QProcess::NotRunning)
        return {};
    QFile stop(m_stopFile);
    stop.open(QIODevice::WriteOnly);
    stop.close();
    // It looks for the stop file between rows and while it waits for the lock, however slowly.
    if (!m_process->waitForFinished(-1))
        QTest::qFail("the writer did not stop", __FILE__, __LINE__);
    QFile::remove(m_stopFile);
    return QString::fromLatin1(m_process->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

int EagerWriter::runIfAsked(int argc, char *argv[])
{
    if (argc != 4 || std::strcmp(argv[1], EagerWriterFlag) != 0)
        return -1;
    return runEagerWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
}

QStringList bodyCodes(const QString &path)
{
    QStringList codes;
    for (const Record r : Database::open(path)->query(u"SELECT CodigoOrgao FROM Orgao"))
        codes << r.text(u"CodigoOrgao");
    return codes;
}

}  // namespace velkor::test
