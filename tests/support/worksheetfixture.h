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
    test::insertRow("Planilhas", {{"CodigoOrgao", body}, {"CodigoPlanilha", code}, {"ModeloPlanilha", kind},
                                  {"Exercicio", exercise}, {"Elaborador", elaborador}, {"Responsavel", responsavel},
                                  {"Departamento", departamento}, {"ProcessoInterno", processo}});
}

inline void addItemWithAmendment(const QString &body, qint32 sheet, qint32 item)
{
    test::insertRow("Itens", {{"CodigoOrgao", body}, {"CodigoPlanilha", sheet}, {"CodigoItem", item},
                              {"OrdemClassificacao", item}, {"Nome", QStringLiteral("PESSOA")}});
    test::addAmendment(state().db(), body, sheet, item, QStringLiteral("2011-12-01"));
}

}  // namespace wsfix

namespace velkor::test {

// An item of a benefit worksheet; its act and amendment dates as "dd/mm/yyyy".
inline void addItem(const QString &body, qint32 worksheet, qint32 code, qint64 order, const QString &name,
                    const QString &pis, const QString &act = {}, const QStringList &amendments = {})
{
    const QString none;
    insertRow("Itens", {{"CodigoOrgao", body}, {"CodigoPlanilha", worksheet}, {"CodigoItem", code},
                        {"OrdemClassificacao", order}, {"Nome", name}, {"NumeroDocumento", pis},
                        {"DataUm", dateParam(act)}, {"FundamentoLegal", none}, {"Processo", none},
                        {"NumeroRegistro", none}, {"AnoRegistro", none}, {"Observacao", none},
                        {"Beneficiario", none}, {"OutrosBeneficiarios", none}});
    for (const QString &d : amendments)
        addAmendment(state().db(), body, worksheet, code, dateParam(d));
}

inline int countRows(QStringView sql, const QVariantList &params = {})
{
    return int(count(sql, params));
}

}  // namespace velkor::test
