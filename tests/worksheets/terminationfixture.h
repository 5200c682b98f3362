/*
 * Test helpers that write worksheet rows (Planilhas) and item rows (Itens) straight into the
 * shared state's database, count query results, and make writes to a table fail. addDeclaration
 * builds on addSheet: it writes a sheet whose post is the declaration text and whose number is
 * empty, then one item with only its keys.
 */
#pragma once

// Termination worksheets and items written straight into the working database.

#include "common/database.h"
#include "common/dates.h"
#include "common/state.h"
#include "worksheetfixture.h"

#include <QString>
#include <QVariant>

namespace tfix {

using namespace velkor;

inline const QString Body = QStringLiteral("0000000001");
inline const QString OtherBody = QStringLiteral("0000000002");
inline const QString Declaration = QStringLiteral("NÃO HOUVE BAIXA NESTE EXERCÍCIO");

// Valid PIS/PASEP numbers (check digit of weights 3,2,9,8,7,6,5,4,3,2).
inline const QString PisA = QStringLiteral("10000000008");
inline const QString PisB = QStringLiteral("10000000016");
inline const QString PisC = QStringLiteral("10000000024");

using wsfix::addBody;

// Responsible, dismissal flag, department and internal process are fixed literals in the SQL.
// Exercise and post are QVariants, so a caller can pass a null.
inline void addSheet(const QString &body, qint32 code, const QString &kind, const QVariant &exercise,
                     const QVariant &post, const QString &number = QStringLiteral("01/2010"),
                     const QString &preparer = QStringLiteral("ANA"))
{
    state().db().execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, CargoFuncao, "
                         u"NumeroConcursoSelecao, Elaborador, Responsavel, Demissao, Departamento, ProcessoInterno) "
                         u"VALUES (?, ?, ?, ?, ?, ?, ?, 'BIA', 'SIM', 'RH', 'PI-1')",
                         {body, code, kind, exercise, post, number, preparer});
}

inline void addTermination(const QString &body, qint32 sheet, qint32 item, const QString &name,
                           const QString &pis, const QString &end, const QString &start = {})
{
    // Both dates go through dateParam. The start defaults to an empty string. The observation is
    // always stored as an empty string.
    state().db().execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, Nome, NumeroDocumento, DataUm, "
                         u"DataDemissao, Observacao) VALUES (?, ?, ?, ?, ?, ?, ?, '')",
                         {body, sheet, item, name, pis, dateParam(start), dateParam(end)});
}

// A declaration of no termination with its placeholder item.
inline void addDeclaration(const QString &body, qint32 code, const QString &kind, const QString &exercise)
{
    addSheet(body, code, kind, exercise, Declaration, QString());
    // The placeholder's item code is always 1. Every other column is left to the table's defaults.
    state().db().execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem) VALUES (?, ?, 1)", {body, code});
}

inline qint64 count(QStringView sql, const QVariantList &params = {})
{
    // Reads the first column of the first row, so the query must return at least one row, as
    // SELECT count(*) always does.
    return state().db().query(sql, params).first().at(0).toLongLong();
}

// Makes every write of the action to the table fail, as a full disk would.
inline void failWrites(const char *table, const char *action)
{
    // The action ("INSERT", "UPDATE" or "DELETE") and the table are spliced into the SQL as given.
    // The trigger's name is fixed, so a database can hold only one such trigger at a time.
    state().db().execute(QString(QStringLiteral("CREATE TRIGGER Falha BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'falha'); END")
                                     .arg(QLatin1String(action), QLatin1String(table))));
}

}  // namespace tfix
