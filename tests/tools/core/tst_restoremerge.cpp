#include "toolfixture.h"
#include "common/dbcheck.h"
#include "common/programfolder.h"
#include "common/schema.h"
#include "common/state.h"
#include "scripted.h"
#include "tools/core/maintenance.h"
#include "tools/core/restoremerge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace velkor;
using namespace toolfix;

namespace {

const QString &B1 = test::Body;
const QString Nothing = QStringLiteral("Nenhuma informação foi restaurada.");
const QString WrongKind = QStringLiteral("Arquivo não é do tipo esperado, favor verificar.");

// Every worksheet of every body as "code=name|kind|exercise|cargo|numero|tag|items", sorted.
QStringList everything(Database &db)
{
    QStringList out;
    for (const Record b : db.query(u"SELECT CodigoOrgao, NomeOrgao FROM Orgao")) {
        for (const QString &s : contents(db, b.text(u"CodigoOrgao")))
            out << b.text(u"CodigoOrgao") + u'=' + b.text(u"NomeOrgao") + u'|' + s;
    }
    out.sort();
    return out;
}

// The files the restore table starts from.
void build(Database &db, const QString &what)
{
    if (what == u"local") {
        body(db, B1, QStringLiteral("PREFEITURA"));
        sheet(db, B1, 1, QStringLiteral("1"), QStringLiteral("2016"), {}, {}, QStringLiteral("local"));
        item(db, B1, 1, 1);
    } else if (what == u"own backup") {
        // Four terminations: two posts, each under two examination numbers.
        body(db, B1, QStringLiteral("PREFEITURA"));
        int code = 0;
        for (const char *kindAndPost : {"9PROFESSOR", "8VIGIA"}) {
            for (const char *number : {"01", "02"}) {
                const QString k = QString::fromLatin1(kindAndPost);
                sheet(db, B1, ++code, k.left(1), QStringLiteral("2016"), k.mid(1), QString::fromLatin1(number),
                      QStringLiteral("bkp"));
                item(db, B1, code, 1);
            }
        }
    } else if (what == u"other body") {
        // A delivery file of another installation, whose first body also has the first code.
        body(db, B1, QStringLiteral("CAMARA"));
        sheet(db, B1, 1, QStringLiteral("1"), QStringLiteral("2016"), {}, {}, QStringLiteral("camara"));
        item(db, B1, 1, 1);
    } else if (what == u"view") {
        body(db, B1, QStringLiteral("CAMARA"));
        sheet(db, B1, 1, QStringLiteral("1"), QStringLiteral("2016"));
        // A view that never yields a row: reading it would never end.
        db.executeScript(u"DROP TABLE Itens; CREATE VIEW Itens AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL "
                         u"SELECT n + 1 FROM r) SELECT '0000000001' AS CodigoOrgao, 1 AS CodigoPlanilha, "
                         u"n AS CodigoItem FROM r WHERE n < 0;");
    } else if (what == u"text code") {
        build(db, QStringLiteral("other body"));
        db.execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, Nome) VALUES (?, 1, 'abc', 'X')", {B1});
    } else if (what == u"no such day") {
        build(db, QStringLiteral("other body"));
        db.execute(u"UPDATE Itens SET DataUm = '2010-02-30'");
    } else if (what == u"no such month") {
        build(db, QStringLiteral("other body"));
        db.execute(u"INSERT INTO Apostilas VALUES (?, 1, 1, '2010-13-05')", {B1});
    } else if (what == u"repeated body code") {
        // The join would bring the body's worksheets in once per name.
        build(db, QStringLiteral("other body"));
        body(db, QStringLiteral("1"), QStringLiteral("OUTRA CAMARA"));
    } else if (what == u"kind Z") {
        build(db, QStringLiteral("other body"));
        db.execute(u"UPDATE Planilhas SET ModeloPlanilha = 'Z'");
    } else if (what == u"exercise abcd") {
        build(db, QStringLiteral("other body"));
        db.execute(u"UPDATE Planilhas SET Exercicio = 'abcd'");
    } else if (what == u"blank name" || what == u"no name") {
        build(db, QStringLiteral("other body"));
        db.execute(u"UPDATE Orgao SET NomeOrgao = ?", {what == u"blank name" ? QVariant(QStringLiteral("   ")) : QVariant()});
    } else if (what == u"without rowid") {
        build(db, QStringLiteral("other body"));
        db.executeScript(u"DROP TABLE Apostilas; CREATE TABLE Apostilas (CodigoOrgao TEXT NOT NULL, CodigoPlanilha "
                         u"INTEGER NOT NULL, CodigoItem INTEGER NOT NULL, DataApostilamento TEXT, PRIMARY KEY "
                         u"(CodigoOrgao, CodigoPlanilha, CodigoItem, DataApostilamento)) WITHOUT ROWID;");
        db.execute(u"INSERT INTO Apostilas VALUES (?, 1, 1, '2011-01-01')", {B1});
    } else if (what == u"repeated item") {
        // Columns without types keep "02" apart from 2 under a unique index: the item is there
        // twice all the same.
        build(db, QStringLiteral("other body"));
        db.executeScript(u"CREATE TABLE Copia AS SELECT * FROM Itens; DROP TABLE Itens; "
                         u"CREATE TABLE Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, "
                         u"NumeroDocumento, DataUm, DataDois, FundamentoLegal, Processo, NumeroRegistro, AnoRegistro, "
                         u"Observacao, Beneficiario, OutrosBeneficiarios, DataDemissao, "
                         u"UNIQUE (CodigoOrgao, CodigoPlanilha, CodigoItem)); "
                         u"INSERT INTO Itens SELECT * FROM Copia; DROP TABLE Copia;");
        item(db, B1, 1, 2);
        db.execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, Nome) VALUES (?, 1, '02', 'OUTRA')", {B1});
    }
}

}  // namespace

