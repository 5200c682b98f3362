/*
 * Drives the window that restores a backup, as a user would, and checks what the program says and
 * leaves behind. Before each slot, `init` builds a fresh program folder with an open working
 * database and a selected body, so no slot sees another's files or state. Each slot builds a
 * source file in some shape, queues the file dialog's answers and the messages it expects on
 * `m_services`, and runs the restore, directly or through the main window. It then checks the
 * message text and icon, any exit code, the working file's hash, leftover work copies, and the
 * body, status text and `MDIAtivado` flag. Expectations must be queued before the action that
 * shows them, and `cleanup` verifies that every expected message was used.
 */
#include "common/dbcheck.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "scripted.h"
#include "shell/MDIPrincipal.h"
#include "shell/mainaccess.h"
#include "shell/startup.h"
#include "shell/windowregistry.h"
#include "toolfixture.h"
#include "unwritablefolder.h"
#include "common/ui/busyprogress.h"
#include "common/ui/desktopservices.h"
#include "tools/core/maintenance.h"
#include "tools/core/restoremerge.h"
#include "tools/frmRestaurarCopiaSeguranca.h"

#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>
#include <QtTest>

#include <optional>

using namespace velkor;
using namespace toolfix;
using namespace Qt::StringLiterals;

namespace {

// A reference rather than a copy, so it always follows `test::Body`. It is the local body's code
// in every slot.
const QString &B1 = test::Body;
// Shown when the window loads (`Form_Load`), so it is expected before every restore opened from
// the main window.
const QString &Notice = RestoreNotice;
const QString Success = QStringLiteral("Cópia de Segurança restaurada com sucesso!");
const QString InUse = QStringLiteral("O arquivo indicado está em uso.");
const QString WrongKind = QStringLiteral("Arquivo não é do tipo esperado, favor verificar.");
// The one refusal here that ends the program: its rows expect exit code 1 as well as this text.
const QString Incomplete = QStringLiteral(
    "O Banco de dados não está completo. Por favor, providencie outra cópia do banco de dados. O Velkor será finalizado.");
const QString Done = QStringLiteral("Cópia de Segurança concluída.");
// Appended after a newline to refusals that name their cause, telling the user the working file is
// untouched.
const QString Nothing = QStringLiteral("Nenhuma informação foi restaurada.");

}  // namespace

// Each slot gets its own folder and state from `init`. `m_services` records the messages, file
// dialog answers, opened documents and exit codes that the slots check.
class TestRestoreWindow : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    // Recreated in `init` and dropped in `cleanup`, so every slot starts from the same working
    // file and backup folder.
    std::unique_ptr<test::TempProgramFolder> m_folder;

    // Resolves a name inside the temporary program folder, where the working file `rur.mdb`, the
    // template `Duv5.0.mdb` and the backups written by the program lie side by side.
    QString file(const QString &name) const { return m_folder->path(name); }
    // Chooses the file through the file dialog and restores it.
    void restore(QWidget *w, const QString &path) { restoreChosen(m_services, w, path); }
    // Puts the state where choosing a body leaves it: code, name, the flag and the status text.
    // `refusals` checks that all four survive a refused restore, and `restoreLeavesNoBodySelected`
    // that a completed one clears them.
    void selectBody()
    {
        state().CodigoOrgaoAtual = B1;
        state().NomeOrgaoAtual = QStringLiteral("PREFEITURA");
        state().MDIAtivado = true;
        mainwindow::setStatusText(QStringLiteral("PREFEITURA"));
    }

