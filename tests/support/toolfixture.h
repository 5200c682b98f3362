#pragma once

// Database files for the backup and restore tests: made from the built template, filled row by
// row, and described as text so whole sets of worksheets compare at once.

#include "common/database.h"
#include "fixtures.h"
#include "rows.h"
#include "scripted.h"
#include "windows.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace toolfix {

using namespace velkor;

using test::strs;
using test::click;

// A fresh file in the current shape at path.
inline std::unique_ptr<Database> makeFile(const QString &path)
{
    QFile::remove(path);
    QFile::copy(test::builtProgramFolder() + QStringLiteral("/Duv5.0.mdb"), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return Database::open(path);
}

inline void body(Database &db, const QString &code, const QString &name)
{
    test::addBody(db, code, name);
}

// A worksheet; tag goes into Elaborador to tell worksheets with one key apart.
inline void sheet(Database &db, const QString &bodyCode, int code, const QString &kind, const QString &exercise,
                  const QVariant &cargo = {}, const QVariant &numero = {}, const QString &tag = QString())
{
    test::insertRow(db, "Planilhas",
                    {{"CodigoOrgao", bodyCode}, {"CodigoPlanilha", code}, {"ModeloPlanilha", kind},
                     {"Exercicio", exercise}, {"CargoFuncao", cargo}, {"NumeroConcursoSelecao", numero},
                     {"Elaborador", tag}, {"Demissao", QStringLiteral("NAO")}});
}

// Items 1 to count of the worksheet, in one statement: as many as a test of size needs.
inline void items(Database &db, const QString &bodyCode, int sheetCode, int count)
{
    db.execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, DataUm) "
               u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
               u"SELECT ?, ?, i, i, 'PESSOA ' || i, '2010-03-04' FROM n",
               {count, bodyCode, sheetCode});
}

inline void item(Database &db, const QString &bodyCode, int sheetCode, int code, const QString &name = QStringLiteral("PESSOA"),
                 const QVariant &amendment = {})
{
    test::insertRow(db, "Itens", {{"CodigoOrgao", bodyCode}, {"CodigoPlanilha", sheetCode}, {"CodigoItem", code},
                                  {"OrdemClassificacao", code * 10}, {"Nome", name},
                                  {"DataUm", QStringLiteral("2010-03-04")}});
    if (!amendment.isNull())
        test::addAmendment(db, bodyCode, sheetCode, code, amendment);
}

// The body's worksheets as "code|kind|exercise|cargo|numero|tag|items", items as "1,3".
inline QStringList sheets(Database &db, const QString &bodyCode)
{
    QStringList out;
    const ResultSet r = db.query(
        u"SELECT P.*, (SELECT group_concat(CodigoItem) FROM (SELECT CodigoItem FROM Itens I WHERE "
        u"I.CodigoOrgao = P.CodigoOrgao AND I.CodigoPlanilha = P.CodigoPlanilha ORDER BY CodigoItem)) AS Its "
        u"FROM Planilhas P WHERE CodigoOrgao = ? ORDER BY CodigoPlanilha",
        {bodyCode});
    for (const Record p : r) {
        out << QStringList{p.text(u"CodigoPlanilha"), p.text(u"ModeloPlanilha"), p.text(u"Exercicio"),
                           p.text(u"CargoFuncao"), p.text(u"NumeroConcursoSelecao"), p.text(u"Elaborador"),
                           p.text(u"Its")}
                   .join(QLatin1Char('|'));
    }
    return out;
}

// The same without the codes, sorted: what a set of worksheets holds whatever their numbering.
inline QStringList contents(Database &db, const QString &bodyCode)
{
    QStringList out;
    for (const QString &s : sheets(db, bodyCode))
        out << s.section(QLatin1Char('|'), 1);
    out.sort();
    return out;
}

// Every row of the four tables, every column, in a fixed order: equal lists mean equal tables.
inline QStringList allRows(Database &db)
{
    QStringList out;
    for (const char *table : {"Orgao", "Planilhas", "Itens", "Apostilas"}) {
        const ResultSet r = db.query(QString(QStringLiteral("SELECT * FROM ") + QLatin1String(table)));
        for (int i = 0; i < r.size(); ++i) {
            QStringList values{QLatin1String(table)};
            for (const QVariant &v : r.rowValues(i))
                values << (v.isNull() ? QStringLiteral("<null>") : v.toString() + u':' + QLatin1String(v.typeName()));
            out << values.join(QLatin1Char('|'));
        }
    }
    out.sort();
    return out;
}

// The root page of a table or index of a database file.
inline qint64 rootPage(const QString &path, const QString &name)
{
    return Database::open(path)->query(u"SELECT rootpage FROM sqlite_master WHERE name = ?", {name}).first().at(0).toLongLong();
}

// A file torn as a copy taken while another program wrote it can be: the page of Planilhas is
// unreadable (quick_check fails), the other tables still read.
inline bool tearWorksheets(const QString &path)
{
    return test::damagePage(path, rootPage(path, QStringLiteral("Planilhas")));
}

