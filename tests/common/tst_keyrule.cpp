// Post and number compare by one rule, without case or accents, wherever a worksheet is found
// by them: the header's duplicate check, the termination window, the import and the restore.
#include "fixtures.h"
#include "layoutlines.h"
#include "rows.h"
#include "scripted.h"
#include "toolfixture.h"

#include "common/state.h"
#include "tools/core/importpass.h"
#include "tools/core/layoutfile.h"
#include "tools/core/restoremerge.h"
#include "worksheets/core/terminationstore.h"
#include "worksheets/core/worksheetstore.h"

#include <QtTest>

using namespace velkor;
using namespace Qt::StringLiterals;

namespace {

const QString Post = QStringLiteral("AUXILIAR TÉCNICO");
const QString Number = QStringLiteral("01/2012-EDUCAÇÃO");
const QString Exercise = QStringLiteral("2012");

// The worksheets of the body and kind after the path has run.
qint64 worksheetCount(const QString &kind)
{
    // Counts every worksheet of the test body with the given kind, so the count also takes in the
    // one seeded by storeWorksheet; a result of 1 means the brought worksheet was matched to it,
    // and 2 means a second one was created.
    return test::count(u"SELECT count(*) FROM Planilhas WHERE CodigoOrgao = ? AND ModeloPlanilha = ?", {test::Body, kind});
}

// Seeds the one worksheet each row compares against, with code 1, the fixed exercise and post, and
// by default the accented upper-case number; passing a QVariant lets a row store a NULL or empty
// number instead.
void storeWorksheet(const QString &kind, const QVariant &number = Number)
{
    test::insertRow("Planilhas", {{"CodigoOrgao", test::Body}, {"CodigoPlanilha", 1}, {"ModeloPlanilha", kind},
                                  {"Exercicio", Exercise}, {"CargoFuncao", Post}, {"NumeroConcursoSelecao", number},
                                  {"Demissao", QStringLiteral("SIM")}});
}

}  // namespace

class TestKeyRule : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    // Recreated by init for every data row, so each restore row writes its backup into a fresh
    // folder.
    std::unique_ptr<test::SeededFolder> m_folder;

