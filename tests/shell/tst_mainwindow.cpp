/*
 * Tests for the main window that run it over a temporary program folder with scripted services.
 * init gives each test a fresh folder and window, and cleanup destroys the window before checking
 * that every scripted expectation was met. Tests seed bodies (Orgao rows) and worksheets with SQL,
 * then activate the window or run commands. They check which menu entries and toolbar buttons are
 * enabled, the status bar text, and which registered windows recorded an opening. The lock cases
 * hold an exclusive transaction on rur.mdb through a second connection and expect an error message
 * that names the file.
 */
#include "common/database.h"
#include "common/state.h"
#include "fixtures.h"
#include "scripted.h"
#include "shell/MDIPrincipal.h"
#include "shell/core/bodies.h"
#include "shell/mainload.h"
#include "shell/windowregistry.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

using namespace velkor;
using namespace Qt::StringLiterals;

namespace {

// What is told of another program's lock on the working file.
QString lockCause(const QString &rur)
{
    // The path goes through toNativeSeparators so the expected text matches what the program shows
    // on the current platform.
    return u"O arquivo \""_s + QDir::toNativeSeparators(rur)
           + u"\" está bloqueado por outro programa: feche esse programa e tente novamente."_s;
}

// Counts the body dialogs (selection and register) that open while it lives; each after the
// first is closed at once, so that a question asked again shows instead of waiting for an answer.
class BodyDialogs final : public QObject {
public:
    // A filter on the application sees the Show event of every widget, so both body dialogs are
    // caught wherever they are created.
    BodyDialogs() { qApp->installEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        // Every path returns false, so the dialog is still shown and the filter only counts it;
        // dialogs with any other object name are ignored.
        if (event->type() != QEvent::Show || !dialog
            || (dialog->objectName() != u"FrmOrgaoAbrir" && dialog->objectName() != u"FrmOrgaoNovo"))
            return false;
        // The reject is queued rather than made here, so it runs once the dialog's own loop is
        // running; using the dialog as context drops the call if the dialog is gone first.
        if (++shown > 1)
            QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
        return false;
    }
};

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    // Held by pointer so that init can recreate the folder for each test and cleanup can remove it
    // after the window.
    std::unique_ptr<test::TempProgramFolder> m_folder;
    std::unique_ptr<MDIPrincipal> m_main;
    // Names of the registered windows, in the order their openings were recorded; init empties it
    // for each test.
    QStringList m_opened;

