#include "fixtures.h"
#include "layoutlines.h"
#include "scripted.h"
#include "tools/core/importpass.h"
#include "worksheetfixture.h"

#include "common/database.h"
#include "common/state.h"

#include <QtTest>

using namespace velkor;
using namespace velkor::test;
using namespace Qt::StringLiterals;

namespace {

const QString B = wsfix::Body;

QString pensionItem(QChar kind, const QString &name)
{
    return layoutLine(QString(kind) + u'2', {{3, name}, {63, Pis1}, {74, u"02/02/2002"_s}, {84, u"PROC 1"_s}, {114, u"OBS"_s}});
}

QString retirementItem(const QString &name, const QString &date = u"10/10/2010"_s, const QString &registration = QString())
{
    return layoutLine(u"12"_s, {{3, name}, {63, Pis1}, {74, date}, {84, u"ART 40"_s}, {144, u"PROC"_s},
                                {174, registration}, {183, u"OBSERVACAO"_s}});
}

QString admissionHeader6(const QString &post = u"AGENTE"_s, const QString &number = u"S1"_s)
{
    return layoutLine(u"61"_s, {{3, u"2012"_s}, {7, post}, {47, number}, {67, u"LEI 1"_s}, {97, u"0090"_s},
                                {101, u"ANA"_s}, {141, u"JOSE"_s}});
}

QString admissionItem6(const QString &name)
{
    return layoutLine(u"62"_s, {{3, name}, {63, Pis1}, {74, u"01/02/2012"_s}});
}

void addItem(qint32 sheet, qint32 item, const QString &name = u"ANTIGO"_s)
{
    insertRow("Itens", {{"CodigoOrgao", B}, {"CodigoPlanilha", sheet}, {"CodigoItem", item},
                        {"OrdemClassificacao", item}, {"Nome", name}});
}

void addTermination(qint32 code, const QString &kind, const QString &exercise, const QString &post, const QString &number)
{
    insertRow("Planilhas", {{"CodigoOrgao", B}, {"CodigoPlanilha", code}, {"ModeloPlanilha", kind},
                            {"Exercicio", exercise}, {"CargoFuncao", post}, {"NumeroConcursoSelecao", number},
                            {"Demissao", u"SIM"_s}});
}

// Every row of the three tables, to tell whether anything changed.
QStringList dump()
{
    return dumpTables(state().db());
}

QStringList sheets(const QString &where = u"1 = 1"_s)
{
    QStringList s;
    const ResultSet r = state().db().query(
        QString(u"SELECT CodigoPlanilha, ModeloPlanilha, Exercicio FROM Planilhas WHERE " + where + u" ORDER BY CodigoPlanilha"));
    for (const Record rec : r)
        s << rec.text(u"CodigoPlanilha") + u':' + rec.text(u"ModeloPlanilha") + u':' + rec.text(u"Exercicio");
    return s;
}

}  // namespace

class TestImportPass : public QObject {
    Q_OBJECT
    ScriptedServices m_services;
    std::unique_ptr<SeededFolder> m_folder;

    ImportOutcome import(const QStringList &lines)
    {
        LayoutImporter importer(state().db(), B);
        return importer.run(LayoutFile::fromBytes(layoutBytes(lines)));
    }
    ResultSet items(qint32 sheet)
    {
        return state().db().query(u"SELECT * FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ? ORDER BY CodigoItem",
                                  {B, sheet});
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<SeededFolder>(true);
    }
    void cleanup()
    {
        m_folder.reset();
        verifyFinished(m_services);
    }

