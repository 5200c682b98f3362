/*
 * Test helpers that insert rows straight into the Orgao, Planilhas, Itens and Apostilas tables of
 * the process-wide database from state(), and count the rows a table holds for one body and sheet.
 */
#pragma once

// Rows for worksheet tests, written straight into the working database of the process state.

#include "common/state.h"

#include <QString>
#include <QVariant>

namespace wsfix {

using namespace velkor;

inline const QString Body = QStringLiteral("0000000001");
inline const QString OtherBody = QStringLiteral("0000000002");

inline void addBody(const QString &code)
{
    // The name is "PREFEITURA " plus the code's last character, so Body gives "PREFEITURA 1" and
    // OtherBody gives "PREFEITURA 2".
    state().db().execute(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES (?, ?)",
                         {code, QString(QStringLiteral("PREFEITURA ") + code.right(1))});
}

inline void addWorksheet(const QString &body, qint32 code, const QString &kind, const QString &exercise,
                         const QString &elaborador = QStringLiteral("ANA"),
                         const QString &responsavel = QStringLiteral("BIA"), const QVariant &departamento = {},
                         const QVariant &processo = {})
{
    state().db().execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, "
                         u"Elaborador, Responsavel, Departamento, ProcessoInterno) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                         {body, code, kind, exercise, elaborador, responsavel, departamento, processo});
}

inline void addItemWithAmendment(const QString &body, qint32 sheet, qint32 item)
{
    Database &db = state().db();
    // The item code is also used as OrdemClassificacao, so the sort order follows the item codes.
    db.execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome) "
               u"VALUES (?, ?, ?, ?, ?)",
               {body, sheet, item, item, QStringLiteral("PESSOA")});
    // Each item gets exactly one amendment row with the same keys.
    db.execute(u"INSERT INTO Apostilas (CodigoOrgao, CodigoPlanilha, CodigoItem, DataApostilamento) VALUES (?, ?, ?, ?)",
               {body, sheet, item, QStringLiteral("2011-12-01")});
}

inline qint64 rowsOf(QStringView table, const QString &body, qint32 sheet)
{
    // The table name is pasted into the SQL text rather than bound, so it must name a table that
    // has both key columns.
    const ResultSet r = state().db().query(
        QString(u"SELECT count(*) AS n FROM " + table + u" WHERE CodigoOrgao = ? AND CodigoPlanilha = ?"),
        {body, sheet});
    // Reads the count through the "n" alias from the single result row.
    return r.first().number(u"n");
}

}  // namespace wsfix
