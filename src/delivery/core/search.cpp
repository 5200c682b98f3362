/*
 * Runs the searches of the search window over all bodies and fills its choice lists. find builds
 * one SQL statement per mode, and rowsOf maps the result columns onto the Column enum by position,
 * so every select list must keep that order. Exercise, post and kind searches join worksheets to
 * items and add, through UNION ALL, one row per worksheet whose post is the empty-termination
 * text. Each choice list gets a "(Nenhum)" entry sorted in among the stored values.
 */
#include "search.h"

#include "common/collation.h"
#include "common/database.h"
#include "common/dates.h"
#include "common/kinds.h"
#include "common/schema.h"

#include <algorithm>

namespace velkor::search {
namespace {

QList<Choice> sortedWithNone(QList<Choice> entries, const QString &noneValue)
{
    // Sorting after the append puts "(Nenhum)" wherever comparePtBr places it. The stable sort
    // keeps entries that compare equal in their query order.
    entries.append({QString::fromUtf16(Nenhum), noneValue});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Choice &a, const Choice &b) { return comparePtBr(a.text, b.text) < 0; });
    return entries;
}

// The ten result columns of a worksheet and its item, in their order.
const QString ItemColumns = QStringLiteral(
    "p.ModeloPlanilha, p.Exercicio, p.NumeroConcursoSelecao, i.Nome, i.NumeroDocumento, p.CargoFuncao, "
    "p.DataInicioValidade, p.DataFinalValidade, p.ProcessoInterno, p.Departamento");
// Uses the same ten positions as ItemColumns, with NULL where a declaration has no item or
// validity dates, so both halves of the UNION ALL line up.
const QString DeclarationColumns = QStringLiteral(
    "p.ModeloPlanilha, p.Exercicio, NULL, NULL, NULL, p.CargoFuncao, NULL, NULL, p.ProcessoInterno, p.Departamento");

// The condition of a worksheet search on p; ?1 is the value.
QString condition(Mode mode, const QString &value)
{
    switch (mode) {
    // ?1 is a numbered parameter, so the one bound value serves both halves of the union in find.
    case Mode::Exercise: return QStringLiteral("p.Exercicio = ?1");
    case Mode::Kind: return QStringLiteral("p.ModeloPlanilha = ?1");
    case Mode::Post:
        // An empty post entry stands also for worksheets whose post holds no value.
        return value.isEmpty() ? QStringLiteral("(p.CargoFuncao = ?1 OR p.CargoFuncao IS NULL)")
                               : QStringLiteral("p.CargoFuncao = ?1");
    // Never reached from find: these two modes return before a condition is built.
    case Mode::None:
    case Mode::Document: break;
    }
    return {};
}