private slots:
    void init() { m_folder = std::make_unique<test::SeededFolder>(); }
    void cleanup()
    {
        // The folder is released before the scripted services are checked, so that check runs
        // after everything a row set up has been torn down.
        m_folder.reset();
        test::verifyFinished(m_services);
    }

    // (variant of the stored "AUXILIAR TÉCNICO" / "01/2012-EDUCAÇÃO") × (where it is compared).
    void oneKeyRuleEverywhere_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("post");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("same");
        const struct {
            const char *name;
            const char16_t *post;
            const char16_t *number;
            bool same;
        } variants[] = {
            {"as stored", u"AUXILIAR TÉCNICO", u"01/2012-EDUCAÇÃO", true},
            {"post without its accent", u"AUXILIAR TECNICO", u"01/2012-EDUCAÇÃO", true},
            {"post in small letters", u"auxiliar técnico", u"01/2012-EDUCAÇÃO", true},
            {"post in small letters without accent", u"Auxiliar Tecnico", u"01/2012-EDUCAÇÃO", true},
            {"number without cedilla and tilde", u"AUXILIAR TÉCNICO", u"01/2012-EDUCACAO", true},
            {"number in small letters", u"AUXILIAR TÉCNICO", u"01/2012-educação", true},
            {"another post", u"AUXILIAR TÉCNICA", u"01/2012-EDUCAÇÃO", false},
            {"another number", u"AUXILIAR TÉCNICO", u"02/2012-EDUCAÇÃO", false},
        };
        // Every path is crossed with all eight variants, giving 32 rows; for example "import:
        // another post" must give two worksheets.
        for (const char *path : {"header", "termination", "import", "restore"}) {
            for (const auto &v : variants) {
                QTest::addRow("%s: %s", path, v.name) << QString::fromLatin1(path) << QString::fromUtf16(v.post)
                                                      << QString::fromUtf16(v.number) << v.same;
            }
        }
    }

    // Each row seeds one worksheet, brings in the row's post and number through the row's path,
    // and checks whether both meet on that stored worksheet.
    void oneKeyRuleEverywhere()
    {
        QFETCH(QString, path);
        QFETCH(QString, post);
        QFETCH(QString, number);
        QFETCH(bool, same);
        // The header path creates nothing, so it checks the duplicate test's boolean directly
        // instead of counting worksheets.
        if (path == u"header") {
            storeWorksheet(QStringLiteral("7"));
            const QList<ColumnValue> keys{{QStringLiteral("Exercicio"), Exercise},
                                          {QStringLiteral("CargoFuncao"), post},
                                          {QStringLiteral("NumeroConcursoSelecao"), number}};
            QCOMPARE(worksheets::worksheetDuplicate(state().db(), test::Body, QStringLiteral("7"), keys), same);
            return;
        }
        // Restore rows use kind "7" and the termination and import rows use "9"; the seeded
        // worksheet and the brought one always share a kind, so only the post and number can keep
        // them apart.
        const QString kind = path == u"restore" ? QStringLiteral("7") : QStringLiteral("9");
        storeWorksheet(kind);
        bring(path, kind, post, number);
        // A failed QVERIFY2 or QCOMPARE inside bring returns only from bring, so this check keeps
        // the count from being compared after the path itself has failed.
        if (!QTest::currentTestFailed())
            QCOMPARE(worksheetCount(kind), same ? 1 : 2);
    }

    // A termination's NULL number (older files and imports store one) is the empty number it shows
    // as, for the termination window as for the import and the restore: a termination of the
    // same exercise and post without a number goes to that worksheet, one with a number does not.
    void aTerminationsNullNumberIsAnEmptyOne_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("incoming");
        QTest::addColumn<bool>("same");
        // A default QVariant is the NULL that older files store; it stays distinct from the empty
        // string on the next line.
        const QVariant null;
        const QVariant empty = QStringLiteral("");
        // Three paths with two rows each, plus one row below, make seven rows; the header path is
        // left out because its keys are plain strings.
        for (const char *path : {"termination", "import", "restore"}) {
            QTest::addRow("%s: NULL stored, none given", path) << QString::fromLatin1(path) << null << empty << true;
            QTest::addRow("%s: NULL stored, a number given", path)
                << QString::fromLatin1(path) << null << QVariant(QStringLiteral("01")) << false;
        }
        // Only the restore carries the number as a QVariant into the file, so only there can a
        // NULL arrive against a stored empty number.
        QTest::newRow("restore: empty stored, NULL given") << u"restore"_s << empty << null << true;
    }

    void aTerminationsNullNumberIsAnEmptyOne()
    {
        QFETCH(QString, path);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, incoming);
        QFETCH(bool, same);
        storeWorksheet(QStringLiteral("9"), stored);
        bring(path, QStringLiteral("9"), Post, incoming);
        if (!QTest::currentTestFailed())
            QCOMPARE(worksheetCount(QStringLiteral("9")), same ? 1 : 2);
    }

private:
    // A worksheet of the kind, exercise and post given, with that number, brought in by the path.
    void bring(const QString &path, const QString &kind, const QString &post, const QVariant &number)
    {
        Database &db = state().db();
        if (path == u"termination") {
            terminations::Entry e;
            e.exercise = Exercise;
            e.post = post;
            // A NULL QVariant turns into an empty string here, so the termination window always
            // receives a string, never a NULL.
            e.number = number.toString();
            e.name = QStringLiteral("ANA");
            e.pis = test::Pis1;
            // The window takes an ISO date, while the import item below uses the day/month/year
            // form of the layout file.
            e.end = QStringLiteral("2012-05-06");
            terminations::fileTermination(db, test::Body, kind, e);
        } else if (path == u"import") {
            LayoutImporter importer(db, test::Body);
            // The layout header and item take only the first character of the kind, so "9" is
            // written as '9'.
            const ImportOutcome o = importer.run(LayoutFile::fromBytes(test::layoutBytes(
                {test::terminationHeader(kind.at(0), Exercise, post, number.toString()),
                 test::terminationItem(kind.at(0), QStringLiteral("ANA"), QStringLiteral("06/05/2012"))})));
            // On a failed import, the outcome's message is shown and the test stops inside bring.
            QVERIFY2(o.ok, qPrintable(o.message));
        } else {
            const QString source = m_folder->path(QStringLiteral("rur_fonte.bkp"));
            {
                auto s = toolfix::makeFile(source);
                toolfix::body(*s, test::Body, state().NomeOrgaoAtual);
                // The backup's sheet reuses code 1, the same code as the stored worksheet, so only
                // the key rule decides whether the restore merges it or adds a second sheet.
                toolfix::sheet(*s, test::Body, 1, kind, Exercise, post, number);
            }
            // Completed is required for every row, both for rows that merge and for rows that add
            // a second sheet.
            QCOMPARE(p1000_Restaurar(source).outcome, MergeOutcome::Completed);
        }
    }
};

QTEST_MAIN(TestKeyRule)
#include "tst_keyrule.moc"
