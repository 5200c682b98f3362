#include "common/dbcheck.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "common/ui/busyprogress.h"
#include "scripted.h"
#include "smalldisk.h"
#include "shell/MDIPrincipal.h"
#include "shell/mainaccess.h"
#include "shell/windowregistry.h"
#include "toolfixture.h"
#include "tools/frmCopiaSeguranca.h"

#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QTextDocument>
#include <QtTest>

using namespace velkor;
using namespace toolfix;

namespace {

const QString &B1 = test::Body;
const QString Done = QStringLiteral("Cópia de Segurança concluída.");

// Whether the path of a notice label stands on one line: the label is as tall with it as with
// one letter in its place.
bool pathOnOneLine(QLabel *label, const QString &path)
{
    const QString html = label->text();
    const int withPath = label->heightForWidth(label->width());
    label->setText(QString(html).replace(path.toHtmlEscaped(), QStringLiteral("X")));
    const int withLetter = label->heightForWidth(label->width());
    label->setText(html);
    return withPath == withLetter;
}

// A folder under root whose backup path is `width` pixels wide in the font given, give or take a
// letter: folder names of a fixed text, the last one cut to the width.
QString folderOfWidth(const QString &root, const QFontMetrics &font, int width)
{
    static const QStringList names{QStringLiteral("Documentos do Departamento Pessoal"),
                                   QStringLiteral("Sistema de Orvandel"), QStringLiteral("Velkor-5.4"),
                                   QStringLiteral("cópias")};
    auto advance = [&](const QString &folder) {
        return font.horizontalAdvance(QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("Rur.Bkp"))));
    };
    QString folder = root;
    for (int i = 0; advance(folder) < width; ++i) {
        const QString name = names.at(i % names.size());
        QString part;
        for (QChar c : name) {
            part += c;
            if (advance(folder + u'/' + part) >= width)
                break;
        }
        folder += u'/' + part.trimmed();
    }
    return folder;
}

}  // namespace

class TestBackupWindow : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    std::unique_ptr<test::TempProgramFolder> m_folder;
    int m_restoresOpened = 0;

    QString file(const QString &name) const { return ProgramFolder::path(name); }

    void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Clicks Gravar on a new backup window.
    void runBackup()
    {
        frmCopiaSeguranca w;
        w.show();
        click(&w, "cmdgravar");
        QVERIFY(!w.isVisible());
    }

