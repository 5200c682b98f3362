#include "common/state.h"
#include "common/ui/busyprogress.h"
#include "faultyreads.h"
#include "screenreader.h"
#include "scripted.h"
#include "shell/MDIPrincipal.h"
#include "shell/startup.h"
#include "toolfixture.h"
#include "tools/core/restoremerge.h"
#include "tools/frmRestaurarCopiaSeguranca.h"

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <chrono>
#include <optional>

using namespace velkor;
using namespace toolfix;
using std::chrono::milliseconds;

namespace {

const QString &B1 = test::Body;
const QString Restored = QStringLiteral("Cópia de Segurança restaurada com sucesso!");
const QString BackedUp = QStringLiteral("Cópia de Segurança concluída.");

// A window system that shows the progress window some turns of the event loop after it was asked
// to, as one whose window manager places a window first: its first exposure comes `late`. The
// turns of the event loop are counted from the start, and where the window was first painted.
class LateExposure final : public QObject {
public:
    explicit LateExposure(milliseconds late) : m_late(late)
    {
        qApp->installEventFilter(this);
        QObject::connect(&m_turning, &QTimer::timeout, this, [this] { ++turns; });
        m_turning.start(0);
    }
    ~LateExposure() override { qApp->removeEventFilter(this); }
    int paints = 0;
    int turns = 0;
    int turnsAtFirstPaint = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        BusyProgress *busy = BusyProgress::current();
        if (!busy)
            return false;
        if (watched == busy && event->type() == QEvent::Paint && ++paints == 1)
            turnsAtFirstPaint = turns;
        if (watched != busy->windowHandle() || event->type() != QEvent::Expose || m_held)
            return false;
        m_held = true;
        QTimer::singleShot(m_late, this, [window = QPointer<QWindow>(busy->windowHandle())] {
            if (!window)
                return;
            QExposeEvent exposed(QRect(QPoint(), window->size()));
            QCoreApplication::sendEvent(window, &exposed);
        });
        return true;
    }

private:
    milliseconds m_late;
    bool m_held = false;
    QTimer m_turning;
};

}  // namespace

