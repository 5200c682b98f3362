/*
 * Checks what the merge of a source file into the working database writes, row by row, for four
 * tables. Each case fills the source inside its own block, so the source's handle is gone before
 * merge() runs. It then fills the working file through target() when the case needs it, requires
 * MergeOutcome::Completed, and compares what target() holds. The data-driven cases pair a _data
 * slot that lists rows with a slot that fetches them and feeds them through the same helpers.
 */
#include "common/schema.h"
#include "restorefixture.h"

#include <QtTest>

using namespace velkor;
using namespace toolfix;

// What each restored row holds: every column in its place, texts as the windows store them,
// Null where an older source lacks a column, and the worksheets each replacement key replaces.
class TestRestoreRows : public QObject, protected RestoreFixture {
    Q_OBJECT

private slots:
    // QtTest calls init before each test function and before each data row of it, and cleanup
    // after, so every case starts from what start() builds and none sees another's files.
    void init() { start(); }
    void cleanup() { finish(); }

    // Every column of every table, each with a value of its own, lands in its own column.
    void everyColumnIsRestored()
    {
        // One value per Planilhas column, in table order, each one distinct, so a value that lands
        // in the wrong column cannot pass for the right one.
        const QVariantList sheetRow{QStringLiteral("0000000007"), 5, QStringLiteral("7"), QStringLiteral("2011"),
                                    QStringLiteral("S1"), QStringLiteral("CARGO"), QStringLiteral("NUM 3"),
                                    QStringLiteral("2011-01-02"), QStringLiteral("17"), QStringLiteral("2011-03-04"),
                                    QStringLiteral("2013-05-06"), QStringLiteral("LEI 9"), QStringLiteral("180"),
                                    QStringLiteral("ELAB"), QStringLiteral("RESP"), QStringLiteral("DEM"),
                                    QStringLiteral("DEPTO"), QStringLiteral("PI 1")};
        // The same for Itens: 16 values, with the body and worksheet codes first, then the item
        // code 3 and the order 42 as integers.
        const QVariantList itemRow{QStringLiteral("0000000007"), 5, 3, 42, QStringLiteral("NOME"),
                                   QStringLiteral("12345678901"), QStringLiteral("2001-02-03"),
                                   QStringLiteral("2004-05-06"), QStringLiteral("FUND"), QStringLiteral("PROC"),
                                   QStringLiteral("88"), QStringLiteral("1999"), QStringLiteral("OBS"),
                                   QStringLiteral("BEN"), QStringLiteral("S"), QStringLiteral("2007-08-09")};
        // Apostilas needs only the three codes and the date.
        const QVariantList dateRow{QStringLiteral("0000000007"), 5, 3, QStringLiteral("2010-11-12")};
        // Builds "INSERT INTO <table> VALUES (?,…)" with one mark per column of the definition,
        // for example four marks for Apostilas. The values are bound by position, so each list
        // must have exactly columnCount() entries.
        auto insert = [](Database &db, const TableDef &t, const QVariantList &values) {
            QStringList marks;
            for (int i = 0; i < t.columnCount(); ++i)
                marks << QStringLiteral("?");
            db.execute(QString(QStringLiteral("INSERT INTO ") + QString::fromUtf16(t.name) + QStringLiteral(" VALUES (")
                               + marks.join(u',') + u')'),
                       values);
        };
        {
            // The block ends the source's handle before the merge reads the file.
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
        // Returns an empty list unless the table holds exactly one row. The database hands
        // integers back as LongLong, so they are narrowed to int to match the int literals of the
        // expected rows, whose type name is "int".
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
        // A summary across the tables: the new body's code and the source's body name, then the
        // model, exercise, post, number and preparer from sheetRow, and item 3.
        QCOMPARE(everything(target()), strs({"0000000001=ÓRGÃO ÚNICO|7|2011|CARGO|NUM 3|ELAB|3"}));
        QCOMPARE(columns(tablePlanilhas(), stored(tablePlanilhas())), columns(tablePlanilhas(), moved(sheetRow)));
        QCOMPARE(columns(tableItens(), stored(tableItens())), columns(tableItens(), moved(itemRow)));
        QCOMPARE(columns(tableApostilas(), stored(tableApostilas())), columns(tableApostilas(), moved(dateRow)));
    }

    // In after, the sixth field holds the worksheet's item codes. Only the incoming declaration
    // ends with item 1, though no case adds any item.
    void replacementKeys_data()
    {
        // "kind|exercise|cargo|numero|tag" in the working database; an empty cargo or numero is
        // NULL, '' an empty text.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("incoming");
        QTest::addColumn<QStringList>("after");   // as contents()
        // Kind 9 matches on post and number: 01 c takes the place of 01 a, and 02 b is added
        // beside it.
        QTest::newRow("terminations compare the number")
            << strs({"9|2011|PROF|01|a"}) << strs({"9|2011|PROF|02|b", "9|2011|PROF|01|c"})
            << strs({"9|2011|PROF|01|c|", "9|2011|PROF|02|b|"});
        // For kind 7 a different number replaces nothing, so both rows stay.
        QTest::newRow("admissions compare the number")
            << strs({"7|2012|PROF|01|a"}) << strs({"7|2012|PROF|02|b"})
            << strs({"7|2012|PROF|01|a|", "7|2012|PROF|02|b|"});
        // Case is ignored for accented letters too: "técnico" matches "TÉCNICO" and "ç 1" matches
        // "Ç 1".
        QTest::newRow("post and number compare without case or accents' case")
            << strs({"9|2011|Professor|sel 01|a", "7|2012|técnico|ç 1|b"})
            << strs({"9|2011|PROFESSOR|SEL 01|c", "7|2012|TÉCNICO|Ç 1|d"})
            << strs({"7|2012|TÉCNICO|Ç 1|d|", "9|2011|PROFESSOR|SEL 01|c|"});
        // The incoming declaration takes the place of the stored one. VIGIA does not take
        // MOTORISTA's place, so b stays and d is added.
        QTest::newRow("declaration replaces a declaration only")
            << strs({"8|2015|NÃO HOUVE BAIXA NESTE EXERCÍCIO||a", "8|2015|MOTORISTA||b"})
            << strs({"8|2015|NÃO HOUVE BAIXA NESTE EXERCÍCIO||c", "8|2015|VIGIA||d"})
            << strs({"8|2015|MOTORISTA||b|", "8|2015|NÃO HOUVE BAIXA NESTE EXERCÍCIO||c|1",
                           "8|2015|VIGIA||d|"});
        // A "." row replaces the stored "." row of its exercise although the posts differ (X, Y).
        // The kind 0 row of the same exercise is untouched.
        QTest::newRow("dot uses the retirement key")
            << strs({".|2010|X||a", "0|2010|||b"}) << strs({".|2010|Y||c"})
            << strs({".|2010|Y||c|", "0|2010|||b|"});
        // What the merge has just added is never replaced by the same restore.
        QTest::newRow("two of one key into an empty file are both kept")
            << QStringList{} << strs({"3|2014|||a", "3|2014|||b"}) << strs({"3|2014|||a|", "3|2014|||b|"});
        // Codes are given in list order, so a is worksheet 1. It is the one replaced, and b stays.
        QTest::newRow("only the first match goes")
            << strs({"2|2013|||a", "2|2013|||b"}) << strs({"2|2013|||c"})
            << strs({"2|2013|||b|", "2|2013|||c|"});
        QTest::newRow("two of one key replace two")
            << strs({"2|2013|||a", "2|2013|||b"}) << strs({"2|2013|||c", "2|2013|||d"})
            << strs({"2|2013|||c|", "2|2013|||d|"});
        // Each incoming row has the same kind and fields as a stored one but another exercise, so
        // nothing is replaced and all six end up together.
        QTest::newRow("the exercise is part of every key")
            << strs({"1|2010|||a", "1|2011|||b", "9|2010|PROF|01|c", "7|2010|PROF|01|d"})
            << strs({"1|2011|||e", "9|2011|PROF|01|f", "7|2011|PROF|01|g"})
            << strs({"1|2010|||a|", "1|2011|||e|", "7|2010|PROF|01|d|", "7|2011|PROF|01|g|", "9|2010|PROF|01|c|",
                     "9|2011|PROF|01|f|"});
        // Only the row that equals the incoming one in both post and number (AGENTE 01, c) goes.
        QTest::newRow("temporary admissions compare post and number")
            << strs({"6|2012|VIGIA|01|a", "6|2012|AGENTE|02|b", "6|2012|AGENTE|01|c"}) << strs({"6|2012|AGENTE|01|d"})
            << strs({"6|2012|AGENTE|01|d|", "6|2012|AGENTE|02|b|", "6|2012|VIGIA|01|a|"});
        // An empty field is NULL and "''" is empty text. Both print empty in contents(), so the
        // kept rows look alike here.
        QTest::newRow("a NULL post of the source matches nothing")
            << strs({"7|2012|''|01|a"}) << strs({"7|2012||01|b"}) << strs({"7|2012||01|a|", "7|2012||01|b|"});
        QTest::newRow("a NULL number of the source matches nothing")
            << strs({"7|2012|VIGIA|''|a"}) << strs({"7|2012|VIGIA||b"}) << strs({"7|2012|VIGIA||a|", "7|2012|VIGIA||b|"});
        // Unlike rows 126 to 128, a kind 9 NULL number matches the stored empty one, and a is
        // replaced.
        QTest::newRow("a termination's NULL number is an empty one")
            << strs({"9|2011|VIGIA|''|a"}) << strs({"9|2011|VIGIA||b"}) << strs({"9|2011|VIGIA||b|"});
        QTest::newRow("a NULL post of a termination matches nothing")
            << strs({"8|2011|''|01|a"}) << strs({"8|2011||01|b"}) << strs({"8|2011||01|a|", "8|2011||01|b|"});
        QTest::newRow("a NULL post of the working file matches nothing")
            << strs({"6|2012||01|a"}) << strs({"6|2012|''|01|b"}) << strs({"6|2012||01|a|", "6|2012||01|b|"});
        // The quotes in the post are compared as text, so the incoming row matches neither stored
        // row and all three stay.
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
            // "" gives a null QVariant, "''" an empty string, and anything else the text itself.
            auto key = [](const QString &f) {
                return f.isEmpty() ? QVariant() : QVariant(f == u"''" ? QStringLiteral("") : f);
            };
            // Pre-incremented, so the codes run 1, 2, … in list order. Both databases restart at
            // 1.
            int code = 0;
            for (const QString &r : rows) {
                const QStringList f = r.split(u'|');
                // The fields are passed as kind, exercise, post, number and tag.
                sheet(db, B1, ++code, f[0], f[1], key(f[2]), key(f[3]), f[4]);
            }
        };
        // The same body name on both sides, so the source's rows land in body B1 rather than in a
        // new body.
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

    // Texts of a source come in as the windows and the import store theirs: trimmed, without
    // control or format characters, the words a tab or a line break split kept apart by one blank,
    // accents composed with their letters, then cut to their columns' sizes; the body is looked up
    // by its cleaned name.
    void textsAreCleanedAndCut_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("stored");
        // Expected for the 100,000-character name: NomeOrgao keeps 60 characters.
        const QString a60(60, u'A');
        QTest::newRow("body name with an escape and a line feed, found by its cleaned name")
            << "Orgao" << "NomeOrgao" << "PREFEI\u001bTURA\n" << "PREFEITURA";
        QTest::newRow("body name in small letters, between blanks and a tab, found")
            << "Orgao" << "NomeOrgao" << "  prefeitura\t" << "PREFEITURA";
        QTest::newRow("body name split by a line break: another body")
            << "Orgao" << "NomeOrgao" << "PREFEI\r\nTURA" << "PREFEI TURA";
        // Trimming comes before the cut. Cut first, this would keep 60 blanks.
        QTest::newRow("60 blanks before a name of 60")
            << "Orgao" << "NomeOrgao" << QString(60, u' ') + QString(60, u'M') << QString(60, u'M');
        QTest::newRow("60 blanks before a name") << "Itens" << "Nome" << QString(60, u' ') + QStringLiteral("MARIA") << "MARIA";
        // Only the ends are trimmed. The two blanks inside stay as they are.
        QTest::newRow("blanks at either end of plain text") << "Itens" << "Nome" << " ANA  MARIA " << "ANA  MARIA";
        QTest::newRow("words split by a tab") << "Itens" << "Nome" << "ANA\tMARIA" << "ANA MARIA";
        // A CR LF pair, the blanks around it, U+2028, U+2029 and the vertical tab each become at
        // most one blank between words.
        QTest::newRow("lines joined by one blank")
            << "Itens" << "Observacao" << QStringLiteral("LINHA UM \r\n\r\n LINHA\u2028DOIS\u2029\u000bTRÊS\n")
            << "LINHA UM LINHA DOIS TRÊS";
        // The direction marks, the soft hyphen and the word joiner are dropped. The letters keep
        // the order they were written in.
        QTest::newRow("format characters")
            << "Itens" << "Nome" << QStringLiteral("\u202EARIAM\u202C \u200EANA\u00AD\u2060") << "ARIAM ANA";
        // Leading blanks trimmed leave 39 É, a blank and B, 41 characters. The cut to 40 ends on
        // the blank, which is then trimmed away.
        QTest::newRow("no blank left at the end of a cut")
            << "Planilhas" << "Elaborador" << QStringLiteral("   ") + QString(39, u'É') + QStringLiteral(" B") << QString(39, u'É');
        QTest::newRow("body name of 100,000 characters") << "Orgao" << "NomeOrgao" << QString(100000, u'A') << a60;
        QTest::newRow("post with an escape")
            << "Planilhas" << "CargoFuncao" << QStringLiteral("PROF\u001bESSOR") << "PROFESSOR";
        QTest::newRow("preparer cut to 40") << "Planilhas" << "Elaborador" << QString(41, u'É') << QString(40, u'É');
        // NUL, ESC and the trailing U+0085 are dropped. The CR and the blank after it make one
        // blank.
        QTest::newRow("item name with NUL, CR and ESC")
            << "Itens" << "Nome" << QStringLiteral("ANA\u0000\r\u001b MARIA\u0085") << "ANA MARIA";
        // The emoji takes two UTF-16 units, making 61 in all. A cut at 60 would split it, so it
        // goes whole and 59 remain.
        QTest::newRow("a character of two halves is not cut in two")
            << "Itens" << "Nome" << QString(59, u'A') + QStringLiteral("\U0001F600") << QString(59, u'A');
        QTest::newRow("remark cut to 100")
            << "Itens" << "Observacao" << QString(150, u'Ç') << QString(100, u'Ç');
        QTest::newRow("text that fits stays") << "Itens" << "Observacao" << QString(100, u'x') << QString(100, u'x');
        // Accents written as marks of their own come in composed with their letters, as typed.
        QTest::newRow("accents as marks composed")
            << "Itens" << "Observacao" << QStringLiteral("CONCEIC\u0327A\u0303O") << QStringLiteral("CONCEIÇÃO");
        // 61 units as written, 60 once É is composed. Composing comes before the cut, so the
        // accent survives.
        QTest::newRow("60 letters with their accents as marks, whole")
            << "Itens" << "Nome" << QString(56, u'A') + QStringLiteral("JOSE\u0301") << QString(56, u'A') + QStringLiteral("JOSÉ");
    }

