#pragma once

// Rows for the delivery tests, written straight into the working database, and a way to read
// a delivery file back.

#include "common/database.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "delivery/core/deliveryfile.h"
#include "fixtures.h"
#include "rows.h"

#include <QVariant>

#include <memory>

namespace delfix {

using namespace velkor;
using test::Body;
using test::OtherBody;

inline void addSheet(const QString &body, qint32 code, const QString &kind, const QString &exercise,
                     const QVariant &post = {})
{
    test::insertRow("Planilhas", {{"CodigoOrgao", body}, {"CodigoPlanilha", code}, {"ModeloPlanilha", kind},
                                  {"Exercicio", exercise}, {"CargoFuncao", post}});
}

inline void addPerson(const QString &body, qint32 sheet, qint32 item, const QVariant &document,
                      const QString &name = QStringLiteral("PESSOA"))
{
    test::insertRow("Itens", {{"CodigoOrgao", body}, {"CodigoPlanilha", sheet}, {"CodigoItem", item},
                              {"OrdemClassificacao", item}, {"Nome", name}, {"NumeroDocumento", document}});
}

// The body of the tests, selected.
inline void selectBody(const QString &name = QStringLiteral("PREFEITURA DE TESTE"))
{
    test::addBody(Body, name);
    state().CodigoOrgaoAtual = Body;
    state().NomeOrgaoAtual = name;
}

inline QString deliveryPath()
{
    return ProgramFolder::path(QString::fromUtf16(delivery::DeliveryFileName));
}

inline QString workPath()
{
    return ProgramFolder::path(QString::fromUtf16(delivery::DeliveryWorkName));
}

inline std::unique_ptr<Database> openDelivery()
{
    return Database::open(deliveryPath());
}

// "kind/exercise" of each worksheet of a database, in the order they were written.
inline QStringList sheetsOf(Database &db)
{
    QStringList list;
    for (const Record r : db.query(u"SELECT ModeloPlanilha, Exercicio FROM Planilhas ORDER BY rowid"))
        list << r.text(u"ModeloPlanilha") + QLatin1Char('/') + r.text(u"Exercicio");
    return list;
}

}  // namespace delfix
