/*
 * Each helper writes rows through test::insertRow. addSheet fills Planilhas with a fixed
 * responsible, department and internal process, and Demissao always "SIM". addTermination fills
 * Itens with its dates passed through dateParam. addDeclaration combines both: a worksheet whose
 * post is Declaration, plus its placeholder item.
 */
#pragma once

// Termination worksheets and items written straight into the working database.

#include "common/dates.h"
#include "common/state.h"
#include "rows.h"

#include <QString>
#include <QVariant>

namespace tfix {

using namespace velkor;
using test::addBody;
using test::Body;
using test::count;
using test::failWrites;
using test::OtherBody;
using test::PisA;
using test::PisB;
using test::PisC;

// The post text that marks a worksheet as a declaration that no termination happened.
inline const QString Declaration = QStringLiteral("NÃO HOUVE BAIXA NESTE EXERCÍCIO");

inline void addSheet(const QString &body, qint32 code, const QString &kind, const QVariant &exercise,
                     const QVariant &post, const QString &number = QStringLiteral("01/2010"),
                     const QString &preparer = QStringLiteral("ANA"))
{
    test::insertRow("Planilhas", {{"CodigoOrgao", body}, {"CodigoPlanilha", code}, {"ModeloPlanilha", kind},
                                  {"Exercicio", exercise}, {"CargoFuncao", post}, {"NumeroConcursoSelecao", number},
                                  {"Elaborador", preparer}, {"Responsavel", QStringLiteral("BIA")},
                                  {"Demissao", QStringLiteral("SIM")}, {"Departamento", QStringLiteral("RH")},
                                  {"ProcessoInterno", QStringLiteral("PI-1")}});
}

inline void addTermination(const QString &body, qint32 sheet, qint32 item, const QString &name,
                           const QString &pis, const QString &end, const QString &start = {})
{
    // The start date defaults to an empty string, and dateParam converts it together with the end
    // date.
    test::insertRow("Itens", {{"CodigoOrgao", body}, {"CodigoPlanilha", sheet}, {"CodigoItem", item}, {"Nome", name},
                              {"NumeroDocumento", pis}, {"DataUm", dateParam(start)},
                              {"DataDemissao", dateParam(end)}, {"Observacao", QString()}});
}

// A declaration of no termination with its placeholder item.
inline void addDeclaration(const QString &body, qint32 code, const QString &kind, const QString &exercise)
{
    // The number is given as an empty string rather than the default "01/2010"; the preparer stays
    // "ANA".
    addSheet(body, code, kind, exercise, Declaration, QString());
    // The placeholder item has only its key columns set, with code 1.
    test::insertRow("Itens", {{"CodigoOrgao", body}, {"CodigoPlanilha", code}, {"CodigoItem", 1}});
}

}  // namespace tfix
