#pragma once

// Database files for the backup and restore tests: made from the built template, filled row by
// row, and described as text so whole sets of worksheets compare at once.

#include "common/database.h"
#include "fixtures.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace toolfix {

using namespace velkor;

// Texts of a data table, written as plain literals.
inline QStringList strs(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *s : list)
        out << QString::fromUtf8(s);
    return out;
}

// Clicks a window's button found by its name.
inline void click(QWidget *window, const char *name)
{
    QTest::mouseClick(window->findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
}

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
    db.execute(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES (?, ?)", {code, name});
}

// A worksheet; tag goes into Elaborador to tell worksheets with one key apart.
inline void sheet(Database &db, const QString &bodyCode, int code, const QString &kind, const QString &exercise,
                  const QVariant &cargo = {}, const QVariant &numero = {}, const QString &tag = QString())
{
    db.execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, CargoFuncao, "
               u"NumeroConcursoSelecao, Elaborador, Demissao) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {bodyCode, code, kind, exercise, cargo, numero, tag, QStringLiteral("NAO")});
}

inline void item(Database &db, const QString &bodyCode, int sheetCode, int code, const QString &name = QStringLiteral("PESSOA"),
                 const QVariant &amendment = {})
{
    db.execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, DataUm) "
               u"VALUES (?, ?, ?, ?, ?, ?)",
               {bodyCode, sheetCode, code, code * 10, name, QStringLiteral("2010-03-04")});
    if (!amendment.isNull()) {
        db.execute(u"INSERT INTO Apostilas (CodigoOrgao, CodigoPlanilha, CodigoItem, DataApostilamento) "
                   u"VALUES (?, ?, ?, ?)",
                   {bodyCode, sheetCode, code, amendment});
    }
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

inline qint64 count(Database &db, const QString &table)
{
    return db.query(QString(QStringLiteral("SELECT count(*) AS n FROM ") + table)).first().number(u"n");
}

}  // namespace toolfix
