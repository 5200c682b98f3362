// The windows that read rows other than the worksheet lists and the item windows, opened while
// another program holds the working file: each says in its own place what it could not read and
// why, where the focus is, offers nothing that acts on the rows, and reads again at its next
// activation or at the key its note names.
#include "delivery/FrmPendencias.h"
#include "delivery/FrmPesquisa.h"
#include "delivery/frmEnviar1.h"
#include "fixtures.h"
#include "scripted.h"
#include "searchfixture.h"
#include "toolfixture.h"
#include "windows.h"
#include "worksheets/termination/terminationkind.h"
#include "worksheets/termination/terminationwindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

#include <functional>
#include <memory>

using namespace velkor;
using namespace Qt::StringLiterals;
using searchfix::HeldWorkingFile;

namespace {

// The note of a window, empty while it is not shown.
QString noteOf(QWidget *window)
{
    const auto *note = window->findChild<QLabel *>(u"LblNaoLido"_s);
    return note && note->isVisible() ? note->text() : QString();
}

struct Window {
    std::function<std::unique_ptr<QWidget>()> open;
    QString message;       // the one message the lock brings
    QString what;          // the note's first line
    QStringList commands;  // what acts on the rows: off while they were not read
    std::function<int(QWidget *)> rows;
};

int listRows(QWidget *w, const char *name)
{
    return test::child<QAbstractItemView>(w, name)->model()->rowCount();
}

Window windowNamed(const QString &name)
{
    const QString locked = u"3260 - "_s + HeldWorkingFile::cause();
    if (name == u"delivery") {
        return {[] { return std::make_unique<frmEnviar1>(); }, locked, u"Não foi possível ler as Planilhas."_s,
                {u"CmdEnviar"_s, u"cmdMarcar"_s, u"cmdDesmarcar"_s},
                [](QWidget *w) { return listRows(w, "LvwPlanilhas"); }};
    }
    if (name == u"duplicates") {
        return {[] { return std::make_unique<FrmPendencias>(); }, locked,
                u"Não foi possível ler os PIS/PASEP dos lançamentos."_s, {u"CmdImprimir"_s},
                [](QWidget *w) { return listRows(w, "lvwPendencias"); }};
    }
    if (name == u"search") {
        return {[] { return std::make_unique<FrmPesquisa>(); }, u"Falha "_s + HeldWorkingFile::cause(),
                u"Não foi possível ler os Exercícios e os Cargos para a Pesquisa."_s,
                {u"cboExercicio"_s, u"cbocargo"_s},
                [](QWidget *w) { return test::child<QComboBox>(w, "cboExercicio")->count(); }};
    }
    return {[name] { return std::make_unique<TerminationWindow>(*terminationKind(name)); }, locked,
            u"Não foi possível ler as Baixas."_s, {u"CmdIncluir"_s, u"CmdAlterar"_s, u"CmdExcluir"_s, u"CmdImprimir"_s},
            [](QWidget *w) { return listRows(w, "LvwItens"); }};
}

}  // namespace

class TestNotReadWindows : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;

