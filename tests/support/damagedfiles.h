#pragma once

// Working files damaged where the start-up's probe does not look, and the backup that recovers
// them; shared by the suites of the way out.

#include "common/database.h"
#include "common/dbcheck.h"
#include "common/state.h"
#include "fixtures.h"
#include "toolfixture.h"

#include <QFile>
#include <QString>

namespace toolfix {

// Rows of a table that fill a page each, written last so that the file's last pages are the
// table's leaves: Itens (items of worksheet 1), Planilhas (worksheets of kind 1 from 1901 on) or
// Orgao (bodies from code 101 on).
inline void pageSizedRows(Database &db, const QString &table, int count)
{
    if (table == u"Itens") {
        db.execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, DataUm, "
                   u"Observacao) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   u"SELECT ?, 1, 100 + i, i, 'PESSOA ' || i, '2010-03-04', substr(hex(zeroblob(400)), 1, 700) FROM n",
                   {count, test::Body});
    } else if (table == u"Orgao") {
        db.execute(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                   u"FROM n WHERE i < ?) SELECT printf('%010d', 100 + i), 'ORGAO ' || i || ' ' || substr(hex(zeroblob(400)), 1, 700) FROM n",
                   {count});
    } else {
        db.execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, Elaborador, Demissao) "
                   u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   u"SELECT ?, 100 + i, '1', CAST(1900 + i AS TEXT), substr(hex(zeroblob(400)), 1, 700), 'NAO' FROM n",
                   {count, test::Body});
    }
}

// Tears a leaf of the table that the start-up's probe does not read: from the file's last page
// back, the first page whose tearing leaves the probe reading the file while a whole read of the
// table's rows fails. True when one was found; the file is then so damaged (else as it was). Nothing may
// hold the file open.
inline bool tearALaterLeaf(const QString &path, const QString &table)
{
    QByteArray sound;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        sound = f.readAll();
    }
    auto put = [&path](const QByteArray &bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    const qint64 pages = sound.size() / 1024;
    bool torn = false;
    for (qint64 page = pages; page > pages - 8 && page > 1 && !torn; --page) {
        if (!put(sound) || !test::damagePage(path, page))
            return false;
        try {
            probeDatabase(path);
        } catch (const DbError &) {
            continue;
        }
        try {
            // Every row read: a count alone is answered without the leaves.
            const QString column = table == u"Itens"   ? QStringLiteral("Observacao")
                                   : table == u"Orgao" ? QStringLiteral("NomeOrgao")
                                                       : QStringLiteral("Elaborador");
            Database::open(path, Database::OpenMode::ReadOnly)
                ->query(QString(QStringLiteral("SELECT sum(length(") + column + QStringLiteral(")) FROM ") + table
                                + QStringLiteral(" NOT INDEXED")));
        } catch (const DbError &e) {
            torn = e.code() == err::Corrupt;
        }
    }
    // The reads above met the damage on the working file's path: the program has met nothing yet.
    state().BancoDanificado = false;
    state().DanoPorAvisar = false;
    return torn || !put(sound);
}

// Two indexes of Itens exchange their root pages: every page stays sound and each index still
// holds entries, so the probe sees nothing, while the whole check finds them wrong.
inline bool exchangeItemIndexRoots(const QString &path)
{
    {
        auto db = Database::open(path);
        db->executeScript(u"CREATE TEMP TABLE Raizes AS SELECT name, rootpage FROM sqlite_master "
                          u"WHERE name IN ('IxItensNome', 'IxItensDocumento');"
                          u"PRAGMA writable_schema = ON;"
                          u"UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM Raizes WHERE Raizes.name <> "
                          u"sqlite_master.name) WHERE name IN ('IxItensNome', 'IxItensDocumento');"
                          u"PRAGMA writable_schema = OFF;");
    }
    try {
        probeDatabase(path);
    } catch (const DbError &) {
        return false;
    }
    return Database::open(path, Database::OpenMode::ReadOnly)->integrityCheck() != QLatin1String("ok");
}

// A backup of the body: retirement worksheets of 2010 (two items, one amendment date) and 2012
// (one item); its contents as contents() gives them.
inline void writeGoodBackup(const QString &path)
{
    auto db = makeFile(path);
    body(*db, test::Body, QStringLiteral("PREFEITURA"));
    sheet(*db, test::Body, 1, QStringLiteral("1"), QStringLiteral("2010"));
    item(*db, test::Body, 1, 1, QStringLiteral("ANA"), QStringLiteral("2011-05-05"));
    item(*db, test::Body, 1, 2, QStringLiteral("BIA"));
    sheet(*db, test::Body, 2, QStringLiteral("1"), QStringLiteral("2012"));
    item(*db, test::Body, 2, 1, QStringLiteral("CIA"));
}
inline const QStringList GoodBackupContents{QStringLiteral("1|2010||||1,2"), QStringLiteral("1|2012||||1")};

// What the closing message of a restore into a new working file says, the damaged file kept at
// `kept`.
inline QString restoredIntoANewFile(const QString &kept)
{
    return QStringLiteral("Cópia de Segurança restaurada com sucesso!\n\nO banco de dados danificado foi guardado como \"")
           + QDir::toNativeSeparators(kept) + QStringLiteral("\"; o novo banco de dados tem somente as informações desta cópia.");
}

}  // namespace toolfix