std::vector<Row> rowsOf(const ResultSet &result)
{
    std::vector<Row> rows;
    rows.reserve(size_t(result.size()));
    for (int r = 0; r < result.size(); ++r) {
        const QVariantList &v = result.rowValues(r);
        Row row;
        // Null shows as an empty cell.
        row.cells[Planilha] = ConverteModelo(v.at(0).toString());
        // The loop index doubles as the SQL column index, because ItemColumns lists the columns in
        // the enum's order, from Planilha 0 through Departamento 9.
        for (int c : {Exercicio, Concurso, Nome, Documento, Cargo, Processo, Departamento})
            row.cells[size_t(c)] = v.at(c).toString();
        row.cells[InicioValidade] = displayDate(v.at(InicioValidade));
        row.cells[FinalValidade] = displayDate(v.at(FinalValidade));
        // The eleventh column, 0 or 1, exists only in the union query. A document search returns
        // ten columns, so its rows are never declarations.
        row.declaration = v.size() > ColumnCount && v.at(ColumnCount).toInt() == 1;
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

QStringList kindChoices()
{
    QStringList names;
    for (const KindName &k : kindTable()) {
        // Codes compare as single characters, so exactly the table entries with code '0' or '.'
        // are left out.
        if (k.code != u'0' && k.code != u'.')
            names << QString::fromUtf16(k.name);
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return comparePtBr(a, b) < 0; });
    return names;
}

QList<Choice> exerciseChoices(Database &db)
{
    QList<Choice> entries;
    // DISTINCT and IS NOT NULL make each stored exercise appear once.
    const ResultSet r = db.query(u"SELECT DISTINCT Exercicio FROM Planilhas WHERE Exercicio IS NOT NULL");
    for (int i = 0; i < r.size(); ++i) {
        const QString e = r.rowValues(i).at(0).toString();
        entries.append({e, e});
    }
    // "(Nenhum)" stands for exercise 0, which no worksheet has.
    return sortedWithNone(entries, QStringLiteral("0"));
}

QList<Choice> postChoices(Database &db)
{
    QList<Choice> entries;
    const ResultSet r = db.query(u"SELECT p.CargoFuncao FROM Planilhas p WHERE EXISTS (SELECT 1 FROM Itens i "
                                 u"WHERE i.CodigoOrgao = p.CodigoOrgao AND i.CodigoPlanilha = p.CodigoPlanilha)");
    for (int i = 0; i < r.size(); ++i) {
        const QString post = r.rowValues(i).at(0).toString();
        // Not distinct: there is one entry per worksheet with items. The full post is shown and
        // its first 60 characters are the value. A NULL post reads as an empty string, which
        // condition widens to match NULL posts.
        entries.append({post, post.left(60)});
    }
    // "(Nenhum)" searches for its own text, which no post holds.
    return sortedWithNone(entries, QString::fromUtf16(Nenhum));
}

std::vector<Row> find(Database &db, Mode mode, const QString &value)
{
    switch (mode) {
    case Mode::None:
        return {};
    case Mode::Document:
        // The left join keeps an item whose worksheet is missing, with its worksheet cells empty.
        // The number must match exactly.
        return rowsOf(db.query(QString(QStringLiteral("SELECT ") + ItemColumns + QStringLiteral(
                                   " FROM Itens i LEFT JOIN Planilhas p ON p.CodigoOrgao = i.CodigoOrgao "
                                   "AND p.CodigoPlanilha = i.CodigoPlanilha WHERE i.NumeroDocumento = ?1 "
                                   "ORDER BY i.CodigoOrgao, i.CodigoPlanilha, i.CodigoItem")),
                               {value}));
    case Mode::Exercise:
    case Mode::Post:
    case Mode::Kind: break;
    }
    // Worksheets in the order of their key, each with its items in theirs; a declaration
    // stands at its worksheet's place.
    const QString where = condition(mode, value);
    // First half: every item of each matching worksheet, except worksheets whose trimmed post
    // equals the declaration text ?2. The coalesce lets a NULL post through, which trim(NULL) <>
    // ?2 alone would drop. Second half: one row per matching worksheet whose post is that text,
    // flagged 1 with item code 0, whether or not it has items. A NULL post never matches there.
    const QString sql = QStringLiteral("SELECT ") + ItemColumns
        + QStringLiteral(", 0, p.CodigoOrgao, p.CodigoPlanilha, i.CodigoItem FROM Planilhas p JOIN Itens i "
        "ON i.CodigoOrgao = p.CodigoOrgao AND i.CodigoPlanilha = p.CodigoPlanilha WHERE ") + where
        + QStringLiteral(" AND trim(coalesce(p.CargoFuncao, '')) <> ?2 UNION ALL SELECT ") + DeclarationColumns
        + QStringLiteral(", 1, p.CodigoOrgao, p.CodigoPlanilha, 0 FROM Planilhas p WHERE ") + where
        + QStringLiteral(" AND trim(p.CargoFuncao) = ?2 ORDER BY 12, 13, 14");
    // ORDER BY 12, 13, 14 sorts by body, worksheet and item code, which are the columns after the
    // ten shown and the flag at 11.
    return rowsOf(db.query(sql, {value, QString::fromUtf16(DeclaracaoSemBaixa)}));
}

}  // namespace velkor::search