class TestProgressWindow : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    std::unique_ptr<test::SeededFolder> m_folder;

    // A backup of the body with one worksheet of `count` items.
    QString source(const QString &name, int count)
    {
        const QString path = m_folder->path(name);
        auto s = makeFile(path);
        test::addBody(*s, B1);
        sheet(*s, B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
        items(*s, B1, 1, count);
        return path;
    }

private slots:
    void initTestCase() { registerWindows(); }
    void init()
    {
        m_folder = std::make_unique<test::SeededFolder>(true);
        sheet(state().db(), B1, 1, QStringLiteral("1"), QStringLiteral("2009"));
        state().MDIAtivado = true;
    }
    void cleanup()
    {
        test::verifyFinished(m_services);
        state().BancoDados.reset();
        m_folder.reset();
    }

    // The window system may show a new window some turns of the event loop after it was asked to:
    // the progress window is painted before the command goes on to its first step (a copy of a
    // file, which serves nothing), the command goes on as soon as it is painted, not when the
    // wait for a window never shown gives up, and when it goes the window it came from has the
    // input again.
    void progressWindowIsPaintedBeforeTheCommandGoesOn()
    {
        QWidget owner;
        owner.resize(400, 300);
        owner.show();
        QVERIFY(test::activate(&owner));
        LateExposure late(milliseconds(300));
        int paintedAtFirstStep = -1;
        int turnsAtFirstStep = -1;
        {
            BusyProgress busy(&owner, QStringLiteral("Trabalhando..."));
            paintedAtFirstStep = late.paints;
            turnsAtFirstStep = late.turns;
        }
        QVERIFY2(paintedAtFirstStep > 0, "the command went on with its window not painted");
        QVERIFY2(late.turnsAtFirstPaint > 0, "the window was not shown late");
        // Counted in turns of the event loop, not in time: a command that waited on after the
        // paint would let the loop turn all the while, however busy the machine.
        QVERIFY2(turnsAtFirstStep - late.turnsAtFirstPaint <= 2,
                 qPrintable(QStringLiteral("the command waited %1 turns of the event loop after its window was painted")
                                .arg(turnsAtFirstStep - late.turnsAtFirstPaint)));
        QTRY_COMPARE(QApplication::activeWindow(), &owner);
    }

    // The restore checks the whole source before it writes. However long the check (a slow disk
    // here, about 3 s), the progress window keeps being painted and served all the while: the
    // window system's events are delivered and a screen reader reading the window's step is
    // answered while the check goes on. Counted in the check's reads, not in time: a busy
    // machine slows the reads and the window alike.
    void restoreWindowIsServedWhileTheSourceIsChecked()
    {
        const int itemCount = 2000;
        const QString chosen = source(QStringLiteral("rur_grande.bkp"), itemCount);
        const qint64 pages = Database::open(chosen)->query(u"PRAGMA page_count").first().at(0).toLongLong();
        std::optional<test::FaultyReads> disk(std::in_place);
        // Opened anew under the slow disk: the work copy is read through the working connection.
        state().BancoDados.reset();
        openWorkingDatabase();
        disk->slowReadsOf(QString::fromUtf16(RestoreCopyName), milliseconds(std::max<qint64>(1, 3000 / pages)));
        test::ScreenReader reader;
        QVERIFY(reader.connected());

        // The reads made by each paint, by each move of the window, and by the screen reader's
        // answer.
        std::vector<int> paints;
        std::vector<int> moves;
        std::optional<int> answered;
        bool asked = false;
        bool left = false;
        // At each paint the window system is asked to move the window a little: the move comes
        // back only when its events are served.
        struct Watch final : QObject {
            std::function<void(QObject *, QEvent *)> seen;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                seen(watched, event);
                return false;
            }
        } watch;
        watch.seen = [&](QObject *watched, QEvent *event) {
            BusyProgress *busy = BusyProgress::current();
            if (!busy || watched != busy || busy->objectName() != QLatin1String("PrgRestaura"))
                return;
            const int reads = disk->slowed().reads;
            if (event->type() == QEvent::Move) {
                moves.push_back(reads);
                return;
            }
            if (event->type() != QEvent::Paint)
                return;
            paints.push_back(reads);
            if (!asked && reads > 0) {
                asked = true;
                reader.send({test::ScreenReader::readName(test::child<QLabel>(busy, "LblEtapa"))});
            }
            if (asked && !answered && reader.answered())
                answered = reads;
            busy->windowHandle()->setPosition(busy->windowHandle()->position() + QPoint(left ? -1 : 1, 0));
            left = !left;
        };
        qApp->installEventFilter(&watch);
        {
            frmRestaurarCopiaSeguranca w;
            w.show();
            m_services.messages.expect(Restored);
            restoreChosen(m_services, &w, chosen);
        }
        qApp->removeEventFilter(&watch);
        const test::FaultyReads::Slowed slowed = disk->slowed();
        state().BancoDados.reset();
        disk.reset();

        QVERIFY2(slowed.last - slowed.first >= milliseconds(2000), "the check was too quick to tell");
        // The window is served every 100 ms, about a dozen reads: none for a sixth of the reads,
        // half a second of them on a quiet machine, is a window left alone.
        const int unpainted = test::longestRun(slowed, paints);
        QVERIFY2(unpainted <= slowed.reads / 6,
                 qPrintable(QStringLiteral("not painted for %1 of %2 reads").arg(unpainted).arg(slowed.reads)));
        const int unserved = test::longestRun(slowed, moves);
        QVERIFY2(unserved <= slowed.reads / 6,
                 qPrintable(QStringLiteral("the window system not served for %1 of %2 reads").arg(unserved).arg(slowed.reads)));
        QVERIFY2(answered && *answered < slowed.reads, "the screen reader waited for the check to end");
        QVERIFY2(!reader.answers().value(0).isEmpty() && !reader.answers().value(0).startsWith(QLatin1String("org.")),
                 qPrintable(reader.answers().join(u'|')));
        openWorkingDatabase();
        QCOMPARE(count(state().db(), QStringLiteral("Itens")), qint64(itemCount));
    }

    // When a long command's last box closes, the window the command came from takes the input
    // again, or the main window when that window closes with the box: keys and shortcuts work
    // without a click. The box here takes the input and hands it back to its owner as it closes,
    // which then closes too; the window system activates nothing else by itself.
    void inputComesBackAfterACommandsLastBox_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("backup") << "MnuCopiaseguranca" << "";
        QTest::newRow("restore completed") << "MnuRestaurar" << "restored";
        QTest::newRow("restore refused, its window stays") << "MnuRestaurar" << "refused";
    }

    void inputComesBackAfterACommandsLastBox()
    {
        QFETCH(QString, command);
        QFETCH(QString, outcome);
        const QString chosen = outcome.isEmpty() ? QString() : source(QStringLiteral("rur1.bkp"), 10);
        if (outcome == u"refused")
            loseItemIndexEntries(chosen, QStringLiteral("CodigoItem <= 5"));
        MDIPrincipal main;
        main.show();
        QVERIFY(test::activate(&main));
        main.MDIForm_Activate();
        auto &messages = m_services.messages;

        if (command == u"MnuRestaurar")
            messages.expect(RestoreNotice);
        QString stayed;
        test::inModal([&](QWidget *w) {
            auto boxCloses = [w] { test::asAMessageBoxCloses(w); };
            if (outcome.isEmpty()) {
                messages.expect(BackedUp, Answer::Ok, boxCloses);
                click(w, "cmdgravar");
                return;
            }
            if (outcome == u"restored") {
                messages.expect(Restored, Answer::Ok, boxCloses);
                restoreChosen(m_services, w, chosen);
                return;
            }
            messages.expect(QStringLiteral("Erro: 3049 - "), Answer::Ok, boxCloses).startingWith();
            restoreChosen(m_services, w, chosen);
            // The window stays for another choice, with the input: its access key closes it.
            QTRY_COMPARE(QApplication::activeWindow(), w);
            QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == w);
            stayed = w->objectName();
            test::press(Qt::Key_V, Qt::AltModifier);
        });
        if (outcome == u"restored") {
            // The main window's next activation asks for the body again.
            test::whenModal(QStringLiteral("FrmOrgaoAbrir"), [](QWidget *w) {
                auto *list = test::child<QListWidget>(w, "LstOrgao");
                list->setCurrentRow(0);
                QTest::keyClick(list, Qt::Key_Return);
            });
        }
        main.entry(command)->trigger();
        QVERIFY(!QApplication::activeModalWidget());
        if (outcome == u"refused")
            QCOMPARE(stayed, QStringLiteral("frmRestaurarCopiaSeguranca"));
        QTRY_COMPARE(QApplication::activeWindow(), &main);
        QCOMPARE(state().CodigoOrgaoAtual, B1);

        // Ctrl+R, without a click, opens the restore.
        messages.expect(RestoreNotice);
        bool opened = false;
        test::whenModal(QStringLiteral("frmRestaurarCopiaSeguranca"), [&opened](QWidget *w) {
            opened = true;
            click(w, "CmdCancelar");
        });
        test::press(Qt::Key_R, Qt::ControlModifier);
        QTRY_VERIFY(opened);
    }

    // A box closed while the input has gone to another program: the window's next activation is
    // the user turning back to it, and its enabling rules run. A box closed with the input hands
    // it back to the window, which is no new activation.
    void boxClosedWhileAnotherProgramHasTheInput_data()
    {
        QTest::addColumn<bool>("inputElsewhere");
        QTest::newRow("closed while another program has the input") << true;
        QTest::newRow("closed with the input") << false;
    }

    void boxClosedWhileAnotherProgramHasTheInput()
    {
        QFETCH(bool, inputElsewhere);
        MDIPrincipal main;
        main.show();
        QVERIFY(test::activate(&main));
        main.MDIForm_Activate();
        QVERIFY(main.entry(QStringLiteral("MnuGravar"))->isEnabled());
        {
            QMessageBox box(&main);
            box.setText(QStringLiteral("?"));
            box.show();
            QVERIFY(test::activate(&box));
            if (inputElsewhere) {
                QApplication::setActiveWindow(nullptr);
                QVERIFY(!box.isActiveWindow());
            }
            box.hide();
        }
        // Meanwhile the body's worksheets are gone: the rules, run, disable the delivery.
        state().db().execute(u"DELETE FROM Planilhas");
        main.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &main);
        QCOMPARE(main.entry(QStringLiteral("MnuGravar"))->isEnabled(), !inputElsewhere);
    }
};

QTEST_MAIN(TestProgressWindow)
#include "tst_progresswindow.moc"
