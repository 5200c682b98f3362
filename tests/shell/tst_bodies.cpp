/*
 * Drives the two body dialogs through clicks, typed keys and a screen reader, then checks the
 * Orgao table and its related tables, the current body kept in state(), and the main window's
 * status text. FrmOrgaoNovo registers, renames and deletes bodies; FrmOrgaoAbrir chooses the
 * current one. Each test gets a new TempProgramFolder that init creates and opens and cleanup
 * drops. Every message a dialog shows goes to m_services, so a test queues it with expect before
 * the click that raises it, and cleanup checks the queue through test::verifyFinished. The helpers
 * include, selectRow and remove repeat a user's steps, and bodies and codes read the table back in
 * code order.
 */
#include "common/database.h"
#include "common/state.h"
#include "common/ui/busyprogress.h"
#include "fixtures.h"
#include "rows.h"
#include "reader.h"
#include "scripted.h"
#include "screenreader.h"
#include "shell/FrmOrgaoAbrir.h"
#include "shell/FrmOrgaoNovo.h"
#include "shell/core/bodies.h"
#include "shell/mainaccess.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>

using namespace velkor;

namespace {
// Exact texts of the dialogs' messages. A test queues one of them on m_services.messages before
// the click that makes the dialog show it.
const QString Incluido = QStringLiteral("Órgão/Entidade incluído com sucesso.");
const QString Alterado = QStringLiteral("Órgão/Entidade alterado com sucesso.");
const QString Excluido = QStringLiteral("Órgão/Entidade e Planilha(s) excluído(s) com sucesso.");
const QString Pergunta = QStringLiteral("Planilhas Existentes serão excluídas.");
const QString Duplicado = QStringLiteral("Nome Orgão/Entidade já cadastrado.");
}  // namespace

// Test slots run one after another on the same object. init and cleanup frame each one, so the
// state built in one slot does not reach the next.
class TestBodies : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    // Recreated in init and reset in cleanup. Each test works on its own program folder, whose
    // state init opens.
    std::unique_ptr<test::TempProgramFolder> m_folder;

    // Finds a dialog's child widget by its object name through test::child. The tests reach every
    // button, box and list this way.
    template <typename T>
    static T *get(QWidget *w, const char *name)
    {
        return test::child<T>(w, name);
    }
    static void click(QWidget *w, const char *name) { test::click(w, name); }

    // Registers one body the way a user does. CmdIncluir is clicked only while it is visible.
    // After an inclusion the dialog stays in the include mode with that button hidden, so the
    // helper can be called several times in a row. The box is cleared first because it may still
    // hold text.
    void include(FrmOrgaoNovo &d, const QString &name)
    {
        if (get<QPushButton>(&d, "CmdIncluir")->isVisible())
            click(&d, "CmdIncluir");
        auto *box = get<FieldEdit>(&d, "TxtNome");
        box->clear();
        test::typeText(box, name);
        // The success message is shown inside the OK click, so it has to be queued before the
        // click.
        m_services.messages.expect(Incluido);
        click(&d, "CmdOK");
    }
    // Finds the row whose name, read back by nomeDaLinha, equals name, clicks it, and checks that
    // it became the current row. If no row matches, the test fails.
    void selectRow(FrmOrgaoNovo &d, const QString &name)
    {
        auto *list = get<QListWidget>(&d, "LstOrgao");
        for (int i = 0; i < list->count(); ++i) {
            if (nomeDaLinha(list->item(i)->text()) == name) {
                // As the user does: a click on the row.
                list->scrollToItem(list->item(i));
                // The row is scrolled into view first. visualItemRect of a row outside the
                // viewport would put the click outside the list.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
                QCOMPARE(list->currentRow(), i);
                return;
            }
        }
        QFAIL("row not found");
    }
    // Deletion asks its question only when CmdOK confirms the Excluir mode. The question is
    // answered Ok, and then the success message is expected, both in that order.
    void remove(FrmOrgaoNovo &d, const QString &name)
    {
        selectRow(d, name);
        click(&d, "CmdExcluir");
        m_services.messages.expect(Pergunta, Answer::Ok);
        m_services.messages.expect(Excluido);
        click(&d, "CmdOK");
    }
    // Reads every body as "code=name" in code order. A test compares the whole table in one
    // QCOMPARE, for example "0000000003=D".
    QStringList bodies()
    {
        QStringList b;
        for (const Record r : state().db().query(u"SELECT CodigoOrgao, NomeOrgao FROM Orgao ORDER BY CodigoOrgao"))
            b << r.text(u"CodigoOrgao") + u'=' + r.text(u"NomeOrgao");
        return b;
    }
    // Reads only the codes, in the same order as bodies(). Tests use it where the names do not
    // matter.
    QStringList codes()
    {
        QStringList c;
        for (const Record r : state().db().query(u"SELECT CodigoOrgao FROM Orgao ORDER BY CodigoOrgao"))
            c << r.text(u"CodigoOrgao");
        return c;
    }

