#include "common/programfolder.h"
#include "common/state.h"
#include "common/ui/busyprogress.h"
#include "delivery/core/deliveryfile.h"
#include "delivery/frmEnviar1.h"
#include "layoutlines.h"
#include "scripted.h"
#include "screenreader.h"
#include "shell/MDIPrincipal.h"
#include "shell/windowregistry.h"
#include "toolfixture.h"
#include "tools/frmCopiaSeguranca.h"
#include "tools/frmImportacao.h"
#include "tools/frmRestaurarCopiaSeguranca.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

using namespace velkor;
using namespace toolfix;
using namespace Qt::StringLiterals;

namespace {

const QString &B1 = test::Body;

enum class Command { Import, Delivery, Restore, Backup };

// Sizes at which the import and the restore let the event loop run while they write: the
// progress window looks at it at most every 40 ms.
constexpr int Lines = 40000;
constexpr int Sheets = 200;

// What a screen reader sends when its user presses a control: the control's accessible "press".
bool accessiblePress(QAccessibleInterface *control)
{
    if (!control || !control->actionInterface())
        return false;
    control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

bool accessiblePress(QWidget *control)
{
    return accessiblePress(QAccessible::queryAccessibleInterface(control));
}

// A menu entry as an item of its menu.
QAccessibleInterface *menuItem(QAction *entry)
{
    for (QObject *o : entry->associatedObjects()) {
        auto *menu = qobject_cast<QMenu *>(o);
        QAccessibleInterface *m = menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
        for (int i = 0; m && i < m->childCount(); ++i) {
            if (m->child(i)->object() == entry)
                return m->child(i);
        }
    }
    return nullptr;
}

bool accessiblePress(QAction *entry)
{
    return accessiblePress(menuItem(entry));
}

}  // namespace

Q_DECLARE_METATYPE(Command)

class TestOneCommand : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    std::unique_ptr<test::TempProgramFolder> m_folder;
    QTemporaryDir m_files;
    // Whether the presses made inside a command are being delivered.
    bool m_pressing = false;
    // Commands whose window was asked for then.
    QStringList m_started;

    // A command window asked for by the presses is noted instead of opened; the backup's runs at
    // once, as a press on its Gravar would, since it replaces the working database under the
    // command.
    bool startedInside(const QString &window)
    {
        if (!m_pressing)
            return false;
        m_started << window;
        return true;
    }

    QString importFile(int lines)
    {
        QStringList text{test::benefitHeader(u'3')};
        for (int i = 0; i < lines; ++i)
            text << test::layoutLine(u"32"_s, {{3, u"PESSOA "_s + QString::number(i)}, {63, test::Pis1}, {74, u"02/02/2002"_s}});
        const QString path = m_files.filePath(u"importar.txt"_s);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the layout file");
        f.write(test::layoutBytes(text));
        return path;
    }

    QString backupFile(int sheets)
    {
        const QString path = m_folder->path(u"rur1.bkp"_s);
        auto s = makeFile(path);
        Transaction all(*s);
        body(*s, B1, u"PREFEITURA"_s);
        for (int code = 1; code <= sheets; ++code) {
            sheet(*s, B1, code, u"1"_s, QString::number(1800 + code));
            for (int i = 1; i <= 50; ++i)
                item(*s, B1, code, i);
        }
        all.commit();
        return path;
    }

private slots:
    void initTestCase()
    {
        registerWindow(u"frmCopiaSeguranca"_s, [this](QWidget *main) {
            frmCopiaSeguranca window(main);
            if (!startedInside(window.objectName())) {
                window.runModal();
                return;
            }
            window.show();
            test::child<QAbstractButton>(&window, "cmdgravar")->click();
        });
        registerWindow(u"frmRestaurarCopiaSeguranca"_s, [this](QWidget *main) {
            if (!startedInside(u"frmRestaurarCopiaSeguranca"_s))
                frmRestaurarCopiaSeguranca::open(main);
        });
        registerWindow(u"frmImportacao"_s, [this](QWidget *main) {
            if (!startedInside(u"frmImportacao"_s))
                frmImportacao::open(main);
        });
        registerWindow(u"frmEnviar1"_s, [this](QWidget *main) {
            if (startedInside(u"frmEnviar1"_s))
                return;
            frmEnviar1 window(main);
            window.runModal();
        });
    }
    void init()
    {
        m_folder = std::make_unique<test::TempProgramFolder>(false, true);
        m_folder->openState();
        Database &db = state().db();
        body(db, B1, u"PREFEITURA"_s);
        // A worksheet, so that every command of the body is on.
        sheet(db, B1, 1, u"1"_s, u"2024"_s);
        for (int i = 1; i <= 40; ++i)
            item(db, B1, 1, i, u"PESSOA %1"_s.arg(i), u"2011-01-01"_s);
        state().CodigoOrgaoAtual = B1;
        state().NomeOrgaoAtual = u"PREFEITURA"_s;
        state().MDIAtivado = true;
        delivery::setDuplicatesAccepted(true);
        m_pressing = false;
        m_started.clear();
    }
    void cleanup()
    {
        test::verifyFinished(m_services);
        m_folder.reset();
    }

