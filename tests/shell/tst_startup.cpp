/*
 * Drives the program's start-up from Qt Test: each slot sets up a throwaway program folder, then
 * calls MDIForm_Load on a main window, the single-instance lock, the leftover cleanup, the locale
 * set-up or the splash, and checks results, files and messages. Dialogs and message boxes go
 * through m_services, which lists the expected messages and the exits and answers them. Global
 * state() carries the open database from one call to the next. An expectation must be registered
 * before the step that shows the message, and a whenModal or inModal handler before the command
 * that opens the dialog. cleanup checks m_services and then drops the folder.
 */
#include "common/database.h"
#include "common/programfolder.h"
#include "common/schema.h"
#include "common/state.h"
#include "fixtures.h"
#include "scripted.h"
#include "toolfixture.h"
#include "shell/MDIPrincipal.h"
#include "shell/frmApresentacao.h"
#include "shell/frmSair.h"
#include "shell/mainload.h"
#include "shell/startup.h"
#include "common/ui/desktopservices.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QTemporaryDir>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

using namespace velkor;

namespace {

// Files that freshFolder guarantees and whose absence alone ends the load;
// missingRequiredFileEndsBeforeTouchingTheDatabase removes each in turn.
const QStringList Required{
    QStringLiteral("Duv5.0.mdb"),   QStringLiteral("vkrapose.rpt"),  QStringLiteral("daziriri.rpt"),
    QStringLiteral("vkrconcu.rpt"), QStringLiteral("vkrconcubaixa.rpt"), QStringLiteral("vkrpbene.rpt"),
    QStringLiteral("vkrpensa.rpt"), QStringLiteral("vkrposcom.rpt"), QStringLiteral("vkrrefor.rpt"),
    QStringLiteral("vkrtempo.rpt"), QStringLiteral("vkrtempobaixa.rpt")};

// Exact text expected when any entry of Required is absent; compared whole, so any change to the
// wording must be made here too.
const QString MissingFiles = QStringLiteral(
    "Arquivos necessários estão faltando ou o aplicativo 'Velkor.EXE' não está na pasta em que foi instalado. "
    "Verifique o atalho ou reinstale o Velkor. O sistema será finalizado");

}  // namespace

// QtTest runs each private slot as a test, with cleanup after each one, so m_folder and the
// expectations in m_services never carry from one test to the next.
class TestStartup : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    // Recreated by each freshFolder call and dropped in cleanup; the tests check the same files
    // through m_folder->path and ProgramFolder::path, so they rely on both naming this folder.
    std::unique_ptr<test::TempProgramFolder> m_folder;

    // A program folder as installed: template and report templates, no working database.
    void freshFolder()
    {
        // Replacing the pointer destroys any earlier folder first; a loop that calls freshFolder
        // again starts clean each time.
        m_folder = std::make_unique<test::TempProgramFolder>(true, false);
        // Only names that are missing get an empty file, so a file the folder already holds, such
        // as the template copied in, keeps its bytes.
        for (const QString &n : Required) {
            if (!QFile::exists(m_folder->path(n))) {
                QFile f(m_folder->path(n));
                // An empty file is enough to pass the existence check; QFile closes it when it
                // leaves scope.
                f.open(QIODevice::WriteOnly);
            }
        }
    }
    // The window is local and destroyed on return; only the result and what load left in state()
    // and on disk outlive it.
    LoadResult load()
    {
        MDIPrincipal w;
        return MDIForm_Load(&w);
    }
    // A working file with a body and a retirement worksheet of 2016 with ten items, spoilt by
    // `damage`: "empty <index>" or "torn <table>".
    QString damagedWorkingFile(const QString &damage)
    {
        // Built fresh for each call, so the damage always meets the same known content.
        const QString rur = m_folder->path(QStringLiteral("rur.mdb"));
        {
            // The braces close the database before its bytes are copied and damaged on disk.
            auto db = toolfix::makeFile(rur);
            toolfix::body(*db, test::Body, QStringLiteral("PREFEITURA"));
            // Worksheet 1 of 2016 with ten items: the mended case of the restore test counts 10 of
            // these plus 3 from goodBackup, giving 13 items.
            toolfix::sheet(*db, test::Body, 1, QStringLiteral("1"), QStringLiteral("2016"));
            for (int i = 1; i <= 10; ++i)
                toolfix::item(*db, test::Body, 1, i);
        }
        // An undamaged copy taken before the damage, put back over rur in the mended case.
        QFile::copy(rur, m_folder->path(QStringLiteral("sound.mdb")));
        // The word after the first space names the target: "empty sqlite_autoindex_Itens_1" gives
        // the index "sqlite_autoindex_Itens_1", "torn Planilhas" gives the table "Planilhas".
        const QString damaged = damage.section(u' ', 1);
        // QVERIFY returns from the enclosing function on failure, which a QString-returning helper
        // cannot do, so it runs in a void lambda and callers check QTest::currentTestFailed
        // afterwards.
        if (damage.startsWith(u"empty"))
            [&] { QVERIFY(toolfix::emptyIndex(rur, damaged)); }();
        else
            [&] { QVERIFY(test::damagePage(rur, toolfix::rootPage(rur, damaged))); }();
        return rur;
    }
    // Rur.Bkp of the same body: retirement worksheets of 2010 (two items, one amendment date) and
    // 2012 (one item).
    QString goodBackup()
    {
        // Named like the working file's backup; damagedWorkingFileIsRecoveredByARestore expects it
        // left in the folder after the restore.
        const QString backup = m_folder->path(QStringLiteral("Rur.Bkp"));
        auto db = toolfix::makeFile(backup);
        toolfix::body(*db, test::Body, QStringLiteral("PREFEITURA"));
        toolfix::sheet(*db, test::Body, 1, QStringLiteral("1"), QStringLiteral("2010"));
        // The only item with an amendment date; the restore tests expect exactly one Apostilas
        // row, and with 2 + 1 items in total, 3 Itens rows.
        toolfix::item(*db, test::Body, 1, 1, QStringLiteral("ANA"), QStringLiteral("2011-05-05"));
        toolfix::item(*db, test::Body, 1, 2, QStringLiteral("BIA"));
        toolfix::sheet(*db, test::Body, 2, QStringLiteral("1"), QStringLiteral("2012"));
        toolfix::item(*db, test::Body, 2, 1, QStringLiteral("CIA"));
        return backup;
    }
    // What the start-up tells of the damaged working file rur: what to do, in the captions the
    // main window w shows.
    static QString damagedMessage(const MDIPrincipal &w, const QString &rur)
    {
        // The text is built from the live action captions and shortcut, so it follows any change
        // to the menu; '&' is stripped because it marks mnemonics, and PortableText yields a form
        // like "Ctrl+R".
        const QAction *restore = w.entry(QStringLiteral("MnuRestaurar"));
        return QStringLiteral("Falha no Sistema - 3049 - O arquivo \"") + QDir::toNativeSeparators(rur)
               + QStringLiteral("\" está danificado.\nPor favor, providencie outra cópia do banco de dados: restaure uma "
                                "cópia de segurança pelo menu ")
               + w.entry(QStringLiteral("MnuFerram"))->text().remove(u'&') + QStringLiteral(", opção \"")
               + restore->text().remove(u'&') + QStringLiteral("\" (")
               + restore->shortcut().toString(QKeySequence::PortableText)
               + QStringLiteral("). Até lá, os demais comandos ficam indisponíveis.");
    }
    // The load on the damaged working file rur, told with what to do, and the main window w shown.
    void startDamaged(MDIPrincipal &w, const QString &rur)
    {
        // Registered before the load because the load shows this message itself; no icon is
        // expected on it.
        m_services.messages.expect(damagedMessage(w, rur)).withIcon(Icon::None);
        QCOMPARE(MDIForm_Load(&w), LoadResult::Damaged);
        // Activate is called by hand after show to run the same step a user activation would,
        // before the test inspects the offered actions.
        w.show();
        w.MDIForm_Activate();
    }
    static QStringList offered(const MDIPrincipal &w) { return test::offeredActions(w); }

