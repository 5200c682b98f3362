/*
 * Files, changes, lists and deletes terminations, each stored as an item of a worksheet matched by
 * body, kind, exercise, post and number. fileTermination files the item under the first worksheet
 * whose post and number match, or under a new worksheet marked Demissao 'SIM'. changeTermination
 * rewrites the worksheet row and then the item row. deleteTerminations removes items and any
 * worksheet they leave empty. Each of these three runs in one transaction. The remaining functions
 * read lists and exercises and build a report selection text.
 */
#include "terminationstore.h"

#include "common/checks.h"
#include "common/schema.h"
#include "worksheets/core/itemstore.h"
#include "worksheets/core/worksheetstore.h"

namespace velkor::terminations {

QString terminationKey(qint32 item, qint32 worksheet)
{
    // Example: item 7 of worksheet 12 gives "X00070012". Codes above 9999 are not cut, so such
    // keys grow longer.
    return QStringLiteral("X") + QStringLiteral("%1").arg(item, 4, 10, QLatin1Char('0'))
           + QStringLiteral("%1").arg(worksheet, 4, 10, QLatin1Char('0'));
}

ResultSet listTerminations(Database &db, const QString &body, const QString &kind)
{
    // Only worksheets of the given kind and body take part, ordered by worksheet and then by item.
    return db.query(u"SELECT I.Nome, I.DataUm, I.DataDemissao, I.NumeroDocumento, I.Observacao, I.CodigoPlanilha, "
                    u"I.CodigoItem, P.Exercicio, P.NumeroConcursoSelecao, P.CargoFuncao, "
                    u"P.Elaborador, P.Responsavel, P.ModeloPlanilha, P.Departamento, "
                    u"P.ProcessoInterno, P.CodigoOrgao "
                    u"FROM Planilhas P INNER JOIN Itens I "
                    u"ON I.CodigoOrgao = P.CodigoOrgao AND I.CodigoPlanilha = P.CodigoPlanilha "
                    u"WHERE P.CodigoOrgao = ? AND P.ModeloPlanilha = ? "
                    u"ORDER BY I.CodigoPlanilha, I.CodigoItem",
                    {body, kind});
}

bool hasEmptyDeclaration(Database &db, const QString &body, const QString &kind, const QString &exercise)
{
    // A worksheet whose post is the DeclaracaoSemBaixa text marks a declaration for that exercise.
    return !db.query(u"SELECT 1 FROM Planilhas WHERE CodigoOrgao = ? AND ModeloPlanilha = ? AND Exercicio = ? "
                     u"AND Demissao = 'SIM' AND CargoFuncao = ? LIMIT 1",
                     {body, kind, exercise, QString::fromUtf16(DeclaracaoSemBaixa)})
                .isEmpty();
}

std::optional<qint32> findWorksheet(Database &db, const QString &body, const QString &kind, const Entry &entry)
{
    // Texts compare without regard to case, as the stored data was always compared; done here
    // because the engine's own case folding knows no accented letters. A NULL number (older files
    // and imports have them) is the empty number it shows as, as the import and the restore take
    // it; a NULL post matches nothing.
    const ResultSet sheets =
        db.query(u"SELECT CodigoPlanilha, CargoFuncao, NumeroConcursoSelecao FROM Planilhas "
                 u"WHERE CodigoOrgao = ? AND ModeloPlanilha = ? AND Exercicio = ? ORDER BY CodigoPlanilha",
                 {body, kind, entry.exercise});
    // The first match in worksheet-code order wins.
    for (const Record r : sheets) {
        if (r.isNull(u"CargoFuncao"))
            continue;
        if (sameKeyText(r.text(u"CargoFuncao"), entry.post) && sameKeyText(r.text(u"NumeroConcursoSelecao"), entry.number))
            return qint32(r.number(u"CodigoPlanilha"));
    }
    return std::nullopt;
}

Filed fileTermination(Database &db, const QString &body, const QString &kind, const Entry &entry)
{
    requireBody(body);
    // The search, any new worksheet and the item are committed together.
    Transaction tx(db);
    Filed filed;
    if (const auto found = findWorksheet(db, body, kind, entry)) {
        filed.worksheet = *found;
    } else {
        // A new worksheet takes the body's next code, and its first item then gets code 1.
        filed.worksheet = worksheets::nextWorksheetCode(db, body);
        filed.createdWorksheet = true;
        db.execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, CargoFuncao, "
                   u"NumeroConcursoSelecao, Elaborador, Responsavel, Departamento, ProcessoInterno, Demissao) "
                   u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'SIM')",
                   {body, filed.worksheet, kind, entry.exercise, entry.post, entry.number, entry.preparer,
                    entry.responsible, entry.department, entry.internalProcess});
    }
    // Only these columns are named, so amendment dates and other item fields are not written here.
    filed.item = items::nextItemCode(db, body, filed.worksheet);
    // Only these columns are named: the others keep the table's defaults.
    db.execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, Nome, NumeroDocumento, DataUm, "
               u"Observacao, DataDemissao) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {body, filed.worksheet, filed.item, entry.name, entry.pis, entry.start, entry.remark, entry.end});
    tx.commit();
    return filed;
}