    // While a command runs (under its progress window, or while it asks a question), a screen
    // reader's press on its own button, on the main window's toolbar commands and on a menu
    // entry, and a click queued meanwhile, all reach the program during the command and start
    // nothing: the command ends with its own messages and rows. Over the accessibility bus, a
    // screen reader reads the progress window's step inside a statement of the command (one that
    // lasts until it has its answers), and its presses are refused there.
    void pressesDuringACommandStartNothing_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("entry");   // the menu entry that starts it
        QTest::addColumn<QString>("button");  // its button in its window
        QTest::addColumn<QString>("busy");    // its progress window (none: while it asks its question)
        QTest::addColumn<QString>("step");    // the step of that window when the presses come (none: once it has counted)
        QTest::addColumn<bool>("writing");    // whether the presses come inside its transaction on the working database
        QTest::newRow("import") << Command::Import << u"MnuImportar"_s << u"SSCverificar"_s << u"PrgImportacao"_s
                                << QString() << true;
        QTest::newRow("import's question") << Command::Import << u"MnuImportar"_s << u"SSCverificar"_s << QString()
                                           << QString() << false;
        QTest::newRow("delivery") << Command::Delivery << u"MnuGravar"_s << u"CmdEnviar"_s << u"ProgressoEnvio"_s
                                  << QString() << false;
        QTest::newRow("restore") << Command::Restore << u"MnuRestaurar"_s << u"CmdRestaura"_s << u"PrgRestaura"_s
                                 << QString() << true;
        QTest::newRow("backup") << Command::Backup << u"MnuCopiaseguranca"_s << u"cmdgravar"_s << u"PrgOcupado"_s
                                << u"Compactando…"_s << false;
    }
    void pressesDuringACommandStartNothing()
    {
        QFETCH(Command, command);
        QFETCH(QString, entry);
        QFETCH(QString, button);
        QFETCH(QString, busy);
        QFETCH(QString, step);
        QFETCH(bool, writing);

        test::ScreenReader reader;
        QVERIFY(reader.connected());
        MDIPrincipal main;
        main.show();
        main.MDIForm_Activate();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto *toolbar = main.findChild<QToolBar *>();
        QAction *importEntry = main.entry(u"MnuImportar"_s);
        const QStringList toolbarKeys{u"Gravar"_s, u"Copiaseguranca"_s, u"Restaurarcopia"_s};

        // Each request that reached the program while the presses were made, inside the command.
        QStringList delivered;
        auto note = [&](const QString &what) {
            if (m_pressing)
                delivered << what;
        };
        for (const QString &key : toolbarKeys)
            connect(main.button(key), &QAction::triggered, this, [note, key] { note(key); });
        connect(importEntry, &QAction::triggered, this, [note] { note(u"MnuImportar"_s); });

        std::function<void(QWidget *)> pressAll;
        const QString importPath = command == Command::Import ? importFile(Lines) : QString();
        const QString backupPath = command == Command::Restore ? backupFile(Sheets) : QString();
        QStringList messages;
        switch (command) {
        case Command::Import:
            m_services.files.answers << importPath;
            messages = QStringList{importNotice(), u"Verificação concluida. Deseja Importar os dados agora ?"_s,
                                   u"Importação efetuada com sucesso!"_s};
            m_services.messages.expect(messages[0]);
            m_services.messages.expect(messages[1], Answer::Yes, [&] {
                if (busy.isEmpty())
                    pressAll(QApplication::activeModalWidget());
            });
            m_services.messages.expect(messages[2]);
            break;
        case Command::Delivery:
            messages << u"Encaminhar o arquivo abaixo ao VORDA.\n\nNome do arquivo: RevEzeda.VRD\nEstá gravado em: "_s
                            + QDir::toNativeSeparators(ProgramFolder::root());
            m_services.messages.expect(messages[0]);
            break;
        case Command::Restore:
            m_services.files.answers << backupPath;
            messages << RestoreNotice << u"Cópia de Segurança restaurada com sucesso!"_s;
            m_services.messages.expect(messages[0]);
            m_services.messages.expect(messages[1]);
            // The restore leaves no body chosen: the main window asks for one as it ends.
            test::whenModal(u"FrmOrgaoAbrir"_s, [](QWidget *w) { test::click(w, "CmdOK"); });
            break;
        case Command::Backup:
            messages << u"Cópia de Segurança concluída."_s;
            m_services.messages.expect(messages[0]);
            break;
        }

        bool pressed = false;
        // The presses, made inside the command from the window it runs in.
        pressAll = [&](QWidget *window) {
            pressed = m_pressing = true;
            if (writing)
                QVERIFY(!state().db().autocommit());
            auto *own = test::child<QAbstractButton>(window, button);
            connect(own, &QAbstractButton::clicked, this, [note] { note(u"button"_s); });
            QVERIFY(accessiblePress(own));
            for (const QString &key : toolbarKeys)
                QVERIFY(accessiblePress(toolbar->widgetForAction(main.button(key))));
            QVERIFY(accessiblePress(importEntry));
            QMetaObject::invokeMethod(own, &QAbstractButton::click, Qt::QueuedConnection);
            // The press's click comes from a timer; the queued one at the next turn of the loop.
            QTRY_COMPARE(delivered.size(), 6);
            m_pressing = false;
        };
        // The screen reader's calls, made inside a statement under the command's progress window.
        QStringList sentStep;
        bool answeredInside = false;
        auto readAndPress = [&](BusyProgress *b) {
            m_pressing = true;
            sentStep << b->step();
            reader.send({test::ScreenReader::readName(test::child<QLabel>(b, "LblEtapa")),
                         test::ScreenReader::press(toolbar->widgetForAction(main.button(u"Copiaseguranca"_s))),
                         test::ScreenReader::press(menuItem(importEntry)),
                         test::ScreenReader::press(test::child<QAbstractButton>(b->parentWidget(), button))});
            auto side = Database::open(m_files.filePath(u"leitor.mdb"_s), Database::OpenMode::Create);
            QElapsedTimer since;
            since.start();
            side->setProgressHandler([&] {
                b->paintNow();
                answeredInside = reader.answered();
                return !answeredInside && since.elapsed() < 15000;
            });
            try {
                side->query(u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c");
            } catch (const DbError &e) {
                QCOMPARE(e.code(), err::Interrupted);
            }
            m_pressing = false;
        };
        QTimer poke;
        poke.setInterval(0);
        connect(&poke, &QTimer::timeout, this, [&] {
            BusyProgress *b = BusyProgress::current();
            if (pressed || busy.isEmpty() || !b || b->objectName() != busy
                || (step.isEmpty() ? b->value() <= 0 : b->step() != step))
                return;
            pressAll(b->parentWidget());
            readAndPress(b);
            QVERIFY(b->isVisible());
        });
        poke.start();

        test::inModal([&](QWidget *w) {
            switch (command) {
            case Command::Import:
                test::click(w, "CmdProcurar");
                test::click(w, "SSCverificar");
                test::click(w, "CmdCancelar");
                break;
            case Command::Delivery: {
                auto *list = qobject_cast<frmEnviar1 *>(w)->list();
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    list->topLevelItem(i)->setCheckState(0, Qt::Checked);
                test::click(w, "CmdEnviar");
                test::click(w, "CmdCancelar");
                break;
            }
            case Command::Restore:
                test::click(w, "CmdProcurar");
                test::click(w, "CmdRestaura");
                break;
            case Command::Backup:
                test::click(w, "cmdgravar");
                break;
            }
        });
        main.entry(entry)->trigger();
        poke.stop();

        QVERIFY(pressed);
        delivered.sort();
        QCOMPARE(delivered, QStringList({u"Copiaseguranca"_s, u"Gravar"_s, u"MnuImportar"_s, u"Restaurarcopia"_s,
                                         u"button"_s, u"button"_s}));
        QCOMPARE(m_started, QStringList());
        if (!busy.isEmpty()) {
            QVERIFY(answeredInside);
            const QString refused = u"org.freedesktop.DBus.Error.AccessDenied"_s;
            QCOMPARE(reader.answers(), QStringList({sentStep.value(0), refused, refused, refused}));
        }
        QCOMPARE(BusyProgress::current(), nullptr);
        QCOMPARE(m_services.messages.texts(), messages);
        switch (command) {
        case Command::Import:
            QCOMPARE(count(state().db(), u"Itens"_s), 40 + Lines);
            break;
        case Command::Delivery:
            QCOMPARE(count(*Database::open(ProgramFolder::path(QString::fromUtf16(delivery::DeliveryFileName))),
                           u"Itens"_s),
                     40);
            break;
        case Command::Restore:
            QCOMPARE(contents(state().db(), B1).size(), 1 + Sheets);
            break;
        case Command::Backup:
            QCOMPARE(count(*Database::open(m_folder->path(u"Rur.Bkp"_s)), u"Itens"_s), 40);
            break;
        }
    }
};

QTEST_MAIN(TestOneCommand)
#include "tst_onecommand.moc"
