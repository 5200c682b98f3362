#pragma once

// Drives one item window in a test: opens it on a worksheet, finds its controls by name,
// types and presses keys as the user would, and reads what was stored.

#include "fixtures.h"
#include "itemfixture.h"
#include "listrows.h"
#include "scripted.h"
#include "worksheets/core/itemstore.h"
#include "worksheets/itemwindow.h"

#include <QApplication>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace velkor::test {

struct ItemDriver {
    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<ItemWindow> window;

    // A program folder with the working database, bodies 1 and 2 and the worksheets given
    // (body, code, kind); body 1 is selected.
    void setUp(std::initializer_list<std::tuple<QString, qint32, QString>> worksheets)
    {
        folder = std::make_unique<TempProgramFolder>(false, true);
        folder->openState();
        wsfix::addBody(wsfix::Body);
        wsfix::addBody(wsfix::OtherBody);
        for (const auto &[body, code, kind] : worksheets)
            wsfix::addWorksheet(body, code, kind, QStringLiteral("2023"));
        state().CodigoOrgaoAtual = wsfix::Body;
    }
    // Closes the window and drops the folder; what went wrong with the messages, if anything.
    QString tearDown(ScriptedServices &services)
    {
        window.reset();
        const QString problems = finish(services);
        folder.reset();
        return problems;
    }

    void open(const ItemKind &kind, const QString &operacao, qint32 worksheet)
    {
        state().Operacao = operacao;
        state().CodigoPlanilhaAtual = worksheet;
        window = std::make_unique<ItemWindow>(kind);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    template <typename T = QWidget>
    T *get(const char *name) const
    {
        T *c = window->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("missing control %s", name);
        return c;
    }
    QTreeView *list() const { return get<QTreeView>("LvwItens"); }
    static QString focused()
    {
        const QWidget *f = QApplication::focusWidget();
        return f ? f->objectName() : QString();
    }
    static void press(Qt::Key key)
    {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : QApplication::activeModalWidget(), key);
    }
    // Gives the field the focus, selects its text and types over it.
    void type(const char *name, const QString &text) const
    {
        auto *e = get<QLineEdit>(name);
        e->setFocus();
        e->selectAll();
        typeText(e, text);
    }
    void setText(const char *name, const QString &text) const { get<QLineEdit>(name)->setText(text); }
    void setDate(const char *name, const QString &text) const { get<DateEdit>(name)->setMaskText(text); }
    QStringList column(int c) const { return columnTexts(list(), c); }
};

// One stored item by its key, every column.
inline Record storedItem(const QString &body, qint32 worksheet, qint32 item)
{
    const ResultSet r = items::loadItem(state().db(), {body, worksheet, item});
    if (r.isEmpty())
        qFatal("item %d not stored", int(item));
    return r.first();
}

}  // namespace velkor::test
