#include "common/failuretext.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "layoutlines.h"
#include "reader.h"
#include "scripted.h"
#include "toolfixture.h"
#include "tools/core/importpass.h"
#include "tools/core/layoutfile.h"
#include "tools/core/restoremerge.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

using namespace velkor;
using namespace Qt::StringLiterals;

namespace {

QString lockCause(const QString &file)
{
    return causeOf(DbError(err::Locked, QString()), file);
}

}  // namespace

// Another program on the working file while a command writes much of it.
class TestWorkingFileLocks : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    std::unique_ptr<test::TempProgramFolder> m_folder;

    QString working() const { return m_folder->path(u"rur.mdb"_s); }
    QString source() const { return m_folder->path(u"rur_fonte.bkp"_s); }

    // A restore source of `sheets` worksheets of `items` items each, every item with an amendment
    // date.
    void writeSource(int sheets, int items)
    {
        auto db = toolfix::makeFile(source());
        Transaction t(*db);
        toolfix::body(*db, test::Body, u"PREFEITURA"_s);
        for (int s = 1; s <= sheets; ++s) {
            toolfix::sheet(*db, test::Body, s, u"1"_s, QString::number(1700 + s), {}, {}, u"restaurada"_s);
            for (int i = 1; i <= items; ++i)
                toolfix::item(*db, test::Body, s, i, u"PESSOA RESTAURADA NUMERO %1"_s.arg(i), u"2011-01-01"_s);
        }
        t.commit();
    }

    // A layout file of one retirement worksheet with `items` items.
    static LayoutFile layout(int items)
    {
        QStringList lines{test::benefitHeader(u'1', u"2019"_s)};
        for (int i = 1; i <= items; ++i) {
            lines << test::layoutLine(u"12"_s, {{3, u"PESSOA IMPORTADA NUMERO %1"_s.arg(i)}, {63, test::Pis1},
                                                {74, u"10/10/2010"_s}});
        }
        return LayoutFile::fromBytes(test::layoutBytes(lines));
    }

    // The working file, open, with the body the commands write to.
    void prepare()
    {
        m_folder = std::make_unique<test::TempProgramFolder>(false, true);
        m_folder->openState();
        toolfix::body(state().db(), test::Body, u"PREFEITURA"_s);
    }

private slots:
    void cleanup()
    {
        Finalizar();
        m_folder.reset();
        test::verifyFinished(m_services);
    }

    // Another program holds a read transaction (a database browser, the `sqlcipher` shell inside
    // BEGIN; SELECT …) while a command writes more than the page cache holds. The command is
    // refused with the lock message at once, not after waiting on the reader for every page, and
    // writes nothing; once the reader is gone, it goes through.
    void longWriteUnderAReaderIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("restore") << u"restore"_s;
        QTest::newRow("import") << u"import"_s;
    }

    void longWriteUnderAReaderIsRefusedAtOnce()
    {
        QFETCH(QString, command);
        prepare();
        // Many statements, each of which would wait on the reader when it spills.
        const int items = 1500;
        const LayoutFile file = layout(items);
        if (command == u"restore")
            writeSource(300, items / 300);
        // A small cache stands for a large change: the work has to spill pages to the file.
        const int cachePages = 20;
        const QString shrink = u"PRAGMA cache_size = %1"_s.arg(cachePages);
        auto pages = [this] { return Database::open(working())->query(u"PRAGMA page_count").first().at(0).toInt(); };
        auto runCommand = [&] {
            state().db().executeScript(shrink);
            if (command == u"restore") {
                const MergeResult r = p1000_Restaurar(source(), {});
                return r.outcome == MergeOutcome::Completed ? QString() : r.message.text;
            }
            const ImportOutcome o = LayoutImporter(state().db(), test::Body).run(file);
            return o.ok ? QString() : o.message;
        };
        const QStringList before = toolfix::allRows(*Database::open(working()));
        const int pagesBefore = pages();
        {
            test::HeldReader reader(working());
            QElapsedTimer clock;
            clock.start();
            const QString refused = runCommand();
            QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
            const QString cause = u"3260 - "_s + lockCause(working());
            const QString told = command == u"restore" ? QString(u"Erro: "_s + cause + u"\nNenhuma informação foi restaurada."_s)
                                                       : QString(cause + u" Nada foi importado."_s);
            QCOMPARE(refused, told);
            QVERIFY(test::engineInAutocommit(state().db()));
        }
        QCOMPARE(toolfix::allRows(*Database::open(working())), before);

        QCOMPARE(runCommand(), QString());
        QCOMPARE(toolfix::count(*Database::open(working()), u"Itens"_s), items);
        QVERIFY2(pages() - pagesBefore > cachePages, "the change fits in the cache: nothing was spilled");
    }
};

QTEST_GUILESS_MAIN(TestWorkingFileLocks)

#include "tst_workingfilelocks.moc"
