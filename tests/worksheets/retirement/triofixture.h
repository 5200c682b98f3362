#pragma once

// Shared set-up of the worksheet trio tests: a program folder with a working database, two
// bodies, the report templates, and a way to act inside a modal window.

#include "../listrows.h"
#include "../worksheetfixture.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "fixtures.h"
#include "scripted.h"
#include "shell/mainaccess.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "shell/windowregistry.h"
#include "worksheets/kinddescriptor.h"
#include "worksheets/worksheetlist.h"
#include "worksheets/retirement/retirementkinds.h"

#include <functional>
#include <map>
#include <memory>

namespace trio {

using namespace velkor;

using namespace wsfix;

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
    test::TempProgramFolder folder;
    Fixture()
    {
        for (const char *name : {"vkrapose.rpt", "Vkremenda70.rpt", "vkrposcom.rpt"}) {
            if (!ProgramFolder::exists(QLatin1String(name))) {
                QFile f(folder.path(QLatin1String(name)));
                f.open(QIODevice::WriteOnly);
            }
        }
        folder.openState();
        addBody(Body);
        addBody(OtherBody);
        state().CodigoOrgaoAtual = Body;
        state().NomeOrgaoAtual = QStringLiteral("PREFEITURA 1");
        state().Operacao.clear();
        mainwindow::setOrdemAlfabetica(true);
    }
};

using velkor::test::columnTexts;
using velkor::test::columnsAtLeast;

// Shows a list of the kind and runs act on it while it is shown.
inline void withList(const WorksheetKind &kind, const std::function<void(WorksheetList &)> &act)
{
    WorksheetList list(kind);
    list.show();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    act(list);
}

// Ends every modal window, so that a failed check never leaves a test waiting.
inline void closeModals()
{
    for (int guard = 0; guard < 10; ++guard) {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        d->done(QDialog::Rejected);
    }
}

// Runs act once the window named name is the active modal window.
inline void whenModal(const QString &name, std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    const QDeadlineTimer deadline(10000);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, act, deadline] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->objectName() == name && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(w);
            if (QTest::currentTestFailed())
                closeModals();
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            QTest::qFail(qPrintable(QStringLiteral("window never became modal: ") + name), __FILE__, __LINE__);
            closeModals();
        }
    });
    timer->start();
}

// Ends a test: closes what is left open, restores the services and drops the program folder.
// Gives what went wrong with the messages, empty when nothing did.
inline QString endTest(test::ScriptedServices &scripted, std::unique_ptr<Fixture> &fixture)
{
    closeModals();
    services().reports = &scripted.reports;
    scripted.reports.jobs.clear();
    fixture.reset();
    const QString problems = scripted.messages.verify();
    scripted.messages.reset();
    return problems;
}

// The scripted services of a trio test and a fresh fixture for each of its functions.
struct TrioSession {
    test::ScriptedServices services;
    std::unique_ptr<Fixture> fixture;
    void start() { fixture = std::make_unique<Fixture>(); }
    // Ends a function; what went wrong with the messages, empty when nothing did.
    QString finish() { return endTest(services, fixture); }
};

template <typename T = QWidget>
T *find(QWidget *root, const char *name)
{
    T *w = root->findChild<T *>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

}  // namespace trio