class TestRestoreMerge : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    std::unique_ptr<test::TempProgramFolder> m_folder;

    QString source() const { return m_folder->path(QStringLiteral("rur_fonte.bkp")); }
    Database &target() { return state().db(); }
    // The merge shows no message itself: what it would tell is in its result.
    MergeResult merge(SourceShape shape = {}, const MergeHooks &hooks = {})
    {
        return p1000_Restaurar(source(), shape, hooks);
    }
    QStringList workFilesLeft() const
    {
        QStringList left;
        for (const QString &n : QDir(m_folder->root()).entryList(QDir::Files)) {
            for (const char16_t *w : {RestoreCopyName, CompactedName, ProbeCopyName}) {
                if (n.startsWith(QString::fromUtf16(w), Qt::CaseInsensitive))
                    left << n;
            }
        }
        return left;
    }
    QString native(const QString &name) const { return QDir::toNativeSeparators(m_folder->path(name)); }

private slots:
    void init()
    {
        m_folder = std::make_unique<test::TempProgramFolder>(false, true);
        m_folder->openState();
    }
    void cleanup()
    {
        m_folder.reset();
        test::verifyFinished(m_services);
    }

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
        QList<QPair<int, int>> progress;
        QStringList steps;
        MergeHooks hooks;
        hooks.progress = [&progress](int done, int total) { progress << qMakePair(done, total); };
        hooks.step = [&steps](const QString &step) { steps << step; };
        const MergeResult r = merge({}, hooks);
        QCOMPARE(r.outcome, MergeOutcome::Completed);
        QCOMPARE(r.notes, QStringList());
        QCOMPARE(progress.last(), qMakePair(3, 3));
        QCOMPARE(steps, strs({"Compactando…", "Abrindo o banco de dados…"}));
        // A termination of another number stands beside the one it no longer replaces.
        QCOMPARE(sheets(target(), B1),
                 (strs({"2|5|2011||||", "3|9|2011|PROFESSOR|01||", "4|7|2012|PROF|001||", "5|1|2010||||1,3",
                        "6|9|2011|PROFESSOR|02||", "7|7|2012|PROF|002||"})));
        const ResultSet items = target().query(
            u"SELECT CodigoItem, OrdemClassificacao, Nome, DataUm FROM Itens WHERE CodigoPlanilha = 5 ORDER BY CodigoItem");
        QCOMPARE(items[1].text(u"Nome"), QStringLiteral("OUTRA"));
        QCOMPARE(items[1].number(u"OrdemClassificacao"), 30);
        QCOMPARE(items[1].text(u"DataUm"), QStringLiteral("2010-03-04"));
        const ResultSet dates = target().query(u"SELECT CodigoPlanilha, CodigoItem, DataApostilamento FROM Apostilas");
        QCOMPARE(dates.size(), 1);
        QCOMPARE(dates.first().number(u"CodigoPlanilha"), 5);
        QCOMPARE(dates.first().number(u"CodigoItem"), 3);
        QCOMPARE(dates.first().text(u"DataApostilamento"), QStringLiteral("2011-05-06"));
        QCOMPARE(count(target(), QStringLiteral("Orgao")), 1);
        QCOMPARE(workFilesLeft(), QStringList());
        QCOMPARE(target().integrityCheck(), QStringLiteral("ok"));
    }

    // Every column of every table, each with a value of its own, lands in its own column.
    void everyColumnIsRestored()
    {
        const QVariantList sheetRow{QStringLiteral("0000000007"), 5, QStringLiteral("7"), QStringLiteral("2011"),
                                    QStringLiteral("S1"), QStringLiteral("CARGO"), QStringLiteral("NUM 3"),
                                    QStringLiteral("2011-01-02"), QStringLiteral("17"), QStringLiteral("2011-03-04"),
                                    QStringLiteral("2013-05-06"), QStringLiteral("LEI 9"), QStringLiteral("180"),
                                    QStringLiteral("ELAB"), QStringLiteral("RESP"), QStringLiteral("DEM"),
                                    QStringLiteral("DEPTO"), QStringLiteral("PI 1")};
        const QVariantList itemRow{QStringLiteral("0000000007"), 5, 3, 42, QStringLiteral("NOME"),
                                   QStringLiteral("12345678901"), QStringLiteral("2001-02-03"),
                                   QStringLiteral("2004-05-06"), QStringLiteral("FUND"), QStringLiteral("PROC"),
                                   QStringLiteral("88"), QStringLiteral("1999"), QStringLiteral("OBS"),
                                   QStringLiteral("BEN"), QStringLiteral("S"), QStringLiteral("2007-08-09")};
        const QVariantList dateRow{QStringLiteral("0000000007"), 5, 3, QStringLiteral("2010-11-12")};
        auto insert = [](Database &db, const TableDef &t, const QVariantList &values) {
            QStringList marks;
            for (int i = 0; i < t.columnCount(); ++i)
                marks << QStringLiteral("?");
            db.execute(QString(QStringLiteral("INSERT INTO ") + QString::fromUtf16(t.name) + QStringLiteral(" VALUES (")
                               + marks.join(u',') + u')'),
                       values);
        };
        {
            auto s = makeFile(source());
            body(*s, QStringLiteral("0000000007"), QStringLiteral("ÓRGÃO ÚNICO"));
            insert(*s, tablePlanilhas(), sheetRow);
            insert(*s, tableItens(), itemRow);
            insert(*s, tableApostilas(), dateRow);
        }
        QCOMPARE(merge().outcome, MergeOutcome::Completed);
        // Column by column, named, so a value in a neighbour's column says which; a table without
        // its one row fails the comparison that names it.
        auto columns = [](const TableDef &t, const QVariantList &values) {
            QStringList out;
            for (int i = 0; i < t.columnCount(); ++i) {
                const QString name = QString::fromUtf16(t.name) + u'.' + t.columnName(i) + u'=';
                out << (i < values.size() ? QString(name + values.at(i).toString() + u':' + QLatin1String(values.at(i).typeName()))
                                          : QString(name + QStringLiteral("<sem linha>")));
            }
            return out;
        };
        auto stored = [this](const TableDef &t) {
            const ResultSet r = target().query(QString(QStringLiteral("SELECT * FROM ") + QString::fromUtf16(t.name)));
            if (r.size() != 1)
                return QVariantList();
            QVariantList v = r.rowValues(0);
            for (QVariant &x : v) {
                if (x.typeId() == QMetaType::LongLong)
                    x = QVariant(int(x.toLongLong()));
            }
            return v;
        };
        // The receiving body is new, the worksheet renumbered; everything else as in the source.
        auto moved = [](QVariantList v) {
            v[0] = B1;
            v[1] = 1;
            return v;
        };
        QCOMPARE(everything(target()), strs({"0000000001=ÓRGÃO ÚNICO|7|2011|CARGO|NUM 3|ELAB|3"}));
        QCOMPARE(columns(tablePlanilhas(), stored(tablePlanilhas())), columns(tablePlanilhas(), moved(sheetRow)));
        QCOMPARE(columns(tableItens(), stored(tableItens())), columns(tableItens(), moved(itemRow)));
        QCOMPARE(columns(tableApostilas(), stored(tableApostilas())), columns(tableApostilas(), moved(dateRow)));
    }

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
        QTest::newRow("short code padded before it is compared")
            << strs({"0000000001=PREFEITURA"}) << "1" << "OUTRO" << "0000000002"
            << strs({"0000000001=PREFEITURA", "0000000002=OUTRO"})
            << "O Órgão/Entidade \"OUTRO\" da cópia tem o código 0000000001, que aqui pertence a \"PREFEITURA\": "
               "foi incluído como novo Órgão/Entidade, de código 0000000002.";
        QTest::newRow("same code and name") << strs({"0000000001=PREFEITURA"}) << "1" << "PREFEITURA"
                                            << "0000000001" << strs({"0000000001=PREFEITURA"}) << "";
        QTest::newRow("name under another code") << strs({"0000000005=CAMARA"}) << "0000000001" << "CAMARA"
                                                 << "0000000005" << strs({"0000000005=CAMARA"}) << "";
        QTest::newRow("name trimmed") << strs({"0000000003=CAMARA"}) << "0000000009" << "CAMARA  "
                                      << "0000000003" << strs({"0000000003=CAMARA"}) << "";
        // Names compare without regard to case, accented capitals included.
        QTest::newRow("name in small letters under another code")
            << strs({"0000000005=CÂMARA MUNICIPAL"}) << "0000000001" << "câmara municipal" << "0000000005"
            << strs({"0000000005=CÂMARA MUNICIPAL"}) << "";
        QTest::newRow("same code, name in small letters: the same body")
            << strs({"0000000001=PREFEITURA DE SÃO JOÃO"}) << "0000000001" << "Prefeitura de São João" << "0000000001"
            << strs({"0000000001=PREFEITURA DE SÃO JOÃO"}) << "";
        QTest::newRow("small letters of another name: a body of its own")
            << strs({"0000000001=PREFEITURA"}) << "0000000001" << "camara" << "0000000002"
            << strs({"0000000001=PREFEITURA", "0000000002=camara"})
            << "O Órgão/Entidade \"camara\" da cópia tem o código 0000000001, que aqui pertence a \"PREFEITURA\": "
               "foi incluído como novo Órgão/Entidade, de código 0000000002.";
        QTest::newRow("name beats a code of another body")
            << strs({"0000000001=PREFEITURA", "0000000002=CAMARA"}) << "0000000001" << "CAMARA" << "0000000002"
            << strs({"0000000001=PREFEITURA", "0000000002=CAMARA"}) << "";
        QTest::newRow("first body") << QStringList{} << "0000000007" << "NOVO" << "0000000001"
                                    << strs({"0000000001=NOVO"}) << "";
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
        for (const QString &b : bodies)
            body(target(), b.section(u'=', 0, 0), b.section(u'=', 1));
        {
            auto s = makeFile(source());
            body(*s, code, name);
            body(*s, QStringLiteral("0000000099"), QStringLiteral("SEM PLANILHAS"));
            sheet(*s, code, 1, QStringLiteral("1"), QStringLiteral("2010"));
        }
        const MergeResult r = merge();
        QCOMPARE(r.outcome, MergeOutcome::Completed);
        QCOMPARE(r.notes, note.isEmpty() ? QStringList() : QStringList{note});
        QCOMPARE(sheets(target(), expected), strs({"1|1|2010||||"}));
        QStringList now;
        for (const Record row : target().query(u"SELECT * FROM Orgao ORDER BY CodigoOrgao"))
            now << row.text(u"CodigoOrgao") + u'=' + row.text(u"NomeOrgao");
        QCOMPARE(now, after);  // a body without worksheets is not merged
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
        const QStringList twins = strs({"0000000001=Prefeitura X", "0000000002=PREFEITURA X"});
        const QStringList untouched = strs({"0000000001=Prefeitura X|1|2016|||0000000001|", "0000000002=PREFEITURA X|1|2016|||0000000002|"});
        auto could = [](const QString &name, const QString &code, const QString &bodies) {
            return QStringLiteral("O Órgão/Entidade \"%1\" da cópia, de código %2, tem o nome de mais de um "
                                  "Órgão/Entidade daqui, sem distinguir maiúsculas de minúsculas, e pode ser qualquer "
                                  "um deles: %3. Dê nomes diferentes a esses Órgãos/Entidades no cadastro e tente "
                                  "novamente.")
                .arg(name, code, bodies);
        };
        QTest::newRow("exact twin")
            << twins << strs({"0000000009=PREFEITURA X"})
            << strs({"0000000001=Prefeitura X|1|2016|||0000000001|", "0000000002=PREFEITURA X|1|2016|||fonte|"}) << "";
        QTest::newRow("other case, the only one of its name")
            << strs({"0000000001=Prefeitura X", "0000000002=CAMARA"}) << strs({"0000000009=PREFEITURA X"})
            << strs({"0000000001=Prefeitura X|1|2016|||fonte|", "0000000002=CAMARA|1|2016|||0000000002|"}) << "";
        QTest::newRow("same code before the exact spelling")
            << twins << strs({"0000000001=PREFEITURA X"})
            << strs({"0000000001=Prefeitura X|1|2016|||fonte|", "0000000002=PREFEITURA X|1|2016|||0000000002|"}) << "";
        QTest::newRow("same code, another name: a body of its own")
            << twins << strs({"0000000001=CAMARA"})
            << untouched + strs({"0000000003=CAMARA|1|2016|||fonte|"}) << "";
        QTest::newRow("third spelling: refused")
            << twins << strs({"0000000009=prefeitura x"}) << QStringList()
            << could(QStringLiteral("prefeitura x"), QStringLiteral("0000000009"),
                     QStringLiteral("\"Prefeitura X\", de código 0000000001; \"PREFEITURA X\", de código 0000000002"));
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
        const QByteArray file = test::fileHash(m_folder->path(QStringLiteral("rur.mdb")));
        const MergeResult r = merge();
        if (refusal.isEmpty()) {
            QCOMPARE(r.outcome, MergeOutcome::Completed);
            after.sort();
            QCOMPARE(everything(target()), after);
        } else {
            QCOMPARE(r.outcome, MergeOutcome::Refused);
            QCOMPARE(r.message.text, refusal + u'\n' + Nothing);
            QCOMPARE(r.message.icon, Icon::Information);
            QCOMPARE(r.message.title, QString());
            QCOMPARE(allRows(target()), before);
            QCOMPARE(test::fileHash(m_folder->path(QStringLiteral("rur.mdb"))), file);
        }
        QCOMPARE(workFilesLeft(), QStringList());
    }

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
        const MergeResult r = merge({}, hooks);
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

    void replacementKeys_data()
    {
        // "kind|exercise|cargo|numero|tag" in the working database; an empty cargo or numero is
        // NULL, '' an empty text.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("incoming");
        QTest::addColumn<QStringList>("after");   // as contents()
        QTest::newRow("terminations compare the number")
            << strs({"9|2011|PROF|01|a"}) << strs({"9|2011|PROF|02|b", "9|2011|PROF|01|c"})
            << strs({"9|2011|PROF|01|c|", "9|2011|PROF|02|b|"});
        QTest::newRow("admissions compare the number")
            << strs({"7|2012|PROF|01|a"}) << strs({"7|2012|PROF|02|b"})
            << strs({"7|2012|PROF|01|a|", "7|2012|PROF|02|b|"});
        QTest::newRow("post and number compare without case or accents' case")
            << strs({"9|2011|Professor|sel 01|a", "7|2012|técnico|ç 1|b"})
            << strs({"9|2011|PROFESSOR|SEL 01|c", "7|2012|TÉCNICO|Ç 1|d"})
            << strs({"7|2012|TÉCNICO|Ç 1|d|", "9|2011|PROFESSOR|SEL 01|c|"});
        QTest::newRow("declaration replaces a declaration only")
            << strs({"8|2015|NÃO HOUVE BAIXA NESTE EXERCÍCIO||a", "8|2015|MOTORISTA||b"})
            << strs({"8|2015|NÃO HOUVE BAIXA NESTE EXERCÍCIO||c", "8|2015|VIGIA||d"})
            << strs({"8|2015|MOTORISTA||b|", "8|2015|NÃO HOUVE BAIXA NESTE EXERCÍCIO||c|1",
                           "8|2015|VIGIA||d|"});
        QTest::newRow("dot uses the retirement key")
            << strs({".|2010|X||a", "0|2010|||b"}) << strs({".|2010|Y||c"})
            << strs({".|2010|Y||c|", "0|2010|||b|"});
        // What the merge has just added is never replaced by the same restore.
        QTest::newRow("two of one key into an empty file are both kept")
            << QStringList{} << strs({"3|2014|||a", "3|2014|||b"}) << strs({"3|2014|||a|", "3|2014|||b|"});
        QTest::newRow("only the first match goes")
            << strs({"2|2013|||a", "2|2013|||b"}) << strs({"2|2013|||c"})
            << strs({"2|2013|||b|", "2|2013|||c|"});
        QTest::newRow("two of one key replace two")
            << strs({"2|2013|||a", "2|2013|||b"}) << strs({"2|2013|||c", "2|2013|||d"})
            << strs({"2|2013|||c|", "2|2013|||d|"});
        QTest::newRow("the exercise is part of every key")
            << strs({"1|2010|||a", "1|2011|||b", "9|2010|PROF|01|c", "7|2010|PROF|01|d"})
            << strs({"1|2011|||e", "9|2011|PROF|01|f", "7|2011|PROF|01|g"})
            << strs({"1|2010|||a|", "1|2011|||e|", "7|2010|PROF|01|d|", "7|2011|PROF|01|g|", "9|2010|PROF|01|c|",
                     "9|2011|PROF|01|f|"});
        QTest::newRow("temporary admissions compare post and number")
            << strs({"6|2012|VIGIA|01|a", "6|2012|AGENTE|02|b", "6|2012|AGENTE|01|c"}) << strs({"6|2012|AGENTE|01|d"})
            << strs({"6|2012|AGENTE|01|d|", "6|2012|AGENTE|02|b|", "6|2012|VIGIA|01|a|"});
        QTest::newRow("a NULL post of the source matches nothing")
            << strs({"7|2012|''|01|a"}) << strs({"7|2012||01|b"}) << strs({"7|2012||01|a|", "7|2012||01|b|"});
        QTest::newRow("a NULL number of the source matches nothing")
            << strs({"7|2012|VIGIA|''|a"}) << strs({"7|2012|VIGIA||b"}) << strs({"7|2012|VIGIA||a|", "7|2012|VIGIA||b|"});
        QTest::newRow("a termination's NULL number is an empty one")
            << strs({"9|2011|VIGIA|''|a"}) << strs({"9|2011|VIGIA||b"}) << strs({"9|2011|VIGIA||b|"});
        QTest::newRow("a NULL post of a termination matches nothing")
            << strs({"8|2011|''|01|a"}) << strs({"8|2011||01|b"}) << strs({"8|2011||01|a|", "8|2011||01|b|"});
        QTest::newRow("a NULL post of the working file matches nothing")
            << strs({"6|2012||01|a"}) << strs({"6|2012|''|01|b"}) << strs({"6|2012||01|a|", "6|2012||01|b|"});
        QTest::newRow("quotes are only text")
            << strs({"9|2011|PROFESSOR||a", "9|2011|MOTORISTA||b"}) << strs({"9|2011|X' OR '1'='1||c"})
            << strs({"9|2011|MOTORISTA||b|", "9|2011|PROFESSOR||a|", "9|2011|X' OR '1'='1||c|"});
    }

    void replacementKeys()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, incoming);
        QFETCH(QStringList, after);
        auto add = [](Database &db, const QStringList &rows) {
            auto key = [](const QString &f) {
                return f.isEmpty() ? QVariant() : QVariant(f == u"''" ? QStringLiteral("") : f);
            };
            int code = 0;
            for (const QString &r : rows) {
                const QStringList f = r.split(u'|');
                sheet(db, B1, ++code, f[0], f[1], key(f[2]), key(f[3]), f[4]);
            }
        };
        body(target(), B1, QStringLiteral("PREFEITURA"));
        add(target(), before);
        {
            auto s = makeFile(source());
            body(*s, B1, QStringLiteral("PREFEITURA"));
            add(*s, incoming);
        }
        QCOMPARE(merge().outcome, MergeOutcome::Completed);
        QCOMPARE(contents(target(), B1), after);
    }

    // (source, working file) -> every worksheet after the restore, or the refusal.
    void restoreTable_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("working");
        QTest::addColumn<int>("times");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("refusal");
        const QStringList backup = strs({"0000000001=PREFEITURA|8|2016|VIGIA|01|bkp|1",
                                         "0000000001=PREFEITURA|8|2016|VIGIA|02|bkp|1",
                                         "0000000001=PREFEITURA|9|2016|PROFESSOR|01|bkp|1",
                                         "0000000001=PREFEITURA|9|2016|PROFESSOR|02|bkp|1"});
        const QStringList local = strs({"0000000001=PREFEITURA|1|2016|||local|1"});
        // The disaster case: the working file lost, its own backup restored into a fresh one.
        QTest::newRow("own backup into an empty file") << "own backup" << "" << 1 << backup << "";
        QTest::newRow("delivery file of a body with the same code and another name")
            << "other body" << "local" << 1 << local + strs({"0000000002=CAMARA|1|2016|||camara|1"}) << "";
        QTest::newRow("the same backup twice") << "own backup" << "local" << 2 << backup + local << "";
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

    void restoreTable()
    {
        QFETCH(QString, source);
        QFETCH(QString, working);
        QFETCH(int, times);
        QFETCH(QStringList, after);
        QFETCH(QString, refusal);
        build(target(), working);
        {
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
                QCOMPARE(r.message.text, WrongKind + u'\n' + refusal + u'\n' + Nothing);
                QCOMPARE(r.message.icon, Icon::Information);
                QCOMPARE(allRows(target()), before);
                QCOMPARE(test::fileHash(m_folder->path(QStringLiteral("rur.mdb"))), file);
            }
        }
        after.sort();
        QCOMPARE(everything(target()), after);
        QCOMPARE(workFilesLeft(), QStringList());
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

    // Texts of a source come in as the windows and the import store theirs: trimmed, without
    // control or format characters, the words a tab or a line break split kept apart by one blank,
    // then cut to their columns' sizes; the body is looked up by its cleaned name.
    void textsAreCleanedAndCut_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("stored");
        const QString a60(60, u'A');
        QTest::newRow("body name with an escape and a line feed, found by its cleaned name")
            << "Orgao" << "NomeOrgao" << "PREFEI\u001bTURA\n" << "PREFEITURA";
        QTest::newRow("body name in small letters, between blanks and a tab, found")
            << "Orgao" << "NomeOrgao" << "  prefeitura\t" << "PREFEITURA";
        QTest::newRow("body name split by a line break: another body")
            << "Orgao" << "NomeOrgao" << "PREFEI\r\nTURA" << "PREFEI TURA";
        QTest::newRow("60 blanks before a name of 60")
            << "Orgao" << "NomeOrgao" << QString(60, u' ') + QString(60, u'M') << QString(60, u'M');
        QTest::newRow("60 blanks before a name") << "Itens" << "Nome" << QString(60, u' ') + QStringLiteral("MARIA") << "MARIA";
        QTest::newRow("blanks at either end of plain text") << "Itens" << "Nome" << " ANA  MARIA " << "ANA  MARIA";
        QTest::newRow("words split by a tab") << "Itens" << "Nome" << "ANA\tMARIA" << "ANA MARIA";
        QTest::newRow("lines joined by one blank")
            << "Itens" << "Observacao" << QStringLiteral("LINHA UM \r\n\r\n LINHA\u2028DOIS\u2029\u000bTRÊS\n")
            << "LINHA UM LINHA DOIS TRÊS";
        QTest::newRow("format characters")
            << "Itens" << "Nome" << QStringLiteral("\u202EARIAM\u202C \u200EANA\u00AD\u2060") << "ARIAM ANA";
        QTest::newRow("no blank left at the end of a cut")
            << "Planilhas" << "Elaborador" << QStringLiteral("   ") + QString(39, u'É') + QStringLiteral(" B") << QString(39, u'É');
        QTest::newRow("body name of 100,000 characters") << "Orgao" << "NomeOrgao" << QString(100000, u'A') << a60;
        QTest::newRow("post with an escape")
            << "Planilhas" << "CargoFuncao" << QStringLiteral("PROF\u001bESSOR") << "PROFESSOR";
        QTest::newRow("preparer cut to 40") << "Planilhas" << "Elaborador" << QString(41, u'É') << QString(40, u'É');
        QTest::newRow("item name with NUL, CR and ESC")
            << "Itens" << "Nome" << QStringLiteral("ANA\u0000\r\u001b MARIA\u0085") << "ANA MARIA";
        QTest::newRow("a character of two halves is not cut in two")
            << "Itens" << "Nome" << QString(59, u'A') + QStringLiteral("\U0001F600") << QString(59, u'A');
        QTest::newRow("remark cut to 100")
            << "Itens" << "Observacao" << QString(150, u'Ç') << QString(100, u'Ç');
        QTest::newRow("text that fits stays") << "Itens" << "Observacao" << QString(100, u'x') << QString(100, u'x');
    }

    void textsAreCleanedAndCut()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, source);
        QFETCH(QString, stored);
        body(target(), B1, QStringLiteral("PREFEITURA"));
        sheet(target(), B1, 1, QStringLiteral("7"), QStringLiteral("2012"), QStringLiteral("PROFESSOR"), QStringLiteral("01"));
        {
            auto s = makeFile(this->source());
            body(*s, QStringLiteral("0000000003"), QStringLiteral("PREFEITURA"));
            sheet(*s, QStringLiteral("0000000003"), 1, QStringLiteral("7"), QStringLiteral("2012"),
                  QStringLiteral("PROFESSOR"), QStringLiteral("01"), QStringLiteral("nova"));
            item(*s, QStringLiteral("0000000003"), 1, 1);
            s->execute(QString(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + column + QStringLiteral(" = ?")),
                       {source});
        }
        QCOMPARE(merge().outcome, MergeOutcome::Completed);
        // A body of another name comes in as a new body.
        const bool sameBody = table != u"Orgao" || stored == u"PREFEITURA";
        const QString body = sameBody ? B1 : QStringLiteral("0000000002");
        const ResultSet r = target().query(QString(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table
                                                   + QStringLiteral(" WHERE CodigoOrgao = ?")),
                                           {body});
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.first().at(0).toString(), stored);
        // The cleaned post is the stored one's: the worksheet was replaced, not added beside it.
        QCOMPARE(count(target(), QStringLiteral("Planilhas")), sameBody ? 1 : 2);
    }

    // A note says that a body came in under a new code because its code belongs here to another
    // body: only the bodies there before the merge count, not those the merge has just added.
    void notesNameOnlyRealCollisions()
    {
        body(target(), QStringLiteral("0000000001"), QStringLiteral("PREFEITURA"));
        body(target(), QStringLiteral("0000000002"), QStringLiteral("CAMARA"));
        {
            auto s = makeFile(source());
            Transaction tx(*s);
            for (int b = 1; b <= 51; ++b) {
                const QString code = QString::number(b).rightJustified(10, u'0');
                body(*s, code, QStringLiteral("FUNDO %1").arg(b));
                sheet(*s, code, 1, QStringLiteral("1"), QStringLiteral("2016"));
            }
            tx.commit();
        }
        const MergeResult r = merge();
        QCOMPARE(r.outcome, MergeOutcome::Completed);
        QCOMPARE(r.notes, strs({"O Órgão/Entidade \"FUNDO 1\" da cópia tem o código 0000000001, que aqui pertence a "
                                "\"PREFEITURA\": foi incluído como novo Órgão/Entidade, de código 0000000003.",
                                "O Órgão/Entidade \"FUNDO 2\" da cópia tem o código 0000000002, que aqui pertence a "
                                "\"CAMARA\": foi incluído como novo Órgão/Entidade, de código 0000000004."}));
        QCOMPARE(count(target(), QStringLiteral("Orgao")), 53);
        QCOMPARE(count(target(), QStringLiteral("Planilhas")), 51);
        // A few notes are read in the message itself; a long list is counted there and listed apart.
        const Message few = restoredMessage(r.notes);
        QCOMPARE(few.text, QStringLiteral("Cópia de Segurança restaurada com sucesso!\n\n") + r.notes.join(QStringLiteral("\n\n")));
        QCOMPARE(few.details, QString());
        QStringList many;
        for (int i = 0; i < 51; ++i)
            many << r.notes.first();
        const Message listed = restoredMessage(many);
        QCOMPARE(listed.text, QStringLiteral("Cópia de Segurança restaurada com sucesso!\n\n51 Órgãos/Entidades da cópia têm "
                                             "códigos que aqui pertencem a outros e foram incluídos como novos, com "
                                             "códigos novos: veja os detalhes."));
        QCOMPARE(listed.details, many.join(QStringLiteral("\n\n")));
        QCOMPARE(listed.icon, Icon::Information);
    }

    void olderSourceBringsNullColumns()
    {
        {
            QFile::remove(source());
            auto s = Database::open(source(), Database::OpenMode::Create);
            s->executeScript(
                u"CREATE TABLE Orgao (CodigoOrgao, NomeOrgao);"
                u"CREATE TABLE Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, Semestre, "
                u"CargoFuncao, NumeroConcursoSelecao, DataHomologacao, NumeroVagas, DataInicioValidade, "
                u"DataFinalValidade, LeiAutorizadora, DiasPrazoMaximo, Elaborador, Responsavel);"
                u"CREATE TABLE Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, "
                u"NumeroDocumento, DataUm, DataDois, FundamentoLegal, Processo, NumeroRegistro, AnoRegistro, Observacao);"
                u"CREATE TABLE Apostilas (CodigoOrgao, CodigoPlanilha, CodigoItem, DataApostilamento);"
                u"INSERT INTO Orgao VALUES ('1', 'VELHO');"
                u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, DataHomologacao) "
                u"VALUES ('1', 4, '7', '2005', '31/12/2004');"
                u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, Nome, DataUm) VALUES ('1', 4, 2, 'ANA', '01/02/2005');"
                u"INSERT INTO Apostilas VALUES ('1', 4, 2, '03/04/2006');");
        }
        QCOMPARE(merge(SourceShape{false, false}).outcome, MergeOutcome::Completed);
        const ResultSet ps = target().query(u"SELECT * FROM Planilhas");
        const ResultSet is = target().query(u"SELECT * FROM Itens");
        const ResultSet as = target().query(u"SELECT DataApostilamento FROM Apostilas");
        // A table without its row fails here, named, rather than ending the suite below.
        QCOMPARE((QStringList{QStringLiteral("Planilhas %1").arg(ps.size()), QStringLiteral("Itens %1").arg(is.size()),
                              QStringLiteral("Apostilas %1").arg(as.size())}),
                 strs({"Planilhas 1", "Itens 1", "Apostilas 1"}));
        const Record p = ps.first();
        QCOMPARE(p.text(u"CodigoOrgao"), B1);
        QCOMPARE(p.text(u"DataHomologacao"), QStringLiteral("2004-12-31"));
        for (const char16_t *c : {u"Demissao", u"Departamento", u"ProcessoInterno", u"Semestre"})
            QVERIFY2(p.isNull(c), qPrintable(QString::fromUtf16(c)));
        const Record i = is.first();
        QCOMPARE(i.number(u"CodigoItem"), 2);
        QCOMPARE(i.text(u"DataUm"), QStringLiteral("2005-02-01"));
        QVERIFY(i.isNull(u"DataDemissao"));
        QVERIFY(i.isNull(u"Beneficiario"));
        QCOMPARE(as.first().text(u"DataApostilamento"), QStringLiteral("2006-04-03"));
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

    // A body whose name another program (or an earlier build) wrote with characters that show
    // nothing or read as a plain blank, with accents as marks of their own, or longer than its
    // column: the program's own backup of the working file, restored into it, finds that body by
    // its name as read and brings the worksheets back into it. No body is added, and the restore
    // tells its success alone.
    void ownBackupFindsItsBodyHoweverItsNameIsWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("soft hyphen inside") << QStringLiteral("PREFEI\u00ADTURA X");
        QTest::newRow("blank at the end") << QStringLiteral("PREFEITURA X ");
        QTest::newRow("accents as marks of their own") << QStringLiteral("CA\u0302MARA DE SA\u0303O JOSE\u0301");
        QTest::newRow("no-break blank") << QStringLiteral("PREFEITURA\u00A0X");
        QTest::newRow("soft hyphen and a blank at the end") << QStringLiteral("PREFEITURA X\u00AD ");
        QTest::newRow("longer than its column") << QStringLiteral("PREFEITURA MUNICIPAL ") + QString(50, u'X');
    }

    void ownBackupFindsItsBodyHoweverItsNameIsWritten()
    {
        QFETCH(QString, name);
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
        // Changed after the backup: the restore brings the worksheet back as it was.
        target().execute(u"UPDATE Planilhas SET Elaborador = 'depois' WHERE CodigoOrgao = ?", {B1});
        target().execute(u"DELETE FROM Itens WHERE CodigoOrgao = ? AND CodigoItem = 2", {B1});
        const MergeResult r = p1000_Restaurar(backupPath(), {});
        QCOMPARE(r.outcome, MergeOutcome::Completed);
        QCOMPARE(r.notes, QStringList());
        QCOMPARE(restoredMessage(r.notes).text, QStringLiteral("Cópia de Segurança restaurada com sucesso!"));
        QStringList expected{B1 + u'=' + name + QStringLiteral("|1|2016|||copiada|1,2"),
                             b2 + QStringLiteral("=CAMARA|5|2016|||camara|1")};
        expected.sort();
        QCOMPARE(everything(target()), expected);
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
    }
};

QTEST_MAIN(TestRestoreMerge)
#include "tst_restoremerge.moc"