    void textsAreCleanedAndCut()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, source);
        QFETCH(QString, stored);
        body(target(), B1, QStringLiteral("PREFEITURA"));
        // A worksheet with the same key as the source's, which the source's "nova" should replace.
        sheet(target(), B1, 1, QStringLiteral("7"), QStringLiteral("2012"), QStringLiteral("PROFESSOR"), QStringLiteral("01"));
        {
            auto s = makeFile(this->source());
            body(*s, QStringLiteral("0000000003"), QStringLiteral("PREFEITURA"));
            sheet(*s, QStringLiteral("0000000003"), 1, QStringLiteral("7"), QStringLiteral("2012"),
                  QStringLiteral("PROFESSOR"), QStringLiteral("01"), QStringLiteral("nova"));
            item(*s, QStringLiteral("0000000003"), 1, 1);
            // No WHERE: the text goes into every row of the table, and each table here holds one.
            // The table and column names come from the data row and are joined into the SQL as
            // they are.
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
        // Exactly one row under the expected body, otherwise the value below would be the wrong
        // row's.
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.first().at(0).toString(), stored);
        // The cleaned post is the stored one's: the worksheet was replaced, not added beside it.
        QCOMPARE(count(target(), QStringLiteral("Planilhas")), sameBody ? 1 : 2);
    }

    void olderSourceBringsNullColumns()
    {
        {
            // Removes any earlier file so that Create makes a new one.
            QFile::remove(source());
            auto s = Database::open(source(), Database::OpenMode::Create);
            // Each table lacks columns the current schema has, and the dates are written as
            // day/month/year.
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
        // The merge still completes. The warning about the older file comes in r.before, separate
        // from the closing message.
        const MergeResult r = merge();
        QCOMPARE(r.outcome, MergeOutcome::Completed);
        // The window tells the source's older shape before its closing message.
        QVERIFY(r.before.text.startsWith(QStringLiteral("O banco de dados está corrompido ou desatualizado")));
        const ResultSet ps = target().query(u"SELECT * FROM Planilhas");
        const ResultSet is = target().query(u"SELECT * FROM Itens");
        const ResultSet as = target().query(u"SELECT DataApostilamento FROM Apostilas");
        // A table without its row fails here, named, rather than ending the suite below.
        QCOMPARE((QStringList{QStringLiteral("Planilhas %1").arg(ps.size()), QStringLiteral("Itens %1").arg(is.size()),
                              QStringLiteral("Apostilas %1").arg(as.size())}),
                 strs({"Planilhas 1", "Itens 1", "Apostilas 1"}));
        const Record p = ps.first();
        QCOMPARE(p.text(u"CodigoOrgao"), B1);
        // Day first: '31/12/2004' is stored as 2004-12-31.
        QCOMPARE(p.text(u"DataHomologacao"), QStringLiteral("2004-12-31"));
        // Semestre exists in the old table but was never set. The other three are absent. All four
        // must come in as NULL.
        for (const char16_t *c : {u"Demissao", u"Departamento", u"ProcessoInterno", u"Semestre"})
            QVERIFY2(p.isNull(c), qPrintable(QString::fromUtf16(c)));
        const Record i = is.first();
        // The item keeps its code, 2, while the body code becomes B1.
        QCOMPARE(i.number(u"CodigoItem"), 2);
        // '01/02/2005' is day 1 of February, stored as 2005-02-01.
        QCOMPARE(i.text(u"DataUm"), QStringLiteral("2005-02-01"));
        QVERIFY(i.isNull(u"DataDemissao"));
        QVERIFY(i.isNull(u"Beneficiario"));
        QCOMPARE(as.first().text(u"DataApostilamento"), QStringLiteral("2006-04-03"));
    }
};

// The class is declared in this .cpp with Q_OBJECT, so the moc output included below is what
// defines its meta-object.
QTEST_MAIN(TestRestoreRows)
#include "tst_restorerows.moc"
