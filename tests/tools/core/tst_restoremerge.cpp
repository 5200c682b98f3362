/*
 * Exercises the restore that merges a source file's bodies, worksheets, items and amendment dates
 * into the working database. Each slot builds rows in target() and in a source file opened through
 * makeFile(source()) inside its own scope. It then runs merge() or p1000_Restaurar and checks the
 * MergeResult's outcome, notes and message, the resulting rows through sheets(), everything() or
 * allRows(), and that workFilesLeft() is empty. Where a refusal is expected, the slot also hashes
 * rur.mdb in the fixture folder beforehand, to show that its bytes stay as they were and not only
 * its rows.
 */
#include "restorefixture.h"
#include "tools/core/maintenance.h"

#include <QtTest>

using namespace velkor;
using namespace toolfix;

// Where the restore puts a source's worksheets: the body that receives them, the worksheet each
// replaces, and what the closing message notes.
class TestRestoreMerge : public QObject, protected RestoreFixture {
    Q_OBJECT

private slots:
    // QtTest runs init before and cleanup after every slot and every data row, so each case starts
    // from the fixture's fresh state and finish() runs even after a failed comparison.
    void init() { start(); }
    void cleanup() { finish(); }

    // Target worksheets 1 to 4 meet source worksheets 1 to 3. Only target 1 shares the source's
    // kind, exercise and the two following fields (1, 2010, blank, blank), so it alone is
    // replaced. Source 2 and 3 differ from target 3 and 4 only in the fifth field (02 against 01,
    // 002 against 001), so they come in beside them. The incoming worksheets take codes 5, 6 and
    // 7, after the highest code, 4.
    void worksheetsReplaceByTheirKindsKey()
    {
        Database &t = target();
        body(t, B1, QStringLiteral("PREFEITURA"));
        sheet(t, B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
        item(t, B1, 1, 1);
        item(t, B1, 1, 2);
        sheet(t, B1, 2, QStringLiteral("5"), QStringLiteral("2011"));
        sheet(t, B1, 3, QStringLiteral("9"), QStringLiteral("2011"), QStringLiteral("PROFESSOR"), QStringLiteral("01"));
        sheet(t, B1, 4, QStringLiteral("7"), QStringLiteral("2012"), QStringLiteral("PROF"), QStringLiteral("001"));
        {
            // The source's handle goes out of scope at the end of this block, before merge() reads
            // the file.
            auto s = makeFile(source());
            body(*s, B1, QStringLiteral("PREFEITURA"));
            sheet(*s, B1, 1, QStringLiteral("1"), QStringLiteral("2010"));
            item(*s, B1, 1, 1);
            item(*s, B1, 1, 3, QStringLiteral("OUTRA"), QStringLiteral("2011-05-06"));
            // An amendment date of an item the source does not hold stays behind.
            test::addAmendment(*s, B1, 1, 2, QStringLiteral("2011-07-08"));
            sheet(*s, B1, 2, QStringLiteral("9"), QStringLiteral("2011"), QStringLiteral("PROFESSOR"), QStringLiteral("02"));
            sheet(*s, B1, 3, QStringLiteral("7"), QStringLiteral("2012"), QStringLiteral("PROF"), QStringLiteral("002"));
        }
        // The hooks only record what they receive, so the order of the step labels and the last
        // progress pair can be checked after the merge.
        QList<QPair<int, int>> progress;
        QStringList steps;
        MergeHooks hooks;
        hooks.progress = [&progress](int done, int total) { progress << qMakePair(done, total); };
        hooks.step = [&steps](const QString &step) { steps << step; };
        const MergeResult r = merge(hooks);
        QCOMPARE(r.outcome, MergeOutcome::Completed);
        QCOMPARE(r.notes, QStringList());
        // The total is 3, the number of worksheets in the source; only the final pair is compared,
        // so earlier calls are not pinned down.
        QCOMPARE(progress.last(), qMakePair(3, 3));
        QCOMPARE(steps, strs({"Verificando o banco de dados…", "Compactando…", "Abrindo o banco de dados…"}));
        // A termination of another number stands beside the one it no longer replaces.
        QCOMPARE(sheets(target(), B1),
                 (strs({"2|5|2011||||", "3|9|2011|PROFESSOR|01||", "4|7|2012|PROF|001||", "5|1|2010||||1,3",
                        "6|9|2011|PROFESSOR|02||", "7|7|2012|PROF|002||"})));
        // Items of worksheet 5, the source's worksheet 1 as it arrived: index 1 is item 3, since
        // the old worksheet 1, with its item 2, is gone.
        const ResultSet items = target().query(
            u"SELECT CodigoItem, OrdemClassificacao, Nome, DataUm FROM Itens WHERE CodigoPlanilha = 5 ORDER BY CodigoItem");
        QCOMPARE(items[1].text(u"Nome"), QStringLiteral("OUTRA"));
        QCOMPARE(items[1].number(u"OrdemClassificacao"), 30);
        QCOMPARE(items[1].text(u"DataUm"), QStringLiteral("2010-03-04"));
        const ResultSet dates = target().query(u"SELECT CodigoPlanilha, CodigoItem, DataApostilamento FROM Apostilas");
        // One amendment row only: the source's date for item 3 came in with its worksheet, and the
        // source's date for item 2, which has no item there, was not carried over.
        QCOMPARE(dates.size(), 1);
        QCOMPARE(dates.first().number(u"CodigoPlanilha"), 5);
        QCOMPARE(dates.first().number(u"CodigoItem"), 3);
        QCOMPARE(dates.first().text(u"DataApostilamento"), QStringLiteral("2011-05-06"));
        // The source body matched the target's by code and name, so no body was added.
        QCOMPARE(count(target(), QStringLiteral("Orgao")), 1);
        QCOMPARE(workFilesLeft(), QStringList());
        // The integrity check runs last, after the merge has deleted and inserted rows in several
        // tables.
        QCOMPARE(target().integrityCheck(), QStringLiteral("ok"));
    }

    // Each row gives the target's bodies, the source body's code and name, the body code the
    // source worksheet must land under, the target's bodies afterwards, and the one note expected,
    // empty for none.
    void receivingBody_data()
    {
        QTest::addColumn<QStringList>("bodies");  // "code=name" of the working database
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("note");
        // A body of the same code but another name belongs to another installation.
        QTest::newRow("same code, other name: a body of its own")
            << strs({"0000000001=PREFEITURA"}) << "0000000001" << "CAMARA" << "0000000002"
            << strs({"0000000001=PREFEITURA", "0000000002=CAMARA"})
            << "O Órgão/Entidade \"CAMARA\" da cópia tem o código 0000000001, que aqui pertence a \"PREFEITURA\": "
               "foi incluído como novo Órgão/Entidade, de código 0000000002.";
        // "1" is padded to ten digits, 0000000001, so it meets PREFEITURA's code; the names
        // differ, so a new body is made and noted.
        QTest::newRow("short code padded before it is compared")
            << strs({"0000000001=PREFEITURA"}) << "1" << "OUTRO" << "0000000002"
            << strs({"0000000001=PREFEITURA", "0000000002=OUTRO"})
            << "O Órgão/Entidade \"OUTRO\" da cópia tem o código 0000000001, que aqui pertence a \"PREFEITURA\": "
               "foi incluído como novo Órgão/Entidade, de código 0000000002.";
        QTest::newRow("same code and name") << strs({"0000000001=PREFEITURA"}) << "1" << "PREFEITURA"
                                            << "0000000001" << strs({"0000000001=PREFEITURA"}) << "";
        // A matching name wins over a different code: the worksheet goes to 0000000005, and the
        // source's code 0000000001 is never written.
        QTest::newRow("name under another code") << strs({"0000000005=CAMARA"}) << "0000000001" << "CAMARA"
                                                 << "0000000005" << strs({"0000000005=CAMARA"}) << "";
        // Trailing blanks of the source name are dropped before matching, so "CAMARA  " finds body
        // 0000000003 although its own code is 0000000009.
        QTest::newRow("name trimmed") << strs({"0000000003=CAMARA"}) << "0000000009" << "CAMARA  "
                                      << "0000000003" << strs({"0000000003=CAMARA"}) << "";
        // Names compare without regard to case, accented capitals included.
        QTest::newRow("name in small letters under another code")
            << strs({"0000000005=CÂMARA MUNICIPAL"}) << "0000000001" << "câmara municipal" << "0000000005"
            << strs({"0000000005=CÂMARA MUNICIPAL"}) << "";
        QTest::newRow("same code, name in small letters: the same body")
            << strs({"0000000001=PREFEITURA DE SÃO JOÃO"}) << "0000000001" << "Prefeitura de São João" << "0000000001"
            << strs({"0000000001=PREFEITURA DE SÃO JOÃO"}) << "";
        // Ignoring case still leaves another name here, so the same-code rule of the first row
        // applies, and the new body keeps the name in the source's small letters.
        QTest::newRow("small letters of another name: a body of its own")
            << strs({"0000000001=PREFEITURA"}) << "0000000001" << "camara" << "0000000002"
            << strs({"0000000001=PREFEITURA", "0000000002=camara"})
            << "O Órgão/Entidade \"camara\" da cópia tem o código 0000000001, que aqui pertence a \"PREFEITURA\": "
               "foi incluído como novo Órgão/Entidade, de código 0000000002.";
        // The name CAMARA leads to 0000000002, though the source's code 0000000001 belongs to
        // PREFEITURA; nothing is added, so there is no note.
        QTest::newRow("name beats a code of another body")
            << strs({"0000000001=PREFEITURA", "0000000002=CAMARA"}) << "0000000001" << "CAMARA" << "0000000002"
            << strs({"0000000001=PREFEITURA", "0000000002=CAMARA"}) << "";
        // A new body's code is counted from the target's codes, not taken from the source: with no
        // bodies here, the source's 0000000007 becomes 0000000001.
        QTest::newRow("first body") << QStringList{} << "0000000007" << "NOVO" << "0000000001"
                                    << strs({"0000000001=NOVO"}) << "";
        // With codes 3 and 9 present, the new body gets 9 + 1 = 0000000010 even though its own
        // code 0000000004 is free, and its trailing blank is dropped.
        QTest::newRow("highest plus one") << strs({"0000000003=A", "0000000009=B"}) << "0000000004" << "NOVO "
                                          << "0000000010"
                                          << strs({"0000000003=A", "0000000009=B", "0000000010=NOVO"}) << "";
    }

    void receivingBody()
    {
        QFETCH(QStringList, bodies);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QFETCH(QStringList, after);
        QFETCH(QString, note);
        // section(u'=', 0, 0) takes the text before the first '=' and section(u'=', 1) everything
        // after it, so "0000000001=PREFEITURA" gives the code and the name.
        for (const QString &b : bodies)
            body(target(), b.section(u'=', 0, 0), b.section(u'=', 1));
        {
            auto s = makeFile(source());
            body(*s, code, name);
            // A second source body with no worksheets; comparing now with after shows that it is
            // never added.
            body(*s, QStringLiteral("0000000099"), QStringLiteral("SEM PLANILHAS"));
            sheet(*s, code, 1, QStringLiteral("1"), QStringLiteral("2010"));
        }
        const MergeResult r = merge();
        QCOMPARE(r.outcome, MergeOutcome::Completed);
        // Notes compare as a whole list: an empty note column means no note at all, not one empty
        // string.
        QCOMPARE(r.notes, note.isEmpty() ? QStringList() : QStringList{note});
        // The source's worksheet 1 lands as worksheet 1 of the receiving body, which holds no
        // worksheet before the merge in any row.
        QCOMPARE(sheets(target(), expected), strs({"1|1|2010||||"}));
        QStringList now;
        for (const Record row : target().query(u"SELECT * FROM Orgao ORDER BY CodigoOrgao"))
            now << row.text(u"CodigoOrgao") + u'=' + row.text(u"NomeOrgao");
        QCOMPARE(now, after);  // a body without worksheets is not merged
    }

    // A body whose name another program (or an earlier build) wrote with characters that show
    // nothing or read as a plain blank, with accents as marks of their own, or longer than its
    // column: the program's own backup of the working file, restored into it, finds that body by
    // its name as read and brings the worksheets back into it, also when one of the two files has
    // the accents as marks of their own. No body is added, and the restore tells its success alone.
    void ownBackupFindsItsBodyHoweverItsNameIsWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("inBackup");  // as another tool wrote the backup; empty: as here
        QTest::newRow("soft hyphen inside") << QStringLiteral("PREFEI\u00ADTURA X") << QString();
        QTest::newRow("blank at the end") << QStringLiteral("PREFEITURA X ") << QString();
        QTest::newRow("accents as marks of their own") << QStringLiteral("CA\u0302MARA DE SA\u0303O JOSE\u0301") << QString();
        QTest::newRow("no-break blank") << QStringLiteral("PREFEITURA\u00A0X") << QString();
        QTest::newRow("soft hyphen and a blank at the end") << QStringLiteral("PREFEITURA X\u00AD ") << QString();
        // 21 characters plus 50 X, 71 in all, past the 60 that the later rows give the column.
        QTest::newRow("longer than its column") << QStringLiteral("PREFEITURA MUNICIPAL ") + QString(50, u'X') << QString();
        // Letters that fit the column only with their accents composed, in one file or the other.
        const QString n59 = QStringLiteral("CÂMARA MUNICIPAL DE SÃO JOSÉ DA CONCEIÇÃO ") + QString(17, u'X');
        // n59 holds 59 characters with its accents composed (42 of words and blanks, then 17 X);
        // adding Ú makes 60.
        const QString n60 = n59 + u'Ú';
        // Form D splits each accented capital into a letter and a combining mark. n59's five (Â,
        // Ã, É, Ç, Ã) make it 64 units, and n60's six make it 66, so both fit the column only when
        // composed.
        const auto marks = [](const QString &n) { return n.normalized(QString::NormalizationForm_D); };
        QTest::newRow("59 letters, the backup's accents as marks") << n59 << marks(n59);
        QTest::newRow("the column's 60 letters, the backup's accents as marks") << n60 << marks(n60);
        // Here the working file holds the decomposed name and the backup the composed one, the
        // reverse of the row above.
        QTest::newRow("the column's 60 letters, the working file's accents as marks") << marks(n60) << n60;
    }

