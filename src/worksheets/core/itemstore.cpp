/*
 * Reads and writes the items of a worksheet (table Itens) and their amendment dates (table
 * Apostilas), keyed by body, worksheet and item code. The readers list and load items and dates;
 * nextItemCode and nextOrderNumber supply the code and order that insertItem writes. Each writer
 * runs its statements in one Transaction and commits only at its end. Column names from callers
 * pass through checkedColumn or the schema before they reach any statement text. Deleting removes
 * each item's dates with it and can renumber the order numbers that remain.
 */
#include "itemstore.h"

#include "common/dates.h"
#include "common/schema.h"

#include <algorithm>

namespace velkor::items {

QString itemKey(qint32 code)
{
    // Example: 42 gives "X42".
    return QStringLiteral("X") + QString::number(code);
}

qint32 itemCodeFromKey(QStringView key)
{
    bool ok = false;
    // The first character is skipped whatever it is: "X42" gives 42, while "X" and "Xab" give 0.
    const qint32 code = key.mid(1).toInt(&ok);
    return ok ? code : 0;
}

QString formatOrderNumber(const QString &text, int width)
{
    // No truncation: "12" at width 6 gets four blanks in front, and "1234567" stays whole.
    return text.rightJustified(width, u' ');
}

bool valueIsZero(QStringView text)
{
    for (QChar c : text) {
        if (c == u' ' || c == u'\t')
            continue;
        // A non-digit before any non-zero digit ends the number there, so " 00a5" counts as 0
        // while "007a" does not.
        if (c < u'0' || c > u'9')
            return true;
        if (c != u'0')
            return false;
    }
    return true;
}

ResultSet listItems(Database &db, const QString &body, qint32 worksheet)
{
    return db.query(u"SELECT * FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ? ORDER BY CodigoItem",
                    {body, worksheet});
}

void forEachListedItem(Database &db, const QString &body, qint32 worksheet, const QStringList &columns,
                       const std::function<void(qint32 code, QStringList &texts)> &row)
{
    // Only names of the schema reach the statement; the others read as an empty text.
    const TableDef &itens = tableItens();
    // Example: columns {"Nome", "Foo", "DataUm"} give "SELECT CodigoItem, Nome, DataUm" and at =
    // [1, -1, 2].
    QString select = QStringLiteral("SELECT CodigoItem");
    QList<int> at;  // where each asked column stands in the result; -1 none
    int next = 1;
    for (const QString &c : columns) {
        const int i = itens.indexOf(c);
        at << (i < 0 ? -1 : next++);
        if (i >= 0)
            select += QStringLiteral(", ") + itens.columnName(i);
    }
    select += QStringLiteral(" FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ? ORDER BY CodigoItem");
    Statement statement = db.prepare(select);
    QStringList texts;
    statement.forEachRow({body, worksheet}, [&](const Record &r) {
        // One list is reused for every row: the callback's reference holds only the current row
        // and is cleared before the next.
        texts.clear();
        for (const int i : std::as_const(at))
            texts << (i < 0 ? QString() : r.at(i).toString());
        // Result column 0 is always CodigoItem, placed first in the select.
        row(qint32(r.at(0).toLongLong()), texts);
    });
}

ResultSet loadItem(Database &db, const ItemRef &item)
{
    return db.query(u"SELECT * FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ? AND CodigoItem = ?",
                    {item.body, item.worksheet, item.item});
}

QStringList amendmentDates(Database &db, const ItemRef &item)
{
    const ResultSet rows = db.query(
        u"SELECT DataApostilamento FROM Apostilas WHERE CodigoOrgao = ? AND CodigoPlanilha = ? AND CodigoItem = ? "
        u"ORDER BY rowid",
        {item.body, item.worksheet, item.item});
    QStringList dates;
    for (const Record r : rows) {
        // Rows whose date shows as an empty text are left out, so the list can be shorter than the
        // stored rows.
        const QString d = displayDate(r.value(u"DataApostilamento"));
        if (!d.isEmpty())
            dates << d;
    }
    return dates;
}

qint32 nextItemCode(Database &db, const QString &body, qint32 worksheet)
{
    const ResultSet r = db.query(
        u"SELECT MAX(CodigoItem) AS ProxCodigoItem FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ?",
        {body, worksheet});
    const QVariant v = r.first().value(u"ProxCodigoItem");
    // MAX over no rows still returns one row, holding NULL, so first() exists. Example: highest
    // code 7 gives 8.
    return v.isNull() ? 1 : qint32(v.toLongLong() + 1);
}

qint64 nextOrderNumber(Database &db, const QString &body, qint32 worksheet)
{
    // Numbers sort before texts, so the highest number is the last one below '' on the index;
    // texts (rare: older files) are read as numbers apart.
    const ResultSet number = db.query(u"SELECT CAST(OrdemClassificacao AS INTEGER) FROM Itens "
                                      u"WHERE CodigoOrgao = ? AND CodigoPlanilha = ? AND OrdemClassificacao < '' "
                                      u"ORDER BY OrdemClassificacao DESC LIMIT 1",
                                      {body, worksheet});
    const ResultSet text = db.query(u"SELECT MAX(CAST(OrdemClassificacao AS INTEGER)) FROM Itens "
                                    u"WHERE CodigoOrgao = ? AND CodigoPlanilha = ? AND OrdemClassificacao >= ''",
                                    {body, worksheet});
    // The numeric query can return no row at all; the MAX query always returns one. Example:
    // highest number 12 and text "015" give 15, so the next is 16.
    QVariant highest = number.isEmpty() ? QVariant() : number.first().at(0);
    const QVariant fromText = text.first().at(0);
    if (!fromText.isNull() && (highest.isNull() || fromText.toLongLong() > highest.toLongLong()))
        highest = fromText;
    return highest.isNull() ? 1 : highest.toLongLong() + 1;
}

bool orderNumberTaken(Database &db, const QString &body, qint32 worksheet, qint64 order, std::optional<qint32> except)
{
    // Item codes start at 1 from nextItemCode, so 0 for "no exception" leaves out no item.
    return !db.query(u"SELECT 1 FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ? "
                     u"AND CAST(OrdemClassificacao AS INTEGER) = ? AND CodigoItem <> ? LIMIT 1",
                     {body, worksheet, order, except.value_or(0)})
                .isEmpty();
}

bool pisHeldElsewhere(Database &db, const QString &pis, const std::optional<ItemRef> &except)
{
    // Without an exception, any item of the database holding the number counts.
    if (!except)
        return !db.query(u"SELECT 1 FROM Itens WHERE NumeroDocumento = ? LIMIT 1", {pis}).isEmpty();
    return !db.query(u"SELECT 1 FROM Itens WHERE NumeroDocumento = ? "
                     u"AND NOT (CodigoOrgao = ? AND CodigoPlanilha = ? AND CodigoItem = ?) LIMIT 1",
                     {pis, except->body, except->worksheet, except->item})
                .isEmpty();
}

namespace {

// Key columns are set by the store itself, never by the values of a window.
bool isKeyColumn(QStringView column)
{
    return column.compare(u"CodigoOrgao", Qt::CaseInsensitive) == 0
           || column.compare(u"CodigoPlanilha", Qt::CaseInsensitive) == 0
           || column.compare(u"CodigoItem", Qt::CaseInsensitive) == 0;
}

// The column's name as the schema spells it; refuses names Itens does not have, so no text
// of a caller ever reaches a statement.
QString checkedColumn(const QString &column)
{
    const int i = tableItens().indexOf(column);
    if (i < 0 || isKeyColumn(column))
        throw DbError(err::UnknownColumn, QStringLiteral("Itens.") + column);
    return tableItens().columnName(i);
}

void insertAmendments(Database &db, const ItemRef &item, const QStringList &amendments)
{
    // With no dates, nothing is prepared.
    if (amendments.isEmpty())
        return;
    Statement insert = db.prepare(
        u"INSERT INTO Apostilas (CodigoOrgao, CodigoPlanilha, CodigoItem, DataApostilamento) VALUES (?, ?, ?, ?)");
    for (const QString &date : amendments)
        insert.execute({item.body, item.worksheet, item.item, dateParam(date)});
}

void deleteAmendments(Database &db, const ItemRef &item)
{
    db.execute(u"DELETE FROM Apostilas WHERE CodigoOrgao = ? AND CodigoPlanilha = ? AND CodigoItem = ?",
               {item.body, item.worksheet, item.item});
}

}  // namespace

InsertedItem insertItem(Database &db, const QString &body, qint32 worksheet, std::optional<qint64> order,
                        const ItemValues &values, const QStringList &amendments)
{
    requireBody(body);
    const TableDef &t = tableItens();
    // One value per column, in schema order: texts start as empty strings, other columns as NULL.
    QVariantList row;
    row.reserve(t.columnCount());
    for (const ColumnDef &c : t.columns)
        row << (c.type == ColumnType::Text ? QVariant(QString()) : QVariant());
    for (const ItemValue &v : values)
        row[t.indexOf(checkedColumn(v.column))] = v.value;

    Transaction tx(db);
    InsertedItem inserted;
    // The next code and order are read inside the transaction that also holds the insert.
    inserted.code = nextItemCode(db, body, worksheet);
    inserted.order = order ? *order : nextOrderNumber(db, body, worksheet);
    row[t.indexOf(u"CodigoOrgao")] = body;
    row[t.indexOf(u"CodigoPlanilha")] = worksheet;
    row[t.indexOf(u"CodigoItem")] = inserted.code;
    // Written after the given values, so an OrdemClassificacao passed in values is overwritten by
    // the order chosen here.
    row[t.indexOf(u"OrdemClassificacao")] = inserted.order;

    QStringList names;
    for (int i = 0; i < t.columnCount(); ++i)
        names << t.columnName(i);
    // Every column is named in schema order, with one parameter mark for each.
    db.execute(QString(QStringLiteral("INSERT INTO Itens (") + names.join(QStringLiteral(", "))
                       + QStringLiteral(") VALUES (") + parameterMarks(names.size()) + QStringLiteral(")")),
               row);
    // A file written by another tool (or by an older build, after a change to an item deleted
    // meanwhile) may hold dates under a code no item has: they would show as the new person's.
    deleteAmendments(db, {body, worksheet, inserted.code});
    insertAmendments(db, {body, worksheet, inserted.code}, amendments);
    tx.commit();
    return inserted;
}

bool updateItem(Database &db, const ItemRef &item, const ItemValues &values,
                const std::optional<QStringList> &amendments)
{
    requireBody(item.body);
    QStringList sets;
    QVariantList params;
    for (const ItemValue &v : values) {
        sets << checkedColumn(v.column) + QStringLiteral(" = ?");
        params << v.value;
    }
    // The SET values come first; the three key values then fill the WHERE marks in that order.
    params << item.body << item.worksheet << item.item;

    Transaction tx(db);
    // An UPDATE that touched no row found no item: no date may be written under its code.
    const bool found =
        sets.isEmpty()
            ? !db.query(u"SELECT 1 FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ? AND CodigoItem = ?",
                        {item.body, item.worksheet, item.item})
                   .isEmpty()
            : db.execute(QString(QStringLiteral("UPDATE Itens SET ") + sets.join(QStringLiteral(", "))
                                 + QStringLiteral(" WHERE CodigoOrgao = ? AND CodigoPlanilha = ? AND CodigoItem = ?")),
                         params)
                  > 0;
    // This return comes before commit, so nothing of this call is committed.
    if (!found)
        return false;
    // nullopt keeps the stored dates; an empty list deletes them all.
    if (amendments) {
        deleteAmendments(db, item);
        insertAmendments(db, item, *amendments);
    }
    tx.commit();
    return true;
}

void deleteItems(Database &db, const QString &body, qint32 worksheet, const QList<qint32> &codes, bool renumber)
{
    requireBody(body);
    // The renumbering rewrites every later item of the worksheet: a reader refuses it at once.
    Transaction tx(db, Transaction::Lock::Exclusive);
    Statement deleteItem =
        db.prepare(u"DELETE FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ? AND CodigoItem = ?");
    for (qint32 code : codes) {
        // The dates go first, then the item; a code with no item deletes nothing and raises no
        // error.
        deleteAmendments(db, {body, worksheet, code});
        deleteItem.execute({body, worksheet, code});
    }
    if (renumber) {
        const ResultSet rest = db.query(u"SELECT CodigoItem, OrdemClassificacao FROM Itens "
                                        u"WHERE CodigoOrgao = ? AND CodigoPlanilha = ? ORDER BY CodigoItem",
                                        {body, worksheet});
        Statement number = db.prepare(u"UPDATE Itens SET OrdemClassificacao = ? "
                                      u"WHERE CodigoOrgao = ? AND CodigoPlanilha = ? AND CodigoItem = ?");
        // Example: order numbers 1 to 5, with item 2 deleted, leave 1, 3, 4, 5. Item 1 keeps 1,
        // and items 3, 4 and 5 are rewritten as 2, 3 and 4.
        qint64 counter = 0;
        for (int i = 0; i < rest.size(); ++i) {
            // Only rows whose number changes are written (those after the first deleted one).
            const QVariantList &row = rest.rowValues(i);
            ++counter;
            // A stored text such as "3" is rewritten even when it matches the counter, so it
            // becomes an integer.
            if (row.at(1).typeId() == QMetaType::LongLong && row.at(1).toLongLong() == counter)
                continue;
            number.execute({counter, body, worksheet, row.at(0)});
        }
    }
    tx.commit();
}

void deleteEmptyWorksheet(Database &db, const QString &body, qint32 worksheet)
{
    requireBody(body);
    // Never a worksheet that still has items.
    db.execute(u"DELETE FROM Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = ? AND NOT EXISTS "
               u"(SELECT 1 FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ?)",
               {body, worksheet, body, worksheet});
}

int amendmentInsertPosition(const QStringList &sorted, const QString &date)
{
    // Compares as text, so the position follows character order, not calendar order; upper_bound
    // puts the new date after any equal entries.
    return int(std::upper_bound(sorted.begin(), sorted.end(), date) - sorted.begin());
}

}  // namespace velkor::items
