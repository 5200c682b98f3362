// Start-up on the large file beside a file with one body, and the deletion of the large body: by
// the program's own deletion and from the register window (question, deletion, list refilled),
// each beside the same rows deleted by the engine alone. Program and baseline run alternately on
// fresh copies of the file; the medians and spreads are printed.
#include "benchservices.h"
#include "benchtimer.h"
#include "largedb.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "shell/FrmOrgaoNovo.h"
#include "shell/MDIPrincipal.h"
#include "shell/core/bodies.h"
#include "shell/mainload.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <cstdlib>

using namespace velkor;

namespace {

void startUp(const QString &folder)
{
    ProgramFolder::setRoot(folder);
    MDIPrincipal main;
    if (MDIForm_Load(&main) != LoadResult::Completed) {
        std::printf("the start-up failed in %s\n", qPrintable(folder));
        std::exit(1);
    }
    Finalizar();
}

void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::printf("engine: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The body's rows deleted by the engine alone, on a connection the program opened (same key and
// settings): its own statements in one transaction, nothing of the program's layer between.
void deleteByEngine(sqlite3 *db, const QString &body)
{
    const QByteArray code = body.toUtf8();
    check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    for (const char *sql : {"DELETE FROM Apostilas WHERE CodigoOrgao = ?", "DELETE FROM Itens WHERE CodigoOrgao = ?",
                            "DELETE FROM Planilhas WHERE CodigoOrgao = ?", "DELETE FROM Orgao WHERE CodigoOrgao = ?"}) {
        sqlite3_stmt *st = nullptr;
        check(db, sqlite3_prepare_v2(db, sql, -1, &st, nullptr));
        check(db, sqlite3_bind_text(st, 1, code.constData(), int(code.size()), SQLITE_STATIC));
        check(db, sqlite3_step(st));
        sqlite3_finalize(st);
    }
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
}

// The register window's list read by the engine alone: every body's name and code.
void readBodiesByEngine(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    check(db, sqlite3_prepare_v2(db, "SELECT * FROM Orgao ORDER BY rowid", -1, &st, nullptr));
    QStringList rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)))
                    + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
}

qint64 rowsOf(Database &db, const QString &body)
{
    qint64 n = 0;
    for (const char16_t *table : {u"Apostilas", u"Itens", u"Planilhas", u"Orgao"})
        n += db.query(QString(u"SELECT count(*) FROM " + QString::fromUtf16(table) + u" WHERE CodigoOrgao = ?"), {body})
                 .first()
                 .at(0)
                 .toLongLong();
    return n;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::installUnattendedServices();
    QTemporaryDir dir;
    const QString folder = bench::prepareProgramFolder(dir.filePath(QStringLiteral("programa")));
    const QString small = bench::prepareProgramFolder(dir.filePath(QStringLiteral("pequeno")));
    const QString working = QDir(folder).filePath(QStringLiteral("rur.mdb"));
    const QString generated = dir.filePath(QStringLiteral("grande.mdb"));
    const bench::LargeDb large = bench::generateLargeDatabase(generated);

    // Start-up (the splash's wait aside): the working file's checks and opening.
    QFile::copy(QDir(small).filePath(QStringLiteral("Duv5.0.mdb")), QDir(small).filePath(QStringLiteral("rur.mdb")));
    {
        auto db = Database::open(QDir(small).filePath(QStringLiteral("rur.mdb")));
        db->execute(u"INSERT INTO Orgao VALUES ('0000000001', 'PREFEITURA')");
    }
    QFile::copy(generated, working);
    auto [p, b] = bench::alternate([&] { startUp(folder); }, [&] { startUp(small); });
    bench::printComparison(QStringLiteral("start-up, %1 items beside one body").arg(large.items), p, b, 1.2);
    ProgramFolder::setRoot(folder);

    // Each deletion runs on a fresh copy of the large file, opened untimed as the program opens it.
    Module1 &s = state();
    auto fresh = [&] {
        s.BancoDados.reset();
        QFile::remove(working);
        QFile::copy(generated, working);
        openWorkingDatabase();
    };
    fresh();
    const qint64 rows = rowsOf(s.db(), large.body);
    excluirOrgao(s.db(), large.body);
    if (rowsOf(s.db(), large.body) != 0) {
        std::printf("the program's deletion left rows of the body\n");
        return 1;
    }
    fresh();
    deleteByEngine(s.db().handle(), large.body);
    if (rowsOf(s.db(), large.body) != 0) {
        std::printf("the engine's deletion left rows of the body\n");
        return 1;
    }
    std::tie(p, b) = bench::alternate([&] { excluirOrgao(s.db(), large.body); },
                                      [&] { deleteByEngine(s.db().handle(), large.body); }, 5, fresh);
    bench::printComparison(QStringLiteral("delete the large body (%1 rows in four tables)").arg(rows), p, b, 1.3);

    // The register window: the body's row current, Excluir pressed; OK asks, deletes and fills
    // the list again (the unattended services answer OK).
    std::unique_ptr<FrmOrgaoNovo> window;
    auto freshWindow = [&] {
        window.reset();
        fresh();
        window = std::make_unique<FrmOrgaoNovo>();
        auto *list = window->findChild<QListWidget *>();
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text().startsWith(large.bodyName + u' '))
                list->setCurrentRow(i);
        }
        window->findChild<QPushButton *>(QStringLiteral("CmdExcluir"))->click();
    };
    auto bodiesListed = [&] { return window->findChild<QListWidget *>()->count(); };
    freshWindow();
    const int before = bodiesListed();
    window->findChild<QPushButton *>(QStringLiteral("CmdOK"))->click();
    if (bodiesListed() != before - 1 || rowsOf(s.db(), large.body) != 0) {
        std::printf("the register window did not delete the body\n");
        return 1;
    }
    std::tie(p, b) = bench::alternate([&] { window->findChild<QPushButton *>(QStringLiteral("CmdOK"))->click(); },
                                      [&] {
                                          deleteByEngine(s.db().handle(), large.body);
                                          readBodiesByEngine(s.db().handle());
                                      },
                                      5, freshWindow);
    bench::printComparison(QStringLiteral("  from the register window, list refilled"), p, b, 1.3);
    window.reset();
    s.BancoDados.reset();
    return 0;
}
