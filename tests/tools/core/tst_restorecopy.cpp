#include "common/dbcopy.h"
#include "restorefixture.h"
#include "shell/startup.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlcipher/sqlite3.h>

#include <functional>
#include <utility>

using namespace velkor;
using namespace toolfix;

namespace {

// One commit of the engine to a file in rollback mode, watched: `atCommitPoint` runs once, when
// the commit's pages are written over the file and its journal, still sound, is about to be
// deleted (the moment the commit takes effect). A copy of the file and its journal made there is
// what a writer killed in the middle of its commit leaves.
class CommitWatch {
public:
    CommitWatch(const QString &fileName, std::function<void()> atCommitPoint)
    {
        s_journal = fileName + QStringLiteral("-journal");
        s_atCommitPoint = std::move(atCommitPoint);
        s_real = sqlite3_vfs_find(nullptr);
        s_vfs = *s_real;
        s_vfs.zName = "velkor_commit_watch";
        s_vfs.pNext = nullptr;
        s_vfs.xDelete = remove;
        sqlite3_vfs_register(&s_vfs, 1);
    }
    ~CommitWatch()
    {
        sqlite3_vfs_unregister(&s_vfs);
        sqlite3_vfs_register(s_real, 1);
        s_atCommitPoint = {};
    }
    CommitWatch(const CommitWatch &) = delete;
    CommitWatch &operator=(const CommitWatch &) = delete;

private:
    static int remove(sqlite3_vfs *, const char *name, int syncDir)
    {
        if (s_atCommitPoint && name
            && QFileInfo(QString::fromUtf8(name)).fileName().compare(s_journal, Qt::CaseInsensitive) == 0)
            std::exchange(s_atCommitPoint, {})();
        return s_real->xDelete(s_real, name, syncDir);
    }

    static inline sqlite3_vfs *s_real = nullptr;
    static inline sqlite3_vfs s_vfs{};
    static inline QString s_journal;
    static inline std::function<void()> s_atCommitPoint;
};

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

}  // namespace

// The copy the restore makes of the chosen file holds what the file's readers see, and leaves
// nothing beside the file nor in the program folder.
class TestRestoreCopy : public QObject, protected RestoreFixture {
    Q_OBJECT

private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    // Another program's compaction (VACUUM) killed in the middle of its commit: the main file
    // holds the compacted pages and, in its first page, their smaller count; the journal holds
    // the pages they replaced, and the rows past the compacted pages are still in the file. Every
    // reader undoes the journal and reads the file whole: so does the restore.
    void crashedShrinkingCommitIsRestoredWhole()
    {
        build(target(), QStringLiteral("local"));
        QTemporaryDir media;
        const QString written = media.filePath(QStringLiteral("rur_escrito.bkp"));
        QStringList expected{QStringLiteral("1|2016|||local|1")};
        {
            auto s = makeFile(written);
            // Rows written first and deleted: the compaction moves the rows after them.
            s->executeScript(u"CREATE TABLE Lixo (x); INSERT INTO Lixo WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL "
                             u"SELECT n + 1 FROM r WHERE n < 300) SELECT randomblob(900) FROM r;");
            Transaction tx(*s);
            body(*s, B1, QStringLiteral("PREFEITURA"));
            for (int code = 1; code <= 4; ++code) {
                sheet(*s, B1, code, QStringLiteral("1"), QString::number(2010 + code), {}, {}, QStringLiteral("escrita"));
                items(*s, B1, code, 115);
            }
            tx.commit();
            s->executeScript(u"DROP TABLE Lixo;");
            expected += contents(*s, B1);
            expected.sort();
        }
        const QString chosen = source();
        bool killed = false;
        {
            CommitWatch watch(QFileInfo(written).fileName(), [&] {
                killed = QFile::copy(written, chosen)
                         && QFile::copy(written + QStringLiteral("-journal"), chosen + QStringLiteral("-journal"));
            });
            auto w = Database::open(written);
            w->executeScript(u"VACUUM;");
        }
        QVERIFY(killed);
        // The commit shrinks the file: what it was about to cut holds rows.
        QVERIFY(QFileInfo(chosen).size() > QFileInfo(written).size() + 100 * 1024);
        const QByteArray file = test::fileHash(chosen);
        const QByteArray journal = test::fileHash(chosen + QStringLiteral("-journal"));

        const MergeResult r = merge();
        QVERIFY2(r.outcome == MergeOutcome::Completed, qPrintable(r.message.text));
        QCOMPARE(contents(target(), B1), expected);
        QCOMPARE(test::fileHash(chosen), file);
        QCOMPARE(test::fileHash(chosen + QStringLiteral("-journal")), journal);
        QCOMPARE(workFilesLeft(), QStringList());
    }

