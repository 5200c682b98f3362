// Writes the empty, encrypted template database from the schema.
#include "common/database.h"
#include "common/safefile.h"
#include "common/schema.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_template OUTPUT\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString temp = out + QStringLiteral(".new");
    // A .new file left behind is removed so Create starts from no file.
    QFile::remove(temp);
    try {
        {
            auto db = velkor::Database::open(temp, velkor::Database::OpenMode::Create);
            velkor::createSchema(*db);
            if (db->integrityCheck() != QLatin1String("ok"))
                throw velkor::DbError(velkor::err::Corrupt, QStringLiteral("integrity check failed"));
        }
        // replaceFile reports failure as a nonempty message, turned here into a path error.
        const QString e = velkor::replaceFile(temp, out);
        if (!e.isEmpty())
            throw velkor::DbError(velkor::err::PathAccess, e);
    } catch (const velkor::DbError &e) {
        // On any DbError the partial file is deleted and the code and description printed; exit
        // code 1, while wrong usage gives 2.
        QFile::remove(temp);
        std::fprintf(stderr, "make_template: %d %s\n", e.code(), qPrintable(e.description()));
        return 1;
    }
    return 0;
}