    // Writes the program's backup of two bodies with one worksheet each, optionally respells the
    // backed-up name, changes the target, then restores the backup. The target must come back as
    // it was at the backup, with no body added and no note.
    void ownBackupFindsItsBodyHoweverItsNameIsWritten()
    {
        QFETCH(QString, name);
        QFETCH(QString, inBackup);
        const QString b2 = QStringLiteral("0000000002");
        Database &db = target();
        body(db, B1, name);
        body(db, b2, QStringLiteral("CAMARA"));
        sheet(db, B1, 1, QStringLiteral("1"), QStringLiteral("2016"), {}, {}, QStringLiteral("copiada"));
        item(db, B1, 1, 1);
        item(db, B1, 1, 2);
        sheet(db, b2, 1, QStringLiteral("5"), QStringLiteral("2016"), {}, {}, QStringLiteral("camara"));
        item(db, b2, 1, 1);
        writeBackup();
        // Only the rows with a second spelling rewrite the name in the backup, so that the two
        // files disagree on how it is written.
        if (!inBackup.isEmpty())
            Database::open(backupPath())->execute(u"UPDATE Orgao SET NomeOrgao = ? WHERE CodigoOrgao = ?", {inBackup, B1});
        // Changed after the backup: the restore brings the worksheet back as it was.
        target().execute(u"UPDATE Planilhas SET Elaborador = 'depois' WHERE CodigoOrgao = ?", {B1});
        // After this the target holds item 1 only, so seeing 1,2 again shows that the backup's
        // worksheet replaced this one in the same body.
        target().execute(u"DELETE FROM Itens WHERE CodigoOrgao = ? AND CodigoItem = 2", {B1});
        const MergeResult r = p1000_Restaurar(backupPath(), {});
        QCOMPARE(r.outcome, MergeOutcome::Completed);
        QCOMPARE(r.notes, QStringList());
        QCOMPARE(restoredMessage(r.notes).text, QStringLiteral("Cópia de Segurança restaurada com sucesso!"));
        // The expected rows carry the working file's spelling of the name, never the backup's, and
        // their last field lists the item codes. CAMARA's worksheet comes back unchanged.
        QStringList expected{B1 + u'=' + name + QStringLiteral("|1|2016|||copiada|1,2"),
                             b2 + QStringLiteral("=CAMARA|5|2016|||camara|1")};
        expected.sort();
        QCOMPARE(everything(target()), expected);
    }

