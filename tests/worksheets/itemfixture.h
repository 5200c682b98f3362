/*
 * Writes test rows straight into the working database held by the global state and counts rows
 * with a caller's query. addItem stores one item under its body, worksheet and item code, then one
 * amendment row per date under the same key. Both functions use state().db(), so the state must be
 * open before either is called.
 */
#pragma once

#include "common/database.h"
#include "common/dates.h"
#include "common/state.h"
#include "worksheetfixture.h"

#include <QString>
#include <QStringList>

// Items with their amendment dates written straight into the working database; bodies and
// worksheets come from wsfix.
namespace velkor::test {

// Text columns that are not parameters are written as empty strings, not NULL; act defaults to
// empty and goes through dateParam like each amendment date.
inline void addItem(const QString &body, qint32 worksheet, qint32 code, qint64 order, const QString &name,
                    const QString &pis, const QString &act = {}, const QStringList &amendments = {})
{
    Database &db = state().db();
    db.execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, "
               u"NumeroDocumento, DataUm, FundamentoLegal, Processo, NumeroRegistro, AnoRegistro, Observacao, "
               u"Beneficiario, OutrosBeneficiarios) VALUES (?, ?, ?, ?, ?, ?, ?, '', '', '', '', '', '', '')",
               {body, worksheet, code, order, name, pis, dateParam(act)});
    // Each date becomes its own Apostilas row, so a repeated date gives repeated rows.
    for (const QString &d : amendments)
        db.execute(u"INSERT INTO Apostilas (CodigoOrgao, CodigoPlanilha, CodigoItem, DataApostilamento) "
                   u"VALUES (?, ?, ?, ?)",
                   {body, worksheet, code, dateParam(d)});
}

// Reads column n of the first result row, so the query must alias its count as n, as in SELECT
// count(*) AS n.
inline int countRows(QStringView sql, const QVariantList &params = {})
{
    return int(state().db().query(sql, params).first().number(u"n"));
}

}  // namespace velkor::test
