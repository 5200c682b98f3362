/*
 * Builds the field descriptors of the item windows and turns a window's current field texts into
 * the Itens values a save writes. fieldValue reads a field's text by objectName and converts date
 * fields through dateParam. insertValues and updateValues pass it the fields that have a column;
 * updates take only fields marked updated, and inserts append the kind's insertDefaults. The
 * remaining functions are shared pieces the kinds use around the window.
 */
#include "itemkind.h"

#include "common/dates.h"
#include "common/ui/fieldchecks.h"
#include "worksheets/itemwindow.h"

#include <QLabel>

namespace velkor {

namespace {

items::ItemValue fieldValue(const ItemWindow &w, const ItemField &f)
{
    const QString text = w.value(f.objectName);
    // Date fields are converted with dateParam; every other text is written exactly as the window
    // holds it.
    if (f.type == ItemField::Type::Date)
        return {f.column, dateParam(text)};
    return {f.column, text};
}

}  // namespace

ItemField textItemField(const char *name, const char *column, TwipsRect box, const QString &label,
                        TwipsRect labelBox, int maxLength, CharFilter filter, bool upper, bool trim)
{
    // Type, keyHandling, updated, hidden and numberOnLeave keep their struct defaults.
    ItemField f;
    f.objectName = QLatin1String(name);
    f.column = QLatin1String(column);
    f.box = box;
    f.label = label;
    f.labelBox = labelBox;
    f.maxLength = maxLength;
    f.filter = filter;
    f.upper = upper;
    f.trimOnLeave = trim;
    return f;
}

ItemField dateItemField(const char *name, const char *column, TwipsRect box, const QString &label,
                        TwipsRect labelBox)
{
    ItemField f;
    f.objectName = QLatin1String(name);
    f.column = QLatin1String(column);
    f.type = ItemField::Type::Date;
    f.box = box;
    f.label = label;
    f.labelBox = labelBox;
    return f;
}

items::ItemValues ItemKind::insertValues(const ItemWindow &w) const
{
    items::ItemValues values;
    for (const ItemField &f : fields) {
        if (!f.column.isEmpty())
            values << fieldValue(w, f);
    }
    // insertDefaults come after the field values.
    return values + insertDefaults;
}

items::ItemValues ItemKind::updateValues(const ItemWindow &w) const
{
    items::ItemValues values;
    for (const ItemField &f : fields) {
        // A stored field with updated false is written only when the item is inserted.
        if (!f.column.isEmpty() && f.updated)
            values << fieldValue(w, f);
    }
    return values;
}

const ItemField *ItemKind::field(const QString &objectName) const
{
    // Returns the first field with that objectName; the pointer stays valid only while fields is
    // not changed.
    for (const ItemField &f : fields) {
        if (f.objectName == objectName)
            return &f;
    }
    return nullptr;
}

bool runItemWindow(const ItemKind &kind, QWidget *parent)
{
    // The window lives on the stack and is destroyed on return, so its flag is read right after
    // the modal run.
    ItemWindow window(kind, parent);
    window.runModal();
    return window.tagCancelar();
}

bool personAccepted(ItemWindow &w, const QString &nameMissing)
{
    const QString attention = QStringLiteral("Atenção");
    // The checks run in order and the first failure returns. The name is trimmed, so a name of
    // blanks only counts as missing.
    if (w.value(QStringLiteral("TxtNome")).trimmed().isEmpty())
        return w.refuse(nameMissing, attention, Icon::Exclamation, QStringLiteral("TxtNome"));
    if (items::valueIsZero(w.value(QStringLiteral("TxtDocumento"))))
        return w.refuse(QStringLiteral("Pis/Pasep é de preenchimento obrigatório."), attention, Icon::Exclamation,
                        QStringLiteral("TxtDocumento"));
    // On a failed check digit this function only moves the focus to the document field.
    if (!ConsistePisPasep(w.textField(QStringLiteral("TxtDocumento")))) {
        w.focusControl(QStringLiteral("TxtDocumento"));
        return false;
    }
    return true;
}

QLabel *redNotice(const QString &text, QWidget *parent, int pointSize)
{
    auto *label = new QLabel(text, parent);
    QFont f(QStringLiteral("Arial"), pointSize);
    // Bold from 11 points up: the default 8 stays regular, 12 is bold.
    f.setBold(pointSize > 10);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(p);
    return label;
}

}  // namespace velkor