private slots:
    void cleanup() { test::verifyFinished(m_services); }

    // The window opened under the lock gives one message; its note says what was not read, why
    // and how to read again, and is what a screen reader hears where the focus is; nothing that
    // acts on the rows is on, and no key starts it (a termination typed again through an unread
    // window is filed twice). Activated again under the lock, it says nothing more. Once the lock
    // ends, the next activation, or the key the note names, reads the rows and the commands are
    // back; so does a click on the note.
    void aWindowOpenedUnderALockSaysSoUntilItReads_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("way");
        for (const char *w : {"delivery", "9", "8", "duplicates", "search"}) {
            for (const char *way : {"activated again", "F5", "a click on the note"})
                QTest::addRow("%s, %s", w, way) << QString::fromLatin1(w) << QString::fromLatin1(way);
        }
    }

    void aWindowOpenedUnderALockSaysSoUntilItReads()
    {
        QFETCH(QString, window);
        QFETCH(QString, way);
        test::TempProgramFolder folder(false, true);
        folder.openState();
        const Window shape = windowNamed(window);
        Database &db = state().db();
        toolfix::body(db, test::Body, u"PREFEITURA"_s);
        state().CodigoOrgaoAtual = test::Body;
        state().NomeOrgaoAtual = u"PREFEITURA"_s;
        // A termination of each kind and a worksheet, one PIS/PASEP number in two of them.
        toolfix::sheet(db, test::Body, 1, u"9"_s, u"2019"_s, u"VIGIA"_s);
        toolfix::sheet(db, test::Body, 2, u"8"_s, u"2019"_s, u"VIGIA"_s);
        toolfix::sheet(db, test::Body, 3, u"1"_s, u"2019"_s, u"PROFESSOR"_s);
        searchfix::item(test::Body, 1, 1, u"ANA"_s, test::PisA);
        searchfix::item(test::Body, 2, 1, u"BIA"_s, test::PisB);
        searchfix::item(test::Body, 3, 1, u"ANA"_s, test::PisA);

        auto held = std::make_unique<HeldWorkingFile>();
        m_services.messages.expect(shape.message);
        std::unique_ptr<QWidget> w = shape.open();
        QWidget elsewhere;
        elsewhere.show();
        w->show();
        QVERIFY(test::activate(w.get()));

        const QString note = noteOf(w.get());
        QVERIFY2(note.startsWith(shape.what + u'\n') && note.contains(HeldWorkingFile::cause())
                     && note.endsWith(u"\nPara ler novamente, pressione F5 ou volte a esta janela."_s),
                 qPrintable(note));
        QCOMPARE(test::heardAtFocus(), note);
        QCOMPARE(shape.rows(w.get()), 0);
        for (const QString &c : shape.commands)
            QVERIFY2(!test::child(w.get(), qPrintable(c))->isEnabled(), qPrintable(c));
        if (auto *terminations = qobject_cast<TerminationWindow *>(w.get())) {
            test::press(Qt::Key_F2);
            QVERIFY(!terminations->isEditing());
        }
        if (window == u"search") {
            // A search by an exercise that could not be chosen would find nothing.
            auto *parameter = test::child<QComboBox>(w.get(), "cboPesquisa");
            parameter->setCurrentIndex(1);
            emit parameter->activated(1);
            QVERIFY(!test::child(w.get(), "cmdPesquisa")->isEnabled());
            QVERIFY(test::focusOn(parameter));
        }
        // F5 under the lock reads again and fails, saying nothing more.
        test::press(Qt::Key_F5);
        QVERIFY(test::activate(&elsewhere));
        QVERIFY(test::activate(w.get()));
        QCOMPARE(noteOf(w.get()), note);
        QCOMPARE(shape.rows(w.get()), 0);

        // Nothing reads the rows until the window is activated or F5 is pressed.
        held->release();
        if (auto *terminations = qobject_cast<TerminationWindow *>(w.get())) {
            test::press(Qt::Key_F2);
            QVERIFY(!terminations->isEditing());
        }
        QCOMPARE(noteOf(w.get()), note);
        if (way == u"F5") {
            test::press(Qt::Key_F5);
        } else if (way == u"a click on the note") {
            QTest::mouseClick(w->findChild<QLabel *>(u"LblNaoLido"_s), Qt::LeftButton);
        } else {
            QVERIFY(test::activate(&elsewhere));
            QVERIFY(test::activate(w.get()));
        }
        QCOMPARE(noteOf(w.get()), QString());
        QVERIFY(shape.rows(w.get()) > 0);
        QVERIFY(!test::heardAtFocus().contains(shape.what));
        for (const QString &c : shape.commands)
            QVERIFY2(test::child(w.get(), qPrintable(c))->isEnabled(), qPrintable(c));
        if (auto *terminations = qobject_cast<TerminationWindow *>(w.get())) {
            test::press(Qt::Key_F2);
            QVERIFY(terminations->isEditing());
        }
        if (window == u"search")
            QVERIFY(test::child(w.get(), "cmdPesquisa")->isEnabled());
        QCOMPARE(m_services.messages.shown.size(), 1);
    }
};

QTEST_MAIN(TestNotReadWindows)
#include "tst_notreadwindows.moc"
