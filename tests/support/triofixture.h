#pragma once

// Shared set-up of the worksheet list and header tests: a program folder with a working
// database, two bodies and the report templates, and the lists and header dialogs driven as
// the user does.

#include "common/programfolder.h"
#include "common/state.h"
#include "fixtures.h"
#include "listrows.h"
#include "scripted.h"
#include "shell/mainaccess.h"
#include "shell/windowregistry.h"
#include "windows.h"
#include "worksheetfixture.h"
#include "worksheets/kinddescriptor.h"
#include "worksheets/retirement/retirementkinds.h"
#include "worksheets/worksheetlist.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>

namespace trio {

using namespace velkor;
using namespace wsfix;
using test::closeModals;
using test::columnTexts;
using test::columnsAtLeast;
using test::whenModal;

// The kind with its item window left out, so that a new worksheet ends at its insert: these
// tests are about the list and the header; the item window has tests of its own.
inline const WorksheetKind &withoutItems(const WorksheetKind &kind)
{
    static std::map<QString, WorksheetKind> copies;
    auto it = copies.find(kind.code);
    if (it == copies.end()) {
        WorksheetKind copy = kind;
        copy.openItems = {};
        it = copies.emplace(kind.code, std::move(copy)).first;
    }
    return it->second;
}

// The three retirement lists registered with the main window, without their item windows.
inline void registerListsWithoutItems()
{
    for (const WorksheetKind *k : {&aposentadoriaKind(), &emenda70Kind(), &aposComprevKind()}) {
        const WorksheetKind *copy = &withoutItems(*k);
        registerWindow(k->listWindow, [copy](QWidget *mainWindow) { openWorksheetList(*copy, mainWindow); });
    }
}

struct Fixture {
    test::SeededFolder folder{true};
    Fixture()
    {
        for (const char *name : {"vkrapose.rpt", "Vkremenda70.rpt", "vkrposcom.rpt"}) {
            if (!ProgramFolder::exists(QLatin1String(name))) {
                QFile f(folder.path(QLatin1String(name)));
                f.open(QIODevice::WriteOnly);
            }
        }
        state().Operacao.clear();
        mainwindow::setOrdemAlfabetica(true);
    }
};

// The base of the list and header suites: every test in a fresh fixture, and ended with its
// modal windows closed, the services restored and the messages checked.
class Suite : public QObject {
    Q_OBJECT
protected:
    test::ScriptedServices m_services;
    std::unique_ptr<Fixture> m_fixture;
protected slots:
    void init();
    void cleanup();
};

template <typename T = QWidget>
T *find(QWidget *root, const char *name)
{
    return test::child<T>(root, name);
}

// Shows a list of the kind, active, and runs act on it while it is shown.
inline void withList(const WorksheetKind &kind, const std::function<void(WorksheetList &)> &act)
{
    WorksheetList list(kind);
    list.show();
    QVERIFY(test::activate(&list));
    act(list);
}

// Opens the kind's list and runs act on the header dialog that key opens from it.
inline void withHeader(const WorksheetKind &kind, Qt::Key key, std::function<void(QWidget *)> act)
{
    withList(kind, [&](WorksheetList &list) {
        whenModal(kind.headerWindow, std::move(act));
        QTest::keyClick(list.list(), key);
    });
}

// F2 in the kind's list: act on its header dialog for a new worksheet.
inline void newWorksheet(const WorksheetKind &kind, std::function<void(QWidget *)> act)
{
    withHeader(kind, Qt::Key_F2, std::move(act));
}

// The names of the list's command buttons that are enabled.
inline QStringList enabledButtons(QWidget *list)
{
    QStringList enabled;
    for (const char *name : {"CmdIncluir", "CmdAlterar", "CmdExcluir", "CmdLancamentos", "CmdImprimir", "CmdSair"}) {
        if (find(list, name)->isEnabled())
            enabled << QLatin1String(name);
    }
    return enabled;
}

// The selection formula of a printout of one worksheet of body 1.
inline QString formula(int code)
{
    return QString(QStringLiteral("{Planilhas.CodigoOrgao} = '0000000001' AND {Planilhas.CodigoPlanilha} = ")
                   + QString::number(code));
}

}  // namespace trio