private slots:
    // Runs once, before the first slot.
    void initTestCase() { registerWindows(); }
    void init()
    {
        // The folder is built before `openState`, and the state opened before `body` writes,
        // because `state().db()` is the working database of this folder.
        m_folder = std::make_unique<test::TempProgramFolder>(true, true);
        m_folder->openState();
        body(state().db(), B1, QStringLiteral("PREFEITURA"));
        selectBody();
    }
    // The scripted services are checked while the folder still exists; the folder and its files go
    // last.
    void cleanup()
    {
        test::verifyFinished(m_services);
        m_folder.reset();
    }

    // Checks the window's texts and the restore button's rule: it stays disabled until the file
    // dialog returns a path.
    void windowAsDesigned()
    {
        frmRestaurarCopiaSeguranca w;
        m_services.messages.expect(Notice);
        w.Form_Load();
        // A notice without an icon, unlike the refusals, which carry Critical or Information.
        QCOMPARE(m_services.messages.shown.last().icon, Icon::None);
        QCOMPARE(w.windowTitle(), QStringLiteral("Restaura Cópia de Segurança"));
        QCOMPARE(w.findChild<QGroupBox *>(QStringLiteral("Frame1"))->title(), QStringLiteral("Restaurar Cópia de Segurança"));
        QCOMPARE(w.findChild<QGroupBox *>(QStringLiteral("fraArquivo"))->title(), QStringLiteral("Cópia a ser restaurada"));
        auto *restaura = w.findChild<QPushButton *>(QStringLiteral("CmdRestaura"));
        auto *file1 = w.findChild<QLineEdit *>(QStringLiteral("File1"));
        QCOMPARE(restaura->toolTip(), QStringLiteral("Restaurar Cópia de Segurança."));
        QVERIFY(!restaura->isEnabled());
        // Answers are used in order, one for each click on `CmdProcurar`; the empty one stands for
        // a dialog the user cancelled.
        m_services.files.answers << QString();  // the user gives up
        click(&w, "CmdProcurar");
        QVERIFY(!restaura->isEnabled());
        m_services.files.answers << file(QStringLiteral("Rur.Bkp"));
        click(&w, "CmdProcurar");
        QVERIFY(restaura->isEnabled());
        // The field shows the chosen path with the platform's separators, not Qt's forward
        // slashes.
        QCOMPARE(file1->text(), QDir::toNativeSeparators(file(QStringLiteral("Rur.Bkp"))));

        click(&w, "CmdLayout");
        // The manual is opened from the program folder; its first four bytes must be the PDF
        // signature, so an empty or missing file fails here.
        QCOMPARE(m_services.documents.opened, QStringList{file(QStringLiteral("RURManOpRestaura.pdf"))});
        QFile manual(m_services.documents.opened.first());
        QVERIFY(manual.open(QIODevice::ReadOnly));
        QVERIFY(manual.read(4) == "%PDF");

        // Shown first so the Escape key reaches a visible window, which must then hide.
        w.show();
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    // `RUR2010.BKP` and `rur_copia.MDB` are offered but `dados.mdb` is not, so the patterns depend
    // on more than the extension. `QDir::match` ignores case, which is why upper-case names pass.
    void offeredFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("offered");
        QTest::newRow("backup") << "Rur.Bkp" << true;
        QTest::newRow("dated backup") << "RUR2010.BKP" << true;
        QTest::newRow("database copy") << "rur_copia.MDB" << true;
        QTest::newRow("delivery file") << "RevEzeda.VRD" << true;
        QTest::newRow("other vrd") << "rur1.vrd" << true;
        QTest::newRow("foreign database") << "dados.mdb" << false;
        QTest::newRow("text") << "rur.txt" << false;
    }

    void offeredFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, offered);
        const QString filter = frmRestaurarCopiaSeguranca::fileFilter();
        // The filter has the form "description (pattern pattern …)". The text between the first
        // '(' and the next ')' is split on spaces, so "X (a b)" gives {"a", "b"}. Patterns in a
        // second group would go unchecked.
        const QString patterns = filter.section(u'(', 1).section(u')', 0, 0);
        QCOMPARE(QDir::match(patterns.split(u' '), name), offered);
    }

    // `kind` selects how `refusals` builds the chosen file; `ends` means the program asks to exit
    // with code 1; `icon` is the one the last message box must carry.
    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<Icon>("icon");
        // A link to the working file itself is refused as in use, like a copy under a work file's
        // name.
        QTest::newRow("working file through a link") << "link" << InUse << false << Icon::Critical;
        QTest::newRow("work file") << "workfile" << InUse << false << Icon::Critical;
        QTest::newRow("text file") << "text" << WrongKind << false << Icon::Information;
        // A view named `Itens` stands where the table should be; the expected text lists the four
        // tables the file must hold.
        QTest::newRow("a view instead of a table")
            << "view" << WrongKind + QStringLiteral("\nAs tabelas Orgao, Planilhas, Itens e Apostilas não estão todas no "
                                                    "arquivo.\n") + Nothing
            << false << Icon::Information;
        // A text value in `CodigoItem` is refused, naming the table, body, worksheet and item it
        // was found in.
        QTest::newRow("a text item code")
            << "code" << WrongKind + QStringLiteral("\nItens, Órgão/Entidade \"0000000001\", Planilha \"1\", Item "
                                                    "\"abc\": CodigoItem \"abc\" não é um número inteiro.\n") + Nothing
            << false << Icon::Information;
        // An item with no body and no worksheet is the one refusal that ends the program.
        QTest::newRow("items without worksheets") << "items" << Incomplete << true << Icon::Critical;
        // Damaged as a copy taken while another program wrote can be: an item index that lost
        // entries (quick_check ok), a page of the worksheets torn.
        const QString damaged = QStringLiteral("Erro: 3049 - O arquivo \"%1\" está danificado.\nNenhuma informação foi "
                                               "restaurada; o banco de dados rur.mdb não foi alterado.");
        // `%1` stays open here; `refusals` fills it with the chosen file's native path once that
        // file exists.
        QTest::newRow("item index lacks entries") << "index" << damaged << false << Icon::None;
        QTest::newRow("torn copy") << "torn" << damaged << false << Icon::None;
        // The probe reads the worksheets' table (the torn copy above) and the first entry of each
        // of its indexes, the narrowest among them: one that took a torn page there for an empty
        // table would end the program with "não está completo".
        QTest::newRow("torn index of the worksheets' kinds") << "torn IxPlanilhasTipo" << damaged << false << Icon::None;
        // Whichever index lost every entry.
        for (const QString &index : sheetAndItemIndexes())
            QTest::addRow("%s emptied", qPrintable(index)) << u"empty "_s + index << damaged << false << Icon::None;
        // Whichever table lost every row while its indexes kept their entries: worksheets read
        // as none beside items would end the program with "não está completo".
        for (const QString &table : {u"Itens"_s, u"Planilhas"_s})
            QTest::addRow("table %s emptied", qPrintable(table)) << u"empty table "_s + table << damaged << false << Icon::None;
        // A copy cut short (bytes from its end, or kept from its start), whichever step of the
        // restore meets it first, and one with bytes flipped in a middle page.
        for (const char *cut : {"cut to 1023", "cut to 4096", "cut to half", "cut by 4096", "cut by 1024"})
            QTest::newRow(cut) << QString::fromLatin1(cut) << damaged << false << Icon::None;
        // The damaged kinds all share one message, one icon and no exit; they differ only in how
        // `refusals` spoils a sound file.
        QTest::newRow("bytes flipped in a middle page") << "flipped" << damaged << false << Icon::None;
    }

    // The local worksheet of 2010 is what must still be there after a refusal, read back as
    // "1|1|2010||||".
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(bool, ends);
        QFETCH(Icon, icon);
        sheet(state().db(), B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
        QString chosen = file(QStringLiteral("rur1.bkp"));
        // This list must match the kinds of the damaged rows above. Only those kinds get a sound
        // file, a filled message and a second, successful restore.
        const bool damaged = kind == QLatin1String("index") || kind.startsWith(QLatin1String("torn"))
                             || kind.startsWith(QLatin1String("empty ")) || kind.startsWith(QLatin1String("cut "))
                             || kind == QLatin1String("flipped");
        // Captures `chosen` by reference, so it writes whatever path the branches settled on. Its
        // worksheet carries "nova" and ten items, which the final check reads back.
        auto writeSound = [&chosen] {
            auto s = makeFile(chosen);
            body(*s, B1, QStringLiteral("PREFEITURA"));
            sheet(*s, B1, 1, QStringLiteral("1"), QStringLiteral("2010"), {}, {}, QStringLiteral("nova"));
            for (int i = 1; i <= 10; ++i)
                item(*s, B1, 1, i);
        };
        // A symbolic link at the chosen path that points to the working file.
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(file(QStringLiteral("rur.mdb")), chosen));
        } else if (kind == QLatin1String("workfile")) {
            // The working file copied under a work file's name, so the chosen path is replaced.
            chosen = file(QStringLiteral("VKRX.mdb"));
            QVERIFY(QFile::copy(file(QStringLiteral("rur.mdb")), chosen));
        } else if (kind == QLatin1String("text")) {
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Isto não é um banco de dados.\n");
        } else if (kind == QLatin1String("view")) {
            // The recursive view has no end, and its `n < 0` filter matches no row, so any read
            // that walks it would never finish; the restore must refuse the file by its schema.
            auto s = makeFile(chosen);
            body(*s, B1, QStringLiteral("PREFEITURA"));
            sheet(*s, B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
            // Reading it would never end.
            s->executeScript(u"DROP TABLE Itens; CREATE VIEW Itens AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL "
                             u"SELECT n + 1 FROM r) SELECT n AS CodigoItem FROM r WHERE n < 0;");
        } else if (kind == QLatin1String("code")) {
            auto s = makeFile(chosen);
            body(*s, B1, QStringLiteral("PREFEITURA"));
            sheet(*s, B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
            s->execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem) VALUES (?, 1, 'abc')", {B1});
        } else if (damaged) {
            writeSound();
            // The order of the tests matters: the exact "torn" comes before the "torn " prefix,
            // and "empty table " before the last branch. That branch takes any other "empty X" and
            // passes the second word to `emptyIndex` as an index name.
            if (kind == QLatin1String("index"))
                loseItemIndexEntries(chosen, QStringLiteral("CodigoItem <= 5"));
            else if (kind == QLatin1String("torn"))
                QVERIFY(tearWorksheets(chosen));
            else if (kind.startsWith(QLatin1String("torn ")))
                QVERIFY(test::damagePage(chosen, rootPage(chosen, kind.section(u' ', 1))));
            else if (kind.startsWith(QLatin1String("empty table ")))
                QVERIFY(emptyTable(chosen, kind.section(u' ', 2)));
            else if (kind == QLatin1String("flipped"))
                QVERIFY(test::damagePage(chosen, QFileInfo(chosen).size() / 1024 / 2));
            else if (kind.startsWith(QLatin1String("cut "))) {
                QFile f(chosen);
                // For "cut to 4096", `how` is "to" and `n` is "4096", so `to` is 4096. "cut by
                // 1024" gives the size minus 1024, and "cut to half" gives half the size.
                const QString how = kind.section(u' ', 1, 1);
                const QString n = kind.section(u' ', 2);
                const qint64 size = f.size();
                const qint64 to = n == u"half" ? size / 2 : how == u"to" ? n.toLongLong() : size - n.toLongLong();
                // A file too small for its cut fails here, so a case never runs without its
                // damage.
                QVERIFY(to > 0 && to < size);
                QVERIFY(f.resize(to));
            }
            else
                QVERIFY(emptyIndex(chosen, kind.section(u' ', 1)));
            // Only the damaged message holds `%1`, which is why the path is filled in this branch
            // alone.
            message = message.arg(QDir::toNativeSeparators(chosen));
        } else {
            // The remaining kind, "items": a new file holding one item and nothing else.
            auto s = makeFile(chosen);
            item(*s, B1, 1, 1);
        }
        // The working file's hash before the restore; an unchanged hash afterwards proves the
        // refusal wrote nothing.
        const QByteArray before = test::fileHash(file(QStringLiteral("rur.mdb")));
        frmRestaurarCopiaSeguranca w;
        w.show();
        m_services.messages.expect(message);
        restore(&w, chosen);
        QCOMPARE(m_services.messages.shown.last().icon, icon);
        // `exits` collects the exit codes the program asked for: none for a refusal that keeps the
        // window, one 1 for the incomplete file.
        QCOMPARE(m_services.exits, ends ? QList<int>{1} : QList<int>());
        QCOMPARE(test::fileHash(file(QStringLiteral("rur.mdb"))), before);
        // Neither the probe's copy nor the restore's copy may stay behind, whichever step refused
        // the file.
        QVERIFY(!QFile::exists(file(QString::fromUtf16(ProbeCopyName))));
        QVERIFY(!QFile::exists(file(QString::fromUtf16(RestoreCopyName))));
        // A refusal that ends the program is not expected to leave the window or the body as they
        // were.
        if (!ends) {
            // The window stays for another choice, on a usable working database and the same body.
            QVERIFY(w.isVisible());
            QCOMPARE(sheets(state().db(), B1), strs({"1|1|2010||||"}));
            QCOMPARE(state().CodigoOrgaoAtual, B1);
            QCOMPARE(state().NomeOrgaoAtual, QStringLiteral("PREFEITURA"));
            QVERIFY(state().MDIAtivado);
            QCOMPARE(mainwindow::statusText(), QStringLiteral("PREFEITURA"));
        }
        // `writeSound` builds the sound file again at the same path, and the window that refused
        // it restores it in full.
        if (damaged) {
            // The same file undamaged, chosen again in the same window, restores every row.
            writeSound();
            m_services.messages.expect(Success);
            restore(&w, chosen);
            QVERIFY(!w.isVisible());
            // The local worksheet is replaced by the backup's: "nova" and items 1 to 10.
            QCOMPARE(sheets(state().db(), B1), strs({"1|1|2010|||nova|1,2,3,4,5,6,7,8,9,10"}));
        }
    }

    // A chosen file holds what every reader of it sees, whatever the main file alone holds: the
    // last commits of a file in WAL mode still in its -wal (the writer open, or gone without a
    // checkpoint), a hot journal an interrupted writer left. The restore brings that state whole,
    // the probe's findings included, and leaves the file and its companions as they were.
    void sourceAsItsReadersSeeIt_data()
    {
        QTest::addColumn<QString>("left");
        QTest::newRow("WAL, the writer still open") << "wal open";
        QTest::newRow("WAL, the writer gone without a checkpoint") << "wal gone";
        QTest::newRow("hot journal of an interrupted writer") << "hot journal";
    }

    // The local worksheet of 2016 carries "local"; the expected contents have only "nova", so the
    // source's state is what remains.
    void sourceAsItsReadersSeeIt()
    {
        QFETCH(QString, left);
        sheet(state().db(), B1, 1, QStringLiteral("1"), QStringLiteral("2016"), {}, {}, QStringLiteral("local"));
        item(state().db(), B1, 1, 1);
        QTemporaryDir media;
        const QString written = media.filePath(QStringLiteral("rur_outro.bkp"));
        // The newest state: 2016 with 10 items, 2017 with 3.
        auto newest = [](Database &db, int firstItem) {
            Transaction t(db);
            if (firstItem == 1)
                sheet(db, B1, 1, QStringLiteral("1"), QStringLiteral("2016"), {}, {}, QStringLiteral("nova"));
            for (int i = firstItem; i <= 10; ++i)
                item(db, B1, 1, i);
            sheet(db, B1, 2, QStringLiteral("1"), QStringLiteral("2017"), {}, {}, QStringLiteral("nova"));
            for (int i = 1; i <= 3; ++i)
                item(db, B1, 2, i);
            t.commit();
        };
        std::unique_ptr<Database> writer;
        QString chosen = written;
        if (left.startsWith(u"wal")) {
            {
                // The older state, in the main file: 2016 with 5 items.
                auto s = makeFile(written);
                body(*s, B1, QStringLiteral("PREFEITURA"));
                sheet(*s, B1, 1, QStringLiteral("1"), QStringLiteral("2016"), {}, {}, QStringLiteral("nova"));
                for (int i = 1; i <= 5; ++i)
                    item(*s, B1, 1, i);
            }
            writer = Database::open(written);
            QCOMPARE(writer->query(u"PRAGMA journal_mode = WAL").first().at(0).toString(), QStringLiteral("wal"));
            // With automatic checkpoints off, the newest commit stays in the -wal and the main
            // file keeps only the older state, as the next check confirms.
            writer->executeScript(u"PRAGMA wal_autocheckpoint = 0;");
            newest(*writer, 6);
            QVERIFY(QFileInfo(written + QStringLiteral("-wal")).size() > 0);
            // The three files are copied while the writer still holds them, then the writer
            // closes. The copies are what a killed writer leaves, and `chosen` now names them,
            // whatever closing does to `written`.
            if (left == u"wal gone") {
                // What a writer that was killed leaves: the three files as they stood.
                chosen = media.filePath(QStringLiteral("rur_deixado.bkp"));
                for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                    QVERIFY(QFile::copy(written + suffix, chosen + suffix));
                writer.reset();
            }
        } else {
            {
                auto s = makeFile(written);
                body(*s, B1, QStringLiteral("PREFEITURA"));
                newest(*s, 1);
            }
            // The hash of the committed newest state, taken before the interrupted transaction.
            const QByteArray committed = test::fileHash(written);
            // A writer whose changes outgrow its page cache writes them into the main file before
            // its commit, the pages they replace kept in its journal; killed there, it leaves both.
            writer = Database::open(written);
            // A ten-page cache together with 200 amendments of 900 characters each makes the
            // engine write changed pages into the main file before any commit.
            writer->executeScript(u"PRAGMA cache_size = 10; BEGIN; DELETE FROM Itens; "
                                  u"UPDATE Planilhas SET Exercicio = '1999', Elaborador = 'rasgada';");
            for (int i = 1; i <= 200; ++i)
                test::addAmendment(*writer, B1, 1, i, QString(900, QChar(u'0' + i % 10)));
            chosen = media.filePath(QStringLiteral("rur_interrompida.bkp"));
            // The file and its journal are copied mid-transaction: a hot journal beside a main
            // file holding uncommitted pages.
            for (const QString &suffix : {QString(), QStringLiteral("-journal")})
                QVERIFY(QFile::copy(written + suffix, chosen + suffix));
            writer->executeScript(u"ROLLBACK;");
            writer.reset();
            // Proves the spill happened. Without it the copy would equal the committed state and
            // the case would prove nothing.
            QVERIFY(test::fileHash(chosen) != committed);
        }
        // Every file in the source folder with its hash, to show afterwards that the restore
        // created, removed and changed none of them, companions included.
        const QStringList files = QDir(media.path()).entryList(QDir::Files);
        QHash<QString, QByteArray> before;
        for (const QString &f : files)
            before.insert(f, test::fileHash(media.filePath(f)));

        frmRestaurarCopiaSeguranca w;
        w.show();
        m_services.messages.expect(Success);
        restore(&w, chosen);
        QVERIFY(!w.isVisible());
        QCOMPARE(contents(state().db(), B1),
                 strs({"1|2016|||nova|1,2,3,4,5,6,7,8,9,10", "1|2017|||nova|1,2,3"}));
        // The probe found the columns the source has: the merge brought them.
        QCOMPARE(test::count(state().db(), QStringLiteral("SELECT count(*) FROM Planilhas WHERE Demissao = 'NAO'")), 2);
        QCOMPARE(QDir(media.path()).entryList(QDir::Files), files);
        for (const QString &f : files)
            QVERIFY2(test::fileHash(media.filePath(f)) == before.value(f), qPrintable(f));
        // The wildcards cover the work copies' own companions, such as a -wal or -journal beside
        // them.
        QCOMPARE(QDir(m_folder->root()).entryList({QString::fromUtf16(RestoreCopyName) + u'*', QString::fromUtf16(ProbeCopyName) + u'*'},
                                                  QDir::Files),
                 QStringList());
    }

    // The restore reads one copy of the chosen file, made under its progress window: what is
    // probed there (the columns of a termination worksheet) is what the merge reads, however the
    // chosen file stood when it was chosen: held by another program that lets go as the window
    // comes up, in WAL mode at rest in a folder that takes no writing, beside a wal-index another
    // reader left. Every termination value comes in, and nothing beside the file is made or
    // changed.
    void probeReadsWhatTheMergeReads_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("held by another program until the window is up") << "lock";
        QTest::newRow("WAL at rest in a folder that takes no writing") << "read-only";
        QTest::newRow("WAL at rest beside a wal-index") << "wal-index";
    }

    // The source has one worksheet of model 8 with termination columns and one item with a
    // termination date; all of them must reach the working file.
    void probeReadsWhatTheMergeReads()
    {
        QFETCH(QString, how);
        QTemporaryDir media;
        const QString chosen = media.filePath(QStringLiteral("rur_baixas.bkp"));
        {
            auto s = makeFile(chosen);
            body(*s, B1, QStringLiteral("PREFEITURA"));
            test::insertRow(*s, "Planilhas",
                            {{"CodigoOrgao", B1}, {"CodigoPlanilha", 1}, {"ModeloPlanilha", u"8"_s}, {"Exercicio", u"2015"_s},
                             {"CargoFuncao", u"GARI"_s}, {"Demissao", u"SIM"_s}, {"Departamento", u"OBRAS"_s},
                             {"ProcessoInterno", u"77/2015"_s}});
            test::insertRow(*s, "Itens",
                            {{"CodigoOrgao", B1}, {"CodigoPlanilha", 1}, {"CodigoItem", 1}, {"Nome", u"ANA"_s},
                             {"DataUm", u"2001-02-03"_s}, {"DataDemissao", u"2015-06-07"_s}});
            // The two WAL cases switch mode, and closing the connection at the end of the scope
            // leaves the file at rest, with no -wal. The locked case keeps its rollback journal.
            if (how != u"lock")
                QCOMPARE(s->query(u"PRAGMA journal_mode = WAL").first().at(0).toString(), u"wal"_s);
        }
        std::unique_ptr<Database> other;
        std::optional<test::OnceOnEvent> letGo;
        // `other` holds an exclusive lock on the chosen file. The helper is given the application,
        // the Show event, the release of `other` and a condition that a progress window exists.
        if (how == u"lock") {
            other = Database::open(chosen);
            other->executeScript(u"BEGIN EXCLUSIVE;");
            letGo.emplace(
                qApp, QEvent::Show, [&other] { other.reset(); }, [] { return BusyProgress::current() != nullptr; });
        } else if (how == u"wal-index") {
            // The wal-index of a reader that has gone, as it stood while the reader was there.
            const QString kept = media.filePath(QStringLiteral("guardado"));
            {
                // The count makes the reader build the -shm, which is copied while it still
                // reflects that open reader.
                auto reader = Database::open(chosen);
                QCOMPARE(test::count(*reader, u"SELECT count(*) FROM Itens"), 1);
                QVERIFY(QFile::copy(chosen + u"-shm"_s, kept));
            }
            // Whatever the last close left is replaced by the kept copy, so the file sits beside a
            // wal-index from a reader that is gone.
            QFile::remove(chosen + u"-shm"_s);
            QVERIFY(QFile::rename(kept, chosen + u"-shm"_s));
        }
        // At rest: no -wal beside the file.
        QCOMPARE(QDir(media.path()).entryList(QDir::Files),
                 how == u"wal-index" ? strs({"rur_baixas.bkp", "rur_baixas.bkp-shm"}) : strs({"rur_baixas.bkp"}));
        QHash<QString, QByteArray> before;
        for (const QString &f : QDir(media.path()).entryList(QDir::Files))
            before.insert(f, test::fileHash(media.filePath(f)));
        // Made unwritable only for the restore, and released right after it so the temporary
        // folder can be cleaned up. The log line tells which way it was made unwritable.
        std::optional<test::UnwritableFolder> readOnly;
        if (how == u"read-only") {
            readOnly.emplace(media.path());
            qInfo("the folder takes no writing by %s", readOnly->byMode() ? "its mode" : "the engine's way to its files");
        }

        frmRestaurarCopiaSeguranca w;
        w.show();
        m_services.messages.expect(Success);
        restore(&w, chosen);
        readOnly.reset();
        QVERIFY(!w.isVisible());
        // The lock was released during the restore, so the restore waited for it instead of
        // failing.
        QVERIFY(!other);
        // The worksheet is found by its model because the merge may give it another code; its
        // items are then looked up under that code.
        const Record p = state().db().query(u"SELECT * FROM Planilhas WHERE ModeloPlanilha = '8'").first();
        QCOMPARE((QStringList{p.text(u"CargoFuncao"), p.text(u"Demissao"), p.text(u"Departamento"), p.text(u"ProcessoInterno")}),
                 strs({"GARI", "SIM", "OBRAS", "77/2015"}));
        QCOMPARE(state().db().query(u"SELECT DataDemissao FROM Itens WHERE CodigoPlanilha = ?", {p.value(u"CodigoPlanilha")})
                     .first().text(u"DataDemissao"),
                 u"2015-06-07"_s);
        QStringList names = before.keys();
        names.sort();
        QCOMPARE(QDir(media.path()).entryList(QDir::Files), names);
        for (const QString &f : names)
            QVERIFY2(test::fileHash(media.filePath(f)) == before.value(f), qPrintable(f));
        QCOMPARE(QDir(m_folder->root()).entryList({QString::fromUtf16(RestoreCopyName) + u'*', QString::fromUtf16(ProbeCopyName) + u'*'},
                                                  QDir::Files),
                 QStringList());
    }

    // A delivery file of another installation whose body has the local body's code comes in as a
    // body of its own, and the closing message says so.
    void restoreLeavesNoBodySelected()
    {
        {
            // A delivery file whose body has the local body's code but another name; the local
            // body must keep its code.
            auto s = makeFile(file(QStringLiteral("RevEzeda.VRD")));
            body(*s, B1, QStringLiteral("CAMARA"));
            sheet(*s, B1, 1, QStringLiteral("7"), QStringLiteral("2012"), QStringLiteral("PROF"), QStringLiteral("01"));
            item(*s, B1, 1, 1);
        }
        frmRestaurarCopiaSeguranca w;
        w.show();
        m_services.messages.expect(Success + QStringLiteral(
                                                 "\n\nO Órgão/Entidade \"CAMARA\" da cópia tem o código 0000000001, que "
                                                 "aqui pertence a \"PREFEITURA\": foi incluído como novo "
                                                 "Órgão/Entidade, de código 0000000002."));
        restore(&w, file(QStringLiteral("RevEzeda.VRD")));
        QCOMPARE(m_services.messages.shown.last().icon, Icon::Information);
        QVERIFY(!w.isVisible());
        // A completed restore clears the selected body: code, name, flag and status text, as
        // `selectBody` had set them.
        QCOMPARE(state().CodigoOrgaoAtual, QString());
        QCOMPARE(state().NomeOrgaoAtual, QString());
        QVERIFY(!state().MDIAtivado);
        QCOMPARE(mainwindow::statusText(), QString());
        QCOMPARE(sheets(state().db(), B1), QStringList());
        // The incoming body was given the next free code; the local body gained no worksheets.
        QCOMPARE(sheets(state().db(), QStringLiteral("0000000002")), strs({"1|7|2012|PROF|01||1"}));
        QVERIFY(!QFile::exists(file(QString::fromUtf16(RestoreCopyName))));
    }

    // The closing message keeps to a 1024×768 screen however many bodies came in under new codes,
    // with its list of notes shut or open.
    void closingMessageFitsTheScreen_data()
    {
        QTest::addColumn<int>("notes");
        QTest::newRow("two, in the text") << 2;
        QTest::newRow("three, in the text") << 3;
        QTest::newRow("four, listed apart") << 4;
        QTest::newRow("fifty-one, listed apart") << 51;
    }

    void closingMessageFitsTheScreen()
    {
        // Up to three notes are expected in the message text, and more than three in a list shown
        // apart.
        QFETCH(int, notes);
        QStringList list;
        for (int i = 1; i <= notes; ++i) {
            // With i = 3 the code is "0000000003" and the new code "0000000103"; the long names
            // make each note wide.
            const QString code = QString::number(i).rightJustified(10, u'0');
            list << QStringLiteral("O Órgão/Entidade \"%1\" da cópia tem o código %2, que aqui pertence a \"%3\": foi "
                                   "incluído como novo Órgão/Entidade, de código %4.")
                        .arg(QStringLiteral("FUNDO MUNICIPAL DE PREVIDÊNCIA DOS SERVIDORES PÚBLICOS %1").arg(i), code,
                             QStringLiteral("CÂMARA MUNICIPAL DE VEREADORES DE SÃO JOSÉ DO RIO PRETO"),
                             QString::number(i + 100).rightJustified(10, u'0'));
        }
        const Message m = restoredMessage(list);
        // The program reads Qt's own words in Portuguese where the system has them (the button
        // that opens the list among them).
        QTranslator qt;
        // The Portuguese label of the details button is checked only when Qt's translations were
        // found and installed.
        const bool portuguese = qt.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                             && QCoreApplication::installTranslator(&qt);
        // The scripted services are saved and restored around the call, so `showMessage` reaches a
        // real `QMessageBox` for the callback to measure.
        const Services saved = services();
        installDesktopServices();
        // The frame geometry, decorations included, must fit this size.
        const QSize screen(1024, 768);
        bool seen = false;
        test::inModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QAbstractButton *ok = nullptr;
            QAbstractButton *more = nullptr;
            // The button labelled "OK" is kept apart, and any other button is taken as the one
            // that opens the list.
            for (QAbstractButton *b : box ? box->buttons() : QList<QAbstractButton *>())
                (b->text() == u"OK" ? ok : more) = b;
            auto fits = [box, screen] {
                return box->frameGeometry().width() <= screen.width() && box->frameGeometry().height() <= screen.height();
            };
            // Checked apart, so the box is closed whatever the checks find.
            auto check = [&] {
                QVERIFY(box && ok);
                QTRY_VERIFY(box->isVisible());
                QVERIFY2(fits(), qPrintable(QStringLiteral("%1x%2").arg(box->frameGeometry().width()).arg(box->frameGeometry().height())));
                auto *details = box->findChild<QTextEdit *>();
                QCOMPARE(details != nullptr, notes > 3);
                QCOMPARE(more != nullptr, notes > 3);
                if (details) {
                    QCOMPARE(details->toPlainText(), list.join(QStringLiteral("\n\n")));
                    if (portuguese)
                        QVERIFY2(more->text().contains(QStringLiteral("Mostrar detalhes")), qPrintable(more->text()));
                    more->click();
                    QTRY_VERIFY(details->isVisible());
                    QTRY_VERIFY(fits());
                }
                seen = true;
            };
            check();
            // With no OK button found, the box is closed directly, or `showMessage` would never
            // return.
            if (ok)
                ok->click();
            else
                w->close();
        });
        showMessage(m, nullptr);
        services() = saved;
        // Proves the callback ran its checks to the end, not only that the box appeared.
        QVERIFY(seen);
    }

    // A failed worksheet undoes the whole restore: one message, nothing restored.
    void failedWorksheetGivesNoSuccess()
    {
        // The trigger aborts the insert of an item named FALHA in the working database, and the
        // expected text carries its 'x'.
        state().db().executeScript(
            u"CREATE TRIGGER falha BEFORE INSERT ON Itens WHEN NEW.Nome = 'FALHA' BEGIN SELECT RAISE(ABORT, 'x'); END;");
        {
            auto s = makeFile(file(QStringLiteral("rur2.bkp")));
            body(*s, B1, QStringLiteral("PREFEITURA"));
            sheet(*s, B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
            item(*s, B1, 1, 1, QStringLiteral("FALHA"));
            // A second worksheet with no items, which must not come in either: the whole restore
            // is undone, not just the failed worksheet.
            sheet(*s, B1, 2, QStringLiteral("5"), QStringLiteral("2011"));
        }
        frmRestaurarCopiaSeguranca w;
        w.show();
        m_services.messages.expect(QStringLiteral("Falha ao incluir Planilha na Restauração.\n3022 - O banco de dados "
                                                  "recusou um registro: x\n")
                                   + Nothing);
        restore(&w, file(QStringLiteral("rur2.bkp")));
        // Even a failed restore closes the window and clears the selected body.
        QVERIFY(!w.isVisible());
        QCOMPARE(state().CodigoOrgaoAtual, QString());
        QCOMPARE(sheets(state().db(), B1), QStringList());
    }

    // As a new user would: the working file is lost, the program starts on a fresh one, and its
    // own backup of four terminations (two posts, each under two numbers) gives back all four.
    void ownBackupIntoAFreshWorkingFile()
    {
        // Four worksheets, codes 1 to 4: the first letter of each string is the kind and the rest
        // the post, each under the numbers 01 and 02.
        Database &db = state().db();
        int code = 0;
        for (const char *kindAndPost : {"9PROFESSOR", "8VIGIA"}) {
            for (const char *number : {"01", "02"}) {
                const QString k = QString::fromLatin1(kindAndPost);
                sheet(db, B1, ++code, k.left(1), QStringLiteral("2016"), k.mid(1), QString::fromLatin1(number));
                item(db, B1, code, 1, QStringLiteral("PESSOA %1").arg(code));
            }
        }
        // `writeBackup` writes the backup restored below from `Rur.Bkp`.
        writeBackup();
        state().BancoDados.reset();
        // The working file is deleted and replaced by a copy of the template shipped in the
        // folder.
        QVERIFY(QFile::remove(file(QStringLiteral("rur.mdb"))));
        QVERIFY(QFile::copy(file(QStringLiteral("Duv5.0.mdb")), file(QStringLiteral("rur.mdb"))));
        // Owner read and write, so the new working file can be written whatever permissions the
        // copy kept.
        QFile::setPermissions(file(QStringLiteral("rur.mdb")), QFile::ReadOwner | QFile::WriteOwner);
        openWorkingDatabase();
        state().clearBody();

        frmRestaurarCopiaSeguranca w;
        w.show();
        m_services.messages.expect(Success);
        restore(&w, file(QStringLiteral("Rur.Bkp")));
        // The expected contents list kind 8 before kind 9 and one item for each worksheet.
        QCOMPARE(contents(state().db(), B1), strs({"8|2016|VIGIA|01||1", "8|2016|VIGIA|02||1", "9|2016|PROFESSOR|01||1",
                                                   "9|2016|PROFESSOR|02||1"}));
        QCOMPARE(count(state().db(), QStringLiteral("Itens")), 4);
    }

    // While the restore runs, Esc, the close box and every other command do nothing: it runs to
    // its end, its one closing message shows, and no second command starts.
    void restoreRunsToItsEnd()
    {
        {
            // Twenty worksheets, 1991 to 2010, each with one item.
            auto s = makeFile(file(QStringLiteral("rur3.bkp")));
            body(*s, B1, QStringLiteral("PREFEITURA"));
            for (int code = 1; code <= 20; ++code) {
                sheet(*s, B1, code, QStringLiteral("1"), QString::number(1990 + code));
                item(*s, B1, code, 1);
            }
        }
        auto main = std::make_unique<MDIPrincipal>();
        main->show();
        main->activateWindow();
        main->MDIForm_Activate();
        auto *toolbar = main->findChild<QToolBar *>();
        // The toolbar widgets of the backup and restore commands, clicked while the restore runs.
        QWidget *backup = toolbar->widgetForAction(main->button(QStringLiteral("Copiaseguranca")));
        QWidget *again = toolbar->widgetForAction(main->button(QStringLiteral("Restaurarcopia")));
        QVERIFY(backup && backup->isEnabled() && again && again->isEnabled());

        // Only these two messages are queued, so a second closing message or any message from
        // another command fails `cleanup`.
        m_services.messages.expect(Notice);
        m_services.messages.expect(Success);
        bool tried = false;
        const QString chosen = file(QStringLiteral("rur3.bkp"));
        test::inModal([&](QWidget *w) {
            m_services.files.answers << chosen;
            click(w, "CmdProcurar");
            // Runs as the restore's progress window first lets events through.
            QTimer::singleShot(0, [&, w] {
                BusyProgress *busy = BusyProgress::current();
                QVERIFY(busy);
                QCOMPARE(busy->objectName(), QStringLiteral("PrgRestaura"));
                QTest::keyClick(busy, Qt::Key_Escape);
                // `close()` returns false when the close is refused, so the progress window must
                // turn it down.
                QVERIFY(!busy->close());
                QTest::keyClick(w, Qt::Key_Escape);
                click(w, "CmdRestaura");
                QTest::mouseClick(backup, Qt::LeftButton);
                QTest::mouseClick(again, Qt::LeftButton);
                QTest::keyClick(main.get(), Qt::Key_G, Qt::ControlModifier);
                QVERIFY(busy->isVisible());
                QVERIFY(w->isVisible());
                tried = true;
            });
            // Starts the restore that the timer above interrupts.
            click(w, "CmdRestaura");
        });
        // The callback above runs once the restore window opened from the main window is modal.
        QVERIFY(openWindow(QStringLiteral("frmRestaurarCopiaSeguranca"), main.get()));
        QVERIFY(tried);
        QCOMPARE(BusyProgress::current(), nullptr);
        QCOMPARE(contents(state().db(), B1).size(), 20);
        // No backup file appeared, so the click on the backup button started nothing.
        QVERIFY(!QFile::exists(file(QStringLiteral("Rur.Bkp"))));
    }

    // A restore refused by another program's lock writes nothing, keeps the working database,
    // and the body can be chosen and worked on afterwards.
    void lockedWorkingFileLeavesTheProgramUsable()
    {
        Database &db = state().db();
        sheet(db, B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
        item(db, B1, 1, 1);
        {
            auto s = makeFile(file(QStringLiteral("rur4.bkp")));
            body(*s, B1, QStringLiteral("PREFEITURA"));
            sheet(*s, B1, 1, QStringLiteral("1"), QStringLiteral("2010"), {}, {}, QStringLiteral("nova"));
        }
        auto main = std::make_unique<MDIPrincipal>();
        main->show();
        main->MDIForm_Activate();
        const QStringList before = allRows(db);
        // A second connection whose immediate transaction holds a write lock on the working file
        // throughout the restore.
        auto other = Database::open(file(QStringLiteral("rur.mdb")));
        other->executeScript(u"BEGIN IMMEDIATE;");
        m_services.messages.expect(Notice);
        m_services.messages.expect(QStringLiteral("Erro: 3260 - O arquivo \"")
                                   + QDir::toNativeSeparators(file(QStringLiteral("rur.mdb")))
                                   + QStringLiteral("\" está bloqueado por outro programa: feche esse programa e tente "
                                                    "novamente.\n")
                                   + Nothing);
        const QString chosen = file(QStringLiteral("rur4.bkp"));
        // Only `this` and a copy of the path are captured, so the callback depends on nothing that
        // goes out of scope.
        test::inModal([this, chosen](QWidget *w) { restore(w, chosen); });
        QVERIFY(openWindow(QStringLiteral("frmRestaurarCopiaSeguranca"), main.get()));
        // The lock is released before the checks below, so the rest of the slot can read and write
        // the working file.
        other->executeScript(u"ROLLBACK;");
        other.reset();
        QVERIFY(state().BancoDados && state().BancoDados->isOpen());
        // Every row is as it was: the refused restore wrote nothing.
        QCOMPARE(allRows(state().db()), before);

        // The next activation asks for the body again; with it every command of a body is back.
        test::inModal([](QWidget *w) {
            // The body picker: its first row is selected and Return confirms it.
            auto *list = w->findChild<QListWidget *>(QStringLiteral("LstOrgao"));
            list->setCurrentRow(0);
            QTest::keyClick(list, Qt::Key_Return);
        });
        main->MDIForm_Activate();
        QCOMPARE(state().CodigoOrgaoAtual, B1);
        for (const char *e : {"MnuOrgEnt", "MnuAbrir", "MnuPlanilhas", "mnuPesquisa", "MnuGravar", "MnuRestaurar"})
            QVERIFY2(main->entry(QString::fromLatin1(e))->isEnabled(), e);
        QVERIFY(main->button(QStringLiteral("Gravar"))->isEnabled());
    }

    // When the working database cannot be opened again, the program says so and ends.
    void workingFileThatCannotBeReopenedEndsTheProgram()
    {
        {
            auto s = makeFile(file(QStringLiteral("rur5.bkp")));
            body(*s, B1, QStringLiteral("PREFEITURA"));
            sheet(*s, B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
        }
        frmRestaurarCopiaSeguranca w;
        w.show();
        // Taken away behind the program's back: nothing is left to open.
        state().BancoDados.reset();
        QVERIFY(QFile::remove(file(QStringLiteral("rur.mdb"))));
        const QString working = u'"' + QDir::toNativeSeparators(file(QStringLiteral("rur.mdb"))) + u'"';
        // The two messages follow each other: the restore's failure, then the failure to reopen
        // the working file, which ends the program.
        m_services.messages.expect(QStringLiteral("Erro: 3024 - Arquivo não encontrado: ") + working
                                   + QStringLiteral(".\n") + Nothing);
        m_services.messages.expect(QStringLiteral("3024 - Arquivo não encontrado: ") + working
                                   + QStringLiteral(".\nO banco de dados não pôde ser aberto novamente. O Velkor será "
                                                    "finalizado."));
        restore(&w, file(QStringLiteral("rur5.bkp")));
        // One exit with code 1, and the window closed with it.
        QCOMPARE(m_services.exits, QList<int>{1});
        QVERIFY(!w.isVisible());
    }

    // As a new user would: back up, delete a worksheet, get it back from the backup, then try a
    // text file that only looks like a backup.
    void backupAndRestoreThroughTheMainWindow()
    {
        Database &db = state().db();
        sheet(db, B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
        // Worksheet 1's item has a date and worksheet 2 is kind 9 with a post; both must come back
        // exactly.
        item(db, B1, 1, 1, QStringLiteral("ANA"), QStringLiteral("2010-05-05"));
        sheet(db, B1, 2, QStringLiteral("9"), QStringLiteral("2011"), QStringLiteral("VIGIA"));
        item(db, B1, 2, 1, QStringLiteral("BIA"));
        auto main = std::make_unique<MDIPrincipal>();
        main->show();
        mainwindow::setStatusText(QStringLiteral("PREFEITURA"));
        main->MDIForm_Activate();
        QVERIFY(main->entry(QStringLiteral("MnuCopiaseguranca"))->isEnabled());
        QVERIFY(main->button(QStringLiteral("Restaurarcopia"))->isEnabled());

        m_services.messages.expect(Done);
        test::inModal([](QWidget *w) {
            QCOMPARE(w->objectName(), QStringLiteral("frmCopiaSeguranca"));
            click(w, "cmdgravar");
        });
        // The backup runs through the toolbar button; the callback above confirms its button.
        main->button(QStringLiteral("Copiaseguranca"))->trigger();
        QCOMPARE(main->statusText(), QStringLiteral("PREFEITURA"));

        // Items and amendments go before their worksheet, the order in which the rows depend on
        // each other.
        state().db().execute(u"DELETE FROM Itens WHERE CodigoPlanilha = 1");
        state().db().execute(u"DELETE FROM Apostilas WHERE CodigoPlanilha = 1");
        state().db().execute(u"DELETE FROM Planilhas WHERE CodigoPlanilha = 1");

        m_services.messages.expect(Notice);
        m_services.messages.expect(Success);
        const QString backup = file(QStringLiteral("Rur.Bkp"));
        test::inModal([this, backup](QWidget *w) {
            QCOMPARE(w->objectName(), QStringLiteral("frmRestaurarCopiaSeguranca"));
            restore(w, backup);
        });
        QVERIFY(openWindow(QStringLiteral("frmRestaurarCopiaSeguranca"), main.get()));
        // A completed restore clears the status text, as it clears the body.
        QCOMPARE(main->statusText(), QString());
        // The next activation asks for the body again.
        QString asked;
        test::inModal([&asked](QWidget *w) {
            asked = w->objectName();
            auto *list = w->findChild<QListWidget *>(QStringLiteral("LstOrgao"));
            list->setCurrentRow(0);
            QTest::keyClick(list, Qt::Key_Return);
        });
        main->MDIForm_Activate();
        // The window asking for the body is the body picker.
        QCOMPARE(asked, QStringLiteral("FrmOrgaoAbrir"));
        QCOMPARE(state().CodigoOrgaoAtual, B1);
        QCOMPARE(contents(state().db(), B1), strs({"1|2010||||1", "9|2011|VIGIA|||1"}));
        // The amendment removed with worksheet 1 is back.
        QCOMPARE(count(state().db(), QStringLiteral("Apostilas")), 1);

        {
            QFile text(file(QStringLiteral("rur1.bkp")));
            QVERIFY(text.open(QIODevice::WriteOnly));
            // A text file under a backup's name, chosen through the main window.
            text.write("nomes e datas\n");
        }
        m_services.messages.expect(Notice);
        m_services.messages.expect(WrongKind);
        const QString fake = file(QStringLiteral("rur1.bkp"));
        test::inModal([this, fake](QWidget *w) {
            restore(w, fake);
            // The refused file leaves the restore window open; Cancel closes it so the menu
            // command returns.
            QVERIFY(w->isVisible());
            click(w, "CmdCancelar");
        });
        main->entry(QStringLiteral("MnuRestaurar"))->trigger();
        // The refusal changed neither the body, the status text nor the working data.
        QCOMPARE(state().CodigoOrgaoAtual, B1);
        QCOMPARE(main->statusText(), QStringLiteral("PREFEITURA"));
        QCOMPARE(contents(state().db(), B1), strs({"1|2010||||1", "9|2011|VIGIA|||1"}));
    }
};

QTEST_MAIN(TestRestoreWindow)
#include "tst_restorewindow.moc"
