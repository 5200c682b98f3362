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

bool runItemWindow(const ItemKind &kind, QWidget *parent)
{
    ItemWindow window(kind, parent);
    window.runModal();
    return window.tagCancelar();
}

}  // namespace velkor