    // A header replaces the first worksheet of its key with its items; the new code is the
    // body's highest after the removal, plus one.
    void replacement_data()
    {
        QTest::addColumn<int>("oldCode");
        QTest::addColumn<int>("newCode");
        QTest::newRow("the highest code") << 5 << 5;
        QTest::newRow("a lower code") << 2 << 6;
    }
    void replacement()
    {
        QFETCH(int, oldCode);
        QFETCH(int, newCode);
        wsfix::addWorksheet(B, 4, u"."_s, u"2012"_s);
        wsfix::addItemWithAmendment(B, 4, 1);
        wsfix::addWorksheet(B, oldCode, u"3"_s, u"2012"_s);
        wsfix::addItemWithAmendment(B, oldCode, 1);
        wsfix::addItemWithAmendment(B, oldCode, 2);
        if (oldCode != 5)
            wsfix::addWorksheet(B, 5, u"1"_s, u"2011"_s);
        wsfix::addWorksheet(wsfix::OtherBody, 9, u"3"_s, u"2012"_s);
        const ImportOutcome o = import({benefitHeader(u'3'), pensionItem(u'3', u"ANA"_s), pensionItem(u'3', u"BIA"_s),
                                        pensionItem(u'3', u"CAIO"_s)});
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(sheets(u"CodigoOrgao = '0000000001' AND ModeloPlanilha = '3'"_s),
                 QStringList{QString::number(newCode) + u":3:2012"_s});
        const ResultSet r = items(newCode);
        QCOMPARE(r.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(r[i].number(u"CodigoItem"), i + 1);
            QCOMPARE(r[i].number(u"OrdemClassificacao"), i + 1);
        }
        QCOMPARE(r[0].text(u"Nome"), u"ANA"_s);
        QCOMPARE(r[0].text(u"DataUm"), u"2002-02-02"_s);
        QCOMPARE(r[0].text(u"Processo"), u"PROC 1"_s);
        QCOMPARE(r[0].text(u"Observacao"), u"OBS"_s);
        QCOMPARE(r[0].text(u"FundamentoLegal"), QString());
        QVERIFY(r[0].isNull(u"DataDemissao"));
        QCOMPARE(wsfix::rowsOf(u"Apostilas", B, newCode), 0);
        QCOMPARE(wsfix::rowsOf(u"Itens", B, 4), 1);
        QCOMPARE(wsfix::rowsOf(u"Apostilas", B, 4), 1);
        QCOMPARE(wsfix::rowsOf(u"Planilhas", wsfix::OtherBody, 9), 1);
        const Record header = state().db().query(u"SELECT * FROM Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = ?",
                                                 {B, newCode}).first();
        QCOMPARE(header.text(u"Elaborador"), u"ANA PREPARADORA"_s);
        QCOMPARE(header.text(u"Responsavel"), u"JOSE RESPONSAVEL"_s);
        QVERIFY(header.isNull(u"DataHomologacao"));
    }

    // A failing line undoes the whole pass, the replaced worksheet included.
    void atomicity()
    {
        state().db().executeScript(u"CREATE TRIGGER falha BEFORE INSERT ON Itens WHEN NEW.Nome = 'FALHA' "
                                   u"BEGIN SELECT RAISE(ABORT, 'falha'); END;");
        addTermination(3, u"6"_s, u"2012"_s, u"AGENTE"_s, u"S1"_s);
        addItem(3, 1);
        addItem(3, 2);
        const QStringList before = dump();
        const ImportOutcome o = import({admissionHeader6(), admissionItem6(u"ANA"_s), admissionItem6(u"FALHA"_s),
                                        admissionItem6(u"RUI"_s)});
        QVERIFY(!o.ok);
        QVERIFY2(o.message.startsWith(u"Erro inesperado na Importação: "_s), qPrintable(o.message));
        QVERIFY2(o.message.endsWith(u". Uma informação prevista não foi consistida pelo programa. Linha 3"_s),
                 qPrintable(o.message));
        QCOMPARE(o.line, 3);
        QCOMPARE(dump(), before);
    }

