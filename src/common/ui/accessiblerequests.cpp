#include "accessiblerequests.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusMessage>
#include <QTextBoundaryFinder>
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

// The gate's own answer to a request the bridge would never answer: a refusal, or the values to
// reply with; a verdict that passes without values leaves the request to the bridge.
using OwnAnswer = RequestVerdict (*)(QAccessibleInterface *object, const QVariantList &arguments);

struct Method {
    QLatin1StringView name;
    QLatin1StringView signature;
    RequestUse use = RequestUse::Reads;
    Fits fits = nullptr;
    OwnAnswer own = nullptr;
};

struct Settable {
    QLatin1StringView name;
    RequestUse use;
    bool replyAfter = false;  // the bridge takes the value without a reply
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

// The length of the text an offset points into, as the bridge reads it.
qsizetype textLength(QAccessibleInterface *object)
{
    if (QAccessibleTextInterface *t = object->textInterface())
        return t->characterCount();
    return object->text(QAccessible::Value).size();
}

bool inText(QAccessibleInterface *object, const QVariant &offset)
{
    const int o = offset.toInt();
    return o >= 0 && o <= textLength(object);
}

// -1 is the text's end where the bridge reads it so (a range's end) or Qt's text interface does
// (the offset of a read by items).
bool inTextOrEnd(QAccessibleInterface *object, const QVariant &offset)
{
    return offset.toInt() == -1 || inText(object, offset);
}

// The bridge hands offsets on as they come: Qt's line edits pad the text out to an offset past
// its end, the range reads walk every offset up to the end given, and end - start overflows.
bool offsetInText(QAccessibleInterface *o, const QVariantList &a)
{
    return inText(o, a.at(0));
}

bool offsetInTextOrEnd(QAccessibleInterface *o, const QVariantList &a)
{
    return inTextOrEnd(o, a.at(0));
}

bool rangeInText(QAccessibleInterface *o, const QVariantList &a)
{
    return inText(o, a.at(0)) && inText(o, a.at(1));
}

bool rangeToTextOrEnd(QAccessibleInterface *o, const QVariantList &a)
{
    return inText(o, a.at(0)) && inTextOrEnd(o, a.at(1));
}

// The selection's number, then its range.
bool selectionInText(QAccessibleInterface *o, const QVariantList &a)
{
    return inText(o, a.at(1)) && inText(o, a.at(2));
}

bool insertionInText(QAccessibleInterface *o, const QVariantList &a)
{
    return inText(o, a.at(0)) && lengthWithinText(o, a);
}

// The item (word, sentence) at an offset. Qt's walk to it (Qt 6.4) steps back to where an item
// starts or ends, then on to the next such place; it never ends when it starts at a place its
// boundary finder cannot step from and stay in the text: the text's start where no word starts
// there (a path "/tmp/…", an empty date "__/__/____", a blank), and the end where a word or any
// sentence ends. There the item is answered here, as the walk means it: from the offset to the
// next place where an item starts or ends.
RequestVerdict itemAtOffset(QAccessibleInterface *object, const QVariantList &a)
{
    QTextBoundaryFinder::BoundaryType type;
    // The bridge's reading of AT-SPI's boundary types; characters and lines are walked otherwise.
    switch (a.at(1).toUInt()) {
    case 1:
    case 2:
        type = QTextBoundaryFinder::Word;
        break;
    case 3:
    case 4:
        type = QTextBoundaryFinder::Sentence;
        break;
    default:
        return {};
    }
    QAccessibleTextInterface *t = object->textInterface();
    const QString text = t->text(0, t->characterCount());
    const qsizetype offset = a.at(0).toInt() == -1 ? text.size() : a.at(0).toInt();
    if (text.isEmpty() || offset > text.size())
        return {};
    QTextBoundaryFinder finder(type, text);
    finder.setPosition(offset);
    const auto atItem = [&finder] {
        return finder.boundaryReasons().testAnyFlags(QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem);
    };
    const bool unending = offset == 0 ? !atItem() : offset == text.size() && atItem();
    if (!unending)
        return {};
    qsizetype end = offset;
    while (end < text.size()) {
        end = finder.toNextBoundary();
        if (atItem())
            break;
    }
    RequestVerdict answered;
    answered.answer = QVariantList{text.mid(offset, end - offset), int(offset), int(end)};
    return answered;
}

// The bridge's reply to it cannot be sent (Qt 6.4): the caller would wait for its own timeout.
RequestVerdict neverAnswered(QAccessibleInterface *, const QVariantList &)
{
    return {QDBusError::NotSupported, QStringLiteral("As faixas de texto numa área não são informadas.")};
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
         // Set by the registry as the program registers.
         {{"Id"_L1, Acts, true}}},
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
         {{"GetText"_L1, "ii"_L1, Reads, rangeToTextOrEnd},
          {"GetTextBeforeOffset"_L1, "iu"_L1, Reads, offsetInTextOrEnd},
          {"GetTextAtOffset"_L1, "iu"_L1, Reads, offsetInTextOrEnd, itemAtOffset},
          {"GetTextAfterOffset"_L1, "iu"_L1, Reads, offsetInTextOrEnd},
          {"GetCharacterAtOffset"_L1, "i"_L1, Reads, offsetInTextOrEnd},
          {"GetAttributeValue"_L1, "is"_L1, Reads, offsetInText},
          {"GetAttributes"_L1, "i"_L1, Reads, offsetInText},
          {"GetAttributeRun"_L1, "ib"_L1, Reads, offsetInText},
          {"GetDefaultAttributes"_L1, ""_L1},
          {"GetDefaultAttributeSet"_L1, ""_L1},
          {"GetCharacterExtents"_L1, "iu"_L1, Reads, offsetInText},
          {"GetOffsetAtPoint"_L1, "iiu"_L1},
          {"GetRangeExtents"_L1, "iiu"_L1, Reads, rangeToTextOrEnd},
          {"GetBoundedRanges"_L1, "iiiiuuu"_L1, Reads, nullptr, neverAnswered},
          {"GetNSelections"_L1, ""_L1},
          {"GetSelection"_L1, "i"_L1},
          {"SetCaretOffset"_L1, "i"_L1, Acts, offsetInText},
          {"AddSelection"_L1, "ii"_L1, Acts, rangeInText},
          {"RemoveSelection"_L1, "i"_L1, Acts},
          {"SetSelection"_L1, "iii"_L1, Acts, selectionInText}},
         {"CharacterCount"_L1, "CaretOffset"_L1},
         {}},
        {"org.a11y.atspi.EditableText"_L1,
         hasEditableText,
         {{"SetTextContents"_L1, "s"_L1, Edits},
          {"InsertText"_L1, "isi"_L1, Edits, insertionInText},
          {"CopyText"_L1, "ii"_L1, Acts, rangeToTextOrEnd},
          {"CutText"_L1, "ii"_L1, Edits, rangeInText},
          {"DeleteText"_L1, "ii"_L1, Edits, rangeInText},
          {"PasteText"_L1, "i"_L1, Edits, offsetInText}},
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
            if (s.name == property) {
                RequestVerdict verdict = takenAsInput(object, s.use);
                verdict.replyAfter = s.replyAfter;
                return verdict;
            }
        }
        if (readable)
            return refused(QDBusError::PropertyReadOnly,
                           QStringLiteral("A propriedade %1 de %2 é somente de leitura.").arg(property, interfaceName));
    }
    return refused(QDBusError::UnknownProperty,
                   QStringLiteral("A interface %1 não tem a propriedade %2.").arg(interfaceName, property));
}

