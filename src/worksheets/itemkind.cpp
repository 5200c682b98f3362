#include "itemkind.h"

#include "common/dates.h"
#include "worksheets/itemwindow.h"

namespace velkor {

namespace {

items::ItemValue fieldValue(const ItemWindow &w, const ItemField &f)
{
    const QString text = w.value(f.objectName);
    if (f.type == ItemField::Type::Date)
        return {f.column, dateParam(text)};
    return {f.column, text};
}

}  // namespace

ItemField itemField(const char *name, const char *column, ItemField::Type type, TwipsRect box, const QString &label,
                    TwipsRect labelBox)
{
    ItemField f;
    f.objectName = QLatin1String(name);
    f.column = QLatin1String(column);
    f.type = type;
    f.box = box;
    f.label = label;
    f.labelBox = labelBox;
    return f;
}

ItemField textItemField(const char *name, const char *column, TwipsRect box, const QString &label, TwipsRect labelBox,
                        int maxLength, CharFilter filter, bool upper, bool trim)
{
    ItemField f = itemField(name, column, ItemField::Type::Text, box, label, labelBox);
    f.maxLength = maxLength;
    f.filter = filter;
    f.upper = upper;
    f.trimOnLeave = trim;
    return f;
}

items::ItemValues ItemKind::insertValues(const ItemWindow &w) const
{
    items::ItemValues values;
    for (const ItemField &f : fields) {
        if (!f.column.isEmpty())
            values << fieldValue(w, f);
    }
    return values + insertDefaults;
}

items::ItemValues ItemKind::updateValues(const ItemWindow &w) const
{
    items::ItemValues values;
    for (const ItemField &f : fields) {
        if (!f.column.isEmpty() && f.updated)
            values << fieldValue(w, f);
    }
    return values;
}

const ItemField *ItemKind::field(const QString &objectName) const
{
    for (const ItemField &f : fields) {
        if (f.objectName == objectName)
            return &f;
    }
    return nullptr;
}

bool runItemWindow(const ItemKind &kind, QWidget *parent, const ItemHandOver &handOver)
{
    ItemWindow window(kind, parent, handOver);
    window.runModal();
    return window.tagCancelar();
}

}  // namespace velkor
