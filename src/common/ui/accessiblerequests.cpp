#include "accessiblerequests.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusMessage>
#include <QWidget>

#include <algorithm>
#include <vector>

// The members below are those Qt's bridge (Qt 6.4) serves, each with the arguments its handler
// reads, in D-Bus notation; the interfaces an object has follow the bridge's own rule for the
// list it reports (GetInterfaces). A property is read with org.freedesktop.DBus.Properties.Get,
// which the bridge hands to its handler "Get<Name>" of that interface, and set likewise.

namespace velkor {
namespace {

using namespace Qt::StringLiterals;

constexpr auto ObjectPathPrefix = "/org/a11y/atspi/accessible/"_L1;
constexpr auto ApplicationPath = "/org/a11y/atspi/accessible/root"_L1;
constexpr auto PropertiesInterface = "org.freedesktop.DBus.Properties"_L1;
constexpr auto IntrospectableInterface = "org.freedesktop.DBus.Introspectable"_L1;

// Whether an argument the handler uses to look something up names what the object has.
using Fits = bool (*)(QAccessibleInterface *object, const QVariantList &arguments);

struct Method {
    QLatin1StringView name;
    QLatin1StringView signature;
    RequestUse use = RequestUse::Reads;
    Fits fits = nullptr;
};

struct Settable {
    QLatin1StringView name;
    RequestUse use;
};

struct Interface {
    QLatin1StringView name;
    bool (*held)(QAccessibleInterface *object, bool application);
    std::vector<Method> methods;
    std::vector<QLatin1StringView> properties;
    std::vector<Settable> settable;
};

// The bridge takes a table's cell and asks it for its extent or selection without checking that
// there is one there.
bool isCell(QAccessibleInterface *table, int row, int column)
{
    QAccessibleTableInterface *t = table->tableInterface();
    if (row < 0 || column < 0 || row >= t->rowCount() || column >= t->columnCount())
        return false;
    QAccessibleInterface *cell = t->cellAt(row, column);
    return cell && cell->tableCellInterface();
}

bool namesCell(QAccessibleInterface *table, const QVariantList &a)
{
    return isCell(table, a.at(0).toInt(), a.at(1).toInt());
}

bool namesRowHeader(QAccessibleInterface *table, const QVariantList &a)
{
    return isCell(table, a.at(0).toInt(), 0);
}

bool namesCellByIndex(QAccessibleInterface *table, const QVariantList &a)
{
    const int columns = table->tableInterface()->columnCount();
    const int index = a.at(0).toInt();
    return columns <= 0 || isCell(table, index / columns, index % columns);
}

// The bridge sizes the text to insert to the length given: beyond the text it would insert
// whatever the memory held, or fail to allocate it.
bool lengthWithinText(QAccessibleInterface *, const QVariantList &a)
{
    const int length = a.at(2).toInt();
    return length >= 0 && length <= a.at(1).toString().size();
}

bool always(QAccessibleInterface *, bool)
{
    return true;
}

bool hasComponent(QAccessibleInterface *o, bool)
{
    switch (o->role()) {
    case QAccessible::ListItem:
    case QAccessible::Cell:
    case QAccessible::TreeItem:
    case QAccessible::Row:
        return true;
    default:
        return !o->rect().isEmpty() || (o->object() && o->object()->isWidgetType());
    }
}

bool isApplication(QAccessibleInterface *, bool application)
{
    return application;
}

bool hasAction(QAccessibleInterface *o, bool)
{
    return o->actionInterface() || o->valueInterface();
}

bool hasText(QAccessibleInterface *o, bool)
{
    return o->textInterface();
}

bool hasEditableText(QAccessibleInterface *o, bool)
{
    return o->editableTextInterface();
}

bool hasValue(QAccessibleInterface *o, bool)
{
    return o->valueInterface();
}

bool hasTable(QAccessibleInterface *o, bool)
{
    return o->tableInterface();
}

const std::vector<Interface> &servedInterfaces()
{
    constexpr RequestUse Acts = RequestUse::Acts;
    constexpr RequestUse Edits = RequestUse::Edits;
    constexpr RequestUse Reads = RequestUse::Reads;
    constexpr RequestUse Selects = RequestUse::Selects;
    static const std::vector<Interface> interfaces{
        {"org.a11y.atspi.Accessible"_L1,
         always,
         {{"GetChildAtIndex"_L1, "i"_L1},
          {"GetChildren"_L1, ""_L1},
          {"GetIndexInParent"_L1, ""_L1},
          {"GetRelationSet"_L1, ""_L1},
          {"GetRole"_L1, ""_L1},
          {"GetRoleName"_L1, ""_L1},
          {"GetLocalizedRoleName"_L1, ""_L1},
          {"GetState"_L1, ""_L1},
          {"GetAttributes"_L1, ""_L1},
          {"GetApplication"_L1, ""_L1},
          {"GetInterfaces"_L1, ""_L1}},
         {"Name"_L1, "Description"_L1, "Parent"_L1, "ChildCount"_L1},
         {}},
        {"org.a11y.atspi.Application"_L1,
         isApplication,
         {{"GetLocale"_L1, "u"_L1}},
         {"ToolkitName"_L1, "Version"_L1, "Id"_L1},
         {{"Id"_L1, Acts}}},
        {"org.a11y.atspi.Component"_L1,
         hasComponent,
         {{"Contains"_L1, "iiu"_L1},
          {"GetAccessibleAtPoint"_L1, "iiu"_L1},
          {"GetExtents"_L1, "u"_L1},
          {"GetPosition"_L1, "u"_L1},
          {"GetSize"_L1, ""_L1},
          {"GetLayer"_L1, ""_L1},
          {"GetMDIZOrder"_L1, ""_L1},
          {"GetAlpha"_L1, ""_L1},
          {"GrabFocus"_L1, ""_L1, Acts},
          {"SetExtents"_L1, "iiiiu"_L1, Acts},
          {"SetPosition"_L1, "iiu"_L1, Acts},
          {"SetSize"_L1, "ii"_L1, Acts}},
         {},
         {}},
        {"org.a11y.atspi.Action"_L1,
         hasAction,
         {{"GetDescription"_L1, "i"_L1},
          {"GetName"_L1, "i"_L1},
          {"GetKeyBinding"_L1, "i"_L1},
          {"GetActions"_L1, ""_L1},
          {"DoAction"_L1, "i"_L1, Acts}},
         {"NActions"_L1},
         {}},
        {"org.a11y.atspi.Text"_L1,
         hasText,
         {{"GetText"_L1, "ii"_L1},
          {"GetTextBeforeOffset"_L1, "iu"_L1},
          {"GetTextAtOffset"_L1, "iu"_L1},
          {"GetTextAfterOffset"_L1, "iu"_L1},
          {"GetCharacterAtOffset"_L1, "i"_L1},
          {"GetAttributeValue"_L1, "is"_L1},
          {"GetAttributes"_L1, "i"_L1},
          {"GetAttributeRun"_L1, "ib"_L1},
          {"GetDefaultAttributes"_L1, ""_L1},
          {"GetDefaultAttributeSet"_L1, ""_L1},
          {"GetCharacterExtents"_L1, "iu"_L1},
          {"GetOffsetAtPoint"_L1, "iiu"_L1},
          {"GetRangeExtents"_L1, "iiu"_L1},
          {"GetBoundedRanges"_L1, "iiiiuuu"_L1},
          {"GetNSelections"_L1, ""_L1},
          {"GetSelection"_L1, "i"_L1},
          {"SetCaretOffset"_L1, "i"_L1, Acts},
          {"AddSelection"_L1, "ii"_L1, Acts},
          {"RemoveSelection"_L1, "i"_L1, Acts},
          {"SetSelection"_L1, "iii"_L1, Acts}},
         {"CharacterCount"_L1, "CaretOffset"_L1},
         {}},
        {"org.a11y.atspi.EditableText"_L1,
         hasEditableText,
         {{"SetTextContents"_L1, "s"_L1, Edits},
          {"InsertText"_L1, "isi"_L1, Edits, lengthWithinText},
          {"CopyText"_L1, "ii"_L1, Acts},
          {"CutText"_L1, "ii"_L1, Edits},
          {"DeleteText"_L1, "ii"_L1, Edits},
          {"PasteText"_L1, "i"_L1, Edits}},
         {},
         {}},
        // The bridge reads the new value from a property's Set only (its third argument): a
        // call of SetCurrentValue itself would end the program.
        {"org.a11y.atspi.Value"_L1,
         hasValue,
         {},
         {"MinimumValue"_L1, "MaximumValue"_L1, "MinimumIncrement"_L1, "CurrentValue"_L1},
         {{"CurrentValue"_L1, Edits}}},
        {"org.a11y.atspi.Table"_L1,
         hasTable,
         {{"GetAccessibleAt"_L1, "ii"_L1},
          {"GetIndexAt"_L1, "ii"_L1},
          {"GetRowAtIndex"_L1, "i"_L1},
          {"GetColumnAtIndex"_L1, "i"_L1},
          {"GetRowDescription"_L1, "i"_L1},
          {"GetColumnDescription"_L1, "i"_L1},
          {"GetRowExtentAt"_L1, "ii"_L1, Reads, namesCell},
          {"GetColumnExtentAt"_L1, "ii"_L1, Reads, namesCell},
          {"GetRowHeader"_L1, "i"_L1, Reads, namesRowHeader},
          {"GetColumnHeader"_L1, "i"_L1},
          {"GetSelectedRows"_L1, ""_L1},
          {"GetSelectedColumns"_L1, ""_L1},
          {"IsRowSelected"_L1, "i"_L1},
          {"IsColumnSelected"_L1, "i"_L1},
          {"IsSelected"_L1, "ii"_L1, Reads, namesCell},
          {"GetRowColumnExtentsAtIndex"_L1, "i"_L1, Reads, namesCellByIndex},
          {"AddRowSelection"_L1, "i"_L1, Selects},
          {"AddColumnSelection"_L1, "i"_L1, Selects},
          {"RemoveRowSelection"_L1, "i"_L1, Selects},
          {"RemoveColumnSelection"_L1, "i"_L1, Selects}},
         {"NRows"_L1, "NColumns"_L1, "Caption"_L1, "Summary"_L1, "NSelectedRows"_L1, "NSelectedColumns"_L1},
         {}},
    };
    return interfaces;
}

const Interface *servedInterface(const QString &name)
{
    const auto &all = servedInterfaces();
    const auto it = std::find_if(all.begin(), all.end(), [&](const Interface &i) { return i.name == name; });
    return it == all.end() ? nullptr : &*it;
}

RequestVerdict refused(QDBusError::ErrorType error, const QString &reason)
{
    return {error, reason};
}

// The object at a path as the bridge maps it: the application at "root", any other by the
// accessible id the path ends with.
QAccessibleInterface *objectAtPath(const QString &path)
{
    if (path == ApplicationPath)
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    if (!path.startsWith(ObjectPathPrefix))
        return nullptr;
    bool ok = false;
    const QAccessible::Id id = QStringView(path).mid(ObjectPathPrefix.size()).toUInt(&ok);
    return ok ? QAccessible::accessibleInterface(id) : nullptr;
}

// The widget an object is part of: its own, or that of its nearest ancestor with one (a list's
// row, a menu's entry).
QWidget *widgetOf(QAccessibleInterface *object)
{
    for (QAccessibleInterface *o = object; o; o = o->parent()) {
        if (QObject *w = o->object(); w && w->isWidgetType())
            return static_cast<QWidget *>(w);
    }
    return nullptr;
}

// A request that acts is refused where a key or a click is.
RequestVerdict takenAsInput(QAccessibleInterface *object, RequestUse use)
{
    if (use == RequestUse::Reads)
        return {};
    const QWidget *widget = widgetOf(object);
    if (object->state().disabled || (widget && !widget->isEnabled()))
        return refused(QDBusError::AccessDenied, QStringLiteral("O controle está desativado e não aceita ações."));
    if (use == RequestUse::Edits && object->state().readOnly)
        return refused(QDBusError::AccessDenied, QStringLiteral("O campo é somente de leitura."));
    return {QDBusError::NoError, {}, use};
}

// The interface a request names, when the object has it.
const Interface *interfaceOf(QAccessibleInterface *object, bool application, const QString &name,
                             RequestVerdict &refusal)
{
    const Interface *served = servedInterface(name);
    if (name.isEmpty())
        refusal = refused(QDBusError::UnknownMethod, QStringLiteral("A chamada não nomeia a interface."));
    else if (!served)
        refusal = refused(QDBusError::UnknownInterface, QStringLiteral("A interface %1 não é atendida.").arg(name));
    else if (!served->held(object, application))
        refusal = refused(QDBusError::UnknownInterface, QStringLiteral("O objeto não tem a interface %1.").arg(name));
    return refusal.passes() ? served : nullptr;
}

RequestVerdict judgeProperty(const QDBusMessage &message, QAccessibleInterface *object, bool application)
{
    const QString member = message.member();
    QLatin1StringView signature;
    if (member == "Get"_L1)
        signature = "ss"_L1;
    else if (member == "Set"_L1)
        signature = "ssv"_L1;
    else if (member == "GetAll"_L1)
        signature = "s"_L1;
    else
        return refused(QDBusError::UnknownMethod, QStringLiteral("%1 não tem o método %2.").arg(PropertiesInterface, member));
    if (message.signature() != signature)
        return refused(QDBusError::InvalidArgs, QStringLiteral("%1.%2 recebe os argumentos \"%3\", não \"%4\".")
                                                    .arg(PropertiesInterface, member, signature, message.signature()));
    const QVariantList arguments = message.arguments();
    const QString interfaceName = arguments.at(0).toString();
    RequestVerdict refusal;
    const Interface *served = interfaceOf(object, application, interfaceName, refusal);
    if (!served)
        return refusal;
    if (member == "GetAll"_L1)
        return refused(QDBusError::NotSupported, QStringLiteral("As propriedades são lidas uma a uma (Get)."));
    const QString property = arguments.at(1).toString();
    const bool readable = std::find(served->properties.begin(), served->properties.end(), property)
                          != served->properties.end();
    if (member == "Get"_L1) {
        if (readable)
            return {};
    } else {
        for (const Settable &s : served->settable) {
            if (s.name == property)
                return takenAsInput(object, s.use);
        }
        if (readable)
            return refused(QDBusError::PropertyReadOnly,
                           QStringLiteral("A propriedade %1 de %2 é somente de leitura.").arg(property, interfaceName));
    }
    return refused(QDBusError::UnknownProperty,
                   QStringLiteral("A interface %1 não tem a propriedade %2.").arg(interfaceName, property));
}

}  // namespace

RequestVerdict judgeAccessibleRequest(const QDBusMessage &message)
{
    const QString interfaceName = message.interface();
    const QString member = message.member();
    // Qt's D-Bus layer answers it from the bridge's description of the path.
    if (member == "Introspect"_L1 && (interfaceName.isEmpty() || interfaceName == IntrospectableInterface)) {
        if (!message.signature().isEmpty())
            return refused(QDBusError::InvalidArgs, QStringLiteral("Introspect não recebe argumentos."));
        return {};
    }
    const bool application = message.path() == ApplicationPath;
    QAccessibleInterface *object = objectAtPath(message.path());
    if (!object || !object->isValid())
        return refused(QDBusError::UnknownObject, QStringLiteral("Não há objeto acessível em %1.").arg(message.path()));
    if (interfaceName == PropertiesInterface)
        return judgeProperty(message, object, application);
    RequestVerdict refusal;
    const Interface *served = interfaceOf(object, application, interfaceName, refusal);
    if (!served)
        return refusal;
    const auto method = std::find_if(served->methods.begin(), served->methods.end(),
                                     [&](const Method &m) { return m.name == member; });
    if (method == served->methods.end())
        return refused(QDBusError::UnknownMethod, QStringLiteral("%1 não tem o método %2.").arg(interfaceName, member));
    if (message.signature() != method->signature)
        return refused(QDBusError::InvalidArgs, QStringLiteral("%1.%2 recebe os argumentos \"%3\", não \"%4\".")
                                                    .arg(interfaceName, member, method->signature, message.signature()));
    if (method->fits && !method->fits(object, message.arguments()))
        return refused(QDBusError::InvalidArgs,
                       QStringLiteral("Os argumentos de %1.%2 indicam o que o objeto não tem.").arg(interfaceName, member));
    // A cell's action (Toggle) selects or deselects the cell, or its row.
    const bool cellAction = member == "DoAction"_L1 && object->tableCellInterface();
    return takenAsInput(object, cellAction ? RequestUse::Selects : method->use);
}

}  // namespace velkor