// The index of the items' key loses the entries of every item but those `kept` (a condition on
// Itens), as a copy taken while another program wrote can: every page stays sound and quick_check
// says ok, while integrity_check finds "row … missing from index …". Made by giving the index the
// root page of an index that holds only the kept entries.
inline void loseItemIndexEntries(const QString &path, const QString &kept)
{
    {
        auto db = Database::open(path);
        db->executeScript(QString(QStringLiteral(
            "CREATE TABLE Parte (CodigoOrgao TEXT NOT NULL, CodigoPlanilha INTEGER NOT NULL, CodigoItem INTEGER NOT NULL, "
            "PRIMARY KEY (CodigoOrgao, CodigoPlanilha, CodigoItem));"
            "INSERT INTO Parte (rowid, CodigoOrgao, CodigoPlanilha, CodigoItem) "
            "SELECT rowid, CodigoOrgao, CodigoPlanilha, CodigoItem FROM Itens WHERE ") + kept + QStringLiteral(";"
            "CREATE TEMP TABLE Raizes AS SELECT name, rootpage FROM sqlite_master "
            "WHERE name IN ('sqlite_autoindex_Itens_1', 'sqlite_autoindex_Parte_1');"
            "PRAGMA writable_schema = ON;"
            "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM Raizes WHERE Raizes.name <> sqlite_master.name) "
            "WHERE name IN ('sqlite_autoindex_Itens_1', 'sqlite_autoindex_Parte_1');"
            "PRAGMA writable_schema = OFF;")));
    }
    // Read anew, the schema takes the full index as Parte's: it goes with the table.
    Database::open(path)->executeScript(u"DROP TABLE Parte;");
}

// Gives the table or index `name` of a database file the root page of `empty`, a table or index
// that `make` creates empty beside a table Vazia, and `empty` the root page `name` had. Read anew,
// the schema gives what `name` held to Vazia, which goes with it: every page stays sound. The file
// is returned open.
inline std::unique_ptr<Database> emptyTree(const QString &path, const QString &name, QStringView make, const QString &empty)
{
    {
        auto db = Database::open(path);
        db->executeScript(QString(make.toString() + QStringLiteral("CREATE TEMP TABLE Raizes (name TEXT, rootpage INTEGER);")));
        db->execute(u"INSERT INTO Raizes SELECT name, rootpage FROM sqlite_master WHERE name IN (?, ?)", {name, empty});
        db->executeScript(u"PRAGMA writable_schema = ON;");
        db->execute(u"UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM Raizes WHERE Raizes.name <> "
                    u"sqlite_master.name) WHERE name IN (?, ?)",
                    {name, empty});
        db->executeScript(u"PRAGMA writable_schema = OFF;");
    }
    auto db = Database::open(path);
    db->executeScript(u"DROP TABLE Vazia;");
    return db;
}

// An index of a database file loses every entry while its table keeps its rows: quick_check says
// ok, integrity_check finds "row … missing from index …"; true when the file is so.
inline bool emptyIndex(const QString &path, const QString &index)
{
    auto db = emptyTree(path, index, u"CREATE TABLE Vazia (x); CREATE INDEX IxVazia ON Vazia (x);", QStringLiteral("IxVazia"));
    return db->query(u"PRAGMA quick_check").first().at(0).toString() == QLatin1String("ok")
        && db->integrityCheck().contains(QStringLiteral("missing from index ") + index);
}

// A table of a database file loses every row while its indexes keep their entries: quick_check
// says ok, integrity_check finds "wrong # of entries in index …"; true when the file is so.
inline bool emptyTable(const QString &path, const QString &table)
{
    auto db = emptyTree(path, table, u"CREATE TABLE Vazia (x);", QStringLiteral("Vazia"));
    return db->query(u"PRAGMA quick_check").first().at(0).toString() == QLatin1String("ok")
        && db->integrityCheck().contains(QStringLiteral("wrong # of entries in index "))
        && db->query(QString(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" NOT INDEXED LIMIT 1"))).isEmpty();
}

// Every index of Planilhas and Itens in the program's files (the template's), the keys' own
// included.
inline QStringList sheetAndItemIndexes()
{
    auto db = Database::open(test::builtProgramFolder() + QStringLiteral("/Duv5.0.mdb"), Database::OpenMode::ReadOnly);
    QStringList names;
    for (const Record r : db->query(u"SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name IN "
                                    u"('Planilhas', 'Itens') ORDER BY tbl_name DESC, name"))
        names << r.text(u"name");
    return names;
}

// The notice the restore window shows as it opens.
inline const QString RestoreNotice = QStringLiteral(
    "Atenção:\nAs informações já cadastradas serão substituídas pelas informações da Restauração, caso sejam do "
    "mesmo:\n- Exercício (para Aposentadorias); \n- Exercício, Cargo/Função e Número de Concurso/Seleção (para "
    "Baixas); e\n- Exercício, Cargo/Função e Número de Concurso/Seleção (para Admissões)");

// The restore's notice while the working file rur is damaged: a new working file with the
// copy's worksheets only, the damaged one kept as keptAs.
inline QString damagedRestoreNotice(const QString &rur, const QString &keptAs)
{
    return QStringLiteral("Atenção:\nO banco de dados \"") + QDir::toNativeSeparators(rur)
           + QStringLiteral("\" está danificado.\nA restauração criará um novo banco de dados somente com as planilhas da "
                            "cópia escolhida; o que foi cadastrado depois dessa cópia não estará nele.\nO banco de dados "
                            "danificado será guardado, sem alteração, como \"")
           + QDir::toNativeSeparators(keptAs) + QStringLiteral("\".");
}

// In the restore window w: the file chosen through the file dialog, and restored.
inline void restoreChosen(test::ScriptedServices &services, QWidget *w, const QString &path)
{
    services.files.answers << path;
    click(w, "CmdProcurar");
    click(w, "CmdRestaura");
}

inline qint64 count(Database &db, const QString &table)
{
    return test::count(db, QString(QStringLiteral("SELECT count(*) FROM ") + table));
}

}  // namespace toolfix
