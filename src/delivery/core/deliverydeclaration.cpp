/*
 * Records that a body had no termination of a given kind in an exercise: one worksheet whose
 * CargoFuncao is the declaration text and Demissao is "SIM", plus one placeholder item.
 * createEmptyDeclaration repeats hasWorksheetFor inside its transaction, so the existence check
 * and the inserts see the same database state.
 */
#include "deliverydeclaration.h"

#include "common/database.h"
#include "common/schema.h"
#include "worksheets/core/worksheetstore.h"

namespace velkor::delivery {

bool hasWorksheetFor(Database &db, const QString &body, const QString &kind, const QString &exercise)
{
    // Only the exercise is trimmed on both sides, so a stored " 2011" matches "2011"; body and
    // kind must match exactly.
    return !db.query(u"SELECT 1 FROM Planilhas WHERE CodigoOrgao = ? AND ModeloPlanilha = ? AND trim(Exercicio) = ? "
                     u"LIMIT 1",
                     {body, kind, exercise.trimmed()})
                .isEmpty();
}

std::optional<qint32> createEmptyDeclaration(Database &db, const QString &body, const QString &kind,
                                             const QString &exercise)
{
    // The trimmed code is the one used for the check, the numbering and both inserts.
    const QString code = body.trimmed();
    requireBody(code);
    // Nothing is committed unless t.commit() is reached, including on the early return below.
    Transaction t(db);
    // A termination window may have recorded this exercise since the list was loaded: a
    // declaration beside real terminations would tell the court there were none.
    if (hasWorksheetFor(db, code, kind, exercise))
        return std::nullopt;
    const qint32 sheet = worksheets::nextWorksheetCode(db, code);
    db.execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, CargoFuncao, Demissao) "
               u"VALUES (?, ?, ?, ?, ?, ?)",
               {code, sheet, kind, exercise, QString::fromUtf16(DeclaracaoSemBaixa), QStringLiteral("SIM")});
    const ResultSet next = db.query(u"SELECT Max(CodigoItem) AS ProxCodigoItem FROM Itens WHERE CodigoOrgao = ? "
                                    u"AND CodigoPlanilha = ?",
                                    {code, sheet});
    // On a fresh worksheet Max finds no rows and yields Null, giving item 1; a highest item of 4
    // would give 5.
    const QVariant highest = next.first().value(u"ProxCodigoItem");
    const qint64 item = highest.isNull() ? 1 : highest.toLongLong() + 1;
    const QVariant null;
    // Positional insert that relies on the column order of Itens: the three key values, then
    // Nulls, with empty texts in the 14th and 15th places.
    db.execute(u"INSERT INTO Itens VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {code, sheet, item, null, null, null, null, null, null, null, null, null, null, QStringLiteral(""),
                QStringLiteral(""), null});
    t.commit();
    return sheet;
}

}  // namespace velkor::delivery
