#pragma once

#include "common/database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "columnvalue.h"

#include <functional>
#include <optional>

namespace velkor::items {

// A value for one column of Itens.
using ItemValue = velkor::ColumnValue;
using ItemValues = velkor::ColumnValues;

// One item of one worksheet of one body.
struct ItemRef {
    QString body;
    qint32 worksheet = 0;
    qint32 item = 0;
};

// Row key of the item lists: "X" followed by the item code.
QString itemKey(qint32 code);
// The item code of a row key: its text from the 2nd character on (0 when not a number).
qint32 itemCodeFromKey(QStringView key);

// A number right-aligned in width positions, blanks on the left ("@@@@@@" for width 6);
// a longer text is kept whole.
QString formatOrderNumber(const QString &text, int width = 6);

// Whether the number written by the leading digits of a text is 0 (blanks are skipped; an
// empty text, or one that does not begin with a digit, counts as 0). Any length of digits.
bool valueIsZero(QStringView text);

// The worksheet's items in item-code order.
ResultSet listItems(Database &db, const QString &body, qint32 worksheet);
// The given columns of the worksheet's items as texts (NULL as ""), in item-code order, each
// row handed over as it is read, so that a list of 10,000 persons never holds every column of
// them at once. Names that are no column of Itens give empty texts.
void forEachListedItem(Database &db, const QString &body, qint32 worksheet, const QStringList &columns,
                       const std::function<void(qint32 code, QStringList &texts)> &row);
// One item; empty when it is gone.
ResultSet loadItem(Database &db, const ItemRef &item);
// The item's amendment dates as "dd/mm/yyyy", in the order they were stored.
QStringList amendmentDates(Database &db, const ItemRef &item);

// One above the worksheet's highest item code; 1 for its first item.
qint32 nextItemCode(Database &db, const QString &body, qint32 worksheet);
// One above the worksheet's highest order number taken as a number; 1 when there is none.
qint64 nextOrderNumber(Database &db, const QString &body, qint32 worksheet);

// Whether another item of the worksheet has the order number, compared as numbers (so "012"
// stored by another writer matches 12); except leaves out the item being changed.
bool orderNumberTaken(Database &db, const QString &body, qint32 worksheet, qint64 order,
                      std::optional<qint32> except = std::nullopt);

// Whether any item of the whole database (every body, worksheet and kind) holds the PIS/PASEP,
// leaving out only the item given (the one being changed).
bool pisHeldElsewhere(Database &db, const QString &pis, const std::optional<ItemRef> &except = std::nullopt);

struct InsertedItem {
    qint32 code = 0;
    qint64 order = 0;
};

// Inserts a new item with its amendment dates ("dd/mm/yyyy", in list order), all or nothing.
// The code is the worksheet's next; the order number is the one given or, without one, the
// worksheet's next. Columns of Itens not given are written as the item windows write them:
// texts empty, dates NULL. Amendment dates left under the code without an item are no dates of
// the new one: they go.
InsertedItem insertItem(Database &db, const QString &body, qint32 worksheet, std::optional<qint64> order,
                        const ItemValues &values, const QStringList &amendments = {});

// Sets the given columns of one item and, when amendments are given, replaces its amendment
// dates with them; all or nothing. Code and order number stay unless given. False, nothing
// written, when the item is gone (another program deleted it).
[[nodiscard]] bool updateItem(Database &db, const ItemRef &item, const ItemValues &values,
                              const std::optional<QStringList> &amendments = std::nullopt);

// Deletes the items with their amendment dates and, when asked, numbers the worksheet's
// remaining items 1..n in item-code order; all or nothing.
void deleteItems(Database &db, const QString &body, qint32 worksheet, const QList<qint32> &codes, bool renumber);

// Deletes the row of a worksheet left without items.
void deleteEmptyWorksheet(Database &db, const QString &body, qint32 worksheet);

// Where a date text goes in a list kept in ascending text order; an equal entry stays before it.
int amendmentInsertPosition(const QStringList &sorted, const QString &date);

}  // namespace velkor::items