    // Bodies here whose names differ only in case, as a restore and the register let an earlier
    // version keep: the source body goes to the one of its code, else to the one spelled as it is,
    // else to the only one of its name; when it could be several, nothing is written. Every
    // body's worksheets are compared, not only the receiving one's.
    void receivingBodyAmongNamesakes_data()
    {
        QTest::addColumn<QStringList>("bodies");  // "code=name" here, each with a worksheet tagged with its code
        QTest::addColumn<QStringList>("incoming");  // "code=name" of the source, each with a worksheet tagged "fonte"
        QTest::addColumn<QStringList>("after");   // every worksheet, as everything(); empty: refused
        QTest::addColumn<QString>("refusal");
        // Two bodies whose names differ only in case, the start of most rows below.
        const QStringList twins = strs({"0000000001=Prefeitura X", "0000000002=PREFEITURA X"});
        // The twins' worksheets as built before any merge, each tagged with its own body's code.
        const QStringList untouched = strs({"0000000001=Prefeitura X|1|2016|||0000000001|", "0000000002=PREFEITURA X|1|2016|||0000000002|"});
        // Builds the refusal from the source name, its code and the candidate bodies, which the
        // rows give as "name", de código code, joined by "; ".
        auto could = [](const QString &name, const QString &code, const QString &bodies) {
            return QStringLiteral("O Órgão/Entidade \"%1\" da cópia, de código %2, tem o nome de mais de um "
                                  "Órgão/Entidade daqui, sem distinguir maiúsculas de minúsculas, e pode ser qualquer "
                                  "um deles: %3. Dê nomes diferentes a esses Órgãos/Entidades no cadastro e tente "
                                  "novamente.")
                .arg(name, code, bodies);
        };
        // Code 0000000009 is unknown here, and the name is spelled exactly as body 2's, so body
        // 2's worksheet is replaced and body 1's is untouched.
        QTest::newRow("exact twin")
            << twins << strs({"0000000009=PREFEITURA X"})
            << strs({"0000000001=Prefeitura X|1|2016|||0000000001|", "0000000002=PREFEITURA X|1|2016|||fonte|"}) << "";
        // No exact spelling exists, but Prefeitura X is the only match once case is ignored, so
        // body 1 receives the worksheet.
        QTest::newRow("other case, the only one of its name")
            << strs({"0000000001=Prefeitura X", "0000000002=CAMARA"}) << strs({"0000000009=PREFEITURA X"})
            << strs({"0000000001=Prefeitura X|1|2016|||fonte|", "0000000002=CAMARA|1|2016|||0000000002|"}) << "";
        // Code 0000000001 belongs to body 1, whose name equals the source's once case is ignored,
        // so body 1 wins over body 2's exact spelling.
        QTest::newRow("same code before the exact spelling")
            << twins << strs({"0000000001=PREFEITURA X"})
            << strs({"0000000001=Prefeitura X|1|2016|||fonte|", "0000000002=PREFEITURA X|1|2016|||0000000002|"}) << "";
        // CAMARA matches no name, and its code belongs to Prefeitura X, so a new body 0000000003
        // gets the worksheet and both twins keep theirs.
        QTest::newRow("same code, another name: a body of its own")
            << twins << strs({"0000000001=CAMARA"})
            << untouched + strs({"0000000003=CAMARA|1|2016|||fonte|"}) << "";
        // prefeitura x matches both twins when case is ignored and neither exactly, and code 9
        // matches neither, so both candidates are named.
        QTest::newRow("third spelling: refused")
            << twins << strs({"0000000009=prefeitura x"}) << QStringList()
            << could(QStringLiteral("prefeitura x"), QStringLiteral("0000000009"),
                     QStringLiteral("\"Prefeitura X\", de código 0000000001; \"PREFEITURA X\", de código 0000000002"));
        // Both bodies spell the name exactly as the source does, so the exact-spelling rule cannot
        // choose between them.
        QTest::newRow("twins spelled alike: refused")
            << strs({"0000000001=PREFEITURA X", "0000000002=PREFEITURA X"}) << strs({"0000000009=PREFEITURA X"})
            << QStringList()
            << could(QStringLiteral("PREFEITURA X"), QStringLiteral("0000000009"),
                     QStringLiteral("\"PREFEITURA X\", de código 0000000001; \"PREFEITURA X\", de código 0000000002"));
        // The body in doubt comes after one that would go in: nothing of either is written.
        QTest::newRow("refused after a body that would go in")
            << twins << strs({"0000000005=CAMARA", "0000000009=Prefeitura x"}) << QStringList()
            << could(QStringLiteral("Prefeitura x"), QStringLiteral("0000000009"),
                     QStringLiteral("\"Prefeitura X\", de código 0000000001; \"PREFEITURA X\", de código 0000000002"));
    }