bool changeTermination(Database &db, const QString &body, const QString &kind, const Ref &ref, const Entry &entry)
{
    requireBody(body);
    Transaction tx(db);
    // Kind sits in the WHERE clause, so a reference to a worksheet of another kind changes
    // nothing. The worksheet fields are shared by every item of that worksheet.
    const int sheets = db.execute(
        u"UPDATE Planilhas SET Exercicio = ?, CargoFuncao = ?, NumeroConcursoSelecao = ?, Elaborador = ?, "
        u"Responsavel = ?, Departamento = ?, ProcessoInterno = ? "
        u"WHERE CodigoOrgao = ? AND CodigoPlanilha = ? AND ModeloPlanilha = ?",
        {entry.exercise, entry.post, entry.number, entry.preparer, entry.responsible, entry.department,
         entry.internalProcess, body, ref.worksheet, kind});
    // These returns come before commit, so a missing worksheet or item leaves both rows
    // uncommitted.
    if (sheets == 0)
        return false;
    const int items = db.execute(
        u"UPDATE Itens SET Nome = ?, NumeroDocumento = ?, DataUm = ?, DataDemissao = ?, Observacao = ? "
        u"WHERE CodigoOrgao = ? AND CodigoPlanilha = ? AND CodigoItem = ?",
        {entry.name, entry.pis, entry.start, entry.end, entry.remark, body, ref.worksheet, ref.item});
    if (items == 0)
        return false;
    tx.commit();
    return true;
}

void deleteTerminations(Database &db, const QString &body, const QList<Ref> &refs)
{
    requireBody(body);
    Transaction tx(db);
    Statement deleteItem = db.prepare(u"DELETE FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ? AND CodigoItem = ?");
    Statement deleteEmpty = db.prepare(u"DELETE FROM Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = ? AND NOT EXISTS "
                                       u"(SELECT 1 FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ?)");
    for (const Ref &r : refs) {
        deleteItem.execute({body, r.worksheet, r.item});
        // A worksheet that still holds other items stays.
        deleteEmpty.execute({body, r.worksheet, body, r.worksheet});
    }
    tx.commit();
}

QStringList terminationExercises(Database &db, const QString &body, const QString &kind)
{
    QStringList exercises;
    for (const Record r : db.query(u"SELECT DISTINCT Exercicio FROM Planilhas WHERE CodigoOrgao = ? AND ModeloPlanilha = ?",
                                   {body, kind}))
        exercises << r.text(u"Exercicio");
    // Sorted as text, after DISTINCT.
    exercises.sort();
    return exercises;
}

QString terminationFormula(const QString &body, const QString &kind, const QStringList &exercises)
{
    QStringList quoted;
    for (const QString &e : exercises)
        quoted << QStringLiteral("'") + e + QStringLiteral("'");
    // Only kind "9" joins with two blanks after And; otherwise the formula text is the same.
    const QString join = kind == u"9" ? QStringLiteral(" And  ") : QStringLiteral(" And ");
    // Example: body B, kind 6 and exercises {"2023", "2024"} end in "{Planilhas.Exercicio} In
    // ['2023', '2024']".
    return QStringLiteral("{Planilhas.CodigoOrgao} = '") + body + QStringLiteral("' AND {Planilhas.ModeloPlanilha} = '")
           + kind + QStringLiteral("'") + join + QStringLiteral("{Planilhas.Exercicio} In [")
           + quoted.join(QStringLiteral(", ")) + QStringLiteral("]");
}

}  // namespace velkor::terminations
