#include "common/dbcopy.h"
#include "common/schema.h"
#include "restorefixture.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>

using namespace velkor;
using namespace toolfix;

// The chosen file and the work files: a damaged or unreadable source is refused naming it, a
// failure anywhere leaves the working file as it was, and the work copy is only the database.
class TestRestoreSource : public QObject, protected RestoreFixture {
    Q_OBJECT

private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    // A source is read whole before anything is written: one whose item index lost entries
    // (every page sound, quick_check ok) or whose worksheets' page is torn is refused as damaged,
    // named as chosen, and the working file stays as it was; the same source undamaged restores
    // every row.
    void damagedSourceIsRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("item index lacks entries") << "index";
        QTest::newRow("torn copy") << "torn";
        QTest::newRow("undamaged") << "";
    }

    void damagedSourceIsRefused()
    {
        QFETCH(QString, damage);
        build(target(), QStringLiteral("local"));
        auto write = [this] {
            auto s = makeFile(source());
            Transaction tx(*s);
            body(*s, B1, QStringLiteral("PREFEITURA"));
            for (int code = 1; code <= 3; ++code) {
                sheet(*s, B1, code, QStringLiteral("1"), QString::number(2013 + code), {}, {}, QStringLiteral("fonte"));
                for (int i = 1; i <= 40; ++i)
                    item(*s, B1, code, i, QStringLiteral("PESSOA %1").arg(i), QStringLiteral("2011-01-01"));
            }
            tx.commit();
        };
        write();
        if (damage == u"index") {
            loseItemIndexEntries(source(), QStringLiteral("CodigoItem <= 20"));
            auto s = Database::open(source());
            QCOMPARE(s->query(u"PRAGMA quick_check").first().at(0).toString(), QStringLiteral("ok"));
            QVERIFY(s->integrityCheck().contains(QStringLiteral("missing from index sqlite_autoindex_Itens_1")));
        } else if (damage == u"torn") {
            QVERIFY(tearWorksheets(source()));
        }
        const QStringList before = allRows(target());
        const QByteArray file = test::fileHash(m_folder->path(QStringLiteral("rur.mdb")));
        const MergeResult r = merge();
        if (damage.isEmpty()) {
            QCOMPARE(r.outcome, MergeOutcome::Completed);
            QStringList items;
            for (int i = 1; i <= 40; ++i)
                items << QString::number(i);
            QStringList sheets;
            for (const char *exercise : {"2014", "2015", "2016"})
                sheets << QStringLiteral("1|%1|||fonte|").arg(QLatin1String(exercise)) + items.join(u',');
            // The local worksheet of 2016 was replaced.
            QCOMPARE(contents(target(), B1), sheets);
            QCOMPARE(count(target(), QStringLiteral("Itens")), 120);
            QCOMPARE(count(target(), QStringLiteral("Apostilas")), 120);
        } else {
            QCOMPARE(r.message.text, QStringLiteral("Erro: 3049 - O arquivo \"") + QDir::toNativeSeparators(source())
                                         + QStringLiteral("\" está danificado.\nNenhuma informação foi restaurada; o "
                                                          "banco de dados rur.mdb não foi alterado."));
            QCOMPARE(r.message.icon, Icon::None);
            QCOMPARE(r.message.title, QString());
            QCOMPARE(r.outcome, MergeOutcome::Refused);
            QCOMPARE(allRows(target()), before);
            QCOMPARE(test::fileHash(m_folder->path(QStringLiteral("rur.mdb"))), file);
            QCOMPARE(workFilesLeft(), QStringList());
            // The program goes on: the next restore, of a sound file, runs as ever.
            write();
            QCOMPARE(merge().outcome, MergeOutcome::Completed);
            QCOMPARE(count(target(), QStringLiteral("Itens")), 120);
        }
        QCOMPARE(workFilesLeft(), QStringList());
    }

    // Another program takes the working file as the restore opens it again after the compaction:
    // the rows are in and the file compacted, and the message says so, naming rur.mdb.
    void reopenRefusedAfterTheCompaction()
    {
        build(target(), QStringLiteral("local"));
        {
            auto s = makeFile(source());
            build(*s, QStringLiteral("own backup"));
        }
        std::unique_ptr<Database> other;
        MergeHooks hooks;
        hooks.step = [&](const QString &step) {
            if (step != u"Abrindo o banco de dados…")
                return;
            other = Database::open(m_folder->path(QStringLiteral("rur.mdb")));
            other->executeScript(u"BEGIN EXCLUSIVE;");
        };
        const MergeResult r = merge(hooks);
        QVERIFY(other);
        other->executeScript(u"ROLLBACK;");
        QCOMPARE(r.outcome, MergeOutcome::Failed);
        QCOMPARE(r.message.text, QStringLiteral("Cópia de Segurança restaurada com sucesso!\n\nAs informações da cópia "
                                                "foram restauradas e o banco de dados foi compactado, mas não pôde ser "
                                                "aberto novamente em seguida: 3260 - O arquivo \"")
                                     + native(QStringLiteral("rur.mdb"))
                                     + QStringLiteral("\" está bloqueado por outro programa: feche esse programa e "
                                                      "tente novamente."));
        QCOMPARE(r.message.icon, Icon::Exclamation);
        QCOMPARE(workFilesLeft(), QStringList());
        // The rows are in the compacted file.
        QCOMPARE(other->query(u"PRAGMA freelist_count").first().at(0).toInt(), 0);
        QCOMPARE(contents(*other, B1).size(), 5);
        QCOMPARE(other->integrityCheck(), QStringLiteral("ok"));
    }

    // A step that fails mid-merge, refused by the file or by a full disk, undoes the whole
    // merge: the four tables are as they were, and one message tells why.
    void failureMidMergeChangesNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("copy refused") << "BEFORE INSERT ON Itens WHEN NEW.Nome = 'FALHA'"
                                      << "Falha ao incluir Planilha na Restauração.\n3022 - O banco de dados recusou "
                                         "um registro: falha";
        QTest::newRow("deletion refused") << "BEFORE DELETE ON Itens WHEN OLD.Nome = 'ANTIGA'"
                                          << "Falha ao deletar Planilha na Restauração.\n3022 - O banco de dados "
                                             "recusou um registro: falha";
        QTest::newRow("disk full") << "full"
                                   << "Falha ao incluir Planilha na Restauração.\n3026 - Não há espaço no disco "
                                      "para gravar o arquivo \"rur.mdb\": libere espaço no disco e tente novamente.";
    }

    void failureMidMergeChangesNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        Database &t = target();
        body(t, B1, QStringLiteral("PREFEITURA"));
        sheet(t, B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
        item(t, B1, 1, 1, QStringLiteral("ANTIGA"), QStringLiteral("2010-01-01"));
        item(t, B1, 1, 2, QStringLiteral("ANTIGA"));
        sheet(t, B1, 2, QStringLiteral("9"), QStringLiteral("2011"), QStringLiteral("VIGIA"));
        {
            auto s = makeFile(source());
            Transaction tx(*s);
            body(*s, B1, QStringLiteral("PREFEITURA"));
            sheet(*s, B1, 1, QStringLiteral("5"), QStringLiteral("2009"));
            item(*s, B1, 1, 1);
            sheet(*s, B1, 2, QStringLiteral("1"), QStringLiteral("2010"));
            item(*s, B1, 2, 1, QStringLiteral("FALHA"));
            sheet(*s, B1, 3, QStringLiteral("3"), QStringLiteral("2012"));
            // Enough text that a worksheet no longer fits in a file held to its size.
            for (int i = 1; i <= 200; ++i)
                item(*s, B1, 3, i, QString(200, QChar(u'A' + i % 26)));
            tx.commit();
        }
        if (fault == u"full") {
            const qint64 pages = t.query(u"PRAGMA page_count").first().at(0).toLongLong();
            t.executeScript(QString(QStringLiteral("PRAGMA max_page_count = ") + QString::number(pages + 4)));
            message.replace(QStringLiteral("rur.mdb"), native(QStringLiteral("rur.mdb")));
        } else {
            t.executeScript(QString(QStringLiteral("CREATE TRIGGER falha ") + fault
                                    + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'falha'); END;")));
        }
        const QStringList before = allRows(t);
        const MergeResult r = merge();
        QCOMPARE(r.outcome, MergeOutcome::Failed);
        QCOMPARE(r.message.text, message + u'\n' + Nothing);
        QCOMPARE(r.message.title, QDir::toNativeSeparators(m_folder->root()));
        QCOMPARE(r.message.icon, Icon::Critical);
        // The working database is still open, usable and as it was.
        QVERIFY(state().BancoDados && state().BancoDados->isOpen());
        QVERIFY(!target().transactionLost());
        QCOMPARE(allRows(target()), before);
        QCOMPARE(workFilesLeft(), QStringList());
    }

    void failedPlaceholderUndoesTheWholeMerge()
    {
        Database &t = target();
        body(t, B1, QStringLiteral("PREFEITURA"));
        sheet(t, B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
        t.executeScript(u"CREATE TRIGGER falha BEFORE INSERT ON Itens WHEN NEW.Nome = '' "
                        u"BEGIN SELECT RAISE(ABORT, 'falha'); END;");
        {
            auto s = makeFile(source());
            body(*s, B1, QStringLiteral("PREFEITURA"));
            sheet(*s, B1, 1, QStringLiteral("1"), QStringLiteral("2010"), {}, {}, QStringLiteral("nova"));
            sheet(*s, B1, 2, QStringLiteral("9"), QStringLiteral("2015"), QString::fromUtf16(DeclaracaoSemBaixa));
        }
        const MergeResult r = merge();
        QCOMPARE(r.outcome, MergeOutcome::Ended);
        QCOMPARE(r.message.text, QStringLiteral("Falha ao verificar registro de Baixa. O sistema será finalizado."));
        QCOMPARE(sheets(target(), B1), strs({"1|1|2010||||"}));
        QCOMPARE(workFilesLeft(), QStringList());
    }

    // A source that cannot be read is named as the user chose it, not by its work copy.
    void unreadableSourceIsNamedAsChosen_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("cause");
        QTest::newRow("another password") << "password" << "3031 - Senha inválida para o arquivo \"%1\".";
        QTest::newRow("held by another program")
            << "lock" << "3260 - O arquivo \"%1\" está bloqueado por outro programa: feche esse programa e tente novamente.";
    }

    void unreadableSourceIsNamedAsChosen()
    {
        QFETCH(QString, fault);
        QFETCH(QString, cause);
        std::unique_ptr<Database> other;
        if (fault == u"password") {
            auto s = Database::openWithKey(source(), QByteArrayLiteral("outra senha"), Database::OpenMode::Create);
            createSchema(*s);
        } else {
            other = makeFile(source());
            build(*other, QStringLiteral("own backup"));
            other->executeScript(u"BEGIN EXCLUSIVE; DELETE FROM Apostilas;");
        }
        const QByteArray before = test::fileHash(m_folder->path(QStringLiteral("rur.mdb")));
        const MergeResult r = merge();
        QCOMPARE(r.outcome, MergeOutcome::Failed);
        QCOMPARE(r.message.text,
                 QStringLiteral("Erro: ") + cause.arg(QDir::toNativeSeparators(source())) + u'\n' + Nothing);
        QCOMPARE(r.message.icon, Icon::None);
        QCOMPARE(test::fileHash(m_folder->path(QStringLiteral("rur.mdb"))), before);
        QCOMPARE(workFilesLeft(), QStringList());
    }

    // A folder where a work file must go stops the restore before it writes anything.
    void folderInTheWay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("work copy") << "rur_restaurar.mdb";
        QTest::newRow("compacted copy") << "vkrx.mdb";
    }

    void folderInTheWay()
    {
        QFETCH(QString, name);
        build(target(), QStringLiteral("local"));
        {
            auto s = makeFile(source());
            build(*s, QStringLiteral("own backup"));
        }
        QVERIFY(QDir(m_folder->root()).mkdir(name));
        const QStringList before = allRows(target());
        const MergeResult r = merge();
        QCOMPARE(r.outcome, MergeOutcome::Failed);
        QCOMPARE(r.message.text, QStringLiteral("Erro: 75 - Há uma pasta com o nome ") + native(name)
                                     + QStringLiteral(" no lugar de um arquivo de trabalho da restauração; remova-a "
                                                      "ou mude o seu nome e tente novamente.\n")
                                     + Nothing);
        QCOMPARE(allRows(target()), before);
        QVERIFY(QFileInfo(m_folder->path(name)).isDir());
    }

    // The work copy takes the database's own pages only: a backup followed by 2 GiB of zeros
    // is copied at its own size, and restores as the backup alone.
    void workCopyHoldsOnlyTheDatabasesPages()
    {
        {
            auto s = makeFile(source());
            build(*s, QStringLiteral("own backup"));
        }
        const qint64 size = QFileInfo(source()).size();
        {
            QFile f(source());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(size + (qint64(2) << 30)));  // a hole: no disk is used for it
        }
        const QString copy = m_folder->path(QString::fromUtf16(RestoreCopyName));
        makeWorkCopy(source(), copy);
        QCOMPARE(QFileInfo(copy).size(), size);
        QFile::remove(copy);
        QCOMPARE(merge().outcome, MergeOutcome::Completed);
        QCOMPARE(contents(target(), B1).size(), 4);
    }

    // Another program writes the chosen file between the copies of its companions and of its
    // main file: a commit of T2 (new items and a change of the worksheet) with its checkpoint, a
    // writer whose journal begins (its changes spilled into the main file), a hot journal undone
    // before T2's commit. The restore brings one state the file's readers saw, T1 or T2 whole,
    // or is refused naming the file; never a mix of the two, nor damage the file does not have.
    void writerBetweenTheCopiesGivesOneState_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<int>("added");  // T2's new items
        QTest::newRow("WAL: a commit and its checkpoint") << "wal" << 3;
        QTest::newRow("WAL: a commit at every copy") << "wal always" << 3;
        QTest::newRow("a writer's journal begins") << "journal begins" << 300;
        QTest::newRow("a hot journal undone, then a commit") << "journal ends" << 300;
    }

    void writerBetweenTheCopiesGivesOneState()
    {
        QFETCH(QString, writer);
        QFETCH(int, added);
        build(target(), QStringLiteral("local"));
        {
            auto s = makeFile(source());
            body(*s, B1, QStringLiteral("PREFEITURA"));
            sheet(*s, B1, 1, QStringLiteral("1"), QStringLiteral("2016"), {}, {}, QStringLiteral("T0"));
            for (int i = 1; i <= 5; ++i)
                item(*s, B1, 1, i);
        }
        int commits = 0;
        // T2, over T1; each later commit adds its items and names the worksheet after itself.
        auto commit = [&](Database &db, bool end) {
            ++commits;
            db.executeScript(u"BEGIN;");
            db.execute(u"UPDATE Planilhas SET Elaborador = ?", {QStringLiteral("T%1").arg(commits + 1)});
            for (int i = 1; i <= added; ++i)
                item(db, B1, 1, 5 + (commits - 1) * added + i, QString(40, QChar(u'A' + i % 26)));
            if (end)
                db.executeScript(u"COMMIT;");
        };
        auto stateAfter = [&](int last) {
            QStringList items;
            for (int i = 1; i <= 5 + (last - 1) * added; ++i)
                items << QString::number(i);
            return QStringList{QStringLiteral("1|2016|||T%1|").arg(last) + items.join(u',')};
        };
        auto w = Database::open(source());
        if (writer.startsWith(u"wal")) {
            // T1 waits in the -wal; T2's checkpoint brings both into the main file.
            QCOMPARE(w->query(u"PRAGMA journal_mode = WAL").first().at(0).toString(), QStringLiteral("wal"));
            w->executeScript(u"PRAGMA wal_autocheckpoint = 0;");
        } else if (writer == u"journal begins") {
            // T2 outgrows the page cache: its pages go into the main file before its commit.
            w->executeScript(u"PRAGMA cache_size = 10;");
        }
        w->execute(u"UPDATE Planilhas SET Elaborador = 'T1'");
        if (writer.startsWith(u"wal")) {
            QVERIFY(QFileInfo(source() + QStringLiteral("-wal")).size() > 0);
        } else if (writer == u"journal ends") {
            // What a writer killed with its changes spilled leaves: a journal that every reader
            // undoes first, as the next writer does.
            const QString dead = m_folder->path(QStringLiteral("rur_interrompido.bkp"));
            w->executeScript(u"PRAGMA cache_size = 10; BEGIN; UPDATE Planilhas SET Elaborador = 'morto';");
            for (int i = 1; i <= 200; ++i)
                test::addAmendment(*w, B1, 1, i, QString(900, QChar(u'0' + i % 10)));
            for (const QString &suffix : {QString(), QStringLiteral("-journal")})
                QVERIFY(QFile::copy(source() + suffix, dead + suffix));
            w->executeScript(u"ROLLBACK;");
            w.reset();
            for (const QString &suffix : {QString(), QStringLiteral("-journal")}) {
                QFile::remove(source() + suffix);
                QVERIFY(QFile::rename(dead + suffix, source() + suffix));
            }
        }
        int copies = 0;
        setCopyWatch([&](CopyStep step, const QString &) {
            if (step != CopyStep::Companions || (++copies > 1 && writer != u"wal always"))
                return;
            if (writer.startsWith(u"wal")) {
                commit(*w, true);
                w->query(u"PRAGMA wal_checkpoint(FULL)");
            } else if (writer == u"journal ends") {
                w = Database::open(source());
                QVERIFY(!QFileInfo::exists(source() + QStringLiteral("-journal")));
                commit(*w, true);
            } else {
                commit(*w, false);
                QVERIFY(QFileInfo::exists(source() + QStringLiteral("-journal")));
            }
        });
        const MergeResult r = merge();
        setCopyWatch({});
        if (writer == u"journal begins")
            w->executeScript(u"ROLLBACK;");
        w.reset();
        QVERIFY(copies > 0);
        if (writer == u"wal always") {
            QCOMPARE(r.outcome, MergeOutcome::Failed);
            QCOMPARE(r.message.text, QStringLiteral("Erro: 75 - O arquivo \"") + QDir::toNativeSeparators(source())
                                         + QStringLiteral("\" foi alterado por outro programa enquanto era copiado: "
                                                          "feche esse programa e tente novamente.\n")
                                         + Nothing);
            QCOMPARE(contents(target(), B1), strs({"1|2016|||local|1"}));
        } else {
            QVERIFY2(r.outcome == MergeOutcome::Completed, qPrintable(r.message.text));
            // Which one depends on when the copy was made; any row of the other is a mix.
            const QStringList restored = contents(target(), B1);
            QVERIFY2(restored == stateAfter(1) || restored == stateAfter(2), qPrintable(restored.join(u'\n')));
        }
        QCOMPARE(workFilesLeft(), QStringList());
    }

    // The work copy takes the database's own pages, not what follows them in the chosen file:
    // written zeros or other bytes (a medium's padding), past pages the -wal adds, past a schema
    // that lies further in than the first bytes read.
    void trailingBytesAreNotCopied_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<char>("trailing");
        QTest::newRow("zeros") << "own backup" << '\0';
        QTest::newRow("written bytes") << "own backup" << 'v';
        QTest::newRow("WAL adding pages") << "wal" << 'v';
        QTest::newRow("schema further in") << "schema" << 'v';
    }

    void trailingBytesAreNotCopied()
    {
        QFETCH(QString, shape);
        QFETCH(char, trailing);
        build(target(), QStringLiteral("local"));
        QStringList expected = strs({"1|2016|||local|1", "8|2016|VIGIA|01|bkp|1", "8|2016|VIGIA|02|bkp|1",
                                     "9|2016|PROFESSOR|01|bkp|1", "9|2016|PROFESSOR|02|bkp|1"});
        {
            auto s = makeFile(source());
            build(*s, QStringLiteral("own backup"));
            // Enough rows that the file is larger than its first bytes read apart.
            sheet(*s, B1, 5, QStringLiteral("1"), QStringLiteral("2015"), {}, {}, QStringLiteral("grande"));
            items(*s, B1, 5, 600);
            if (shape == u"schema") {
                // Tables added after the rows: their entries in the schema go to pages at the end.
                for (int t = 1; t <= 40; ++t)
                    s->executeScript(QStringLiteral("CREATE TABLE Extra%1 (%2 TEXT);").arg(t).arg(QString(300, QChar(u'c'))));
            }
        }
        QStringList big;
        for (int i = 1; i <= 600; ++i)
            big << QString::number(i);
        expected << QStringLiteral("1|2015|||grande|") + big.join(u',');
        qint64 pages = QFileInfo(source()).size();
        if (shape == u"wal") {
            // What a writer killed without a checkpoint leaves: its pages past the main file's
            // are in the -wal.
            const QString written = m_folder->path(QStringLiteral("rur_escrito.bkp"));
            QVERIFY(QFile::rename(source(), written));
            auto w = Database::open(written);
            QCOMPARE(w->query(u"PRAGMA journal_mode = WAL").first().at(0).toString(), QStringLiteral("wal"));
            w->executeScript(u"PRAGMA wal_autocheckpoint = 0;");
            pages = QFileInfo(written).size();
            sheet(*w, B1, 6, QStringLiteral("1"), QStringLiteral("2014"), {}, {}, QStringLiteral("wal"));
            items(*w, B1, 6, 400);
            for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QVERIFY(QFile::copy(written + suffix, source() + suffix));
            w.reset();
            QCOMPARE(QFileInfo(source()).size(), pages);
            QStringList walItems;
            for (int i = 1; i <= 400; ++i)
                walItems << QString::number(i);
            expected << QStringLiteral("1|2014|||wal|") + walItems.join(u',');
        }
        expected.sort();
        constexpr qint64 Trailing = 4 << 20;
        {
            QFile f(source());
            QVERIFY(f.open(QIODevice::Append));
            QCOMPARE(f.write(QByteArray(Trailing, trailing)), Trailing);
        }
        qint64 copied = -1;
        qint64 taken = -1;
        setCopyWatch([&](CopyStep step, const QString &copy) {
            if (step != CopyStep::MainFile)
                return;
            copied = QFileInfo(copy).size();
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(copy).constData(), &st), 0);
            taken = qint64(st.st_blocks) * 512;
        });
        const MergeResult r = merge();
        setCopyWatch({});
        QCOMPARE(copied, pages);
        QVERIFY2(taken < Trailing / 2, qPrintable(QString::number(taken)));
        QCOMPARE(r.outcome, MergeOutcome::Completed);
        QCOMPARE(contents(target(), B1), expected);
        QCOMPARE(workFilesLeft(), QStringList());
    }

    void filesInUse_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("inUse");
        QTest::newRow("working file") << "rur.mdb" << false << true;
        QTest::newRow("other case") << "RUR.MDB" << false << true;
        QTest::newRow("link to it") << "rur_link.bkp" << true << true;
        QTest::newRow("work copy") << "rur_restaurar.mdb" << false << true;
        QTest::newRow("probe copy") << "ver_rur.mdb" << false << true;
        QTest::newRow("compacted copy") << "vkrx.mdb" << false << true;
        QTest::newRow("upgrade files") << "rur_novo.mdb" << false << true;
        QTest::newRow("backup") << "Rur.Bkp" << false << false;
        QTest::newRow("delivery file") << "RevEzeda.VRD" << false << false;
    }

    void filesInUse()
    {
        QFETCH(QString, name);
        QFETCH(bool, link);
        QFETCH(bool, inUse);
        const QString path = m_folder->path(name);
        if (link)
            QVERIFY(QFile::link(m_folder->path(QStringLiteral("rur.mdb")), path));
        QCOMPARE(isFileInUse(path), inUse);
        // The same file reached through another spelling of its folder.
        QCOMPARE(isFileInUse(m_folder->root() + QStringLiteral("/./") + name), inUse);
    }};

QTEST_MAIN(TestRestoreSource)
#include "tst_restoresource.moc"
