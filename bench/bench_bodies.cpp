// Start-up on the large file beside an empty one, and deleting the large body beside the same
// DELETEs run by hand with the program's connection settings and with the engine's default cache.
#include "benchservices.h"
#include "benchtimer.h"
#include "largedb.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "shell/MDIPrincipal.h"
#include "shell/core/bodies.h"
#include "shell/mainload.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace velkor;

namespace {

double startUp()
{
    return bench::bestSeconds([] {
        MDIPrincipal main;
        MDIForm_Load(&main);
        Finalizar();
    });
}

void deleteByHand(Database &db, const QString &body)
{
    Transaction t(db);
    for (const char16_t *table : {u"Apostilas", u"Itens", u"Planilhas", u"Orgao"})
        db.execute(QString(u"DELETE FROM " + QString::fromUtf16(table) + u" WHERE CodigoOrgao = ?"), {body});
    t.commit();
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::installUnattendedServices();
    QTemporaryDir dir;
    const QString folder = bench::prepareProgramFolder(dir.filePath(QStringLiteral("programa")));
    ProgramFolder::setRoot(folder);
    const QString working = QDir(folder).filePath(QStringLiteral("rur.mdb"));
    const QString generated = dir.filePath(QStringLiteral("grande.mdb"));
    const bench::LargeDb large = bench::generateLargeDatabase(generated);

    // Start-up (the splash's wait aside): the working file's checks and opening.
    QFile::copy(QDir(folder).filePath(QStringLiteral("Duv5.0.mdb")), working);
    {
        auto db = Database::open(working);
        db->execute(u"INSERT INTO Orgao VALUES ('0000000001', 'PREFEITURA')");
    }
    const double empty = startUp();
    QFile::remove(working);
    QFile::copy(generated, working);
    const double full = startUp();
    bench::printRatio(QStringLiteral("start-up, %1 items beside one body").arg(large.items), full, empty);

    // Deleting the large body, each run on a fresh copy of the file.
    auto fresh = [&] {
        QFile::remove(working);
        QFile::copy(generated, working);
        return Database::open(working);
    };
    auto timed = [&](const std::function<void(Database &)> &work, const char *pragma) {
        auto db = fresh();
        if (pragma)
            db->executeScript(QString::fromLatin1(pragma));
        return bench::bestSeconds([&] { work(*db); }, 1);
    };
    const double program = timed([&](Database &db) { excluirOrgao(db, large.body); }, nullptr);
    const double byHand = timed([&](Database &db) { deleteByHand(db, large.body); }, nullptr);
    const double smallCache = timed([&](Database &db) { deleteByHand(db, large.body); }, "PRAGMA cache_size = -2000;");
    bench::printRatio(QStringLiteral("delete the body of %1 items").arg(large.items), program, byHand);
    bench::printRatio(QStringLiteral("  the same beside the engine's default 2 MB cache"), program, smallCache);
    return 0;
}