private slots:
    // Runs once before the first test, not per test.
    void initTestCase() { registerWindows(); }
    void cleanup()
    {
        // Checked before the folder is reset, so an expected message that never appeared fails the
        // test that expected it.
        test::verifyFinished(m_services);
        m_folder.reset();
    }

    // Shows that the first load makes rur.mdb and that a second load reopens it instead of making
    // it again.
    void firstStartCreatesTheWorkingDatabaseOnce()
    {
        freshFolder();
        MDIPrincipal w;
        QCOMPARE(MDIForm_Load(&w), LoadResult::Completed);
        QCOMPARE(w.windowTitle(), QStringLiteral("Velkor-Sistema de Orvandel - Versão 5.4"));
        QVERIFY(ProgramFolder::exists(QStringLiteral("rur.mdb")));
        QVERIFY(state().BancoDados->isOpen());
        QFile f(ProgramFolder::path(QStringLiteral("rur.mdb")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A plain SQLite file starts with "SQLite format 3" and a zero byte; the working file must
        // not, so it is not written as a plain database.
        QVERIFY(!f.read(16).startsWith("SQLite format 3"));
        f.close();

        // A row added between the two loads: finding it after the second load shows the file was
        // reopened, not rebuilt from the template.
        state().db().execute(u"INSERT INTO Orgao VALUES ('0000000001', 'PRIMEIRO')");
        Finalizar();
        QCOMPARE(load(), LoadResult::Completed);
        QCOMPARE(state().db().query(u"SELECT NomeOrgao FROM Orgao").first().text(u"NomeOrgao"), QStringLiteral("PRIMEIRO"));
    }

    void missingRequiredFileEndsBeforeTouchingTheDatabase()
    {
        // Each pass gets a new folder and removes exactly one required name, so every entry is
        // shown to be needed by itself.
        for (const QString &name : Required) {
            freshFolder();
            // A working file is put in place first, so the unchanged hash afterwards proves the
            // load stopped before opening it.
            QFile::copy(m_folder->path(QStringLiteral("Duv5.0.mdb")), m_folder->path(QStringLiteral("rur.mdb")));
            const QByteArray before = test::fileHash(m_folder->path(QStringLiteral("rur.mdb")));
            QVERIFY(QFile::remove(m_folder->path(name)));
            m_services.messages.expect(MissingFiles);
            // The expectation just above and the Critical icon of the last message shown together
            // pin the exact box shown.
            QCOMPARE(load(), LoadResult::EndProgram);
            QCOMPARE(m_services.messages.shown.last().icon, Icon::Critical);
            QCOMPARE(test::fileHash(m_folder->path(QStringLiteral("rur.mdb"))), before);
            // The failing name is the message, so a failure tells which required file was not
            // enforced.
            QVERIFY2(m_services.messages.verify().isEmpty(), qPrintable(name));
            // Clears both the expected and the shown messages so the next pass is judged alone.
            m_services.messages.reset();
        }
        // Without the template and without rur.mdb, nothing is created either.
        freshFolder();
        // freshFolder makes no rur.mdb, so this checks that the missing-file stop also comes
        // before any working file is created.
        QFile::remove(m_folder->path(QStringLiteral("vkrpbene.rpt")));
        m_services.messages.expect(MissingFiles);
        QCOMPARE(load(), LoadResult::EndProgram);
        QVERIFY(!ProgramFolder::exists(QStringLiteral("rur.mdb")));
    }

    void optionalTemplatesMayBeMissing()
    {
        freshFolder();
        // These names are not in Required, and the load still has to complete without them.
        QFile::remove(m_folder->path(QStringLiteral("Vkremenda70.rpt")));
        QFile::remove(m_folder->path(QStringLiteral("vkremenda70pensao.rpt")));
        QCOMPARE(load(), LoadResult::Completed);
    }

    void otherPasswordEndsTheProgram()
    {
        freshFolder();
        {
            // Created with another key under an upper-case name; the test expects the load to
            // reach this file and refuse it with "Senha não confere." and the title "RUR -
            // Atenção".
            auto other = Database::openWithKey(m_folder->path(QStringLiteral("RUR.MDB")), "outra", Database::OpenMode::Create);
            other->executeScript(u"CREATE TABLE Orgao (CodigoOrgao TEXT, NomeOrgao TEXT);");
        }
        m_services.messages.expect(QStringLiteral("Senha não confere."));
        QCOMPARE(load(), LoadResult::EndProgram);
        QCOMPARE(m_services.messages.shown.last().title, QStringLiteral("RUR - Atenção"));
    }

    // In-process check of the lock: a second holder is refused while the first lives, and
    // destroying the first frees the lock for a third.
    void secondInstanceIsRefused()
    {
        freshFolder();
        auto first = std::make_unique<SingleInstance>();
        QVERIFY(first->acquire());
        SingleInstance second;
        QVERIFY(!second.acquire());
        first.reset();
        SingleInstance third;
        QVERIFY(third.acquire());
    }

    // The real program, started from a copy in the program folder.
    void startProgram(QProcess &program)
    {
        // Copied into the temporary folder so that the started process treats that folder as its
        // program folder.
        const QString exe = m_folder->path(QStringLiteral("velkor"));
        QVERIFY(QFile::copy(test::builtProgramFolder() + QStringLiteral("/velkor"), exe));
        QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the process build its windows without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(exe, {});
        QVERIFY(program.waitForStarted());
    }

    // Here the lock is held by another process, not by another object in the test process, and
    // claimSingleInstance must show the message box as well as refuse.
    void anotherProcessIsRefused()
    {
        // The real program holds the lock from its own process.
        freshFolder();
        QProcess first;
        startProgram(first);
        // The lock file is polled for up to 10 seconds; until it exists the process may not yet
        // hold the lock.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_folder->path(QStringLiteral("velkor.lck"))), 10000);
        SingleInstance second;
        m_services.messages.expect(QStringLiteral("O programa 'Velkor' já está sendo executado !"))
            .withTitle(QStringLiteral("RUR"))
            .withIcon(Icon::Exclamation)
            .withButtons(Buttons::Ok);
        QVERIFY(!claimSingleInstance(second));
        // kill and waitForFinished reap the process before the folder is dropped in cleanup.
        first.kill();
        first.waitForFinished();
    }

    // Cases of something other than a regular file at the lock path: a folder, a folder differing
    // only in case, and a named pipe.
    void somethingInTheLocksPlaceIsNamed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::newRow("folder") << "velkor.lck" << true;
        QTest::newRow("folder, other case") << "VELKOR.LCK" << true;
        QTest::newRow("named pipe") << "velkor.lck" << false;
    }

    void somethingInTheLocksPlaceIsNamed()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        freshFolder();
        const QString path = m_folder->path(name);
        if (folder)
            QVERIFY(QDir(m_folder->root()).mkdir(name));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // Both parts of the expected text depend on the case: what is in the way and what the user
        // is told to move.
        const QString what = folder ? QStringLiteral("Há uma pasta chamada \"") : QStringLiteral("Há um arquivo especial chamado \"");
        const QString advice = folder ? QStringLiteral("mova ou renomeie essa pasta") : QStringLiteral("mova ou renomeie esse arquivo");
        m_services.messages
            .expect(QStringLiteral("O Velkor não pode ser iniciado. ") + what + QDir::toNativeSeparators(path)
                    + QStringLiteral("\" onde o Velkor grava o arquivo que impede que ele seja executado duas vezes ao "
                                     "mesmo tempo; ")
                    + advice + QStringLiteral(" e execute novamente o sistema."))
            .withTitle(QStringLiteral("RUR"))
            .withIcon(Icon::Critical);
        SingleInstance instance;
        QVERIFY(!claimSingleInstance(instance));
        const QFileInfo after(path);
        // Whatever sat in the lock's place is left as it was: the folder is still a folder, the
        // pipe still exists and is still not a regular file.
        QVERIFY(folder ? after.isDir() : after.exists() && !after.isFile());
    }

    // What a killed restore, backup, delivery or upgrade left behind goes; the working file, its
    // journal, the backup, the delivery file and the template stay.
    void leftoverWorkFilesAreRemoved()
    {
        freshFolder();
        QVERIFY(QFile::copy(m_folder->path(QStringLiteral("Duv5.0.mdb")), m_folder->path(QStringLiteral("Rur.mdb"))));
        // Taken before any work file is written, so it holds the installed files plus Rur.mdb, all
        // of which must survive.
        const QStringList installed = QDir(m_folder->root()).entryList(QDir::Files);
        // Names mix upper and lower case and the suffixes -journal, .part and .tmp, so the cleanup
        // has to match them whatever the case.
        const QStringList work{
            QStringLiteral("rur_restaurar.mdb"), QStringLiteral("RUR_RESTAURAR.MDB-journal"),
            QStringLiteral("rur_restaurar.mdb.part"), QStringLiteral("vkrx.mdb"), QStringLiteral("VKRX.MDB.tmp"),
            QStringLiteral("vkrx.mdb.tmp-journal"), QStringLiteral("RevEzeda.MDB"), QStringLiteral("revezeda.mdb-journal"),
            QStringLiteral("RevEzeda.MDB.part"), QStringLiteral("Ver_Rur.mdb"), QStringLiteral("rur_copia_original.mdb"),
            QStringLiteral("mdb_compatibilizar.mdb.part"), QStringLiteral("rur_novo.mdb"), QStringLiteral("rur_novo.mdb-journal"),
            QStringLiteral("Rur.Bkp.part"), QStringLiteral("Rur.mdb.novo"), QStringLiteral("Rur.mdb.novo.part")};
        // Look-alikes that must stay: the working file's own journal, the backup and its .tmp, a
        // user's text file and a damaged file kept aside.
        const QStringList kept{QStringLiteral("rur.mdb-journal"), QStringLiteral("Rur.Bkp"), QStringLiteral("RevEzeda.VRD"),
                               QStringLiteral("Rur.Bkp.tmp"), QStringLiteral("notas.txt"),
                               QStringLiteral("rur_danificado.mdb")};
        for (const QString &n : work + kept) {
            QFile f(m_folder->path(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Each file holds its own name, so the contents differ and a hash shows if a kept file
            // was overwritten by another.
            f.write(n.toUtf8());
        }
        // A folder of a work file's name is not the program's to remove.
        QVERIFY(QDir(m_folder->root()).mkdir(QStringLiteral("VKRX.MDB")));
        // Hashes of everything that must stay, compared after the cleanup to prove those files
        // were neither removed nor rewritten.
        QMap<QString, QByteArray> before;
        for (const QString &n : installed + kept)
            before[n] = test::fileHash(m_folder->path(n));

        removeLeftoverWorkFiles();
        // Dirs is included so the VKRX.MDB folder counts among what remains; NoDotAndDotDot keeps
        // out "." and "..".
        const QStringList left = QDir(m_folder->root()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        QStringList expected = installed + kept;
        expected << QStringLiteral("VKRX.MDB");
        // Compared as sets, since the order of entryList is not part of what is checked.
        QCOMPARE(QSet<QString>(left.begin(), left.end()), QSet<QString>(expected.begin(), expected.end()));
        for (auto f = before.cbegin(); f != before.cend(); ++f)
            QVERIFY2(test::fileHash(m_folder->path(f.key())) == f.value(), qPrintable(f.key()));
    }

    // The real program clears them as it starts, once it holds the single-instance lock.
    void startUpClearsWorkFiles()
    {
        freshFolder();
        // Three work files among two files that must stay; each file holds its own name as its
        // content.
        for (const char *n : {"RUR_RESTAURAR.MDB", "vkrx.mdb", "RevEzeda.MDB", "Rur.Bkp", "RevEzeda.VRD"}) {
            QFile f(m_folder->path(QLatin1String(n)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(n);
        }
        QProcess program;
        startProgram(program);
        // Waits up to 10 seconds for the lock to appear and the three work files to go.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_folder->path(QStringLiteral("velkor.lck")))
                                     && !QFile::exists(m_folder->path(QStringLiteral("RUR_RESTAURAR.MDB")))
                                     && !QFile::exists(m_folder->path(QStringLiteral("vkrx.mdb")))
                                     && !QFile::exists(m_folder->path(QStringLiteral("RevEzeda.MDB"))),
                                 10000);
        program.kill();
        program.waitForFinished();
        // Checked only after the process is gone, so a late removal would show up here.
        QVERIFY(QFile::exists(m_folder->path(QStringLiteral("Rur.Bkp"))));
        QVERIFY(QFile::exists(m_folder->path(QStringLiteral("RevEzeda.VRD"))));
    }

    // Three ways the template can be unusable: cut to 1 KiB, replaced by text, or encrypted with
    // another key.
    void damagedTemplateNeverBecomesTheWorkingFile_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("cut to 1 KiB") << "cut";
        QTest::newRow("a text file") << "text";
        QTest::newRow("another password") << "password";
    }

    void damagedTemplateNeverBecomesTheWorkingFile()
    {
        QFETCH(QString, damage);
        freshFolder();
        const QString templ = m_folder->path(QStringLiteral("Duv5.0.mdb"));
        // The good bytes are kept in memory to be put back for the second half of the test.
        const QByteArray good = [&] {
            QFile f(templ);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QFile::remove(templ);
        if (damage == u"password") {
            auto other = Database::openWithKey(templ, "outra", Database::OpenMode::Create);
            other->executeScript(u"CREATE TABLE Orgao (CodigoOrgao TEXT, NomeOrgao TEXT);");
        } else {
            QFile f(templ);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // "cut" keeps the first 1024 bytes of the real template; any other value writes a
            // short line of text.
            f.write(damage == u"cut" ? good.left(1024) : QByteArray("CodigoOrgao;NomeOrgao\n1;PREFEITURA\n"));
        }
        // Unlike other messages, the path here is the one m_folder gives, without native
        // separators.
        m_services.messages.expect(QStringLiteral("O modelo de banco de dados \"") + templ
                                   + QStringLiteral("\" está danificado e não pode ser usado. Reinstale o Velkor. O "
                                                    "sistema será finalizado."))
            .withIcon(Icon::Critical);
        QCOMPARE(load(), LoadResult::EndProgram);
        // The pattern also covers a journal or other file beside rur.mdb: the load must leave none
        // behind.
        QCOMPARE(QDir(m_folder->root()).entryList({QStringLiteral("rur.mdb*")}, QDir::Files), QStringList());
        // With a good template back, the next start works.
        QFile::remove(templ);
        QFile f(templ);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(good);
        f.close();
        // With the good template back, the next load completes and creates rur.mdb, showing the
        // failed attempt left nothing in the way.
        QCOMPARE(load(), LoadResult::Completed);
        QVERIFY(ProgramFolder::exists(QStringLiteral("rur.mdb")));
    }

    // A working file whose index of Planilhas or Itens lost its entries, or with a torn page where
    // the probe reads, holds both tables all the same: it is told as damaged, named, and the load
    // stops there as for any failure; the program ends only on a file with rows in exactly one of
    // them. The file stays as it was.
    void damagedWorkingFileIsTold_data()
    {
        QTest::addColumn<QString>("damage");
        // One row per index that toolfix lists for Planilhas and Itens, each emptied, plus a torn
        // root page of each table.
        for (const QString &index : toolfix::sheetAndItemIndexes())
            QTest::addRow("%s emptied", qPrintable(index)) << QStringLiteral("empty ") + index;
        QTest::newRow("worksheets' page torn") << "torn Planilhas";
        QTest::newRow("items' page torn") << "torn Itens";
    }

    void damagedWorkingFileIsTold()
    {
        QFETCH(QString, damage);
        freshFolder();
        const QString rur = damagedWorkingFile(damage);
        // The damage runs inside a lambda, so a failed QVERIFY there only marks the test failed;
        // returning here stops the test from going on with a file that was never damaged.
        if (QTest::currentTestFailed())
            return;
        const QByteArray before = test::fileHash(rur);
        MDIPrincipal w;
        startDamaged(w, rur);
        // No exit was requested: the damaged start keeps the program running for the restore.
        QCOMPARE(m_services.exits, QList<int>());
        QCOMPARE(test::fileHash(rur), before);

        // The way out is there: the restore, by its menu entry, its button and Ctrl+R; the backup,
        // which would copy the damaged file over the good one, and everything else are not.
        QCOMPARE(offered(w), test::strs({"MnuAjuda", "MnuFerram", "MnuRestaurar", "MnuSair", "Restaurarcopia", "Sair"}));
        // Ctrl+R reaches the action only once the window is active.
        QVERIFY(test::activate(&w));
        m_services.messages.expect(toolfix::damagedRestoreNotice(rur, m_folder->path(QStringLiteral("rur_danificado.mdb"))));
        bool opened = false;
        // Registered before Ctrl+R opens the dialog; cancelling it must leave the damaged state as
        // it was.
        test::whenModal(QStringLiteral("frmRestaurarCopiaSeguranca"), [&opened](QWidget *r) {
            opened = true;
            test::click(r, "CmdCancelar");
        });
        QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier);
        // Ctrl+R opens the dialog through the event loop, so the flag is polled rather than read
        // straight away.
        QTRY_VERIFY(opened);
        QCOMPARE(offered(w), test::strs({"MnuAjuda", "MnuFerram", "MnuRestaurar", "MnuSair", "Restaurarcopia", "Sair"}));
        // Either no database object exists or it is closed; the damaged file must not be opened by
        // the attempt.
        QVERIFY(!state().BancoDados || !state().BancoDados->isOpen());
        QCOMPARE(test::fileHash(rur), before);
    }

    // From the damaged start a backup is restored through the main window: into the working file
    // when it has been mended meanwhile, else into a new one made from the template, the damaged
    // file kept under a name of its own (never over an earlier one). Then the program works as
    // after a start: the body is asked for, and its worksheets are the restored ones.
    void damagedWorkingFileIsRecoveredByARestore_data()
    {
        // mended puts sound.mdb back before the restore; earlier puts a file in the name for the
        // damaged copy first; keptAs is the name the damaged file must get, empty when none is
        // kept; exercises are the years listed afterwards.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("mended");
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<QString>("keptAs");
        QTest::addColumn<QStringList>("exercises");
        const QStringList restored = test::strs({"2010", "2012"});
        QTest::newRow("worksheets' key emptied") << "empty sqlite_autoindex_Planilhas_1" << false << false
                                                 << "rur_danificado.mdb" << restored;
        QTest::newRow("items' key emptied") << "empty sqlite_autoindex_Itens_1" << false << false
                                            << "rur_danificado.mdb" << restored;
        QTest::newRow("worksheets' page torn") << "torn Planilhas" << false << false << "rur_danificado.mdb" << restored;
        QTest::newRow("an earlier damaged file kept") << "torn Itens" << false << true << "rur_danificado_2.mdb"
                                                      << restored;
        // The restore goes into the mended file, so its own 2016 worksheet joins the backup's 2010
        // and 2012, and nothing is kept aside.
        QTest::newRow("mended before the restore") << "empty sqlite_autoindex_Planilhas_1" << true << false << ""
                                                   << test::strs({"2010", "2012", "2016"});
    }

    void damagedWorkingFileIsRecoveredByARestore()
    {
        QFETCH(QString, damage);
        QFETCH(bool, mended);
        QFETCH(bool, earlier);
        QFETCH(QString, keptAs);
        QFETCH(QStringList, exercises);
        freshFolder();
        const QString rur = damagedWorkingFile(damage);
        if (QTest::currentTestFailed())
            return;
        const QString backup = goodBackup();
        // A text file with a backup-like name; choosing it must be refused before the real backup
        // is chosen.
        const QString notABackup = m_folder->path(QStringLiteral("rur1.bkp"));
        {
            QFile text(notABackup);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("nomes e datas\n");
        }
        const QString earlierFile = m_folder->path(QStringLiteral("rur_danificado.mdb"));
        if (earlier)
            QVERIFY(QFile::copy(m_folder->path(QStringLiteral("Duv5.0.mdb")), earlierFile));
        const QByteArray earlierHash = earlier ? test::fileHash(earlierFile) : QByteArray();
        const QByteArray damagedHash = test::fileHash(rur);

        MDIPrincipal w;
        startDamaged(w, rur);
        if (QTest::currentTestFailed())
            return;
        if (mended) {
            // Another copy of the file put in its place while the program runs.
            QVERIFY(QFile::remove(rur));
            QVERIFY(QFile::copy(m_folder->path(QStringLiteral("sound.mdb")), rur));
        }

        // A file that is no backup is refused as ever, and the damaged file stays closed.
        m_services.messages.expect(toolfix::damagedRestoreNotice(rur, m_folder->path(earlier ? QStringLiteral("rur_danificado_2.mdb") : QStringLiteral("rur_danificado.mdb"))));
        m_services.messages.expect(QStringLiteral("Arquivo não é do tipo esperado, favor verificar."));
        const QString kept = keptAs.isEmpty() ? QString() : m_folder->path(keptAs);
        m_services.messages.expect(keptAs.isEmpty()
                                       ? QStringLiteral("Cópia de Segurança restaurada com sucesso!")
                                       : QStringLiteral("Cópia de Segurança restaurada com sucesso!\n\nO banco de dados "
                                                        "danificado foi guardado como \"")
                                             + QDir::toNativeSeparators(kept)
                                             + QStringLiteral("\"; o novo banco de dados tem somente as informações "
                                                              "desta cópia."));
        test::whenModal(QStringLiteral("frmRestaurarCopiaSeguranca"), [&](QWidget *r) {
            toolfix::restoreChosen(m_services, r, notABackup);
            // After the refusal the dialog stays open and the damaged file stays closed, so a
            // second choice is possible in the same dialog.
            QVERIFY(r->isVisible());
            QVERIFY(!state().BancoDados || !state().BancoDados->isOpen());
            toolfix::restoreChosen(m_services, r, backup);
        });
        QString asked;
        test::whenModal(QStringLiteral("FrmOrgaoAbrir"), [&asked](QWidget *b) {
            asked = b->objectName();
            auto *list = test::child<QListWidget>(b, "LstOrgao");
            list->setCurrentRow(0);
            // Return on the first row picks the only body, PREFEITURA.
            QTest::keyClick(list, Qt::Key_Return);
        });
        QVERIFY(test::activate(&w));
        // Opens the restore dialog; the handlers registered above then run the restore and the
        // body choice in turn.
        QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(asked, QStringLiteral("FrmOrgaoAbrir"));
        QCOMPARE(state().CodigoOrgaoAtual, test::Body);
        QCOMPARE(w.statusText(), QStringLiteral("PREFEITURA"));
        // Commands kept disabled while the file was damaged come back once a body is open.
        for (const char *e : {"MnuPlanilhas", "MnuGravar", "MnuCopiaseguranca", "MnuCadastrar", "MnuAbrir", "MnuImportar"})
            QVERIFY2(w.entry(QString::fromLatin1(e))->isEnabled(), e);

        QStringList listed;
        test::whenModal(QStringLiteral("FrmConsAposentadoria"), [&listed](QWidget *list) {
            listed = test::columnTexts(test::child<QTreeWidget>(list, "LvwPlanilhas"), 0);
            test::click(list, "CmdSair");
        });
        // Runs the consultation whose list handler collects the exercise column; sorting makes the
        // comparison independent of the display order.
        w.runCommand(QStringLiteral("MnuAposentadoria"));
        listed.sort();
        QCOMPARE(listed, exercises);

        Database &db = state().db();
        QCOMPARE(db.integrityCheck(), QStringLiteral("ok"));
        // 13 when mended (10 original items plus 3 restored), 3 otherwise.
        QCOMPARE(toolfix::count(db, QStringLiteral("Itens")), mended ? 13 : 3);
        QCOMPARE(toolfix::count(db, QStringLiteral("Apostilas")), 1);
        if (!kept.isEmpty())
            QCOMPARE(test::fileHash(kept), damagedHash);
        if (earlier)
            QCOMPARE(test::fileHash(earlierFile), earlierHash);
        QStringList expected = test::strs({"Duv5.0.mdb", "Rur.Bkp", "rur.mdb", "rur1.bkp", "sound.mdb"});
        if (!keptAs.isEmpty())
            expected << keptAs;
        if (earlier)
            expected << QStringLiteral("rur_danificado.mdb");
        // No CaseSensitive flag is given, so the name filters match in any case and "*.bkp*" also
        // catches "Rur.Bkp"; .tmp and .part catch any leftover of the restore.
        const QStringList databases = QDir(m_folder->root()).entryList({QStringLiteral("*.mdb*"), QStringLiteral("*.bkp*"),
                                                                         QStringLiteral("*.tmp"), QStringLiteral("*.part")},
                                                                        QDir::Files);
        expected.removeDuplicates();
        // Sorted ignoring case on both sides so names like "Rur.Bkp" and "rur.mdb" compare in the
        // same order.
        expected.sort(Qt::CaseInsensitive);
        QStringList found = databases;
        found.sort(Qt::CaseInsensitive);
        QCOMPARE(found, expected);
    }

    // A restore that cannot make the new working file says why and changes nothing: the damaged
    // file stays in place and closed, and the restore is still offered; once the cause is gone it
    // goes through.
    void damagedWorkingFileStaysWhenTheRestoreFails()
    {
        freshFolder();
        const QString rur = damagedWorkingFile(QStringLiteral("torn Planilhas"));
        if (QTest::currentTestFailed())
            return;
        const QString backup = goodBackup();
        const QString inTheWay = m_folder->path(QStringLiteral("rur_novo.mdb"));
        // A folder under the name of a work file of the restore makes the restore fail before
        // anything changes.
        QVERIFY(QDir(m_folder->root()).mkdir(QStringLiteral("rur_novo.mdb")));
        const QByteArray damagedHash = test::fileHash(rur);
        MDIPrincipal w;
        startDamaged(w, rur);
        if (QTest::currentTestFailed())
            return;
        // The actions offered in the damaged state, compared again after the failed restore.
        const QStringList onlyTheRestore = offered(w);

        m_services.messages.expect(toolfix::damagedRestoreNotice(rur, m_folder->path(QStringLiteral("rur_danificado.mdb"))));
        m_services.messages.expect(QStringLiteral("Erro: 75 - Há uma pasta com o nome ") + QDir::toNativeSeparators(inTheWay)
                                   + QStringLiteral(" no lugar de um arquivo de trabalho da restauração; remova-a ou mude o "
                                                    "seu nome e tente novamente.\nNenhuma informação foi restaurada."));
        test::whenModal(QStringLiteral("frmRestaurarCopiaSeguranca"),
                        [&](QWidget *r) { toolfix::restoreChosen(m_services, r, backup); });
        w.runCommand(QStringLiteral("MnuRestaurar"));
        QCOMPARE(offered(w), onlyTheRestore);
        QVERIFY(!state().BancoDados || !state().BancoDados->isOpen());
        QCOMPARE(test::fileHash(rur), damagedHash);
        // A failed restore must not have moved the damaged file aside.
        QVERIFY(!QFile::exists(m_folder->path(QStringLiteral("rur_danificado.mdb"))));

        // With the folder gone, the same command goes through.
        QVERIFY(QDir(m_folder->root()).rmdir(QStringLiteral("rur_novo.mdb")));
        m_services.messages.expect(toolfix::damagedRestoreNotice(rur, m_folder->path(QStringLiteral("rur_danificado.mdb"))));
        // Only the start is matched, since the full text then goes on to name the kept file.
        m_services.messages.expect(QStringLiteral("Cópia de Segurança restaurada com sucesso!")).startingWith();
        test::whenModal(QStringLiteral("frmRestaurarCopiaSeguranca"),
                        [&](QWidget *r) { toolfix::restoreChosen(m_services, r, backup); });
        test::whenModal(QStringLiteral("FrmOrgaoAbrir"), [](QWidget *b) {
            auto *list = test::child<QListWidget>(b, "LstOrgao");
            list->setCurrentRow(0);
            QTest::keyClick(list, Qt::Key_Return);
        });
        w.runCommand(QStringLiteral("MnuRestaurar"));
        QCOMPARE(state().CodigoOrgaoAtual, test::Body);
        // The body now holds the backup's two worksheets, with items 1 and 2 in 2010 and item 1 in
        // 2012, and nothing of the damaged file.
        QCOMPARE(toolfix::contents(state().db(), test::Body), test::strs({"1|2010||||1,2", "1|2012||||1"}));
        // The damaged file was kept aside unchanged.
        QCOMPARE(test::fileHash(m_folder->path(QStringLiteral("rur_danificado.mdb"))), damagedHash);
    }

    void readOnlyWorkingFileEndsTheProgram()
    {
        freshFolder();
        const QString rur = m_folder->path(QStringLiteral("Rur.mdb"));
        QVERIFY(QFile::copy(m_folder->path(QStringLiteral("Duv5.0.mdb")), rur));
        // Read permission only, for owner, group and others.
        QFile::setPermissions(rur, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        const QByteArray before = test::fileHash(rur);
        // The path appears as m_folder gives it, without native separators.
        m_services.messages.expect(QStringLiteral("O arquivo \"") + rur
                                   + QStringLiteral("\" está protegido contra gravação. O Velkor precisa gravar nesse "
                                                    "arquivo: retire a proteção e execute novamente o sistema. O "
                                                    "sistema será finalizado."))
            .withIcon(Icon::Critical);
        QCOMPARE(load(), LoadResult::EndProgram);
        QCOMPARE(test::fileHash(rur), before);
        QVERIFY(!state().BancoDados || !state().BancoDados->isOpen());
    }

    // Another program holding the working file when the program opens it: the start stops naming
    // the file and what to do, and the file stays as it was.
    void aWorkingFileLockedAtTheStartIsNamed()
    {
        freshFolder();
        const QString rur = m_folder->path(QStringLiteral("Rur.mdb"));
        {
            auto db = toolfix::makeFile(rur);
            toolfix::body(*db, test::Body, QStringLiteral("PREFEITURA"));
        }
        const QByteArray before = test::fileHash(rur);
        auto other = Database::open(rur);
        // The other connection's exclusive transaction holds the file while the load runs.
        other->executeScript(u"BEGIN EXCLUSIVE;");
        m_services.messages
            .expect(QStringLiteral("Falha no Sistema - 3260 - O arquivo \"") + QDir::toNativeSeparators(rur)
                    + QStringLiteral("\" está bloqueado por outro programa: feche esse programa e tente novamente."))
            .withIcon(Icon::None);
        QCOMPARE(load(), LoadResult::Stopped);
        // Rolled back and closed before hashing, so the hash reads the file as left.
        other->executeScript(u"ROLLBACK;");
        other.reset();
        QCOMPARE(test::fileHash(rur), before);
        QVERIFY(!state().BancoDados || !state().BancoDados->isOpen());
    }

    // Files written by the program must also be readable in the sqlcipher shell found by
    // runPlainShell, without the program's own code.
    void filesOpenInAPlainShell()
    {
        freshFolder();
        QCOMPARE(load(), LoadResult::Completed);
        Database &db = state().db();
        db.execute(u"INSERT INTO Orgao VALUES ('0000000001', 'ÁGUA')");
        db.execute(u"INSERT INTO Orgao VALUES ('0000000002', 'avião')");
        db.execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio) "
                   u"VALUES ('0000000001', 1, '1', '2023')");
        db.execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, Nome) VALUES ('0000000001', 1, 1, 'ANA')");
        db.execute(u"INSERT INTO Apostilas VALUES ('0000000001', 1, 1, '2023-05-01')");
        // Closes the database so the shell works on a file no longer held by the program.
        Finalizar();
        // Integrity check, the four counts, an insert into Orgao, then Orgao counted again.
        const QString checks = QStringLiteral(
            "PRAGMA integrity_check;\nSELECT count(*) FROM Orgao;\nSELECT count(*) FROM Planilhas;\n"
            "SELECT count(*) FROM Itens;\nSELECT count(*) FROM Apostilas;\n"
            "INSERT INTO Orgao VALUES ('0000000009', 'BANCO');\nSELECT count(*) FROM Orgao;\n");
        for (const QString &file : {QStringLiteral("Duv5.0.mdb"), QStringLiteral("rur.mdb")}) {
            const test::PlainShellResult r = test::runPlainShell(ProgramFolder::path(file), checks);
            // Without the shell the remaining checks, including the collation order, are skipped.
            if (r.shell.isEmpty())
                QSKIP("the sqlcipher shell is not installed");
            const bool template_ = file.startsWith(u'D');
            // Template: ok, four empty tables, then 1 after the insert; working file: ok, 2
            // bodies, 1 worksheet, 1 item, 1 amendment, then 3 bodies after the insert.
            const QString expected = template_ ? QStringLiteral("ok\n0\n0\n0\n0\n1\n") : QStringLiteral("ok\n2\n1\n1\n1\n3\n");
            QCOMPARE(r.output, expected);
        }
        // Our own lists still sort in Portuguese order.
        QCOMPARE(load(), LoadResult::Completed);
        QStringList names;
        // Ordered by the program's PTBR collation after the reload: ÁGUA, avião, BANCO, with case
        // and accents set aside.
        for (const Record r : state().db().query(u"SELECT NomeOrgao FROM Orgao ORDER BY NomeOrgao COLLATE PTBR"))
            names << r.text(u"NomeOrgao");
        QCOMPARE(names, (QStringList{QStringLiteral("ÁGUA"), QStringLiteral("avião"), QStringLiteral("BANCO")}));
    }

    void earlierSchemaIsConvertedKeepingEveryRow()
    {
        // A working file of the earlier build: names declared with the program's own collation.
        freshFolder();
        {
            auto db = Database::open(m_folder->path(QStringLiteral("rur.mdb")), Database::OpenMode::Create);
            createSchema(*db);
            // Orgao is rebuilt with its name column declared COLLATE PTBR, the earlier layout;
            // both indexes on the names are dropped first.
            db->executeScript(uR"(
DROP INDEX IxOrgaoNome; DROP INDEX IxItensNome;
ALTER TABLE Orgao RENAME TO OrgaoVelho;
CREATE TABLE Orgao (CodigoOrgao TEXT NOT NULL PRIMARY KEY, NomeOrgao TEXT COLLATE PTBR);
DROP TABLE OrgaoVelho;
CREATE INDEX IxOrgaoNome ON Orgao (NomeOrgao);
)");
            // The doubled quote is SQL for one apostrophe, so the name stored is ÓRGÃO D'ÁGUA.
            db->execute(u"INSERT INTO Orgao VALUES ('0000000001', 'ÓRGÃO D''ÁGUA')");
            db->execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, Demissao, "
                        u"Departamento) VALUES ('0000000001', 1, '3', '2023', NULL, 'D')");
            db->execute(u"INSERT INTO Itens VALUES ('0000000001', 1, 1, 1, 'Maria', '12345678901', '2023-01-02', NULL, "
                        u"'', '', '', '', '', 'B', 'N', NULL)");
            db->execute(u"INSERT INTO Apostilas VALUES ('0000000001', 1, 1, '2023-05-01')");
        }
        QCOMPARE(load(), LoadResult::Completed);
        Database &db = state().db();
        // SQLite must know every collation named in a schema to use it, so no trace of PTBR may
        // remain in sqlite_master after the conversion.
        QVERIFY(db.query(u"SELECT 1 FROM sqlite_master WHERE sql LIKE '%PTBR%'").isEmpty());
        QCOMPARE(db.query(u"SELECT NomeOrgao FROM Orgao").first().text(u"NomeOrgao"), QStringLiteral("ÓRGÃO D'ÁGUA"));
        const Record item = db.query(u"SELECT * FROM Itens").first();
        QCOMPARE(item.text(u"Nome"), QStringLiteral("Maria"));
        QCOMPARE(item.text(u"Beneficiario"), QStringLiteral("B"));
        QCOMPARE(item.text(u"OutrosBeneficiarios"), QStringLiteral("N"));
        QCOMPARE(db.query(u"SELECT count(*) FROM Apostilas").first().at(0).toInt(), 1);
        QCOMPARE(db.query(u"SELECT Departamento FROM Planilhas").first().text(u"Departamento"), QStringLiteral("D"));
        Finalizar();
        const test::PlainShellResult r =
            test::runPlainShell(ProgramFolder::path(QStringLiteral("rur.mdb")), QStringLiteral("PRAGMA integrity_check;\nSELECT count(*) FROM Orgao;\n"));
        // An empty shell path means the shell is not installed; only then is the check left out.
        if (!r.shell.isEmpty())
            QCOMPARE(r.output, QStringLiteral("ok\n1\n"));
    }

    void qtDialogsSpeakPortuguese()
    {
        // The print dialog's buttons must carry Portuguese captions once the translation is
        // installed.
        QVERIFY(installQtTranslation(*QCoreApplication::instance()));
        QPrinter printer;
        QPrintDialog dialog(&printer);
        QStringList captions;
        for (const QPushButton *b : dialog.findChildren<QPushButton *>())
            captions << b->text();
        QVERIFY2(captions.contains(QStringLiteral("Cancelar")), qPrintable(captions.join(u'|')));
    }

    // Dates, numbers and the file dialog's sizes, dates and types follow Brazilian Portuguese,
    // whatever the machine's locale.
    void qtFormatsInPortuguese()
    {
        // The default locale is saved and put back before each comparison, so a failed QCOMPARE,
        // which returns at once, leaves no changed locale for later tests.
        const QLocale before;
        installPortugueseLocale();
        const QLocale now;
        QLocale::setDefault(before);
        QCOMPARE(now.toString(QDate(2024, 12, 5), QStringLiteral("d 'de' MMMM 'de' yyyy")),
                 QStringLiteral("5 de dezembro de 2024"));
        // Portuguese writes a dot for thousands and a comma for decimals.
        QCOMPARE(now.toString(1234.5, 'f', 1), QStringLiteral("1.234,5"));

        installPortugueseLocale();
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("rur.bkp")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2000, 'x'));
        file.close();
        QFileSystemModel files;
        // QFileSystemModel reads the folder asynchronously, so the row count is polled.
        files.setRootPath(dir.path());
        // makeLocalFileColumns supplies the file columns through a proxy model; column 1 holds the
        // size and column 3 the date.
        std::unique_ptr<QAbstractProxyModel> columns(makeLocalFileColumns(nullptr));
        columns->setSourceModel(&files);
        const QModelIndex root = columns->mapFromSource(files.index(dir.path()));
        QTRY_COMPARE(columns->rowCount(root), 1);
        const QModelIndex row = columns->index(0, 0, root);
        const QString size = row.siblingAtColumn(1).data().toString();
        const QString date = row.siblingAtColumn(3).data().toString();
        QLocale::setDefault(before);
        // 2000 bytes / 1024 = 1.953..., shown as "1,95 KiB" with a decimal comma.
        QCOMPARE(size, QStringLiteral("1,95 KiB"));
        const QDateTime modified = QFileInfo(file).lastModified();
        QCOMPARE(date, modified.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    }

    void crashedInstanceLeavesNoStuckLock()
    {
        freshFolder();
        // A lock written by a process that no longer runs.
        QFile lock(m_folder->path(QStringLiteral("velkor.lck")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // The lock file exists before acquire, so success shows a leftover lock alone does not
        // block a start.
        lock.write("2147480000\nvelkor\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        SingleInstance instance;
        QVERIFY(instance.acquire());
    }

    void splashWaitsForItsTimer()
    {
        bool mainShown = false;
        // Created on the heap and never deleted here: the splash has to delete itself after its
        // tick, which the guard below checks.
        auto *splash = new frmApresentacao([&] { mainShown = true; });
        QCOMPARE(splash->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral(" versão 5.4"));
        QCOMPARE(splash->findChild<QLabel *>(QStringLiteral("SSPanel3"))->text(), QStringLiteral("Sistema de Orvandel"));
        QCOMPARE(splash->findChild<QLabel *>(QStringLiteral("SSPanel2"))->text(), QStringLiteral("VORDA"));
        // 3500 ms, idle until the splash is shown.
        QCOMPARE(splash->timer()->interval(), 3500);
        QVERIFY(!splash->timer()->isActive());
        splash->show();
        QTRY_VERIFY(splash->timer()->isActive());
        // The timer is running but has not yet fired, so the main window must not have been shown.
        QCoreApplication::processEvents();
        QVERIFY(!mainShown);
        // The tick itself hands over, once.
        QPointer<frmApresentacao> guard(splash);
        splash->Timer1_Timer();
        QVERIFY(mainShown);
        // QPointer clears when the splash is destroyed; QTRY waits for a deletion that comes
        // through the event loop.
        QTRY_VERIFY(guard.isNull());
    }

    void closingTheMainWindowAsksFirst()
    {
        freshFolder();
        MDIPrincipal w;
        QCOMPARE(MDIForm_Load(&w), LoadResult::Completed);
        // Set by hand here, since MDIForm_Activate is not called in this test.
        state().MDIAtivado = true;
        w.show();
        // Esc keeps the program running.
        test::inModal([](QWidget *modal) {
            auto *d = qobject_cast<frmSair *>(modal);
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("RUR"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        w.close();
        QVERIFY(w.isVisible());
        QVERIFY(m_services.exits.isEmpty());
        QVERIFY(state().BancoDados->isOpen());
        // Enter leaves: every database is closed and the program ends.
        test::inModal([](QWidget *modal) {
            auto *d = qobject_cast<frmSair *>(modal);
            QVERIFY(d);
            // CmdSair has the focus, so Return chooses to leave.
            QCOMPARE(d->focusWidget()->objectName(), QStringLiteral("CmdSair"));
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        });
        w.close();
        // One exit with code 0, and the working database closed.
        QCOMPARE(m_services.exits, QList<int>{0});
        QVERIFY(!state().BancoDados->isOpen());
        Finalizar();  // idempotent
    }

    void versionBoxOnDoubleClick()
    {
        freshFolder();
        MDIPrincipal w;
        w.show();
        // Only freshFolder runs, no load; a double click on the central area shows the full
        // version number with no icon.
        m_services.messages.expect(QStringLiteral("5.4.4"));
        QTest::mouseDClick(w.centralWidget(), Qt::LeftButton);
        QCOMPARE(m_services.messages.shown.last().icon, Icon::None);
    }
};

// Builds the application object and runs every private slot of TestStartup in order.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