// The bridge's answer to a press, known before the press is carried out: an action of the
// object's own is done and answered true (the steps of a value, which the bridge adds to the
// actions, may fail and are left to it), the focus is taken where the object offers it.
std::optional<QVariantList> answerBeforeActing(QAccessibleInterface *object, const QString &member,
                                               const QVariantList &arguments)
{
    QAccessibleActionInterface *actions = object->actionInterface();
    if (member == "DoAction"_L1) {
        const int index = arguments.at(0).toInt();
        if (actions && index >= 0 && index < actions->actionNames().size())
            return QVariantList{true};
    } else if (member == "GrabFocus"_L1) {
        return QVariantList{actions && actions->actionNames().contains(QAccessibleActionInterface::setFocusAction())};
    }
    return std::nullopt;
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
    if (method->own) {
        RequestVerdict own = method->own(object, message.arguments());
        if (!own.passes() || own.answer)
            return own;
    }
    // A cell's action (Toggle) selects or deselects the cell, or its row.
    const bool cellAction = member == "DoAction"_L1 && object->tableCellInterface();
    RequestVerdict verdict = takenAsInput(object, cellAction ? RequestUse::Selects : method->use);
    if (verdict.passes())
        verdict.answerFirst = answerBeforeActing(object, member, message.arguments());
    return verdict;
}

}  // namespace velkor