    // Every worksheet on either side has kind 1 and exercise 2016. The body that receives
    // therefore shows "fonte" in place of its code, while every other body keeps its own tag.
    void receivingBodyAmongNamesakes()
    {
        QFETCH(QStringList, bodies);
        QFETCH(QStringList, incoming);
        QFETCH(QStringList, after);
        QFETCH(QString, refusal);
        for (const QString &b : bodies) {
            const QString code = b.section(u'=', 0, 0);
            body(target(), code, b.section(u'=', 1));
            sheet(target(), code, 1, QStringLiteral("1"), QStringLiteral("2016"), {}, {}, code);
        }
        {
            auto s = makeFile(source());
            for (const QString &b : incoming) {
                const QString code = b.section(u'=', 0, 0);
                body(*s, code, b.section(u'=', 1));
                sheet(*s, code, 1, QStringLiteral("1"), QStringLiteral("2016"), {}, {}, QStringLiteral("fonte"));
            }
        }
        const QStringList before = allRows(target());
        // The hash is taken before merging, so a refusal is shown to leave the file's bytes
        // unchanged as well as its rows.
        const QByteArray file = test::fileHash(m_folder->path(QStringLiteral("rur.mdb")));
        const MergeResult r = merge();
        if (refusal.isEmpty()) {
            QCOMPARE(r.outcome, MergeOutcome::Completed);
            // Sorted here to line up with everything(), since the table lists rows in reading
            // order.
            after.sort();
            QCOMPARE(everything(target()), after);
        } else {
            QCOMPARE(r.outcome, MergeOutcome::Refused);
            // A refusal's text is the reason followed on a new line by the fixture's Nothing text,
            // with the information icon and no title.
            QCOMPARE(r.message.text, refusal + u'\n' + Nothing);
            QCOMPARE(r.message.icon, Icon::Information);
            QCOMPARE(r.message.title, QString());
            QCOMPARE(allRows(target()), before);
            QCOMPARE(test::fileHash(m_folder->path(QStringLiteral("rur.mdb"))), file);
        }
        QCOMPARE(workFilesLeft(), QStringList());
    }