private slots:
    void initTestCase()
    {
        registerWindow(QStringLiteral("frmCopiaSeguranca"), [](QWidget *main) {
            frmCopiaSeguranca w(main);
            w.runModal();
        });
        // A stand-in for another command of the main window: it only counts its openings.
        registerWindow(QStringLiteral("frmRestaurarCopiaSeguranca"), [this](QWidget *) { ++m_restoresOpened; });
    }
    void init()
    {
        m_folder = std::make_unique<test::TempProgramFolder>(false, true);
        m_folder->openState();
        Database &db = state().db();
        body(db, B1, QStringLiteral("PREFEITURA"));
        sheet(db, B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
        for (int i = 1; i <= 40; ++i)
            item(db, B1, 1, i, QStringLiteral("PESSOA %1 COM UM NOME BEM COMPRIDO").arg(i), QStringLiteral("2011-01-01"));
        state().CodigoOrgaoAtual = B1;
        state().NomeOrgaoAtual = QStringLiteral("PREFEITURA");
        mainwindow::setStatusText(QStringLiteral("PREFEITURA"));
        m_restoresOpened = 0;
    }
    void cleanup()
    {
        test::verifyFinished(m_services);
        m_folder.reset();
    }

    // The path under a root folder of a fixed name: one under a long temporary folder would not
    // fit the screen, and the window then puts it on the line of the text before it.
    void windowAsDesigned()
    {
        ProgramFolder::setRoot(QDir(QDir::rootPath()).filePath(QStringLiteral("Velkor")));
        frmCopiaSeguranca w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Cópia de Segurança"));
        QCOMPARE(QTextDocumentFragment::fromHtml(w.findChild<QLabel *>(QStringLiteral("SSPanel1"))->text()).toPlainText(),
                 QStringLiteral("Uma cópia de segurança do banco de dados será gravada em:\n")
                     + QDir::toNativeSeparators(file(QStringLiteral("Rur.Bkp")))
                     + QStringLiteral("\n\nRecomendável: Guarde o arquivo em outra pasta."));
        auto *gravar = w.findChild<QPushButton *>(QStringLiteral("cmdgravar"));
        QCOMPARE(gravar->text(), QStringLiteral("&Gravar"));
        QCOMPARE(gravar->toolTip(), QStringLiteral("Gravar em disquete Cópia de Segurança."));
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("cmdCancelar"))->text(), QStringLiteral("&Voltar"));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_COMPARE(QApplication::focusWidget(), gravar);
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QVERIFY(!QFile::exists(file(QStringLiteral("Rur.Bkp"))));
    }

    // The path stands whole on one line, the window widened for it within the screen. Both paths
    // are as wide as the test makes them, whatever folder the temporary files are in: fixed names
    // under the root folder (the window only shows the path), the wide one cut to a width between
    // the panel's and the screen's.
    void noticeKeepsThePathWhole_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::newRow("short path") << false;
        QTest::newRow("path wider than the panel") << true;
    }

    void noticeKeepsThePathWhole()
    {
        QFETCH(bool, wide);
        QString folder = QDir(QDir::rootPath()).filePath(QStringLiteral("Velkor"));
        int designedPanel = 0;
        {
            // The panel as designed, for a path that fits it.
            ProgramFolder::setRoot(QDir::rootPath());
            frmCopiaSeguranca w;
            auto *panel = w.findChild<QLabel *>(QStringLiteral("SSPanel1"));
            designedPanel = panel->contentsRect().width();
            if (wide) {
                const int target = (designedPanel + w.screen()->availableGeometry().width()) / 2;
                folder = folderOfWidth(folder, panel->fontMetrics(), target);
            }
        }
        ProgramFolder::setRoot(folder);
        frmCopiaSeguranca w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *panel = w.findChild<QLabel *>(QStringLiteral("SSPanel1"));
        const QString path = QDir::toNativeSeparators(file(QStringLiteral("Rur.Bkp")));
        QCOMPARE(panel->fontMetrics().horizontalAdvance(path) > designedPanel, wide);
        QVERIFY2(pathOnOneLine(panel, path), qPrintable(panel->text()));
        QVERIFY(panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(path));
        QVERIFY(w.width() <= w.screen()->availableGeometry().width());
        for (const char *name : {"cmdgravar", "cmdCancelar"}) {
            const QWidget *b = w.findChild<QPushButton *>(QString::fromLatin1(name));
            QVERIFY(w.rect().contains(b->geometry()));
        }
    }

    void backupHoldsTheWorkingRows()
    {
        // A work file left by an earlier failure is no obstacle.
        writeFile(file(QStringLiteral("vkrx.mdb")), "restos");
        for (int round = 1; round <= 2; ++round) {
            m_services.messages.expect(Done);
            runBackup();
            const Message &m = m_services.messages.shown.last();
            QCOMPARE(m.icon, Icon::Information);
            QCOMPARE(m.title, appTitle());

            auto backup = Database::open(file(QStringLiteral("Rur.Bkp")));
            for (const char *t : {"Orgao", "Planilhas", "Itens", "Apostilas"})
                QCOMPARE(count(*backup, QString::fromLatin1(t)), count(state().db(), QString::fromLatin1(t)));
            QCOMPARE(sheets(*backup, B1), sheets(state().db(), B1));
            QCOMPARE(backup->integrityCheck(), QStringLiteral("ok"));
            QVERIFY(!QFile::exists(file(QStringLiteral("vkrx.mdb"))));
            QCOMPARE(state().CodigoOrgaoAtual, B1);
            QCOMPARE(mainwindow::statusText(), QStringLiteral("PREFEITURA"));
            // The second backup replaces the first without a question.
            sheet(state().db(), B1, round + 1, QStringLiteral("5"), QStringLiteral("201") + QString::number(round));
        }
        QCOMPARE(m_services.exits, QList<int>());
    }

    // While the backup runs, Esc, the close box, a second Gravar and another command of the main
    // window do nothing; the backup ends with its one message.
    void runningBackupTakesNoOtherInput()
    {
        MDIPrincipal main;
        state().MDIAtivado = true;
        main.show();
        main.MDIForm_Activate();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QAction *restore = main.button(QStringLiteral("Restaurarcopia"));
        QVERIFY(restore->isEnabled());
        QWidget *restoreButton = main.findChild<QToolBar *>()->widgetForAction(restore);
        QVERIFY(restoreButton);

        bool sawBusy = false;
        test::inModal([&](QWidget *window) {
            QCOMPARE(window->objectName(), QStringLiteral("frmCopiaSeguranca"));
            auto *gravar = window->findChild<QPushButton *>(QStringLiteral("cmdgravar"));
            // Runs inside the backup, at its progress window's first repaint.
            QTimer::singleShot(0, [&, window, gravar] {
                BusyProgress *busy = BusyProgress::current();
                QVERIFY(busy && busy->isVisible());
                sawBusy = true;
                QVERIFY(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
                QTest::keyClick(busy, Qt::Key_Escape);
                QVERIFY(!busy->close());
                QTest::keyClick(window, Qt::Key_Escape);
                QTest::mouseClick(gravar, Qt::LeftButton);
                QTest::mouseClick(restoreButton, Qt::LeftButton);
                QVERIFY(busy->isVisible());
                QVERIFY(window->isVisible());
            });
            QTest::mouseClick(gravar, Qt::LeftButton);
        });
        m_services.messages.expect(Done);
        QTest::mouseClick(main.findChild<QToolBar *>()->widgetForAction(main.button(QStringLiteral("Copiaseguranca"))),
                          Qt::LeftButton);
        QVERIFY(sawBusy);
        QCOMPARE(m_services.messages.texts(), QStringList{Done});
        QCOMPARE(m_restoresOpened, 0);
        QCOMPARE(BusyProgress::current(), nullptr);
        QCOMPARE(count(*Database::open(file(QStringLiteral("Rur.Bkp"))), QStringLiteral("Itens")), 40);
        // The other command works again once the backup is over.
        QTest::mouseClick(restoreButton, Qt::LeftButton);
        QCOMPARE(m_restoresOpened, 1);
    }

    // A backup that cannot be written names the cause and the file, once, and leaves the working
    // database and the previous backup as they were.
    void failedBackupNamesTheCause_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("expected");
        const QString end = QStringLiteral(". O Sistema será finalizado.");
        const QString folder = QStringLiteral("Erro 75 - Há uma pasta chamada \"%1\" onde a cópia de segurança precisa "
                                              "gravar um arquivo; mova ou renomeie essa pasta")
                               + end;
        for (const char *name : {"Rur.Bkp", "RUR.BKP", "Rur.Bkp.part", "vkrx.mdb", "VKRX.MDB", "vkrx.mdb.tmp"})
            QTest::newRow(qPrintable(QStringLiteral("folder %1").arg(QLatin1String(name))))
                << QStringLiteral("folder:") + QLatin1String(name) << folder;
        // The compacted copy is a work file of the program's: the folder where room is missing is named.
        QTest::newRow("full disk while compacting")
            << "smalldisk:compaction"
            << QStringLiteral("Erro 3026 - Não há espaço no disco para gravar na pasta \"%1\": libere espaço no disco e "
                              "tente novamente")
                   + end;
        QTest::newRow("full disk while copying")
            << "smalldisk:copy"
            << QStringLiteral("Erro 3026 - Não há espaço no disco para gravar o arquivo \"%1\": libere espaço no disco "
                              "e tente novamente")
                   + end;
        QTest::newRow("another program's lock")
            << "lock"
            << QStringLiteral("Erro 3260 - O arquivo \"%1\" está bloqueado por outro programa: feche esse "
                              "programa e tente novamente")
                   + end;
    }

    void failedBackupNamesTheCause()
    {
        QFETCH(QString, fault);
        QFETCH(QString, expected);
        std::unique_ptr<test::SmallDisk> disk;
        if (fault.startsWith(u"smalldisk")) {
            // The program folder moves to a disk of its own, with room for what the step needs less.
            disk = std::make_unique<test::SmallDisk>(m_folder->path(QStringLiteral("disco")));
            if (!disk->mounted())
                QSKIP("no disk of its own can be mounted here");
            Finalizar();
            QVERIFY(QFile::copy(m_folder->path(QStringLiteral("rur.mdb")), m_folder->path(QStringLiteral("disco/rur.mdb"))));
            ProgramFolder::setRoot(m_folder->path(QStringLiteral("disco")));
            openWorkingDatabase();
        }
        // A folder of the backup's own name is the previous backup.
        const bool backupFolder = fault.compare(u"folder:Rur.Bkp", Qt::CaseInsensitive) == 0;
        if (!backupFolder)
            writeFile(file(QStringLiteral("Rur.Bkp")), QByteArray(20000, 'b'));
        const QString working = file(QStringLiteral("rur.mdb"));
        const qint64 size = QFileInfo(working).size();
        const QByteArray workingBefore = test::fileHash(working);
        const QByteArray backupBefore = test::fileHash(file(QStringLiteral("Rur.Bkp")));

        std::unique_ptr<Database> other;
        if (fault.startsWith(u"folder:")) {
            const QString name = fault.section(u':', 1);
            QVERIFY(QDir(ProgramFolder::root()).mkdir(name));
            expected = expected.arg(QDir::toNativeSeparators(file(name)));
        } else if (fault == u"smalldisk:compaction") {
            QVERIFY(disk->leaveFree(size / 2));
            expected = expected.arg(QDir::toNativeSeparators(ProgramFolder::root()));
        } else if (fault == u"smalldisk:copy") {
            // Room for the compacted copy, not for the backup beside it.
            QVERIFY(disk->leaveFree(size + size / 2));
            expected = expected.arg(QDir::toNativeSeparators(file(QStringLiteral("Rur.Bkp"))));
        } else if (fault == u"lock") {
            other = Database::open(working);
            other->executeScript(u"BEGIN EXCLUSIVE;");
            expected = expected.arg(QDir::toNativeSeparators(working));
        }
        m_services.messages.expect(QStringLiteral("Falah ao executar cópia de segurança. ") + expected)
            .withIcon(Icon::Critical)
            .withTitle(appTitle());
        runBackup();
        other.reset();
        QCOMPARE(m_services.exits, QList<int>{1});
        QCOMPARE(test::fileHash(working), workingBefore);
        if (backupFolder)
            QVERIFY(QFileInfo(file(QStringLiteral("Rur.Bkp"))).isDir());
        else
            QCOMPARE(test::fileHash(file(QStringLiteral("Rur.Bkp"))), backupBefore);
        for (const char *work : {"vkrx.mdb", "vkrx.mdb.tmp", "vkrx.mdb.tmp-journal", "Rur.Bkp.part"}) {
            const QFileInfo left(file(QString::fromLatin1(work)));
            QVERIFY2(!left.exists() || left.isDir(), work);
        }
        Finalizar();
        disk.reset();
    }
};

QTEST_MAIN(TestBackupWindow)
#include "tst_backupwindow.moc"
