/*
 * Builds and runs the Planilhas statements behind the worksheet windows (listing, loading,
 * numbering, duplicate checks, insert, update, delete), plus text helpers for row keys, exercises
 * and report settings. Every column name that reaches a statement passes checkedColumn, which
 * throws DbError (UnknownColumn) for any name not in tablePlanilhas. Values always travel as bound
 * parameters. Each statement is limited to one CodigoOrgao, and the writes call requireBody first.
 * The functions share no state, and only deleteWorksheet opens a transaction of its own.
 */
#include "worksheetstore.h"

#include "common/checks.h"
#include "common/schema.h"

#include <algorithm>

namespace velkor::worksheets {

namespace {

// Column names come from the kind descriptors, never from the user; still, only names of
// Planilhas reach a statement.
const QString &checkedColumn(const QString &column)
{
    // indexOf below zero means the name is not a column of Planilhas; the same reference is
    // returned so the check fits inside a concatenation.
    if (tablePlanilhas().indexOf(column) < 0)
        throw DbError(err::UnknownColumn, QStringLiteral("Coluna desconhecida em Planilhas: ") + column);
    return column;
}

}  // namespace

bool isKeyTextColumn(QStringView column)
{
    // The comparison ignores case, so "cargofuncao" counts as a key text too.
    return column.compare(u"CargoFuncao", Qt::CaseInsensitive) == 0
           || column.compare(u"NumeroConcursoSelecao", Qt::CaseInsensitive) == 0;
}

QString worksheetKey(const QString &body, const QString &kind, qint32 code)
{
    // With body "0000000001", kind "8" and code 15 the key is "X0000000001815"; the readers below
    // assume exactly ten body characters and one kind character.
    return QStringLiteral("X") + body + kind.trimmed() + QString::number(code);
}

qint32 codeFromKey(QStringView key)
{
    // From index 12 on: "X0000000001815" gives 15; toInt yields 0 for text that is not a number.
    return key.mid(12).toInt();
}

QString kindFromKey(QStringView key)
{
    return key.mid(11, 1).toString();
}

QString formatExercise(const QString &text, int width)
{
    // rightJustified does not truncate, so "2010" at width 6 becomes "  2010" and a six-character
    // text at width 4 stays whole.
    return text.rightJustified(width, QLatin1Char(' '));
}

int exerciseValue(QStringView text)
{
    qsizetype n = 0;
    // Only ASCII digits count, because isDigit also accepts digits of other scripts. "2010/2011"
    // gives 2010, "abc" gives 0, and a digit run too long for int makes toInt return 0.
    while (n < text.size() && text[n].isDigit() && text[n].unicode() < 128)
        ++n;
    return n == 0 ? 0 : text.left(n).toInt();
}

ResultSet listWorksheets(Database &db, const QString &body, const QString &kind, const QStringList &columns,
                         const QStringList &orderBy)
{
    // These two columns always come first, so the requested columns start at index 2 of each row.
    QString sql = QStringLiteral("SELECT CodigoPlanilha, ModeloPlanilha");
    for (const QString &c : columns)
        sql += QStringLiteral(", ") + checkedColumn(c);
    sql += QStringLiteral(" FROM Planilhas WHERE CodigoOrgao = ? AND ModeloPlanilha = ?");
    // The body must be registered, as the list's join with Orgao requires.
    sql += QStringLiteral(" AND CodigoOrgao IN (SELECT CodigoOrgao FROM Orgao)");
    // Without orderBy the row order is whatever the engine returns.
    if (!orderBy.isEmpty()) {
        QStringList order;
        for (const QString &c : orderBy)
            order << checkedColumn(c);
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    }
    return db.query(sql, {body, kind});
}

ResultSet loadWorksheet(Database &db, const QString &body, qint32 code, const QStringList &columns)
{
    QStringList names;
    for (const QString &c : columns)
        names << checkedColumn(c);
    // With no columns the constant 1 keeps the statement valid, and the row count still tells
    // whether the worksheet exists.
    return db.query(QString(QStringLiteral("SELECT ") + (names.isEmpty() ? QStringLiteral("1") : names.join(u", "))
                            + QStringLiteral(" FROM Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = ?")),
                    {body, code});
}

qint32 nextWorksheetCode(Database &db, const QString &body)
{
    const ResultSet r = db.query(u"SELECT Max(CodigoPlanilha) AS NumPlanilha FROM Planilhas WHERE CodigoOrgao = ?",
                                 {body});
    const QVariant highest = r.first().value(u"NumPlanilha");
    // Max runs over every kind of the body and is NULL when the body has no worksheet: highest 41
    // gives 42, none gives 1.
    return highest.isNull() ? 1 : qint32(highest.toLongLong() + 1);
}

bool worksheetDuplicate(Database &db, const QString &body, const QString &kind, const QList<ColumnValue> &keys,
                        std::optional<qint32> exclude)
{
    // The exercise compares in the statement; post and number, as every window compares them,
    // in code (the engine folds no accented letters).
    QStringList textKeys{QStringLiteral("1")};
    QStringList textValues;
    QString where = QStringLiteral(" FROM Planilhas WHERE CodigoOrgao = ? AND ModeloPlanilha = ?");
    QVariantList params{body, kind};
    for (const ColumnValue &k : keys) {
        // Post and number join the select list rather than the WHERE, and their values are kept
        // for the comparison in code.
        if (isKeyTextColumn(k.column)) {
            textKeys << checkedColumn(k.column);
            textValues << k.value.toString();
            continue;
        }
        where += QStringLiteral(" AND ") + checkedColumn(k.column) + QStringLiteral(" = ?");
        params << k.value;
    }
    // Leaving out the worksheet being changed keeps it from matching itself.
    if (exclude) {
        where += QStringLiteral(" AND CodigoPlanilha <> ?");
        params << *exclude;
    }
    const ResultSet rows = db.query(QString(QStringLiteral("SELECT ") + textKeys.join(QStringLiteral(", ")) + where), params);
    for (int r = 0; r < rows.size(); ++r) {
        const QVariantList &v = rows.rowValues(r);
        bool same = true;
        // Index i + 1 skips the leading constant column. With no text keys, any row the SQL filter
        // lets through is a duplicate.
        for (int i = 0; same && i < textValues.size(); ++i)
            same = sameKeyText(v.at(i + 1).toString(), textValues.at(i));
        if (same)
            return true;
    }
    return false;
}

void insertWorksheet(Database &db, const QString &body, qint32 code, const QString &kind,
                     const QList<ColumnValue> &values)
{
    requireBody(body);
    const TableDef &t = tablePlanilhas();
    QStringList names;
    QVariantList params;
    // Every column of the table definition is named in order. Body, code and kind always come from
    // the arguments, even when values also lists them.
    for (int i = 0; i < t.columnCount(); ++i) {
        const QString name = t.columnName(i);
        names << name;
        if (name == u"CodigoOrgao") {
            params << body;
        } else if (name == u"CodigoPlanilha") {
            params << code;
        } else if (name == u"ModeloPlanilha") {
            params << kind;
        } else {
            // Column names match without regard to case, and the first matching value wins.
            const auto given = std::find_if(values.begin(), values.end(), [&](const ColumnValue &v) {
                return name.compare(v.column, Qt::CaseInsensitive) == 0;
            });
            if (given != values.end())
                params << given->value;
            else if (t.columns.at(size_t(i)).type == ColumnType::Date || name == u"Semestre")
                params << QVariant();
            else
                params << QStringLiteral("");
        }
    }
    // Checking after the loop still throws for a given column unknown to Planilhas, which the loop
    // itself would silently ignore.
    for (const ColumnValue &v : values)
        checkedColumn(v.column);
    db.execute(QString(QStringLiteral("INSERT INTO Planilhas (") + names.join(QStringLiteral(", "))
                       + QStringLiteral(") VALUES (") + parameterMarks(names.size()) + QStringLiteral(")")),
               params);
}

void updateWorksheet(Database &db, const QString &body, qint32 code, const QList<ColumnValue> &assignments)
{
    requireBody(body);
    // An empty list writes nothing, since "SET" with no assignments would be no valid statement.
    if (assignments.isEmpty())
        return;
    QStringList sets;
    QVariantList params;
    for (const ColumnValue &a : assignments) {
        sets << checkedColumn(a.column) + QStringLiteral(" = ?");
        params << a.value;
    }
    // Body and code go last to match the WHERE marks that follow the SET marks.
    params << body << code;
    db.execute(QString(QStringLiteral("UPDATE Planilhas SET ") + sets.join(QStringLiteral(", "))
                       + QStringLiteral(" WHERE CodigoOrgao = ? AND CodigoPlanilha = ?")),
               params);
}

void deleteWorksheet(Database &db, const QString &body, qint32 code, bool withAmendmentDates)
{
    requireBody(body);
    // A worksheet can hold thousands of items: a reader refuses it at once.
    Transaction tx(db, Transaction::Lock::Exclusive);
    // Amendment dates and items are deleted before the worksheet row itself, all inside the one
    // exclusive transaction.
    if (withAmendmentDates)
        db.execute(u"DELETE FROM Apostilas WHERE CodigoOrgao = ? AND CodigoPlanilha = ?", {body, code});
    db.execute(u"DELETE FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ?", {body, code});
    db.execute(u"DELETE FROM Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = ?", {body, code});
    tx.commit();
}

QString reportSortField(bool alphabetical, const QString &unmarked)
{
    // Alphabetical lists sort ascending by item name; otherwise the caller's field is used
    // unchanged.
    return alphabetical ? QStringLiteral("+{Itens.NOME}") : unmarked;
}

QString reportSelectionFormula(const QString &body, qint32 code)
{
    // Body "0000000001" and code 7 give {Planilhas.CodigoOrgao} = '0000000001' AND
    // {Planilhas.CodigoPlanilha} = 7, with the body quoted and the code bare.
    return QStringLiteral("{Planilhas.CodigoOrgao} = '") + body + QStringLiteral("' AND {Planilhas.CodigoPlanilha} = ")
           + QString::number(code);
}

}  // namespace velkor::worksheets