    // (source, working file) -> every worksheet after the restore, or the refusal.
    void restoreTable_data()
    {
        // Each row names the case that build() writes into the source and into the working file,
        // how many times to merge, the worksheets expected afterwards, and the reason for a
        // refusal, empty when the merge must complete.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("working");
        QTest::addColumn<int>("times");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("refusal");
        // The four worksheets of the "own backup" case: two of kind 8 and two of kind 9, told
        // apart by the fifth field.
        const QStringList backup = strs({"0000000001=PREFEITURA|8|2016|VIGIA|01|bkp|1",
                                         "0000000001=PREFEITURA|8|2016|VIGIA|02|bkp|1",
                                         "0000000001=PREFEITURA|9|2016|PROFESSOR|01|bkp|1",
                                         "0000000001=PREFEITURA|9|2016|PROFESSOR|02|bkp|1"});
        const QStringList local = strs({"0000000001=PREFEITURA|1|2016|||local|1"});
        // The disaster case: the working file lost, its own backup restored into a fresh one.
        QTest::newRow("own backup into an empty file") << "own backup" << "" << 1 << backup << "";
        // The source body shares code 0000000001 with PREFEITURA but is named CAMARA, so it comes
        // in as 0000000002 beside the local worksheet.
        QTest::newRow("delivery file of a body with the same code and another name")
            << "other body" << "local" << 1 << local + strs({"0000000002=CAMARA|1|2016|||camara|1"}) << "";
        // The second merge of the same backup replaces each worksheet by its key instead of adding
        // another, so the rows equal those after one merge.
        QTest::newRow("the same backup twice") << "own backup" << "local" << 2 << backup + local << "";
        // For every refusal, the worksheets afterwards are just the working file's own.
        QTest::newRow("a view instead of a table")
            << "view" << "local" << 1 << local
            << "As tabelas Orgao, Planilhas, Itens e Apostilas não estão todas no arquivo.";
        QTest::newRow("a text item code")
            << "text code" << "local" << 1 << local
            << "Itens, Órgão/Entidade \"0000000001\", Planilha \"1\", Item \"abc\": CodigoItem \"abc\" não é um "
               "número inteiro.";
        QTest::newRow("a day that does not exist")
            << "no such day" << "local" << 1 << local
            << "Itens, Órgão/Entidade \"0000000001\", Planilha \"1\", Item \"1\": DataUm \"2010-02-30\" não é uma "
               "data válida.";
        QTest::newRow("a month that does not exist")
            << "no such month" << "local" << 1 << local
            << "Apostilas, Órgão/Entidade \"0000000001\", Planilha \"1\", Item \"1\": DataApostilamento "
               "\"2010-13-05\" não é uma data válida.";
        // "0000000001" and "1" are the same code once padded, so the body table repeats a code.
        QTest::newRow("a body code twice, once unpadded")
            << "repeated body code" << "local" << 1 << local
            << "Orgao, Órgão/Entidade \"0000000001\": o código se repete na tabela.";
        QTest::newRow("a kind the program does not know")
            << "kind Z" << "local" << 1 << local
            << "Planilhas, Órgão/Entidade \"0000000001\", Planilha \"1\": ModeloPlanilha \"Z\" não é um modelo de "
               "planilha do programa.";
        QTest::newRow("an exercise of letters")
            << "exercise abcd" << "local" << 1 << local
            << "Planilhas, Órgão/Entidade \"0000000001\", Planilha \"1\": Exercicio \"abcd\" não é um exercício de "
               "quatro algarismos.";
        QTest::newRow("a blank body name")
            << "blank name" << "local" << 1 << local
            << "Orgao, Órgão/Entidade \"0000000001\": NomeOrgao \"   \" não é um nome válido.";
        QTest::newRow("a body without a name")
            << "no name" << "local" << 1 << local << "Orgao, Órgão/Entidade \"0000000001\": NomeOrgao vazio não é um nome válido.";
        QTest::newRow("a table without rowid")
            << "without rowid" << "local" << 1 << local << "A tabela Apostilas não está no formato das tabelas do programa.";
        QTest::newRow("an item code twice")
            << "repeated item" << "local" << 1 << local
            << "Itens, Órgão/Entidade \"0000000001\", Planilha \"1\", Item \"2\": o código se repete na tabela.";
    }

