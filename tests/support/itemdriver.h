#pragma once

// Drives one item window in a test: opens it on a worksheet, finds its controls by name,
// types and presses keys as the user would, and reads what was stored.

#include "fixtures.h"
#include "listrows.h"
#include "scripted.h"
#include "windows.h"
#include "worksheetfixture.h"
#include "worksheets/core/itemstore.h"
#include "worksheets/itemwindow.h"

#include <QTreeView>
#include <QtTest>

#include <memory>
#include <tuple>

namespace velkor::test {

// Shows the item window of the kind on a worksheet, as the list opens it with operacao ("I"
// for a new worksheet, "L" for a stored one), and makes it the active window.
inline void openItemWindow(std::unique_ptr<ItemWindow> &window, const ItemKind &kind, const QString &operacao,
                           qint32 worksheet, const ItemHandOver &handOver = {})
{
    state().Operacao = operacao;
    state().CodigoPlanilhaAtual = worksheet;
    window = std::make_unique<ItemWindow>(kind, nullptr, handOver);
    window->show();
    QVERIFY(activate(window.get()));
}

// Types an amendment date ("dd/mm/yyyy") into the item window's box and presses Enter, which
// clicks "<<   Incluir".
inline void addAmendmentDate(QWidget *itemWindow, const QString &date)
{
    typeInto(child(itemWindow, "MskDataApostila"), QString(date).remove(u'/'));
    press(Qt::Key_Return);
}

struct ItemDriver {
    std::unique_ptr<SeededFolder> folder;
    std::unique_ptr<ItemWindow> window;

    // A program folder with the working database, bodies 1 and 2 and the worksheets given
    // (body, code, kind); body 1 is selected.
    void setUp(std::initializer_list<std::tuple<QString, qint32, QString>> worksheets)
    {
        folder = std::make_unique<SeededFolder>();
        for (const auto &[body, code, kind] : worksheets)
            wsfix::addWorksheet(body, code, kind, QStringLiteral("2023"));
    }
    // Closes the window and drops the folder; fails the test when the messages went wrong.
    void tearDown(ScriptedServices &services)
    {
        window.reset();
        verifyFinished(services);
        folder.reset();
    }

    void open(const ItemKind &kind, const QString &operacao, qint32 worksheet)
    {
        openItemWindow(window, kind, operacao, worksheet);
    }
    template <typename T = QWidget>
    T *get(const char *name) const
    {
        return child<T>(window.get(), name);
    }
    QTreeView *list() const { return get<QTreeView>("LvwItens"); }
    static QString focused() { return test::focused(); }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { test::press(key, modifiers); }
    // Gives the field the focus, selects its text and types over it.
    void type(const char *name, const QString &text) const { typeInto(get(name), text); }
    void setText(const char *name, const QString &text) const { get<QLineEdit>(name)->setText(text); }
    void setDate(const char *name, const QString &text) const { get<DateEdit>(name)->setMaskText(text); }
    QStringList column(int c) const { return columnTexts(list(), c); }
    // Types an amendment date and presses Enter, which clicks "<<   Incluir".
    void addAmendment(const QString &date) const { addAmendmentDate(window.get(), date); }
};

// The items of a worksheet in the list's order: code, classification order, name.
using StoredItem = std::tuple<qint32, qint64, QString>;
inline QList<StoredItem> storedItems(const QString &body, qint32 worksheet)
{
    QList<StoredItem> list;
    for (const Record r : items::listItems(state().db(), body, worksheet))
        list << StoredItem{qint32(r.number(u"CodigoItem")), r.number(u"OrdemClassificacao"), r.text(u"Nome")};
    return list;
}

// One stored item by its key, every column.
inline Record storedItem(const QString &body, qint32 worksheet, qint32 item)
{
    const ResultSet r = items::loadItem(state().db(), {body, worksheet, item});
    if (r.isEmpty())
        qFatal("item %d not stored", int(item));
    return r.first();
}

}  // namespace velkor::test