    void reformDates_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QVariant>("dataUm");
        QTest::addColumn<QVariant>("dataDois");
        const QVariant null;
        QTest::newRow("R") << u"10/10/2010"_s << u"R"_s << QVariant(u"2010-10-10"_s) << null;
        QTest::newRow("T") << u"10/10/2010"_s << u"T"_s << null << QVariant(u"2010-10-10"_s);
        QTest::newRow("r") << u"10/10/2010"_s << u"r"_s << QVariant(u"2010-10-10"_s) << null;
        QTest::newRow("no date") << QString() << u"T"_s << null << null;
    }
    void reformDates()
    {
        QFETCH(QString, date);
        QFETCH(QString, letter);
        QFETCH(QVariant, dataUm);
        QFETCH(QVariant, dataDois);
        const QString registration = date.isEmpty() ? u"000122011"_s : QString();
        const ImportOutcome o = import({benefitHeader(u'2'), layoutLine(u"22"_s, {{3, u"RUI"_s}, {63, Pis1}, {74, date},
                                                                                 {84, letter}, {85, u"ART"_s},
                                                                                 {175, registration}, {184, u"OBS"_s}})});
        QVERIFY2(o.ok, qPrintable(o.message));
        const Record r = items(1).first();
        QCOMPARE(r.value(u"DataUm"), dataUm);
        QCOMPARE(r.value(u"DataDois"), dataDois);
        QCOMPARE(r.text(u"FundamentoLegal"), u"ART"_s);
        QCOMPARE(r.text(u"Observacao"), u"OBS"_s);
        QCOMPARE(r.text(u"NumeroRegistro"), date.isEmpty() ? u"00012"_s : QString());
        QCOMPARE(r.text(u"AnoRegistro"), date.isEmpty() ? u"2011"_s : QString());
    }

    // Amendment lines go to the item above them; a padded exercise still finds its worksheet.
    void retirementAmendments()
    {
        const QStringList file{benefitHeader(u'1', u"11  "_s), retirementItem(u"ANA"_s),
                               layoutLine(u"13"_s, {{3, u"01/01/2011"_s}}), layoutLine(u"13"_s, {{3, u"02/01/2011"_s}}),
                               retirementItem(u"BIA"_s, QString(), u"000122011"_s),
                               layoutLine(u"13"_s, {{3, u"03/01/2011"_s}})};
        for (int round = 0; round < 2; ++round) {
            const ImportOutcome o = import(file);
            QVERIFY2(o.ok, qPrintable(o.message));
        }
        QCOMPARE(sheets(), QStringList{u"1:1:11"_s});
        const ResultSet a = state().db().query(
            u"SELECT CodigoItem, DataApostilamento FROM Apostilas WHERE CodigoOrgao = ? ORDER BY CodigoItem, DataApostilamento",
            {B});
        QCOMPARE(a.size(), 3);
        QCOMPARE(a[0].number(u"CodigoItem"), 1);
        QCOMPARE(a[1].number(u"CodigoItem"), 1);
        QCOMPARE(a[2].number(u"CodigoItem"), 2);
        QCOMPARE(a[2].text(u"DataApostilamento"), u"2011-01-03"_s);
        const ResultSet r = items(1);
        QCOMPARE(r.size(), 2);
        QCOMPARE(r[0].text(u"FundamentoLegal"), u"ART 40"_s);
        QCOMPARE(r[0].text(u"Processo"), u"PROC"_s);
        QCOMPARE(r[0].text(u"Observacao"), u"OBSERVACAO"_s);
        QVERIFY(r[1].isNull(u"DataUm"));
        QCOMPARE(r[1].text(u"NumeroRegistro"), u"00012"_s);
    }

    void kind0AndAdmissionItems()
    {
        ImportOutcome o = import({benefitHeader(u'0'),
                                  layoutLine(u"02"_s, {{3, u"ANA"_s}, {63, Pis1}, {174, u"000000000"_s},
                                                       {183, u"NOTA"_s}, {233, u"05/05/2012"_s}}),
                                  layoutLine(u"02"_s, {{3, u"BIA"_s}, {63, Pis1}, {74, u"01/01/2001"_s},
                                                       {174, u"000122011"_s}, {233, u"06/05/2012"_s}})});
        QVERIFY2(o.ok, qPrintable(o.message));
        ResultSet r = items(1);
        QCOMPARE(r[0].text(u"Observacao"), u"NOTA"_s);
        QCOMPARE(r[0].text(u"NumeroRegistro"), QString());
        QCOMPARE(r[0].text(u"AnoRegistro"), QString());
        QVERIFY(r[0].isNull(u"DataUm"));
        QCOMPARE(r[1].text(u"NumeroRegistro"), u"00012"_s);
        QCOMPARE(wsfix::rowsOf(u"Apostilas", B, 1), 2);

        o = import({admissionHeader6(), admissionItem6(u"D'AVILA"_s), admissionItem6(u"RUI"_s)});
        QVERIFY2(o.ok, qPrintable(o.message));
        r = items(2);
        QCOMPARE(r[0].text(u"Nome"), u"D'AVILA"_s);
        QCOMPARE(r[1].number(u"OrdemClassificacao"), 2);
        QVERIFY(r[0].isNull(u"DataDois"));
        const Record h = state().db().query(u"SELECT * FROM Planilhas WHERE CodigoPlanilha = 2").first();
        QCOMPARE(h.text(u"CargoFuncao"), u"AGENTE"_s);
        QCOMPARE(h.text(u"LeiAutorizadora"), u"LEI 1"_s);
        QCOMPARE(h.text(u"DiasPrazoMaximo"), u"0090"_s);

        o = import({layoutLine(u"71"_s, {{3, u"2012"_s}, {7, u"C1"_s}, {27, u"10/01/2012"_s}, {37, u"PROF"_s},
                                         {77, u"00010"_s}, {82, u"10/01/2014"_s}}),
                    layoutLine(u"72"_s, {{3, u"00007"_s}, {8, u"D'AVILA|\"X\";"_s}, {68, Pis2}, {79, u"01/03/2012"_s}})});
        QVERIFY2(o.ok, qPrintable(o.message));
        r = items(3);
        QCOMPARE(r[0].text(u"Nome"), u"D´AVILA ´X´ "_s);
        QCOMPARE(r[0].number(u"CodigoItem"), 1);
        QCOMPARE(r[0].number(u"OrdemClassificacao"), 7);
        const Record h7 = state().db().query(u"SELECT * FROM Planilhas WHERE CodigoPlanilha = 3").first();
        QCOMPARE(h7.text(u"DataHomologacao"), u"2012-01-10"_s);
        QVERIFY(h7.isNull(u"DataFinalValidade"));
        QCOMPARE(h7.text(u"NumeroVagas"), u"00010"_s);
    }

    // A declaration replaces every worksheet of its kind and exercise and carries its placeholder item.
    void declarations()
    {
        addTermination(1, u"9"_s, u"2012"_s, u"PROFESSOR"_s, u"01"_s);
        addItem(1, 1);
        addTermination(2, u"9"_s, u"2012"_s, u"MOTORISTA"_s, u"02"_s);
        addItem(2, 1);
        addTermination(3, u"8"_s, u"2012"_s, u"AGENTE"_s, u"S1"_s);
        addItem(3, 1);
        addTermination(4, u"9"_s, u"2011"_s, u"PROFESSOR"_s, u"01"_s);
        const ImportOutcome o = import({test::declaration(u'9', u"2012"_s), test::declaration(u'9', u"2012"_s)});
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(sheets(u"ModeloPlanilha = '9' AND Exercicio = '2012'"_s), QStringList{u"5:9:2012"_s});
        const Record d = state().db().query(u"SELECT * FROM Planilhas WHERE CodigoPlanilha = 5").first();
        QCOMPARE(d.text(u"CargoFuncao"), u"NÃO HOUVE BAIXA NESTE EXERCÍCIO"_s);
        QCOMPARE(d.text(u"Demissao"), u"SIM"_s);
        const ResultSet placeholder = items(5);
        QCOMPARE(placeholder.size(), 1);
        QCOMPARE(placeholder[0].number(u"CodigoItem"), 1);
        QCOMPARE(placeholder[0].number(u"OrdemClassificacao"), 0);
        QCOMPARE(wsfix::rowsOf(u"Itens", B, 3), 1);
        QCOMPARE(sheets(u"CodigoPlanilha IN (3, 4)"_s), (QStringList{u"3:8:2012"_s, u"4:9:2011"_s}));
    }

    // A termination header removes every worksheet of its key and leaves a declaration alone.
    void terminationHeaders()
    {
        addTermination(1, u"8"_s, u"2012"_s, u"AGENTE"_s, u"S1"_s);
        addItem(1, 1);
        addTermination(2, u"8"_s, u"2012"_s, u"AGENTE"_s, u"S1"_s);
        addTermination(3, u"8"_s, u"2012"_s, u"AGENTE"_s, u"S2"_s);
        addTermination(4, u"8"_s, u"2013"_s, u"NÃO HOUVE BAIXA NESTE EXERCÍCIO"_s, QString());
        const ImportOutcome o = import({terminationHeader(u'8', u"2012"_s, u"AGENTE"_s, u"S1"_s),
                                        terminationItem(u'8', u"ANA"_s, u"15/03/2012"_s, u"01/01/2012"_s),
                                        terminationItem(u'8', u"RUI"_s, u"16/03/2012"_s),
                                        terminationHeader(u'9', u"2012"_s, u"PROF"_s, u"C1"_s),
                                        terminationItem(u'9', u"O'HARA"_s, u"15/03/2012"_s)});
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(sheets(), (QStringList{u"3:8:2012"_s, u"4:8:2013"_s, u"5:8:2012"_s, u"6:9:2012"_s}));
        const ResultSet r = items(5);
        QCOMPARE(r.size(), 2);
        QCOMPARE(r[0].text(u"DataDemissao"), u"2012-03-15"_s);
        QCOMPARE(r[0].text(u"DataUm"), u"2012-01-01"_s);
        QCOMPARE(r[0].text(u"Observacao"), u"OBS"_s);
        QVERIFY(r[1].isNull(u"DataUm"));
        QVERIFY(r[0].isNull(u"OrdemClassificacao") || r[0].number(u"OrdemClassificacao") == 0);
        QCOMPARE(items(6)[0].text(u"Nome"), u"O´HARA"_s);
        const Record h = state().db().query(u"SELECT * FROM Planilhas WHERE CodigoPlanilha = 6").first();
        QCOMPARE(h.text(u"CargoFuncao"), u"PROF"_s);
        QCOMPARE(h.text(u"NumeroConcursoSelecao"), u"C1"_s);
        QCOMPARE(h.text(u"Demissao"), u"SIM"_s);
    }

    void firstLineAndEmptyFile()
    {
        ImportOutcome o = import({});
        QVERIFY(o.ok);
        o = import({pensionItem(u'3', u"ANA"_s)});
        QVERIFY(!o.ok);
        QCOMPARE(o.message, u"Tipo de Registro incorreto, verifique."_s);
        QCOMPARE(sheets(), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestImportPass)
#include "tst_importpass.moc"