    // Builds both files from the row's case names and merges the given number of times. On
    // refusals, it checks that each attempt left the rows and the file's bytes untouched.
    void restoreTable()
    {
        QFETCH(QString, source);
        QFETCH(QString, working);
        QFETCH(int, times);
        QFETCH(QStringList, after);
        QFETCH(QString, refusal);
        build(target(), working);
        {
            // this-> is needed because the QFETCH'd local source, a QString, hides the fixture's
            // source() in this scope.
            auto s = makeFile(this->source());
            build(*s, source);
        }
        const QStringList before = allRows(target());
        const QByteArray file = test::fileHash(m_folder->path(QStringLiteral("rur.mdb")));
        for (int i = 0; i < times; ++i) {
            const MergeResult r = merge();
            if (refusal.isEmpty()) {
                QCOMPARE(r.outcome, MergeOutcome::Completed);
            } else {
                QCOMPARE(r.outcome, MergeOutcome::Refused);
                // Refusals for the file's contents start with the fixture's WrongKind text, unlike
                // the namesake refusals, which hold only the reason and Nothing.
                QCOMPARE(r.message.text, WrongKind + u'\n' + refusal + u'\n' + Nothing);
                QCOMPARE(r.message.icon, Icon::Information);
                QCOMPARE(allRows(target()), before);
                QCOMPARE(test::fileHash(m_folder->path(QStringLiteral("rur.mdb"))), file);
            }
        }
        after.sort();
        // Checked after the loop, so for a refusal it shows the working file still holds exactly
        // its own worksheets.
        QCOMPARE(everything(target()), after);
        QCOMPARE(workFilesLeft(), QStringList());
    }