private slots:
    // Opens the new folder's state and empties the status text. Every test starts with no status
    // text, whatever the previous one left.
    void init()
    {
        m_folder = std::make_unique<test::TempProgramFolder>(false, true);
        m_folder->openState();
        mainwindow::setStatusText(QString());
    }
    void cleanup()
    {
        // Checks m_services, through test::verifyFinished, before the folder and its state are
        // dropped.
        test::verifyFinished(m_services);
        m_folder.reset();
    }

    // A row is the name padded to 60 places, then 39 blanks, then the 10-digit code. For a
    // 60-letter name that is 60 + 39 + 10 = 109 characters, and both parts read back unchanged.
    void rowShape()
    {
        const QString name(60, u'N');
        const QString row = linhaOrgao(name, QStringLiteral("0000000012"));
        QCOMPARE(row.size(), 109);
        QCOMPARE(nomeDaLinha(row), name);
        QCOMPARE(codigoDaLinha(row), QStringLiteral("0000000012"));
        QCOMPARE(row.mid(60, 39), QString(39, u' '));
    }

    // A stored name that another program wrote with its accents as marks of their own is read
    // back from its row whole (the register's box, the selected body, the delivered name), never
    // a letter without its accent; a name that fits is read as stored.
    void aRowGivesBackTheWholeName_data()
    {
        // stored is what goes into linhaOrgao; read is what nomeDaLinha must give back from that
        // row.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        // 42 characters of words and blanks plus 17 X make a 59-letter name, with five accented
        // letters.
        const QString n59 = QStringLiteral("CÂMARA MUNICIPAL DE SÃO JOSÉ DA CONCEIÇÃO ") + QString(17, u'X');
        // NFD turns each accented letter into a letter plus a combining mark. marks(n59) is
        // therefore longer than 59 characters even though it reads as 59 letters.
        const auto marks = [](const QString &n) { return n.normalized(QString::NormalizationForm_D); };
        QTest::newRow("59 letters, accents as marks") << marks(n59) << n59;
        QTest::newRow("60 letters, accents as marks") << marks(n59 + u'Ú') << n59 + u'Ú';
        // No precomposed Q with an acute exists, so the row keeps the 59 A and the expected read
        // has neither the Q nor its mark.
        QTest::newRow("an accent no letter composes with, at the 60th place")
            << QString(59, u'A') + QStringLiteral("Q\u0301") << QString(59, u'A');
        // A name that fits is expected back unchanged, with its combining mark not composed.
        QTest::newRow("a name that fits, as stored") << QStringLiteral("JOSE\u0301 X") << QStringLiteral("JOSE\u0301 X");
        // The three leading blanks take three of the name's 60 places. Only 57 N fit, and the
        // blanks do not come back in the read.
        QTest::newRow("blanks before a name of 60") << QStringLiteral("   ") + QString(60, u'N') << QString(57, u'N');
    }
    void aRowGivesBackTheWholeName()
    {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        const QString row = linhaOrgao(stored, QStringLiteral("0000000012"));
        QCOMPARE(nomeDaLinha(row), read);
        QCOMPARE(codigoDaLinha(row), QStringLiteral("0000000012"));
    }

    // Three bodies get codes 1 to 3. Deleting C leaves 2 as the highest, so D gets 3. Deleting B
    // leaves 3, so D gets 4. The new code follows the highest code still stored.
    void codesContinueFromTheHighest_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("newCode");
        QTest::newRow("delete the last") << "C" << "0000000003";
        QTest::newRow("delete the middle") << "B" << "0000000004";
    }

    void codesContinueFromTheHighest()
    {
        QFETCH(QString, deleted);
        QFETCH(QString, newCode);
        FrmOrgaoNovo d;
        d.show();
        // With no bodies yet, nothing can be renamed or deleted, so both buttons start disabled.
        QVERIFY(!get<QPushButton>(&d, "CmdAlterar")->isEnabled());
        QVERIFY(!get<QPushButton>(&d, "CmdExcluir")->isEnabled());
        for (const QString &n : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            include(d, n);
        QCOMPARE(codes(), (QStringList{QStringLiteral("0000000001"), QStringLiteral("0000000002"), QStringLiteral("0000000003")}));
        // Each inclusion makes the new body the current one and puts its name in the status text,
        // so after C it is code 3.
        QCOMPARE(state().CodigoOrgaoAtual, QStringLiteral("0000000003"));
        QCOMPARE(mainwindow::statusText(), QStringLiteral("C"));
        // Leaves the include mode before selecting a row for deletion.
        click(&d, "CmdCancelar");
        remove(d, deleted);
        // In both rows the current body is cleared, even when B is deleted while C was current.
        QVERIFY(state().CodigoOrgaoAtual.isEmpty());
        QVERIFY(state().NomeOrgaoAtual.isEmpty());
        include(d, QStringLiteral("D"));
        QCOMPARE(state().CodigoOrgaoAtual, newCode);
    }

    void deletionTakesEveryRowOfTheBody()
    {
        Database &db = state().db();
        // Two bodies, each with two Planilhas rows, two Itens rows and one Apostilas row. The
        // deletion of A can then be checked table by table while B's rows remain.
        db.execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A'), ('0000000002', 'B')");
        for (const char16_t *code : {u"0000000001", u"0000000002"}) {
            const QString c = QString::fromUtf16(code);
            db.execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio) VALUES (?, 1, '1', '2015'), (?, 2, '9', '2014')", {c, c});
            db.execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem) VALUES (?, 1, 1), (?, 2, 1)", {c, c});
            db.execute(u"INSERT INTO Apostilas VALUES (?, 1, 1, '2012-01-01')", {c});
        }
        FrmOrgaoNovo d;
        d.show();
        // Cancel on the question deletes nothing.
        selectRow(d, QStringLiteral("A"));
        click(&d, "CmdExcluir");
        // Queued after Excluir and before OK because the question comes at the OK click. The
        // Cancel answer makes the OK click delete nothing.
        m_services.messages.expect(Pergunta, Answer::Cancel);
        click(&d, "CmdOK");
        QCOMPARE(db.query(u"SELECT count(*) FROM Orgao").first().at(0).toInt(), 2);
        QVERIFY(get<QPushButton>(&d, "CmdIncluir")->isVisible());
        // The question's default button is checked through what m_services recorded for the last
        // message shown.
        QCOMPARE(m_services.messages.shown.last().defaultButton, 1);

        remove(d, QStringLiteral("A"));
        // For each of the four tables, no row of code 1 remains, and the rows of code 2 are all
        // still there.
        for (const char16_t *table : {u"Orgao", u"Planilhas", u"Itens", u"Apostilas"}) {
            QCOMPARE(db.query(QString(QStringLiteral("SELECT count(*) FROM ") + QString::fromUtf16(table) +
                                      QStringLiteral(" WHERE CodigoOrgao = '0000000001'"))).first().at(0).toInt(), 0);
            QVERIFY(db.query(QString(QStringLiteral("SELECT count(*) FROM ") + QString::fromUtf16(table) +
                                     QStringLiteral(" WHERE CodigoOrgao = '0000000002'"))).first().at(0).toInt() > 0);
        }
        // Deleting the last body empties the status bar.
        mainwindow::setStatusText(QStringLiteral("B"));
        remove(d, QStringLiteral("B"));
        QCOMPARE(mainwindow::statusText(), QString());
        // With B gone the table is empty and the list shows no rows.
        QCOMPARE(get<QListWidget>(&d, "LstOrgao")->count(), 0);
    }

    // A body deletion while another program holds the working file is refused with one message:
    // nothing is deleted and the selected body stays. One that went in but whose list cannot be
    // read again (the other program took the file right after it) is told the same way, and the
    // body, gone, is no longer the selected one.
    void aBodyDeletedUnderALockIsNoLongerSelected()
    {
        // The same two bodies serve both passes. The first pass deletes nothing and leaves A
        // current, so the second pass starts from the same state.
        Database &db = state().db();
        db.execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A'), ('0000000002', 'B')");
        state().CodigoOrgaoAtual = QStringLiteral("0000000001");
        state().NomeOrgaoAtual = QStringLiteral("A");
        // Each refused read waits for the lock a moment only.
        db.executeScript(u"PRAGMA busy_timeout = 50;");
        // The failure message begins with this text and err::Locked. Only its start is matched,
        // through startingWith.
        const QString failure = QStringLiteral("Erro no módulo de Exclusão - ") + QString::number(err::Locked);
        // false: a second connection holds an exclusive transaction before the deletion. true:
        // test::LockAfterDeletion takes the file only after the deletion.
        for (const bool deleted : {false, true}) {
            FrmOrgaoNovo d;
            d.show();
            std::unique_ptr<Database> other;
            std::unique_ptr<test::LockAfterDeletion> lock;
            if (deleted) {
                lock = std::make_unique<test::LockAfterDeletion>(db, db.path());
            } else {
                other = Database::open(db.path());
                other->executeScript(u"BEGIN EXCLUSIVE;");
            }
            selectRow(d, QStringLiteral("A"));
            click(&d, "CmdExcluir");
            m_services.messages.expect(Pergunta, Answer::Ok);
            // Each pass shows exactly two messages, the question and the failure, which makes the
            // total of 4 checked at the end.
            m_services.messages.expect(failure).startingWith();
            click(&d, "CmdOK");
            // In both passes the dialog closes after the failure message.
            QVERIFY(!d.isVisible());
            if (lock)
                QVERIFY(lock->taken());
            // The locks are released before the table and state are read, so these checks are not
            // refused by the lock themselves.
            lock.reset();
            other.reset();
            QCOMPARE(codes(), deleted ? QStringList{QStringLiteral("0000000002")}
                                      : (QStringList{QStringLiteral("0000000001"), QStringLiteral("0000000002")}));
            QCOMPARE(state().CodigoOrgaoAtual, deleted ? QString() : QStringLiteral("0000000001"));
            QCOMPARE(state().NomeOrgaoAtual, deleted ? QString() : QStringLiteral("A"));
        }
        // Two passes with two messages each; any extra message would change this count.
        QCOMPARE(m_services.messages.shown.size(), 4);
    }

    // Deleting a body runs as a long command: its progress window is up from the question's
    // answer to the closing message, and inside the deletion's statements the window system is
    // served (here the window beneath moved).
    void deletionRunsUnderTheProgressWindow()
    {
        Database &db = state().db();
        db.execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A')");
        db.execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio) "
                   u"VALUES ('0000000001', 1, '1', '2015')");
        {
            // 5000 Itens rows go in under one transaction, so the deletion has many rows of body 1
            // to remove.
            Transaction all(db);
            Statement item = db.prepare(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem) VALUES ('0000000001', 1, ?)");
            for (int i = 1; i <= 5000; ++i) {
                item.bindInt(1, i);
                item.step();
            }
            all.commit();
        }
        FrmOrgaoNovo d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QString step;
        bool movedInside = false;
        std::unique_ptr<test::OnceOnEvent> painted;
        // A zero-interval timer fires on each turn of the event loop. This lets the lambda see the
        // progress window as soon as BusyProgress::current() returns it.
        QTimer look;
        look.setInterval(0);
        connect(&look, &QTimer::timeout, this, [&] {
            BusyProgress *busy = BusyProgress::current();
            // Once step is set, later timeouts return at once, so the step is read and the Paint
            // watcher installed only one time.
            if (!busy || !step.isEmpty())
                return;
            step = busy->step();
            // The progress window's first repaint inside the deletion's transaction comes from a
            // statement: the window system reports the move at the serving that follows it.
            painted = std::make_unique<test::OnceOnEvent>(
                busy, QEvent::Paint,
                [&] { d.windowHandle()->setPosition(d.windowHandle()->position() + QPoint(10, 10)); },
                [&] { return !db.autocommit(); });
        });
        // Records whether the dialog's Move event arrives while the progress window is up and the
        // database is inside a transaction (autocommit off). That shows the window system is
        // served during the deletion's statements.
        test::OnceOnEvent moved(&d, QEvent::Move, [&] { movedInside = BusyProgress::current() && !db.autocommit(); });
        look.start();
        remove(d, QStringLiteral("A"));
        look.stop();
        QCOMPARE(step, QStringLiteral("Excluindo o Órgão/Entidade e suas Planilhas…"));
        QVERIFY(movedInside);
        // After the closing message the progress window is gone.
        QCOMPARE(BusyProgress::current(), nullptr);
        QCOMPARE(db.query(u"SELECT count(*) FROM Itens").first().at(0).toInt(), 0);
        QCOMPARE(get<QListWidget>(&d, "LstOrgao")->count(), 0);
    }

    void storedNameShownAsStoredAndVoltarShowsTheHighlightedRow()
    {
        state().db().execute(u"INSERT INTO Orgao VALUES ('0000000001', 'Câmara de São João'), ('0000000002', 'OUTRO')");
        FrmOrgaoNovo d;
        d.show();
        // An active window is needed for the focus check that follows.
        QVERIFY(test::activate(&d));  // the focus is checked below
        selectRow(d, QStringLiteral("Câmara de São João"));
        click(&d, "CmdAlterar");
        auto *box = get<FieldEdit>(&d, "TxtNome");
        QCOMPARE(box->text(), QStringLiteral("Câmara de São João"));
        // Cancel ends the Alterar mode without saving; the stored name stays as it was.
        click(&d, "CmdCancelar");
        // Voltar from Incluir: the list has the focus and the box shows the highlighted row.
        click(&d, "CmdIncluir");
        QVERIFY(box->text().isEmpty());
        click(&d, "CmdCancelar");
        auto *list = get<QListWidget>(&d, "LstOrgao");
        // Focus can move to the list only after pending events are processed, so this retries
        // rather than checking once.
        QTRY_VERIFY(list->hasFocus());
        QVERIFY(list->currentItem());
        // The box shows the name part of the highlighted row, which is where that row's text
        // starts.
        QVERIFY(list->currentItem()->text().startsWith(box->text()));
        QCOMPARE(box->text(), QStringLiteral("Câmara de São João"));
    }

    void namesAreCapitalsAndUnique()
    {
        FrmOrgaoNovo d;
        d.show();
        click(&d, "CmdIncluir");
        auto *box = get<FieldEdit>(&d, "TxtNome");
        // The box turns letters into capitals and drops the quotes and punctuation. Blanks stay in
        // the box, as the expected text shows.
        test::typeText(box, QStringLiteral("  órgão teste'\"-.,/&@ "));
        QCOMPARE(box->text(), QStringLiteral("  ÓRGÃO TESTE "));
        m_services.messages.expect(Incluido);
        click(&d, "CmdOK");
        // The blanks at both ends do not reach the table or the current name.
        QCOMPARE(state().db().query(u"SELECT NomeOrgao FROM Orgao").first().text(u"NomeOrgao"), QStringLiteral("ÓRGÃO TESTE"));
        QCOMPARE(state().NomeOrgaoAtual, QStringLiteral("ÓRGÃO TESTE"));
        QVERIFY(box->text().isEmpty());

        // Typed with no Incluir click: the dialog is still in the include mode, so this is a
        // second inclusion, refused as a duplicate of the name just stored.
        test::typeText(box, QStringLiteral("órgão teste"));
        m_services.messages.expect(Duplicado).withTitle(QStringLiteral("Aviso")).withIcon(Icon::Exclamation).withButtons(Buttons::Ok);
        click(&d, "CmdOK");
        box->clear();
        // An empty box is refused with its own warning, and nothing is stored.
        m_services.messages.expect(QStringLiteral("Nome Orgão/Entidade precisa ser informado."))
            .withTitle(QStringLiteral("Aviso"))
            .withIcon(Icon::Exclamation);
        click(&d, "CmdOK");

        include(d, QStringLiteral("OUTRO"));
        // Leaves the include mode. The list takes no click while a name is being edited.
        click(&d, "CmdCancelar");
        // Renaming to its own name succeeds; to another body's name is refused.
        selectRow(d, QStringLiteral("ÓRGÃO TESTE"));
        click(&d, "CmdAlterar");
        m_services.messages.expect(Alterado);
        click(&d, "CmdOK");
        // A successful Alterar returns the dialog to its list mode, so Incluir is visible again.
        QVERIFY(get<QPushButton>(&d, "CmdIncluir")->isVisible());
        selectRow(d, QStringLiteral("ÓRGÃO TESTE"));
        click(&d, "CmdAlterar");
        box->clear();
        test::typeText(box, QStringLiteral("OUTRO"));
        m_services.messages.expect(Duplicado);
        click(&d, "CmdOK");
        box->clear();
        test::typeText(box, QStringLiteral("NOVO NOME"));
        m_services.messages.expect(Alterado);
        click(&d, "CmdOK");
        QCOMPARE(state().NomeOrgaoAtual, QStringLiteral("NOVO NOME"));
        // The body renamed last is the current one: code 1, even though OUTRO, code 2, was
        // included after it.
        QCOMPARE(state().CodigoOrgaoAtual, QStringLiteral("0000000001"));
        QCOMPARE(mainwindow::statusText(), QStringLiteral("NOVO NOME"));
    }

    // Names are one without regard to case, accented capitals included, as the restore finds a
    // body by its name: a body a restore brought in small letters keeps its name from being
    // registered again in capitals, by Incluir or Alterar; its own name in capitals is no other
    // body's. Accents still tell names apart.
    void namesAreOneWithoutRegardToCase_data()
    {
        // renamed picks the mode: empty means Incluir, otherwise the row to rename with Alterar.
        QTest::addColumn<QString>("renamed");  // the body Alterar renames; empty: Incluir
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("after");  // "code=name" of every body
        const QStringList before{QStringLiteral("0000000001=Prefeitura de São João"),
                                 QStringLiteral("0000000002=câmara municipal"), QStringLiteral("0000000003=OUTRO")};
        QTest::newRow("include, other case") << "" << "PREFEITURA DE SÃO JOÃO" << before;
        QTest::newRow("include, accented small letters") << "" << "CÂMARA MUNICIPAL" << before;
        // The accent keeps it a new name, so it is stored under the next code, 4.
        QTest::newRow("include, without the accent: another name")
            << "" << "CAMARA MUNICIPAL" << before + QStringList{QStringLiteral("0000000004=CAMARA MUNICIPAL")};
        QTest::newRow("rename, to another body's name in other case") << "OUTRO" << "PREFEITURA DE SÃO JOÃO" << before;
        QTest::newRow("rename, to accented small letters in capitals") << "OUTRO" << "CÂMARA MUNICIPAL" << before;
        // A body's own name in capitals is not a duplicate. The rename stores the capitals under
        // the same code 2.
        QTest::newRow("rename, to its own name in capitals")
            << "câmara municipal" << "CÂMARA MUNICIPAL"
            << QStringList{before.at(0), QStringLiteral("0000000002=CÂMARA MUNICIPAL"), before.at(2)};
    }

    void namesAreOneWithoutRegardToCase()
    {
        QFETCH(QString, renamed);
        QFETCH(QString, typed);
        QFETCH(QStringList, after);
        Database &db = state().db();
        for (const char *b : {"0000000001=Prefeitura de São João", "0000000002=câmara municipal", "0000000003=OUTRO"}) {
            const QString row = QString::fromUtf8(b);
            // test::addBody stores each name as given, small letters and accents included.
            test::addBody(db, row.section(u'=', 0, 0), row.section(u'=', 1));
        }
        const QStringList before = bodies();
        FrmOrgaoNovo d;
        d.show();
        if (renamed.isEmpty()) {
            click(&d, "CmdIncluir");
        } else {
            selectRow(d, renamed);
            click(&d, "CmdAlterar");
        }
        auto *box = get<FieldEdit>(&d, "TxtNome");
        box->clear();
        test::typeText(box, typed);
        // A row whose expected table equals the starting one is a refusal. It expects the
        // Duplicado warning instead of a success message.
        const bool refused = after == before;
        if (refused)
            m_services.messages.expect(Duplicado).withTitle(QStringLiteral("Aviso")).withIcon(Icon::Exclamation);
        else
            m_services.messages.expect(renamed.isEmpty() ? Incluido : Alterado);
        click(&d, "CmdOK");
        QCOMPARE(bodies(), after);
        if (refused) {
            // The mode stays for another name.
            QVERIFY(get<QPushButton>(&d, "CmdOK")->isVisible());
            // After a refusal the dialog stays in its mode with the typed text kept for another
            // try.
            QCOMPARE(box->text(), typed);
        }
    }

    // Names are one as a reader sees them: a name another program wrote into the file with a soft
    // hyphen, a blank at its end, accents as marks of their own, a no-break blank or a tab between
    // its words reads as the same name typed plainly, which Incluir and Alterar refuse for another
    // body; the body itself takes its name as typed.
    void namesAreOneAsTheyRead_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("soft hyphen inside") << QStringLiteral("PREFEI\u00ADTURA X") << "prefeitura x";
        QTest::newRow("blank at the end") << QStringLiteral("PREFEITURA X ") << "prefeitura x";
        QTest::newRow("accents as marks of their own")
            << QStringLiteral("CA\u0302MARA DE SA\u0303O JOSE\u0301") << "câmara de são josé";
        QTest::newRow("no-break blank") << QStringLiteral("PREFEITURA\u00A0X") << "prefeitura x";
        QTest::newRow("a tab and a blank between words") << QStringLiteral("PREFEITURA\t X") << "Prefeitura X";
        QTest::newRow("zero-width space at the start") << QStringLiteral("\u200BPREFEITURA X") << "PREFEITURA X";
    }

    void namesAreOneAsTheyRead()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        Database &db = state().db();
        test::addBody(db, QStringLiteral("0000000001"), stored);
        test::addBody(db, QStringLiteral("0000000002"), QStringLiteral("OUTRO"));
        const QStringList before = bodies();
        FrmOrgaoNovo d;
        d.show();
        auto *box = get<FieldEdit>(&d, "TxtNome");
        // One refused attempt: the typed name matches the stored one as read, the table stays as
        // it was, and Cancel leaves the mode.
        const auto refused = [&] {
            box->clear();
            test::typeText(box, typed);
            m_services.messages.expect(Duplicado).withTitle(QStringLiteral("Aviso")).withIcon(Icon::Exclamation);
            click(&d, "CmdOK");
            QCOMPARE(bodies(), before);
            click(&d, "CmdCancelar");
        };
        click(&d, "CmdIncluir");
        refused();
        selectRow(d, QStringLiteral("OUTRO"));
        click(&d, "CmdAlterar");
        refused();
        // selectRow compares against nomeDaLinha of each row. The stored name is passed through
        // the same row building and reading so it matches what the list shows.
        selectRow(d, nomeDaLinha(linhaOrgao(stored, QStringLiteral("0000000001"))));
        click(&d, "CmdAlterar");
        box->clear();
        test::typeText(box, typed);
        m_services.messages.expect(Alterado);
        click(&d, "CmdOK");
        // The body's own rename is accepted and stored as the box filters the typed text,
        // replacing the stored form.
        QCOMPARE(bodies(), (QStringList{QStringLiteral("0000000001=") + box->filtered(typed), before.at(1)}));
    }

    // A name that comes into the box by the accessibility interface meets the box's rule as a
    // typed one does (capitals, the box's characters, 60 of them); a stored name outside the rule
    // is shown and saved back as it is.
    void namesComeInUnderTheBoxRule()
    {
        Database &db = state().db();
        // Small letters and punctuation that typing could not produce. The name is stored directly
        // so Alterar can show it.
        db.execute(u"INSERT INTO Orgao VALUES ('0000000001', 'Câmara de São José - SP.')");
        FrmOrgaoNovo d;
        d.show();
        auto *box = get<FieldEdit>(&d, "TxtNome");
        const auto storedName = [&db](const char16_t *code) {
            return db.query(u"SELECT NomeOrgao FROM Orgao WHERE CodigoOrgao = ?", {QString::fromUtf16(code)})
                .first()
                .text(u"NomeOrgao");
        };

        click(&d, "CmdIncluir");
        test::setTextAccessibly(box, QStringLiteral("prefeitura de \u202Euti\u202C"));
        // The direction controls are dropped and the letters turned into capitals, just as with
        // typing.
        QCOMPARE(box->text(), QStringLiteral("PREFEITURA DE UTI"));
        m_services.messages.expect(Incluido);
        click(&d, "CmdOK");
        // Code 1 already exists, so the new body gets code 2.
        QCOMPARE(storedName(u"0000000002"), QStringLiteral("PREFEITURA DE UTI"));

        // 103 characters with a right-to-left override among them.
        test::insertTextAccessibly(box, 0, QString(50, u'a') + QChar(0x202E) + QString(52, u'b'));
        m_services.messages.expect(Incluido);
        click(&d, "CmdOK");
        // Of the 103 characters, the override is dropped and the rest turned into capitals and cut
        // at 60: 50 A and then 10 of the 52 B.
        QCOMPARE(storedName(u"0000000003"), QString(50, u'A') + QString(10, u'B'));

        click(&d, "CmdCancelar");
        selectRow(d, QStringLiteral("Câmara de São José - SP."));
        click(&d, "CmdAlterar");
        // The stored name appears in the box unchanged, outside the box's rule.
        QCOMPARE(box->text(), QStringLiteral("Câmara de São José - SP."));
        m_services.messages.expect(Alterado);
        click(&d, "CmdOK");
        // Saving without edits writes the name back exactly as it was stored.
        QCOMPARE(storedName(u"0000000001"), QStringLiteral("Câmara de São José - SP."));
        QCOMPARE(state().NomeOrgaoAtual, QStringLiteral("Câmara de São José - SP."));
    }

    void selectionInPortugueseOrder()
    {
        // In code order these would be BANCO, ÁGUA, CÂMARA. The list must show Á before B, as
        // Portuguese order does.
        state().db().execute(u"INSERT INTO Orgao VALUES ('0000000001', 'BANCO'), ('0000000002', 'ÁGUA'), ('0000000003', 'CÂMARA')");
        FrmOrgaoAbrir d;
        d.show();
        auto *list = get<QListWidget>(&d, "LstOrgao");
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << nomeDaLinha(list->item(i)->text());
        QCOMPARE(names, (QStringList{QStringLiteral("ÁGUA"), QStringLiteral("BANCO"), QStringLiteral("CÂMARA")}));
        // The selection list opens with its first row current.
        QCOMPARE(list->currentRow(), 0);
        list->setCurrentRow(1);
        // Return on a row chooses that body and closes the dialog. Row 1 is BANCO, code 1.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(state().CodigoOrgaoAtual, QStringLiteral("0000000001"));
        QCOMPARE(state().NomeOrgaoAtual, QStringLiteral("BANCO"));
        QCOMPARE(mainwindow::statusText(), QStringLiteral("BANCO"));
        QVERIFY(!d.isVisible());
    }

    // A screen reader chooses a body by its row's Toggle action or by the list's row selection:
    // OK selects that body, as after a click on its row. A second Toggle on it keeps it.
    void aBodyChosenByAScreenReaderIsTheOneSelected_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("times");
        QTest::newRow("toggle") << "Toggle" << 1;
        QTest::newRow("toggle twice") << "Toggle" << 2;
        QTest::newRow("row selection") << "AddRowSelection" << 1;
    }
    void aBodyChosenByAScreenReaderIsTheOneSelected()
    {
        QFETCH(QString, way);
        QFETCH(int, times);
        state().db().execute(u"INSERT INTO Orgao VALUES ('0000000001', 'CÂMARA DE SÃO JOSÉ'), "
                             u"('0000000002', 'PREFEITURA DE TESTE'), ('0000000003', 'OUTRO')");
        test::ScreenReader reader;
        QVERIFY(reader.connected());
        FrmOrgaoAbrir d;
        d.show();
        QVERIFY(test::activate(&d));
        auto *list = get<QListWidget>(&d, "LstOrgao");
        // In name order CÂMARA, OUTRO and PREFEITURA, row 2 is PREFEITURA DE TESTE, code 2.
        QCOMPARE(nomeDaLinha(list->item(2)->text()), QStringLiteral("PREFEITURA DE TESTE"));
        // With times 2, the same Toggle is sent twice; the row must still be the only one
        // selected.
        for (int i = 0; i < times; ++i)
            reader.send({test::ScreenReader::chooseRow(list, 2, way)});
        // The screen reader's requests are answered through the event loop, so the check retries
        // until they are.
        QTRY_VERIFY(reader.answered());
        QCOMPARE(list->currentRow(), 2);
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem *>{list->item(2)});
        click(&d, "CmdOK");
        QCOMPARE(state().CodigoOrgaoAtual, QStringLiteral("0000000002"));
        QCOMPARE(state().NomeOrgaoAtual, QStringLiteral("PREFEITURA DE TESTE"));
        QCOMPARE(mainwindow::statusText(), QStringLiteral("PREFEITURA DE TESTE"));
    }

    // In the register a body a screen reader chooses is shown in the name box and is the one
    // Alterar renames; while a name is edited the list takes no choice, as it takes no click, and
    // OK renames the body whose name was being edited.
    void theRegisterActsOnTheBodyAScreenReaderChose_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("toggle") << "Toggle";
        QTest::newRow("row selection") << "AddRowSelection";
    }
    void theRegisterActsOnTheBodyAScreenReaderChose()
    {
        QFETCH(QString, way);
        // The register lists A, B and C, so row 2 is C, code 3.
        state().db().execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A'), ('0000000002', 'B'), ('0000000003', 'C')");
        test::ScreenReader reader;
        QVERIFY(reader.connected());
        FrmOrgaoNovo d;
        d.show();
        QVERIFY(test::activate(&d));
        auto *list = get<QListWidget>(&d, "LstOrgao");
        auto *box = get<FieldEdit>(&d, "TxtNome");
        reader.send({test::ScreenReader::chooseRow(list, 2, way)});
        QTRY_VERIFY(reader.answered());
        QCOMPARE(list->currentRow(), 2);
        QCOMPARE(box->text(), QStringLiteral("C"));

        click(&d, "CmdAlterar");
        // Sent while Alterar edits C. The list must refuse the choice of row 0, just as it refuses
        // a click.
        reader.send({test::ScreenReader::chooseRow(list, 0, way)});
        QTRY_VERIFY(reader.answered());
        QCOMPARE(list->currentRow(), 2);
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem *>{list->item(2)});
        QCOMPARE(box->text(), QStringLiteral("C"));
        box->clear();
        test::typeText(box, QStringLiteral("D"));
        m_services.messages.expect(Alterado);
        click(&d, "CmdOK");
        // Only C, code 3, was renamed, though the reader asked for row 0 during the edit.
        QCOMPARE(bodies(), (QStringList{QStringLiteral("0000000001=A"), QStringLiteral("0000000002=B"),
                              QStringLiteral("0000000003=D")}));
        QCOMPARE(state().CodigoOrgaoAtual, QStringLiteral("0000000003"));
    }

    // The boxes and lists of the two windows read as their labels and frames say.
    void listsAndBoxesAreNamed_data()
    {
        // inRegister picks FrmOrgaoNovo or FrmOrgaoAbrir, and control names the child whose
        // accessible name is read.
        QTest::addColumn<bool>("inRegister");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("selection list") << false << "LstOrgao" << "Selecione o Órgão/Entidade";
        QTest::newRow("register list") << true << "LstOrgao" << "Cadastre o Órgão/Entidade";
        QTest::newRow("register name box") << true << "TxtNome" << "Nome do Órgão/Entidade";
    }
    void listsAndBoxesAreNamed()
    {
        QFETCH(bool, inRegister);
        QFETCH(QString, control);
        QFETCH(QString, name);
        state().db().execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A')");
        test::ScreenReader reader;
        QVERIFY(reader.connected());
        // Either dialog type is held as a QDialog, so the same steps serve both windows.
        std::unique_ptr<QDialog> d;
        if (inRegister)
            d = std::make_unique<FrmOrgaoNovo>();
        else
            d = std::make_unique<FrmOrgaoAbrir>();
        d->show();
        reader.send({test::ScreenReader::readName(test::child(d.get(), control))});
        QTRY_VERIFY(reader.answered());
        // The reader gets exactly one answer, the expected name.
        QCOMPARE(reader.answers(), QStringList{name});
    }

    void voltarFollowsTheStatusBar()
    {
        state().db().execute(u"INSERT INTO Orgao VALUES ('0000000001', 'A')");
        // A is the current body before both blocks. The blocks differ only in the status text set
        // before the dialog opens.
        state().CodigoOrgaoAtual = QStringLiteral("0000000001");
        state().NomeOrgaoAtual = QStringLiteral("A");
        {
            mainwindow::setStatusText(QStringLiteral("A"));
            FrmOrgaoAbrir d;
            d.show();
            QTest::keyClick(get<QListWidget>(&d, "LstOrgao"), Qt::Key_Escape);  // Esc does nothing here
            QVERIFY(d.isVisible());
            click(&d, "CmdCancelar");
            // With A in the status text, Cancel keeps A as the current body.
            QCOMPARE(state().CodigoOrgaoAtual, QStringLiteral("0000000001"));
        }
        {
            mainwindow::setStatusText(QString());
            FrmOrgaoAbrir d;
            d.show();
            d.close();  // the close box acts as Voltar
            // With no status text, closing the dialog clears both the current code and the current
            // name.
            QVERIFY(state().CodigoOrgaoAtual.isEmpty());
            QVERIFY(state().NomeOrgaoAtual.isEmpty());
        }
    }
};

QTEST_MAIN(TestBodies)
#include "tst_bodies.moc"