    // Keys of the eleven worksheet toolbar buttons; the list is built once and shared by the
    // checks.
    static const QStringList &worksheetButtons()
    {
        static const QStringList b{QStringLiteral("Aposentadoria"), QStringLiteral("Reforma"), QStringLiteral("Pensao"),
                                   QStringLiteral("AposComprev"), QStringLiteral("Complementacao"), QStringLiteral("Emenda70"),
                                   QStringLiteral("Emenda70Pensao"), QStringLiteral("Tempo"), QStringLiteral("Concurso"),
                                   QStringLiteral("BaixaTempo"), QStringLiteral("BaixaConcurso")};
        return b;
    }
    // Looks up the menu action by its object name.
    bool on(const char *entry) const { return m_main->entry(QString::fromLatin1(entry))->isEnabled(); }
    // Looks up the toolbar action by its key.
    bool btn(const QString &key) const { return m_main->button(key)->isEnabled(); }
    // Whether every command that needs a body is off and the status bar names none.
    void verifyNoBodyState()
    {
        for (const char *e : {"MnuPlanilhas", "mnuPesquisa", "MnuGravar", "MnuImportar"})
            QVERIFY2(!on(e), e);
        for (const QString &b : worksheetButtons())
            QVERIFY2(!btn(b), qPrintable(b));
        QVERIFY(!btn(u"Gravar"_s));
        // An empty status text means no body is named.
        QCOMPARE(m_main->statusText(), QString());
    }
    // Chooses the body of the given row in the selection dialog.
    static void chooseRow(QWidget *dialog, int row)
    {
        // A QCOMPARE failure here returns only from this helper; the caller's later checks still
        // run.
        QCOMPARE(dialog->objectName(), u"FrmOrgaoAbrir"_s);
        auto *list = dialog->findChild<QListWidget *>(u"LstOrgao"_s);
        list->setCurrentRow(row);
        // Return commits the current row as the chosen body.
        QTest::keyClick(list, Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        // Stand-ins for the windows of other feature areas: each records its opening.
        for (const char *w : {"FrmConsAposentadoria", "FrmConsReforma", "frmConsAposComprev", "frmEnviar1", "FrmPesquisa"}) {
            const QString name = QString::fromLatin1(w);
            // The name is captured by value, so each registered window appends its own name.
            registerWindow(name, [this, name](QWidget *) { m_opened << name; });
        }
    }
    void init()
    {
        m_folder = std::make_unique<test::TempProgramFolder>(false, true);
        m_folder->openState();
        m_main = std::make_unique<MDIPrincipal>();
        m_main->show();
        m_opened.clear();
    }
    void cleanup()
    {
        // The window is destroyed before the services are checked, so anything it shows while
        // closing is checked too; the folder goes last, once nothing uses it.
        m_main.reset();
        test::verifyFinished(m_services);
        m_folder.reset();
    }

    void emptyDatabaseOpensTheRegister()
    {
        QString opened;
        // The handler is set before the call that opens the modal, because MDIForm_Activate does
        // not return until the dialog closes.
        test::inModal([&](QWidget *w) {
            opened = w->objectName();
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("CmdSair")), Qt::LeftButton);
        });
        m_main->MDIForm_Activate();
        // With no rows in Orgao, activation opens the register dialog rather than the selection
        // dialog.
        QCOMPARE(opened, QStringLiteral("FrmOrgaoNovo"));
        QVERIFY(state().MDIAtivado);
        for (const char *e : {"MnuPlanilhas", "mnuPesquisa", "MnuGravar", "MnuImportar", "MnuAbrir"})
            QVERIFY2(!on(e), e);
        for (const QString &b : worksheetButtons())
            QVERIFY2(!btn(b), qPrintable(b));
        QVERIFY(!btn(QStringLiteral("Gravar")));
        QVERIFY(!btn(QStringLiteral("Abrir")));
        for (const char *e : {"MnuCadastrar", "MnuFerram", "MnuAjuda", "MnuOrdemalf", "MnuSair", "MnuOrgEnt"})
            QVERIFY2(on(e), e);
        for (const char *b : {"Cadastrar", "Sair"})
            QVERIFY2(btn(QString::fromLatin1(b)), b);
        QCOMPARE(m_main->statusText(), QString());
        // Entries whose window is not part of the program stay disabled.
        QVERIFY(!on("MnuPendencias"));
    }

    void bodiesOpenTheSelectionAndEnableByState()
    {
        // Two bodies make activation show the selection list; row 1 is 'B', code 0000000002.
        state().db().execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A'), ('0000000002', 'B')");
        test::inModal([](QWidget *w) {
            QCOMPARE(w->objectName(), QStringLiteral("FrmOrgaoAbrir"));
            auto *list = w->findChild<QListWidget *>(QStringLiteral("LstOrgao"));
            list->setCurrentRow(1);
            QTest::keyClick(list, Qt::Key_Return);
        });
        m_main->MDIForm_Activate();
        QCOMPARE(state().CodigoOrgaoAtual, QStringLiteral("0000000002"));
        QCOMPARE(m_main->statusText(), QStringLiteral("B"));
        QVERIFY(on("MnuPlanilhas"));
        QVERIFY(on("mnuPesquisa"));
        QVERIFY(on("MnuAbrir"));
        QVERIFY(!on("MnuGravar"));
        QVERIFY(!btn(QStringLiteral("Gravar")));
        QVERIFY(btn(QStringLiteral("Aposentadoria")));
        // initTestCase registers no window for Pensao, so its button stays off even with a body
        // chosen.
        QVERIFY(!btn(QStringLiteral("Pensao")));  // its window is not registered

        // A worksheet for the chosen body is what later turns Gravar on.
        state().db().execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio) VALUES ('0000000002', 1, '1', '2015')");
        m_main->runCommand(QStringLiteral("MnuAposentadoria"));  // the closing of a window re-applies the rules
        QCOMPARE(m_opened, QStringList{QStringLiteral("FrmConsAposentadoria")});
        QVERIFY(on("MnuGravar"));
        QVERIFY(btn(QStringLiteral("Gravar")));
        QCOMPARE(m_main->statusText(), QStringLiteral("B"));
    }

    // Another program's lock met at the first activation: the program is left with no body
    // selected, every command that needs one off, until a body is chosen, either at the next
    // activation, which asks again, or through Selecionar, after which nothing asks again.
    void aFailedFirstActivationLeavesNoBodySelected_data()
    {
        QTest::addColumn<bool>("select");
        QTest::newRow("asked again at the next activation") << false;
        QTest::newRow("chosen through Selecionar") << true;
    }

    void aFailedFirstActivationLeavesNoBodySelected()
    {
        QFETCH(bool, select);
        Database &db = state().db();
        db.execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A'), ('0000000002', 'B')"_s);
        db.execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio) "
                   u"VALUES ('0000000002', 1, '1', '2015')"_s);
        const QString rur = m_folder->path(u"rur.mdb"_s);
        auto other = Database::open(rur);
        // The second connection's exclusive transaction makes the main window's access to rur.mdb
        // fail with error 3260.
        other->executeScript(u"BEGIN EXCLUSIVE;");
        m_services.messages.expect(u"Falha ao ativar o Módulo Principal. - 3260 - "_s + lockCause(rur)).withIcon(Icon::None);
        m_main->MDIForm_Activate();
        QVERIFY(!state().MDIAtivado);
        verifyNoBodyState();
        // The helper's failed checks return only from the helper, so the test stops here
        // explicitly.
        if (QTest::currentTestFailed())
            return;
        // What needs no body stays: registering and choosing one, the tools, the exit.
        for (const char *e : {"MnuOrgEnt", "MnuCadastrar", "MnuAbrir", "MnuFerram", "MnuCopiaseguranca", "MnuRestaurar", "MnuSair"})
            QVERIFY2(on(e), e);
        for (const char *b : {"Cadastrar", "Abrir", "Copiaseguranca", "Restaurarcopia", "Sair"})
            QVERIFY2(btn(QString::fromLatin1(b)), b);
        // A disabled action ignores trigger, so no window records an opening.
        m_main->button(u"Aposentadoria"_s)->trigger();
        QVERIFY(m_opened.isEmpty());

        // The lock is released before the second attempt, so that attempt can succeed.
        other->executeScript(u"ROLLBACK;");
        other.reset();
        // The counter lets the test prove the body is asked for exactly once: any second dialog is
        // rejected at once, and shown would reach 2.
        BodyDialogs dialogs;
        QWidget elsewhere;
        test::inModal([](QWidget *w) { chooseRow(w, 1); });
        if (select) {
            m_main->runCommand(u"MnuAbrir"_s);
        } else {
            elsewhere.show();
            QVERIFY(test::activate(&elsewhere));
            // Moving activation to another window and back gives the main window a fresh
            // activation, which asks for the body again.
            m_main->activateWindow();
        }
        // Waits because the chosen activation path is handled through the event loop rather than
        // within this call.
        QTRY_COMPARE(state().CodigoOrgaoAtual, u"0000000002"_s);
        QTRY_VERIFY(state().MDIAtivado);
        QCOMPARE(dialogs.shown, 1);
        QCOMPARE(m_main->statusText(), u"B"_s);
        QVERIFY(on("MnuPlanilhas"));
        QVERIFY(on("mnuPesquisa"));
        QVERIFY(on("MnuGravar"));
        QVERIFY(btn(u"Aposentadoria"_s));
        QVERIFY(btn(u"Gravar"_s));
    }

    // The enabling rules of the first activation meeting another program's lock (taken as the
    // body is chosen) name the file.
    void aLockAtTheEnablingRulesIsNamed()
    {
        state().db().execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A')"_s);
        const QString rur = m_folder->path(u"rur.mdb"_s);
        std::unique_ptr<Database> other;
        // The lock is taken inside the dialog handler, after the selection list is up but before a
        // row is chosen, so only the enabling rules that follow the choice meet it.
        test::inModal([&](QWidget *w) {
            other = Database::open(rur);
            other->executeScript(u"BEGIN EXCLUSIVE;");
            chooseRow(w, 0);
        });
        m_services.messages.expect(u"3260- Erro no módulo Prepara MDI. "_s + lockCause(rur)).withIcon(Icon::None);
        m_main->MDIForm_Activate();
        QVERIFY(other);
        other->executeScript(u"ROLLBACK;");
        // Despite the error, activation completes and the chosen body 0000000001 stays selected.
        QVERIFY(state().MDIAtivado);
        QCOMPARE(state().CodigoOrgaoAtual, u"0000000001"_s);
    }

    // Another program's lock taken once the start-up has opened the working file: the check's
    // first reads stop the start naming the file, which is left as it was.
    void aLockAfterTheStartUpsOpenIsNamed()
    {
        // Replacing the folder destroys the one init made; this test uses the new folder, whose
        // path comes from the new instance.
        m_folder = std::make_unique<test::TempProgramFolder>(true, true);
        const QString rur = m_folder->path(u"rur.mdb"_s);
        {
            auto db = Database::open(rur);
            db->execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A')"_s);
        }
        // The hash before and after shows the stopped start-up left the file byte-for-byte as it
        // was.
        const QByteArray before = test::fileHash(rur);
        std::unique_ptr<Database> other;
        LoadHooks hooks;
        // opened runs once the start-up has opened the working file, so the lock arrives between
        // that opening and the first reads.
        hooks.opened = [&] {
            other = Database::open(rur);
            other->executeScript(u"BEGIN EXCLUSIVE;");
        };
        m_services.messages.expect(u"Falha no Sistema - 3260 - "_s + lockCause(rur)).withIcon(Icon::None);
        QCOMPARE(MDIForm_Load(m_main.get(), hooks), LoadResult::Stopped);
        QVERIFY(other);
        other->executeScript(u"ROLLBACK;");
        other.reset();
        QCOMPARE(test::fileHash(rur), before);
    }

    void noticesGuardTheirLists_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("reform") << "MnuReforma" << "Reforma" << "FrmConsReforma"
                                << "Essa Planilha é de uso exclusivo da ZEZAVAD ERORERI."
                                << "Velkor - Planilha de REFORMA/TRANSFERÊNCIA PARA A RESERVA";
        QTest::newRow("comprev") << "mnuAposComprev" << "AposComprev" << "frmConsAposComprev"
                                 << "Essa Planilha é de uso exclusivo da ALDORA."
                                 << "Velkor - Planilha de APOSENTADORIA/COMPREV ESTADUAL";
    }

    void noticesGuardTheirLists()
    {
        QFETCH(QString, entry);
        QFETCH(QString, key);
        QFETCH(QString, window);
        QFETCH(QString, text);
        QFETCH(QString, title);
        // Setting the state directly skips activation and its body dialogs.
        state().MDIAtivado = true;
        state().CodigoOrgaoAtual = QStringLiteral("0000000001");
        // Answering Cancel must leave the window unopened; the second expectation answers Ok to
        // prove the toolbar path opens it.
        m_services.messages.expect(text, Answer::Cancel);
        m_main->entry(entry)->trigger();
        QVERIFY(m_opened.isEmpty());
        const Message &m = m_services.messages.shown.last();
        QCOMPARE(m.title, title);
        QCOMPARE(m.icon, Icon::Information);
        QCOMPARE(m.buttons, Buttons::OkCancel);
        // 0 is the index of the first button, Ok, as the default.
        QCOMPARE(m.defaultButton, 0);
        m_services.messages.expect(text, Answer::Ok);
        m_main->button(key)->trigger();  // the toolbar button asks too
        QCOMPARE(m_opened, QStringList{window});
    }

    void checkMarksAndManual()
    {
        state().MDIAtivado = true;
        QAction *ordem = m_main->entry(QStringLiteral("MnuOrdemalf"));
        // Alphabetical order starts checked, and each trigger flips the window's flag along with
        // the check mark.
        QVERIFY(ordem->isChecked());
        QVERIFY(m_main->ordemAlfabetica());
        ordem->trigger();
        QVERIFY(!m_main->ordemAlfabetica());
        ordem->trigger();
        QVERIFY(m_main->ordemAlfabetica());
        QAction *benef = m_main->entry(QStringLiteral("MnuRelPensaoBeneficiarios"));
        QVERIFY(!benef->isVisible());
        QVERIFY(!m_main->pensaoBeneficiarios());

        m_main->entry(QStringLiteral("MnuAjuda"))->trigger();
        QCOMPARE(m_services.documents.opened.size(), 1);
        // Only the file name is checked, since the folder part depends on the temporary folder.
        QVERIFY(m_services.documents.opened.first().endsWith(QLatin1String("/RURManOp.pdf")));
    }

    void menusAndToolbarAsDesigned()
    {
        QStringList bar;
        for (QAction *a : m_main->menuBar()->actions())
            bar << a->text();
        QCOMPARE(bar, (QStringList{QStringLiteral("&Órgãos/Entidades"), QStringLiteral("&Planilhas"), QStringLiteral("&Pesquisa"),
                                   QStringLiteral("Gravar &arquivo para o VORDA"), QStringLiteral("&Ferramentas"),
                                   QStringLiteral("&Sair")}));
        QCOMPARE(m_main->entry(QStringLiteral("mnuBaixas"))->text(),
                 QStringLiteral("&Baixas (Demissão, Exoneração, Rescisão e Outros) "));
        QCOMPARE(m_main->entry(QStringLiteral("MnuCopiaseguranca"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
        QCOMPARE(m_main->entry(QStringLiteral("MnuRestaurar"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));

        auto *tb = m_main->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
        QStringList keys;
        int named = 0;
        for (QAction *a : tb->actions()) {
            // Separators are written as "-" so that the whole toolbar layout compares as one
            // string.
            keys << (a->isSeparator() ? QStringLiteral("-") : a->data().toString());
            if (!a->isSeparator()) {
                QVERIFY(!a->icon().isNull());
                QVERIFY(a->text().isEmpty());
                // A screen reader reads each picture button by its tool tip.
                QAccessibleInterface *button = QAccessible::queryAccessibleInterface(tb->widgetForAction(a));
                QVERIFY(button);
                QCOMPARE(button->role(), QAccessible::PushButton);
                QCOMPARE(button->text(QAccessible::Name), a->toolTip());
                ++named;
            }
        }
        // 18 counts the non-separator keys: Cadastrar and Abrir (2), the eleven worksheet buttons
        // (13), Gravar and Pendencia (15), the two backup buttons (17), Sair (18).
        QCOMPARE(named, 18);
        QCOMPARE(keys.join(u' '), QStringLiteral("Cadastrar Abrir - Aposentadoria Reforma Pensao AposComprev Complementacao "
                                                 "Emenda70 Emenda70Pensao Tempo Concurso BaixaTempo BaixaConcurso - Gravar "
                                                 "Pendencia - Copiaseguranca Restaurarcopia - Sair"));
        QCOMPARE(m_main->button(QStringLiteral("BaixaTempo"))->toolTip(),
                 QStringLiteral("Baixa de Tempo Determinado (Demissão, Exoneração, Rescisão e Outros)"));
        QCOMPARE(m_main->button(QStringLiteral("Gravar"))->toolTip(), QStringLiteral("Gravar arquivo para o VRD"));
    }
};

// QTEST_MAIN creates the application object that the widgets and the qApp event filter need, then
// runs every private slot as a test.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
