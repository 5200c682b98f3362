/*
 * Inserts worksheets, items and amendment dates straight into the working database through
 * state().db() and the row helpers, without going through the program's windows. The wsfix
 * functions fill Planilhas, Itens and Apostilas with fixed defaults for names and people.
 * addManyItems builds a large worksheet with recursive SQL in two statements. The velkor::test
 * addItem fills the optional text columns and converts its dates with dateParam, and countRows
 * narrows the count helper's result to int.
 */
#pragma once

// Worksheets, items and their amendment dates written straight into the working database.

#include "common/dates.h"
#include "common/state.h"
#include "rows.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace wsfix {

using namespace velkor;
using test::addBody;
using test::Body;
using test::OtherBody;
using test::rowsOf;

inline void addWorksheet(const QString &body, qint32 code, const QString &kind, const QString &exercise,
                         const QString &elaborador = QStringLiteral("ANA"),
                         const QString &responsavel = QStringLiteral("BIA"), const QVariant &departamento = {},
                         const QVariant &processo = {})
{
    // Departamento and ProcessoInterno are bound as default-constructed QVariants unless the
    // caller gives values.
    test::insertRow("Planilhas", {{"CodigoOrgao", body}, {"CodigoPlanilha", code}, {"ModeloPlanilha", kind},
                                  {"Exercicio", exercise}, {"Elaborador", elaborador}, {"Responsavel", responsavel},
                                  {"Departamento", departamento}, {"ProcessoInterno", processo}});
}

inline void addItemWithAmendment(const QString &body, qint32 sheet, qint32 item)
{
    // OrdemClassificacao is set to the item code, so items sort in code order.
    test::insertRow("Itens", {{"CodigoOrgao", body}, {"CodigoPlanilha", sheet}, {"CodigoItem", item},
                              {"OrdemClassificacao", item}, {"Nome", QStringLiteral("PESSOA")}});
    // The amendment date is passed already in ISO form, unlike addItem, which converts dd/mm/yyyy
    // with dateParam.
    test::addAmendment(state().db(), body, sheet, item, QStringLiteral("2011-12-01"));
}

// `count` items numbered from 1, every `datedEvery`th with one amendment date (none when 0), in
// two statements: a worksheet large enough for the slow paths without a slow fixture.
inline void addManyItems(const QString &body, qint32 sheet, int count, int datedEvery = 0)
{
    Database &db = state().db();
    // The recursive query counts x from 1 up to count: count 3 gives items 1, 2 and 3 named PESSOA
    // 1 to PESSOA 3. A count below 1 still yields the seed row, item 1.
    db.execute(u"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?3) "
               u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome) "
               u"SELECT ?1, ?2, x, x, 'PESSOA ' || x FROM n",
               {body, sheet, count});
    // Zero or a negative value adds no amendment dates at all.
    if (datedEvery > 0) {
        // Items whose code is a multiple of datedEvery get the date: with 10 items and datedEvery
        // 3, these are items 3, 6 and 9.
        db.execute(u"INSERT INTO Apostilas (CodigoOrgao, CodigoPlanilha, CodigoItem, DataApostilamento) "
                   u"SELECT CodigoOrgao, CodigoPlanilha, CodigoItem, '2011-12-01' FROM Itens "
                   u"WHERE CodigoOrgao = ?1 AND CodigoPlanilha = ?2 AND CodigoItem % ?3 = 0",
                   {body, sheet, datedEvery});
    }
}

}  // namespace wsfix

namespace velkor::test {

// An item of a benefit worksheet; its act and amendment dates as "dd/mm/yyyy".
inline void addItem(const QString &body, qint32 worksheet, qint32 code, qint64 order, const QString &name,
                    const QString &pis, const QString &act = {}, const QStringList &amendments = {})
{
    const QString none;
    // One default-constructed QString is bound to every optional text column below.
    insertRow("Itens", {{"CodigoOrgao", body}, {"CodigoPlanilha", worksheet}, {"CodigoItem", code},
                        {"OrdemClassificacao", order}, {"Nome", name}, {"NumeroDocumento", pis},
                        {"DataUm", dateParam(act)}, {"FundamentoLegal", none}, {"Processo", none},
                        {"NumeroRegistro", none}, {"AnoRegistro", none}, {"Observacao", none},
                        {"Beneficiario", none}, {"OutrosBeneficiarios", none}});
    // Each entry becomes its own amendment row, converted from dd/mm/yyyy by dateParam before it
    // is stored.
    for (const QString &d : amendments)
        addAmendment(state().db(), body, worksheet, code, dateParam(d));
}

inline int countRows(QStringView sql, const QVariantList &params = {})
{
    // The count helper's result is narrowed to int for comparison with plain integer expectations.
    return int(count(sql, params));
}

}  // namespace velkor::test