    // A chosen file in WAL mode at rest (no -wal: its last writer closed it) gets nothing made
    // beside it, whether the engine can read it without the key (a plain database) or not.
    void nothingIsMadeBesideTheChosenFile_data()
    {
        QTest::addColumn<bool>("plain");
        QTest::newRow("plain database in WAL mode") << true;
        QTest::newRow("encrypted database in WAL mode") << false;
    }

    void nothingIsMadeBesideTheChosenFile()
    {
        QFETCH(bool, plain);
        build(target(), QStringLiteral("local"));
        QTemporaryDir media;
        const QString chosen = media.filePath(QStringLiteral("rur_wal.bkp"));
        if (plain) {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(chosen).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                     nullptr),
                     SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "PRAGMA journal_mode = WAL; CREATE TABLE Orgao (CodigoOrgao TEXT); "
                                      "INSERT INTO Orgao VALUES ('0000000001');",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            QCOMPARE(sqlite3_close(db), SQLITE_OK);
        } else {
            {
                auto s = makeFile(chosen);
                build(*s, QStringLiteral("own backup"));
            }
            auto s = Database::open(chosen);
            QCOMPARE(s->query(u"PRAGMA journal_mode = WAL").first().at(0).toString(), QStringLiteral("wal"));
        }
        QCOMPARE(filesIn(media.path()), QStringList{QStringLiteral("rur_wal.bkp")});
        const QByteArray before = test::fileHash(chosen);

        const MergeResult r = p1000_Restaurar(chosen, {});
        QCOMPARE(r.outcome, plain ? MergeOutcome::Refused : MergeOutcome::Completed);
        QCOMPARE(filesIn(media.path()), QStringList{QStringLiteral("rur_wal.bkp")});
        QCOMPARE(test::fileHash(chosen), before);
        QCOMPARE(workFilesLeft(), QStringList());
    }

    // What a restore killed while it copied leaves goes at the next start with the other work
    // files: the first bytes read apart to learn the chosen file's length (with the journal they
    // undo), and the copy that keeps a damaged working file on its way to its name. The kept
    // damaged files stay.
    void killedCopiesLeaveNothingAtStartUp()
    {
        const QStringList work{QStringLiteral("rur_restaurar.mdb-inicio"), QStringLiteral("rur_restaurar.mdb-inicio.part"),
                               QStringLiteral("RUR_RESTAURAR.MDB-inicio-journal"),
                               QStringLiteral("rur_restaurar.mdb-inicio-journal.part"), QStringLiteral("Ver_Rur.mdb-inicio"),
                               QStringLiteral("rur_danificado.mdb.part"), QStringLiteral("rur_danificado_2.mdb.part")};
        const QStringList kept{QStringLiteral("rur_danificado.mdb"), QStringLiteral("rur_danificado.mdb-journal"),
                               QStringLiteral("rur_danificado_2.mdb"), QStringLiteral("rur.mdb-journal")};
        const QStringList installed = filesIn(m_folder->root());
        for (const QString &n : work + kept) {
            QFile f(m_folder->path(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(n.toUtf8());
        }
        removeLeftoverWorkFiles();
        QStringList expected = installed + kept;
        expected.sort();
        QStringList left = filesIn(m_folder->root());
        left.sort();
        QCOMPARE(left, expected);
    }

    // Bodies come with their worksheets only: a backup that holds bodies and no worksheet adds
    // none of them, and the working file keeps every row it had.
    void bodiesWithoutWorksheetsBringNothing()
    {
        build(target(), QStringLiteral("local"));
        {
            auto s = makeFile(source());
            body(*s, B1, QStringLiteral("PREFEITURA"));
            body(*s, QStringLiteral("0000000002"), QStringLiteral("CAMARA"));
            body(*s, QStringLiteral("0000000007"), QStringLiteral("AUTARQUIA"));
        }
        const QStringList before = allRows(target());
        const MergeResult r = merge();
        QVERIFY2(r.outcome == MergeOutcome::Completed, qPrintable(r.message.text));
        QCOMPARE(allRows(target()), before);
        QCOMPARE(count(target(), QStringLiteral("Orgao")), 1);
        QCOMPARE(workFilesLeft(), QStringList());
    }
};

QTEST_MAIN(TestRestoreCopy)
#include "tst_restorecopy.moc"
