#include "common/database.h"
#include "common/failuretext.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "damagedfiles.h"
#include "scripted.h"
#include "toolfixture.h"
#include "tools/core/maintenance.h"
#include "tools/core/restoremerge.h"
#include "tools/frmRestaurarCopiaSeguranca.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cerrno>

using namespace velkor;
using namespace toolfix;
using namespace Qt::StringLiterals;

// The restore of a working file found damaged: by the restore's own check, where nothing else saw
// it, or before; what it tells before the copy, and after it when the new file cannot take the
// working name.
class TestRestoreDamaged : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    std::unique_ptr<test::TempProgramFolder> m_folder;

    QString file(const QString &name) const { return m_folder->path(name); }
    QString rur() const { return file(u"rur.mdb"_s); }
    QString backup() const { return file(u"Rur.Bkp"_s); }
    // What the engine may keep beside the working file, here a journal that is not hot: the
    // engine leaves it alone, so it stays wherever the program puts it.
    QString journal() const { return rur() + u"-journal"_s; }
    static QByteArray journalBytes() { return QByteArray(512, '\0') + "velkor"; }
    static QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The program's files in its folder, work files and kept copies included.
    QStringList databases() const
    {
        QStringList found = QDir(m_folder->root()).entryList({u"*.mdb*"_s, u"*.tmp"_s, u"*.part"_s}, QDir::Files);
        found.sort();
        return found;
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<test::TempProgramFolder>(false, true);
        m_folder->openState();
        Database &db = state().db();
        body(db, test::Body, u"PREFEITURA"_s);
        sheet(db, test::Body, 1, u"1"_s, u"2016"_s);
        item(db, test::Body, 1, 1);
        writeGoodBackup(backup());
    }
    void cleanup()
    {
        setReplaceFault({});
        Finalizar();
        test::verifyFinished(m_services);
        m_folder.reset();
    }

    // A damage the start-up's probe does not see, met by the restore's own check before anything
    // is written: it is told, nothing is restored, and the file is as it was. The restore, run
    // again, says what it will do and makes a new working file with the backup's rows, the damaged
    // one kept byte for byte.
    void damageTheStartDoesNotSeeIsRestoredIntoANewFile_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("a later leaf of Itens torn") << "leaf";
        QTest::newRow("two indexes of Itens exchange their roots") << "roots";
    }

    void damageTheStartDoesNotSeeIsRestoredIntoANewFile()
    {
        QFETCH(QString, damage);
        pageSizedRows(state().db(), u"Itens"_s, 60);
        Finalizar();
        if (damage == u"leaf")
            QVERIFY(tearALaterLeaf(rur(), u"Itens"_s));
        else
            QVERIFY(exchangeItemIndexRoots(rur()));
        openWorkingDatabase();
        const QByteArray damaged = test::fileHash(rur());

        frmRestaurarCopiaSeguranca w;
        m_services.messages.expect(RestoreNotice);
        w.Form_Load();
        w.show();
        m_services.messages.expect(u"Erro: 3049 - O arquivo \""_s + QDir::toNativeSeparators(rur())
                                   + u"\" está danificado.\nNenhuma informação foi restaurada. Com o banco de dados "
                                     u"danificado, a restauração cria um novo banco de dados somente com as informações "
                                     u"da cópia: pressione Restaurar novamente para fazê-lo. Até lá, os demais comandos "
                                     u"ficam indisponíveis."_s);
        restoreChosen(m_services, &w, backup());
        QVERIFY(w.isVisible());
        QVERIFY(state().BancoDanificado);
        QCOMPARE(test::fileHash(rur()), damaged);

        m_services.messages.expect(damagedRestoreNotice(rur(), file(u"rur_danificado.mdb"_s)))
            .withButtons(Buttons::OkCancel);
        m_services.messages.expect(restoredIntoANewFile(file(u"rur_danificado.mdb"_s)));
        test::click(&w, "CmdRestaura");
        QVERIFY(!w.isVisible());
        QVERIFY(!state().BancoDanificado);
        Database &db = state().db();
        QCOMPARE(db.integrityCheck(), u"ok"_s);
        QCOMPARE(contents(db, test::Body), GoodBackupContents);
        QCOMPARE(count(db, u"Apostilas"_s), 1);
        QCOMPARE(test::fileHash(file(u"rur_danificado.mdb"_s)), damaged);
        QCOMPARE(databases(), strs({"Duv5.0.mdb", "rur.mdb", "rur_danificado.mdb"}));
    }

    // The compaction reads every page of the working file: a torn one is told in the program's
    // words, naming the file, not as the engine's English text, and puts the program in the
    // damaged state; the file stays as it was.
    void compactionOfADamagedFileNamesIt()
    {
        pageSizedRows(state().db(), u"Itens"_s, 60);
        Finalizar();
        QVERIFY(tearALaterLeaf(rur(), u"Itens"_s));
        const QByteArray damaged = test::fileHash(rur());
        try {
            compactWorkingFile({}, {}, CompactionCheck::CopyOnly);
            QFAIL("a damaged file was compacted");
        } catch (const DbError &e) {
            QCOMPARE(u"%1 - %2"_s.arg(e.code()).arg(e.description()),
                     u"3049 - O arquivo \""_s + QDir::toNativeSeparators(rur()) + u"\" está danificado."_s);
        }
        QVERIFY(state().BancoDanificado);
        QCOMPARE(test::fileHash(rur()), damaged);
        QCOMPARE(databases(), strs({"Duv5.0.mdb", "rur.mdb"}));
    }

    // A damage that appears after the merge, met by the compaction: the rows went into a file
    // now damaged, and the restore does not call them restored; the program is in the damaged
    // state.
    void damageMetByTheCompactionIsNotCalledRestored()
    {
        pageSizedRows(state().db(), u"Itens"_s, 60);
        MergeHooks hooks;
        bool torn = false;
        hooks.step = [&](const QString &step) {
            if (step == u"Compactando…"_s && !torn) {
                Finalizar();
                torn = tearALaterLeaf(rur(), u"Itens"_s);
            }
        };
        const MergeResult r = p1000_Restaurar(backup(), hooks);
        QVERIFY(torn);
        QCOMPARE(r.outcome, MergeOutcome::Failed);
        QCOMPARE(r.message.text, u"Erro: 3049 - O arquivo \""_s + QDir::toNativeSeparators(rur())
                                     + u"\" está danificado.\nAs informações da cópia foram gravadas em um banco de dados "
                                       u"danificado e não podem ser consideradas restauradas."_s);
        QVERIFY(state().BancoDanificado);
    }

    // In the damaged state, when the new working file cannot take the working name (no room at
    // the move, no room for the copy that keeps the damaged file where the folder takes no link,
    // another program holding the damaged file), the restore says that nothing was restored and
    // the damaged file is as it was; and so it is, with what the engine keeps beside it, and
    // nothing kept aside. Once the cause is gone, the damaged file goes aside with its companion.
    void replacementThatFailsChangesNothing_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("cause");
        QTest::newRow("no room at the move") << int(ReplaceStep::TakeName) << "75 - Não foi possível substituir ";
        QTest::newRow("no room for the copy where no link is made")
            << int(ReplaceStep::CopyAside) << "3026 - Não há espaço no disco para gravar na pasta ";
        QTest::newRow("another program holds the damaged file")
            << int(ReplaceStep::Hold) << "3260 - O arquivo \"%1\" está bloqueado";
    }

    void replacementThatFailsChangesNothing()
    {
        QFETCH(int, step);
        QFETCH(QString, cause);
        cause = cause.arg(QDir::toNativeSeparators(rur()));
        Finalizar();
        QVERIFY(test::damagePage(rur(), rootPage(rur(), u"Planilhas"_s)));
        {
            QFile j(journal());
            QVERIFY(j.open(QIODevice::WriteOnly));
            j.write(journalBytes());
        }
        // As the start-up leaves it: the damaged file told and closed.
        workingFileFoundDamaged();
        state().DanoPorAvisar = false;
        const QByteArray damaged = test::fileHash(rur());
        const QStringList before = databases();

        std::unique_ptr<Database> other;
        setReplaceFault([&](ReplaceStep at) {
            if (at != ReplaceStep(step) && !(at == ReplaceStep::Link && step == int(ReplaceStep::CopyAside)))
                return 0;
            if (at == ReplaceStep::Hold) {
                other = Database::open(rur());
                other->executeScript(u"BEGIN EXCLUSIVE;");
                return 0;
            }
            return at == ReplaceStep::Link ? EXDEV : ENOSPC;
        });
        {
            frmRestaurarCopiaSeguranca w;
            m_services.messages.expect(damagedRestoreNotice(rur(), file(u"rur_danificado.mdb"_s)));
            w.Form_Load();
            w.show();
            m_services.messages.expect(u"Erro: "_s + cause).startingWith();
            restoreChosen(m_services, &w, backup());
            QVERIFY(m_services.messages.shown.last().text.endsWith(
                u"\nNenhuma informação foi restaurada; o banco de dados danificado \""_s + QDir::toNativeSeparators(rur())
                + u"\" continua como estava."_s));
        }
        if (other)
            other->executeScript(u"ROLLBACK;");
        other.reset();
        setReplaceFault({});
        QCOMPARE(test::fileHash(rur()), damaged);
        QCOMPARE(bytesOf(journal()), journalBytes());
        QCOMPARE(databases(), before);
        QVERIFY(state().BancoDanificado);
        QVERIFY(!state().BancoDados || !state().BancoDados->isOpen());

        // The way out is still there; the journal goes aside with the damaged file, and the new
        // working file has none of it.
        frmRestaurarCopiaSeguranca again;
        m_services.messages.expect(damagedRestoreNotice(rur(), file(u"rur_danificado.mdb"_s)));
        again.Form_Load();
        again.show();
        m_services.messages.expect(restoredIntoANewFile(file(u"rur_danificado.mdb"_s)));
        restoreChosen(m_services, &again, backup());
        QCOMPARE(test::fileHash(file(u"rur_danificado.mdb"_s)), damaged);
        QCOMPARE(bytesOf(file(u"rur_danificado.mdb-journal"_s)), journalBytes());
        QVERIFY(!QFile::exists(journal()));
        QCOMPARE(contents(state().db(), test::Body), GoodBackupContents);
    }
};

QTEST_MAIN(TestRestoreDamaged)
#include "tst_restoredamaged.moc"
