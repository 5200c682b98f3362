/*
 * Builds parameterized INSERT statements from name/value pairs and builds on them: helpers that
 * add bodies and amendment dates, single-value queries, per-worksheet row counts, a text dump of
 * the three worksheet tables, and a trigger that makes writes fail. Each helper without a Database
 * argument forwards to state().db(), so it acts on whatever working database the process state
 * holds at that moment.
 */
#include "rows.h"

#include "common/state.h"

namespace velkor::test {

void insertRow(Database &db, const char *table, Columns columns)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    // Each column adds its name, a "?" mark and its value in the same order. For example, {{"A",
    // 1}, {"B", x}} on T gives "INSERT INTO T (A, B) VALUES (?, ?)" bound to [1, x]. Table and
    // column names go into the text, and only the values are bound.
    for (const auto &[name, value] : columns) {
        names << QLatin1String(name);
        marks << QStringLiteral("?");
        values << value;
    }
    db.execute(QString(u"INSERT INTO " + QLatin1String(table) + u" (" + names.join(u", ") + u") VALUES ("
                       + marks.join(u", ") + u')'),
               values);
}

void insertRow(const char *table, Columns columns)
{
    insertRow(state().db(), table, columns);
}

void addBody(Database &db, const QString &code, const QString &name)
{
    // An empty name falls back to "PREFEITURA " plus the code's last character, so code
    // "0000000002" gets "PREFEITURA 2".
    insertRow(db, "Orgao", {{"CodigoOrgao", code},
                            {"NomeOrgao", name.isEmpty() ? QString(QStringLiteral("PREFEITURA ") + code.right(1)) : name}});
}

void addBody(const QString &code, const QString &name)
{
    addBody(state().db(), code, name);
}

void addAmendment(Database &db, const QString &body, qint32 sheet, qint32 item, const QVariant &date)
{
    insertRow(db, "Apostilas",
              {{"CodigoOrgao", body}, {"CodigoPlanilha", sheet}, {"CodigoItem", item}, {"DataApostilamento", date}});
}

qint64 count(Database &db, QStringView sql, const QVariantList &params)
{
    // Only the first cell of the first row is read, converted with toLongLong.
    return db.query(sql, params).first().at(0).toLongLong();
}

qint64 count(QStringView sql, const QVariantList &params)
{
    return count(state().db(), sql, params);
}

qint64 rowsOf(QStringView table, const QString &body, qint32 sheet)
{
    // The table name is spliced into the SQL text, while body and sheet are bound as parameters.
    return count(QString(u"SELECT count(*) FROM " + table + u" WHERE CodigoOrgao = ? AND CodigoPlanilha = ?"),
                 {body, sheet});
}

QStringList dumpTables(Database &db)
{
    QStringList rows;
    // Each table is ordered by its key columns, so two dumps of the same content compare equal
    // line by line.
    for (const char16_t *sql : {u"SELECT * FROM Planilhas ORDER BY CodigoOrgao, CodigoPlanilha",
                                u"SELECT * FROM Itens ORDER BY CodigoOrgao, CodigoPlanilha, CodigoItem",
                                u"SELECT * FROM Apostilas ORDER BY CodigoOrgao, CodigoPlanilha, CodigoItem, DataApostilamento"}) {
        const ResultSet r = db.query(QStringView(sql));
        for (int i = 0; i < r.size(); ++i) {
            QStringList cells;
            for (const QVariant &v : r.rowValues(i))
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            rows << cells.join(u'|');
        }
    }
    return rows;
}

void failWrites(const char *table, const char *action)
{
    // RAISE(ABORT) aborts the firing statement with the message "falha", so the write comes back
    // as an error.
    state().db().execute(QString(QStringLiteral("CREATE TRIGGER Falha BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'falha'); END")
                                     .arg(QLatin1String(action), QLatin1String(table))));
}

}  // namespace velkor::test