    // A note says that a body came in under a new code because its code belongs here to another
    // body: only the bodies there before the merge count, not those the merge has just added.
    void notesNameOnlyRealCollisions()
    {
        // The target holds codes 1 and 2 and no worksheets; the source brings 51 bodies coded 1 to
        // 51, each with one worksheet.
        body(target(), QStringLiteral("0000000001"), QStringLiteral("PREFEITURA"));
        body(target(), QStringLiteral("0000000002"), QStringLiteral("CAMARA"));
        {
            auto s = makeFile(source());
            Transaction tx(*s);
            for (int b = 1; b <= 51; ++b) {
                // rightJustified pads to ten characters: 7 becomes 0000000007, 51 becomes
                // 0000000051.
                const QString code = QString::number(b).rightJustified(10, u'0');
                body(*s, code, QStringLiteral("FUNDO %1").arg(b));
                sheet(*s, code, 1, QStringLiteral("1"), QStringLiteral("2016"));
            }
            tx.commit();
        }
        const MergeResult r = merge();
        QCOMPARE(r.outcome, MergeOutcome::Completed);
        // Only FUNDO 1 and 2 meet bodies present before the merge; they take 3 and 4. From FUNDO 3
        // on, each source code n is already held by FUNDO n-2, which has just been added, yet no
        // note is written.
        QCOMPARE(r.notes, strs({"O Órgão/Entidade \"FUNDO 1\" da cópia tem o código 0000000001, que aqui pertence a "
                                "\"PREFEITURA\": foi incluído como novo Órgão/Entidade, de código 0000000003.",
                                "O Órgão/Entidade \"FUNDO 2\" da cópia tem o código 0000000002, que aqui pertence a "
                                "\"CAMARA\": foi incluído como novo Órgão/Entidade, de código 0000000004."}));
        // 2 bodies before plus 51 added makes 53; all 51 worksheets are the source's.
        QCOMPARE(count(target(), QStringLiteral("Orgao")), 53);
        QCOMPARE(count(target(), QStringLiteral("Planilhas")), 51);
        // A few notes are read in the message itself; a long list is counted there and listed apart.
        const Message few = restoredMessage(r.notes);
        QCOMPARE(few.text, QStringLiteral("Cópia de Segurança restaurada com sucesso!\n\n") + r.notes.join(QStringLiteral("\n\n")));
        QCOMPARE(few.details, QString());
        QStringList many;
        // 51 copies of one note switch the message to a count, with the full list moved to the
        // details; these checks place the switch somewhere between 2 and 51 notes.
        for (int i = 0; i < 51; ++i)
            many << r.notes.first();
        const Message listed = restoredMessage(many);
        QCOMPARE(listed.text, QStringLiteral("Cópia de Segurança restaurada com sucesso!\n\n51 Órgãos/Entidades da cópia têm "
                                             "códigos que aqui pertencem a outros e foram incluídos como novos, com "
                                             "códigos novos: veja os detalhes."));
        QCOMPARE(listed.details, many.join(QStringLiteral("\n\n")));
        QCOMPARE(listed.icon, Icon::Information);
    }
};

// QTEST_MAIN creates the application object and runs every private slot of TestRestoreMerge, each
// with its _data table when it has one.
QTEST_MAIN(TestRestoreMerge)
#include "tst_restoremerge.moc"
