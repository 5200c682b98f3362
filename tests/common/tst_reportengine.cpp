/*
 * Checks a report engine against a small fixed database. Before each test, init opens state in a
 * fresh temporary program folder and fills the Orgao, Planilhas, Itens and Apostilas tables inside
 * one transaction. Most tests build a ReportJob through job() from a template name, a selection
 * formula and an optional sort field. They then render it as text with reportText, as a
 * ReportDocument or as a PDF, and check which values appear, their order, the page count and the
 * signature parts. Other tests call SelectionFormula::parse, SortField::parse or template loading
 * directly and compare the ReportError codes they throw. Cleanup destroys the folder first and
 * then checks that the scripted services have finished.
 */
#include "common/database.h"
#include "common/programfolder.h"
#include "common/report/reportdocument.h"
#include "common/report/reporttemplate.h"
#include "common/report/selectionformula.h"
#include "common/schema.h"
#include "common/state.h"
#include "delivery/core/deliverydeclaration.h"
#include "fixtures.h"
#include "scripted.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace velkor;
using namespace Qt::StringLiterals;

namespace {

// Body codes are ten-digit texts, so formulas compare them as quoted text, as in sheetFormula.
const QString Body1 = QStringLiteral("0000000001");
const QString Body2 = QStringLiteral("0000000002");
// Sort fields take the form "+{Table.Column}". The sortFields test shows that these two resolve to
// the Nome and OrdemClassificacao columns.
const QString NameBySort = QStringLiteral("+{Itens.NOME}");
const QString OrderBySort = QStringLiteral("+{Itens.ORDEMCLASSIFICACAO}");

// Builds one parameterised INSERT: the column list comes from the map's keys and there is one "?"
// per value. QVariantMap returns keys() and values() in the same key order, so each bound value
// lines up with its column. Only the values are bound; the table and column names go into the SQL
// text.
void insert(const QString &table, const QVariantMap &values)
{
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    state().db().execute(QString(u"INSERT INTO " + table + u" (" + values.keys().join(u", ") + u") VALUES (" +
                                 marks.join(u", ") + u')'),
                         values.values());
}

// Header row of a worksheet, with fixed preparer, responsible and department. ProcessoInterno is
// derived from code and exercise: code 1 in exercise "2020" gives "PI-1/2020". worksheetTemplates
// looks for this as "PI-<sheet>/".
QVariantMap worksheet(const QString &body, int code, const QString &kind, const QString &exercise)
{
    return {{QStringLiteral("CodigoOrgao"), body},
            {QStringLiteral("CodigoPlanilha"), code},
            {QStringLiteral("ModeloPlanilha"), kind},
            {QStringLiteral("Exercicio"), exercise},
            {QStringLiteral("Elaborador"), QStringLiteral("MARIA DA SILVA")},
            {QStringLiteral("Responsavel"), QStringLiteral("JOÃO PEREIRA")},
            {QStringLiteral("Departamento"), QStringLiteral("RECURSOS HUMANOS")},
            {QStringLiteral("ProcessoInterno"), QStringLiteral("PI-%1/%2").arg(code).arg(exercise)}};
}

// Three persons whose item code, running order and name order all differ.
struct Person {
    // Item code, stored in CodigoItem; this is the order used when no sort field is given.
    int item;
    // Running order, stored in OrdemClassificacao and used by OrderBySort.
    int order;
    const char16_t *name;
};
// By item code the order is ÁLVARO (1), ÉRICA (2), BRUNO (3). By running order it is ÉRICA, BRUNO,
// ÁLVARO. By name it is ÁLVARO, BRUNO, ÉRICA. Three distinct orders let itemOrder tell which sort
// the engine applied.
const Person People[] = {{2, 1, u"ÉRICA LIMA"}, {3, 2, u"BRUNO COSTA"}, {1, 3, u"ÁLVARO DIAS"}};

// Item row. NumeroDocumento is "1000000" followed by the sheet and the item, each as two
// zero-padded digits: sheet 3, item 2 gives "10000000302". DataUm moves the base date on by item -
// 1 days, so only item 1 keeps the date the template tests look for. Observacao "NOTA
// P<sheet>-<item>" lets worksheetTemplates count which worksheets were printed.
QVariantMap item(const QString &body, int sheet, const Person &p)
{
    return {{QStringLiteral("CodigoOrgao"), body},
            {QStringLiteral("CodigoPlanilha"), sheet},
            {QStringLiteral("CodigoItem"), p.item},
            {QStringLiteral("OrdemClassificacao"), p.order},
            {QStringLiteral("Nome"), QString::fromUtf16(p.name)},
            {QStringLiteral("NumeroDocumento"), QStringLiteral("1000000%1%2").arg(sheet, 2, 10, QLatin1Char('0')).arg(p.item, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("DataUm"), QDate(2019, 4, 1).addDays(p.item - 1).toString(Qt::ISODate)},
            {QStringLiteral("Observacao"), QStringLiteral("NOTA P%1-%2").arg(sheet).arg(p.item)}};
}

// Body 1: one worksheet of each benefit and admission kind (codes 1 to 9), terminations of
// kind "9" in 2010 (real), 2011 (declared empty) and 2012, of kind "8" in 2010 to 2012.
// Body 2: a worksheet with code 3 and terminations of its own.
void buildFixture()
{
    // Body 1 owns every worksheet the template tests select.
    insert(QStringLiteral("Orgao"), {{QStringLiteral("CodigoOrgao"), Body1}, {QStringLiteral("NomeOrgao"), QStringLiteral("PREFEITURA MUNICIPAL DE ORVANDEL")}});
    // Body 2's name must never appear in body 1's reports.
    insert(QStringLiteral("Orgao"), {{QStringLiteral("CodigoOrgao"), Body2}, {QStringLiteral("NomeOrgao"), QStringLiteral("CÂMARA MUNICIPAL DE ORVANDEL")}});
    // Each pair holds the ModeloPlanilha kind and the exercise, and worksheet code = index + 1.
    // Code 1 gets kind "1", code 4 gets kind "7", and so on. The rows of worksheetTemplates pair
    // each template with one of these codes.
    const QList<std::pair<QString, QString>> kinds{{u"1"_s, u"2020"_s}, {u"0"_s, u"2021"_s}, {u"4"_s, u"2021"_s},
                                                   {u"7"_s, u"2019"_s}, {u"6"_s, u"2020"_s}, {u"3"_s, u"2020"_s},
                                                   {u"."_s, u"2021"_s}, {u"2"_s, u"2020"_s}, {u"5"_s, u"2020"_s}};
    // Each pass writes one worksheet of body 1, its three people and two amendments for item 1.
    for (int i = 0; i < kinds.size(); ++i) {
        const int code = i + 1;
        QVariantMap w = worksheet(Body1, code, kinds[i].first, kinds[i].second);
        // The kind "7" worksheet (code 4) gets the competition fields that the concurso template
        // row expects.
        if (kinds[i].first == u"7") {
            w[QStringLiteral("NumeroConcursoSelecao")] = QStringLiteral("001/2019");
            w[QStringLiteral("CargoFuncao")] = QStringLiteral("PROFESSOR");
            w[QStringLiteral("DataHomologacao")] = QStringLiteral("2019-03-10");
            w[QStringLiteral("NumeroVagas")] = QStringLiteral("12");
            w[QStringLiteral("DataInicioValidade")] = QStringLiteral("2021-03-10");
            w[QStringLiteral("DataFinalValidade")] = QStringLiteral("2023-03-10");
        } else if (kinds[i].first == u"6") {
            w[QStringLiteral("NumeroConcursoSelecao")] = QStringLiteral("07/2020");
            w[QStringLiteral("CargoFuncao")] = QStringLiteral("AGENTE DE SAÚDE");
            w[QStringLiteral("LeiAutorizadora")] = QStringLiteral("LEI 1.234/2019");
            w[QStringLiteral("DiasPrazoMaximo")] = QStringLiteral("180");
        }
        insert(QStringLiteral("Planilhas"), w);
        for (const Person &p : People) {
            QVariantMap it = item(Body1, code, p);
            // All items share the legal ground; Processo "PROC-<code>" ties each item to its
            // worksheet, so "PROC-6" or "PROC-7" picks out a single worksheet.
            it[QStringLiteral("FundamentoLegal")] = QStringLiteral("ART. 40, § 1º, III, CF");
            it[QStringLiteral("Processo")] = QStringLiteral("PROC-%1").arg(code);
            it[QStringLiteral("Beneficiario")] = QStringLiteral("BENEFICIÁRIA %1").arg(p.item);
            it[QStringLiteral("OutrosBeneficiarios")] = QStringLiteral("N");
            // Only item 1 gets a registration, which the retirement templates print as
            // number/year, "456/2018".
            if (p.item == 1) {
                it[QStringLiteral("NumeroRegistro")] = QStringLiteral("456");
                it[QStringLiteral("AnoRegistro")] = QStringLiteral("2018");
            }
            // Kinds "6", "2" and "5" (codes 5, 8 and 9) get a second date. For items 1 and 2 the
            // day is 30 and 31, the values the tempo, reforma and complementação rows look for.
            if (kinds[i].first == u"6" || kinds[i].first == u"2" || kinds[i].first == u"5")
                it[QStringLiteral("DataDois")] = QStringLiteral("2020-12-3%1").arg(p.item - 1);
            insert(QStringLiteral("Itens"), it);
        }
        // Amendment dates of ÁLVARO, stored out of order.
        for (const QString &d : {u"2021-05-03"_s, u"2020-11-20"_s}) {
            // Both dates are written in reverse order. The retirement expectations list them one
            // per line in ascending order, so the template must sort them.
            insert(QStringLiteral("Apostilas"), {{QStringLiteral("CodigoOrgao"), Body1}, {QStringLiteral("CodigoPlanilha"), code},
                                                 {QStringLiteral("CodigoItem"), 1}, {QStringLiteral("DataApostilamento"), d}});
        }
    }

    // Terminations: code, body, kind, exercise, post, person.
    struct Termination {
        // Worksheet code. Body 2's terminations reuse codes 1 and 2, which body 1 also uses, so
        // only the body condition keeps them apart.
        int code;
        QString body, kind, exercise, post, name;
    };
    // Code 11 is the declared-empty exercise: its post holds the declaration text and its name is
    // empty. Code 16 is a second kind "9" worksheet in 2011 with a real termination, so 2011
    // prints both a declaration and a row.
    const QList<Termination> terminations{
        {10, Body1, u"9"_s, u"2010"_s, u"VIGIA"_s, u"CELSO VIGIA"_s},
        {11, Body1, u"9"_s, u"2011"_s, QString::fromUtf16(DeclaracaoSemBaixa), QString()},
        {12, Body1, u"9"_s, u"2012"_s, u"COZINHEIRO"_s, u"DORA COZINHEIRA"_s},
        {13, Body1, u"8"_s, u"2010"_s, u"MERENDEIRA"_s, u"FÁTIMA MERENDEIRA"_s},
        {14, Body1, u"8"_s, u"2011"_s, u"AUXILIAR"_s, u"GILSON AUXILIAR"_s},
        {15, Body1, u"8"_s, u"2012"_s, u"PORTEIRO"_s, u"HUGO PORTEIRO"_s},
        {16, Body1, u"9"_s, u"2011"_s, u"TELEFONISTA"_s, u"ÍRIS TELEFONISTA"_s},
        {1, Body2, u"9"_s, u"2010"_s, u"VIGIA"_s, u"JÚLIO DE OUTRO ÓRGÃO"_s},
        {2, Body2, u"8"_s, u"2011"_s, u"AUXILIAR"_s, u"LAURA DE OUTRO ÓRGÃO"_s},
    };
    // Every termination worksheet gets its post, a selection number "SEL-<code>" (code 10 gives
    // "SEL-10") and the Demissao flag. It also gets one item with running order 0.
    for (const Termination &t : terminations) {
        QVariantMap w = worksheet(t.body, t.code, t.kind, t.exercise);
        w[QStringLiteral("CargoFuncao")] = t.post;
        w[QStringLiteral("NumeroConcursoSelecao")] = QStringLiteral("SEL-%1").arg(t.code);
        w[QStringLiteral("Demissao")] = QStringLiteral("SIM");
        insert(QStringLiteral("Planilhas"), w);
        QVariantMap it{{QStringLiteral("CodigoOrgao"), t.body}, {QStringLiteral("CodigoPlanilha"), t.code},
                       {QStringLiteral("CodigoItem"), 1}, {QStringLiteral("OrdemClassificacao"), 0},
                       {QStringLiteral("Nome"), t.name}, {QStringLiteral("NumeroDocumento"), QString()},
                       {QStringLiteral("Observacao"), QString()}};
        // Only items with a name get a document number, an admission date and a termination date
        // built from the exercise. The declaration's placeholder item stays bare, and
        // terminationTemplates checks that it prints no table row.
        if (!t.name.isEmpty()) {
            // The document number is "200000000" plus the code as two zero-padded digits: code 10
            // gives "20000000010".
            it[QStringLiteral("NumeroDocumento")] = QStringLiteral("200000000%1").arg(t.code, 2, 10, QLatin1Char('0'));
            it[QStringLiteral("DataUm")] = QStringLiteral("2005-02-01");
            it[QStringLiteral("DataDemissao")] = QStringLiteral("%1-06-30").arg(t.exercise);
        }
        insert(QStringLiteral("Itens"), it);
    }

    // Body 2's worksheet 3, the same code as body 1's Comprev worksheet.
    insert(QStringLiteral("Planilhas"), worksheet(Body2, 3, u"4"_s, u"2022"_s));
    // ZULMIRA's note reads "NOTA P3-1", the same as an item of body 1's worksheet 3. Only the body
    // condition keeps her out of that report, which worksheetTemplates checks by her name.
    insert(QStringLiteral("Itens"), item(Body2, 3, Person{1, 1, u"ZULMIRA DE OUTRO ÓRGÃO"}));
}

// Selects one worksheet of one body. For (Body1, 3) it gives "{Planilhas.CodigoOrgao} =
// '0000000001' AND {Planilhas.CodigoPlanilha} = 3", the shape that the "worksheet" row of
// formulaShapesParse parses into two conditions.
QString sheetFormula(const QString &body, int sheet)
{
    return u"{Planilhas.CodigoOrgao} = '" + body + u"' AND {Planilhas.CodigoPlanilha} = " + QString::number(sheet);
}

// Paths are joined to ProgramFolder::root() with a backslash. Tests that need another data file,
// or none, overwrite dataFile afterwards. readsTheNamedDataFile shows that an empty dataFile makes
// the run read the working database.
ReportJob job(const QString &templateName, const QString &formula, const QString &sort = {})
{
    ReportJob j;
    // The default data file; failedRunsAreErrors replaces it to check unreadable data.
    j.dataFile = ProgramFolder::root() + QStringLiteral("\\RUR.mdb");
    j.templateFile = ProgramFolder::root() + u'\\' + templateName;
    j.sortField = sort;
    j.formula = formula;
    // Same title for every job; no test compares it.
    j.title = QStringLiteral("RUR-Orvandel");
    return j;
}

// Positions of the names in the text, which must all be there.
QList<qsizetype> positions(const QString &text, const QStringList &names)
{
    // A missing name gives -1 from indexOf. Callers reject -1 before comparing positions, because
    // -1 would otherwise count as earliest.
    QList<qsizetype> at;
    for (const QString &n : names)
        at << text.indexOf(n);
    return at;
}

// Keeps a rendering for a look by eye when VELKOR_KEEP_REPORTS names a folder.
void keepForViewing(const ReportJob &j, const QString &name)
{
    // When the variable is unset or empty, nothing is rendered, so by default the tests write only
    // their own files.
    if (const QByteArray keep = qgetenv("VELKOR_KEEP_REPORTS"); !keep.isEmpty())
        renderPdf(j, QString::fromLocal8Bit(keep) + u'/' + name + u".pdf");
}

// Counts page objects in the raw PDF bytes.
int pdfPages(const QByteArray &pdf)
{
    // The negative lookahead skips "/Type /Pages", the node of the page tree, so only leaf pages
    // count.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    // fromLatin1 maps each byte to exactly one character, so binary streams cannot corrupt the
    // scan.
    return int(QString::fromLatin1(pdf).count(page));
}

}  // namespace

// Each test slot runs against a fresh fixture built by init; the scripted services live as long as
// the test object.
class TestReportEngine : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    // Held by pointer so that cleanup can destroy the folder before checking the services.
    std::unique_ptr<test::TempProgramFolder> m_folder;

private slots:
    void init()
    {
        m_folder = std::make_unique<test::TempProgramFolder>();
        // State must be open before state().db() is usable in the next step.
        m_folder->openState();
        // The whole fixture is written in one transaction and committed only after buildFixture
        // returns.
        Transaction t(state().db());
        buildFixture();
        t.commit();
    }

    void cleanup()
    {
        // The folder goes first, so whatever it closes on teardown is done before the services are
        // checked.
        m_folder.reset();
        // Runs after every test, so a test that leaves scripted service calls unfinished fails
        // here.
        test::verifyFinished(m_services);
    }

    // Every template named by test::reportTemplateNames must exist in the built program folder,
    // load with a title and declare exactly two signatures, matching the two signer lines that
    // groupedWorksheetsSignOnce inspects.
    void everyTemplateLoads()
    {
        for (const QString &n : test::reportTemplateNames()) {
            QVERIFY2(QFile::exists(test::builtProgramFolder() + u'/' + n), qPrintable(n));
            const ReportTemplate t = ReportTemplate::load(test::builtProgramFolder() + u'/' + n);
            QVERIFY(!t.title.isEmpty());
            QCOMPARE(t.signatures.size(), 2);
        }
    }

    // Each worksheet template shows its worksheet's header fields, its items' fields and
    // nothing of any other worksheet.
    void worksheetTemplates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QStringList>("expected");
        // Values shared by the retirement-like templates: item 1's legal ground and registration,
        // the sorted amendment dates, item 1's first date, the process prefix and the registration
        // caption.
        const QStringList retirement{u"ART. 40, § 1º, III, CF"_s, u"456/2018"_s, u"Apostilas Retificatórias"_s,
                                     u"20/11/2020\n03/05/2021"_s, u"01/04/2019"_s, u"PROC-"_s, u"Registro Nº/Ano"_s};
        // Each row gives the template, the body 1 worksheet code it prints and the extra texts it
        // must show.
        QTest::newRow("aposentadoria") << u"vkrapose.rpt"_s << 1
                                       << (QStringList{u"PLANILHA DE APOSENTADORIA"_s, u"2020"_s, u"PI-1/2020"_s,
                                                       u"Data do Ato de Aposentadoria"_s} + retirement);
        QTest::newRow("emenda 70") << u"Vkremenda70.rpt"_s << 2
                                   << (QStringList{u"PLANILHA DE APOSENTADORIA EMENDA 70"_s, u"2021"_s} + retirement);
        QTest::newRow("comprev") << u"vkrposcom.rpt"_s << 3
                                 << (QStringList{u"PLANILHA DE APOSENTADORIA/COMPREV ESTADUAL"_s} + retirement);
        QTest::newRow("concurso") << u"vkrconcu.rpt"_s << 4
                                  << QStringList{u"CONCURSO PÚBLICO/PROCESSO SELETIVO"_s, u"001/2019"_s, u"PROFESSOR"_s,
                                                 u"10/03/2019"_s, u"12"_s, u"10/03/2021"_s, u"10/03/2023"_s,
                                                 u"Homologado em:"_s, u"Classificação"_s, u"Data da Admissão"_s,
                                                 u"01/04/2019"_s, u"2019"_s};
        QTest::newRow("tempo") << u"vkrtempo.rpt"_s << 5
                               << QStringList{u"TEMPO DETERMINADO"_s, u"07/2020"_s, u"AGENTE DE SAÚDE"_s,
                                              u"LEI 1.234/2019"_s, u"180"_s, u"Prazo Máximo Permitido (em dias):"_s,
                                              u"01/04/2019"_s, u"30/12/2020"_s, u"31/12/2020"_s};
        // Code 6 is printed by two pension templates, one with a beneficiary column, so both rows
        // share these values.
        const QStringList pension{u"PROC-6"_s, u"01/04/2019"_s, u"Ex-Servidor/Funcionário"_s};
        QTest::newRow("pensão com beneficiários") << u"vkrpensa.rpt"_s << 6
                                                  << (QStringList{u"PENSÃO MENSAL"_s, u"BENEFICIÁRIA 1"_s, u"Beneficiário"_s} + pension);
        QTest::newRow("pensão") << u"vkrpbene.rpt"_s << 6 << (QStringList{u"PENSÃO MENSAL"_s, u"Data do Ato"_s} + pension);
        QTest::newRow("pensão emenda 70") << u"vkremenda70pensao.rpt"_s << 7
                                          << QStringList{u"PENSÃO MENSAL EMENDA 70"_s, u"Data da Revisão da Pensão"_s,
                                                         u"PROC-7"_s, u"2021"_s};
        QTest::newRow("reforma") << u"vkrrefor.rpt"_s << 8
                                 << (QStringList{u"REFORMA/TRANSFERÊNCIA PARA A RESERVA"_s, u"Data do Ato da Reforma"_s,
                                                 u"Data do Ato da Transferência"_s, u"30/12/2020"_s} + retirement);
        QTest::newRow("complementação") << u"daziriri.rpt"_s << 9
                                        << (QStringList{u"COMPLEMENTAÇÃO DE APOSENTADORIA/PENSÃO"_s,
                                                        u"Data do Ato da Complementação de Pensão"_s, u"31/12/2020"_s} + retirement);
    }

    void worksheetTemplates()
    {
        QFETCH(QString, name);
        QFETCH(int, sheet);
        QFETCH(QStringList, expected);
        // Sorting by running order with three items; each template must fit them on one page.
        const ReportText r = reportText(job(name, sheetFormula(Body1, sheet), OrderBySort));
        QCOMPARE(r.pages, 1);
        // Header and item values that every worksheet template shows. The PI and document-number
        // prefixes are built from the row's sheet, so a report printing another worksheet fails
        // here.
        const QStringList common{u"PREFEITURA MUNICIPAL DE ORVANDEL"_s, u"Órgão/Entidade:"_s, u"MARIA DA SILVA"_s,
                                 u"JOÃO PEREIRA"_s, u"Elaborado por"_s, u"Responsável"_s, u"RECURSOS HUMANOS"_s,
                                 QStringLiteral("PI-%1/").arg(sheet), QStringLiteral("1000000%1").arg(sheet, 2, 10, QLatin1Char('0')),
                                 u"ÁLVARO DIAS"_s, u"BRUNO COSTA"_s, u"ÉRICA LIMA"_s, u"PIS/PASEP"_s};
        for (const QString &e : common + expected)
            QVERIFY2(r.text.contains(e), qPrintable(u"missing \"" + e + u"\" in:\n" + r.text));
        // Only the chosen worksheet of the chosen body.
        static const QRegularExpression note(QStringLiteral("NOTA P(\\d+)-"));
        // Counts item notes; all three people of the chosen sheet must appear.
        int notes = 0;
        for (const auto &m : note.globalMatch(r.text)) {
            // A note from any other worksheet of body 1 fails on its sheet number. Body 2's item
            // carries the same note as an item of worksheet 3, so for that case the count and the
            // ZULMIRA check below do the work.
            QCOMPARE(m.captured(1).toInt(), sheet);
            ++notes;
        }
        // Exactly three notes: one per person, and no extra row from another body.
        QCOMPARE(notes, 3);
        QVERIFY(!r.text.contains(u"ZULMIRA"));
        QVERIFY(!r.text.contains(u"CÂMARA MUNICIPAL"));
    }

    void itemOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("order");
        // Alphabetical order, with accented initials sorted as their base letter.
        const QStringList byName{u"ÁLVARO DIAS"_s, u"BRUNO COSTA"_s, u"ÉRICA LIMA"_s};
        // Running order from People: 1, 2, 3.
        const QStringList byOrder{u"ÉRICA LIMA"_s, u"BRUNO COSTA"_s, u"ÁLVARO DIAS"_s};
        // Item code order, expected when no sort field is given.
        const QStringList byItemCode{u"ÁLVARO DIAS"_s, u"ÉRICA LIMA"_s, u"BRUNO COSTA"_s};
        const QList<std::pair<QString, int>> sheets{{u"vkrapose.rpt"_s, 1}, {u"Vkremenda70.rpt"_s, 2}, {u"vkrposcom.rpt"_s, 3},
                                                    {u"vkrconcu.rpt"_s, 4}, {u"vkrtempo.rpt"_s, 5}, {u"vkrpensa.rpt"_s, 6},
                                                    {u"vkrpbene.rpt"_s, 6}, {u"vkremenda70pensao.rpt"_s, 7},
                                                    {u"vkrrefor.rpt"_s, 8}, {u"daziriri.rpt"_s, 9}};
        // Two rows per template, one for each sort field; code 6 appears twice because two
        // templates print it.
        for (const auto &[name, sheet] : sheets) {
            QTest::addRow("%s by name", qPrintable(name)) << name << sheet << NameBySort << byName;
            QTest::addRow("%s by order", qPrintable(name)) << name << sheet << OrderBySort << byOrder;
        }
        // Only tempo is checked without a sort field; items must then follow their item codes.
        QTest::newRow("tempo without sort field") << u"vkrtempo.rpt"_s << 5 << QString() << byItemCode;
    }

    void itemOrder()
    {
        QFETCH(QString, name);
        QFETCH(int, sheet);
        QFETCH(QString, sort);
        QFETCH(QStringList, order);
        const QString text = reportText(job(name, sheetFormula(Body1, sheet), sort)).text;
        // Needs all three names present and in strictly increasing positions.
        const QList<qsizetype> at = positions(text, order);
        QVERIFY2(!at.contains(-1), qPrintable(text));
        QVERIFY2(at[0] < at[1] && at[1] < at[2], qPrintable(text));
    }

    // The termination windows' formulas: the chosen exercises of the chosen kind and body,
    // worksheet after worksheet; a declared-empty exercise is printed with its declaration.
    void terminationTemplates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QString>("nameCaption");
        QTest::addColumn<int>("groupsWithItems");
        // Selects codes 10, 11 and 16. Code 11 is only a declaration, so just two worksheets print
        // the name caption. Code 12 (2012) and the kind "8" and body 2 people must not show.
        QTest::newRow("concurso 2010 and 2011")
            << u"vkrconcubaixa.rpt"_s
            << u"{Planilhas.CodigoOrgao} = '0000000001' AND {Planilhas.ModeloPlanilha} = '9' And  {Planilhas.Exercicio} In ['2010', '2011']"_s
            << QStringList{u"CELSO VIGIA"_s, u"VIGIA"_s, u"SEL-10"_s, u"30/06/2010"_s, u"01/02/2005"_s,
                           QString::fromUtf16(DeclaracaoSemBaixa), u"ÍRIS TELEFONISTA"_s, u"30/06/2011"_s,
                           u"Data da Baixa"_s, u"Exercício da Baixa:"_s, u"Concurso Nº:"_s, u"Responsável pelas informações"_s}
            << QStringList{u"DORA"_s, u"COZINHEIRO"_s, u"JÚLIO"_s, u"FÁTIMA"_s, u"GILSON"_s, u"HUGO"_s}
            << u"Nome do Servidor/Funcionário"_s << 2;
        // Selects codes 13 and 14. LAURA is body 2's kind "8" worksheet in 2011, so the body
        // condition keeps her out; kind "8" has no declaration here.
        QTest::newRow("tempo 2010 and 2011")
            << u"vkrtempobaixa.rpt"_s
            << u"{Planilhas.CodigoOrgao} = '0000000001' AND {Planilhas.ModeloPlanilha} = '8' And {Planilhas.Exercicio} In ['2010', '2011']"_s
            << QStringList{u"FÁTIMA MERENDEIRA"_s, u"MERENDEIRA"_s, u"GILSON AUXILIAR"_s, u"AUXILIAR"_s,
                           u"Seleção Nº:"_s, u"Função:"_s, u"Início da Vigência do Contrato"_s}
            << QStringList{u"HUGO"_s, u"PORTEIRO"_s, u"LAURA"_s, u"CELSO"_s, u"DORA"_s, u"ÍRIS"_s,
                           QString::fromUtf16(DeclaracaoSemBaixa)}
            << u"Nome do Funcionário"_s << 2;
        // A single exercise gives a single worksheet with items.
        QTest::newRow("concurso 2012 alone")
            << u"vkrconcubaixa.rpt"_s
            << u"{Planilhas.CodigoOrgao} = '0000000001' AND {Planilhas.ModeloPlanilha} = '9' And  {Planilhas.Exercicio} In ['2012']"_s
            << QStringList{u"DORA COZINHEIRA"_s} << QStringList{u"CELSO"_s, u"ÍRIS"_s} << u"Nome do Servidor/Funcionário"_s << 1;
    }

    void terminationTemplates()
    {
        QFETCH(QString, name);
        QFETCH(QString, formula);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QFETCH(QString, nameCaption);
        QFETCH(int, groupsWithItems);
        ReportJob j = job(name, formula);
        j.dataFile.clear();  // the termination windows name no data file
        const ReportText r = reportText(j);
        keepForViewing(j, QString::fromLatin1(QTest::currentDataTag()));
        for (const QString &e : present)
            QVERIFY2(r.text.contains(e), qPrintable(u"missing \"" + e + u"\" in:\n" + r.text));
        for (const QString &e : absent)
            QVERIFY2(!r.text.contains(e), qPrintable(u"unexpected \"" + e + u"\" in:\n" + r.text));
        // The title once; the item table only where a worksheet has real terminations, so a
        // declaration's placeholder item prints no row.
        QCOMPARE(r.text.count(u"BAIXAS"), 1);
        QCOMPARE(r.text.count(u"Elaborado por"), 1);
        // The name caption heads each item table, so its count equals the number of worksheets
        // that have real terminations.
        QCOMPARE(r.text.count(nameCaption), groupsWithItems);
        // Only the row that contains 2010 and 2011 can check the order across exercises.
        if (present.contains(u"CELSO VIGIA"_s)) {
            const QList<qsizetype> at = positions(r.text, {u"CELSO VIGIA"_s, QString::fromUtf16(DeclaracaoSemBaixa)});
            QVERIFY(at[0] < at[1]);  // exercises in ascending order
        }
    }

    void formulaShapesParse_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QVariantList>("values");
        // The unquoted 3 against a numeric column comes back as qint64.
        QTest::newRow("worksheet") << u"{Planilhas.CodigoOrgao} = '0000000001' AND {Planilhas.CodigoPlanilha} = 3"_s
                                   << QStringList{u"Planilhas.CodigoOrgao"_s, u"Planilhas.CodigoPlanilha"_s}
                                   << QVariantList{u"0000000001"_s, qint64(3)};
        // An In list adds one value per element: three conditions give four values here.
        QTest::newRow("kind 9") << u"{Planilhas.CodigoOrgao} = '0000000001' AND {Planilhas.ModeloPlanilha} = '9' And  {Planilhas.Exercicio} In ['2010', '2011']"_s
                                << QStringList{u"Planilhas.CodigoOrgao"_s, u"Planilhas.ModeloPlanilha"_s, u"Planilhas.Exercicio"_s}
                                << QVariantList{u"0000000001"_s, u"9"_s, u"2010"_s, u"2011"_s};
        QTest::newRow("kind 8") << u"{Planilhas.CodigoOrgao} = '0000000001' AND {Planilhas.ModeloPlanilha} = '8' And {Planilhas.Exercicio} In ['2012']"_s
                                << QStringList{u"Planilhas.CodigoOrgao"_s, u"Planilhas.ModeloPlanilha"_s, u"Planilhas.Exercicio"_s}
                                << QVariantList{u"0000000001"_s, u"8"_s, u"2012"_s};
        // Table and column names match in any case and come back in their canonical spelling;
        // blanks are optional and "and" is accepted in lower case. The quoted '12' against a
        // numeric column becomes qint64 12.
        QTest::newRow("any case, tight blanks") << u"{planilhas.codigoorgao}='0000000001'and{PLANILHAS.CODIGOPLANILHA}='12'"_s
                                                << QStringList{u"Planilhas.CodigoOrgao"_s, u"Planilhas.CodigoPlanilha"_s}
                                                << QVariantList{u"0000000001"_s, qint64(12)};
        // An unquoted number against a text column becomes text, and a day/month/year date becomes
        // ISO text.
        QTest::newRow("number into text, date") << u"{Planilhas.Exercicio} = 2010 AND {Itens.DataUm} = '01/04/2019'"_s
                                                << QStringList{u"Planilhas.Exercicio"_s, u"Itens.DataUm"_s}
                                                << QVariantList{u"2010"_s, u"2019-04-01"_s};
    }

    void formulaShapesParse()
    {
        QFETCH(QString, formula);
        QFETCH(QStringList, fields);
        QFETCH(QVariantList, values);
        // The parsed conditions are flattened into one field list and one value list, in formula
        // order.
        const SelectionFormula f = SelectionFormula::parse(formula);
        QStringList gotFields;
        QVariantList gotValues;
        for (const SelectionCondition &c : f.conditions) {
            gotFields << c.field.tableName() + u'.' + c.field.columnName();
            gotValues << c.values;
        }
        QCOMPARE(gotFields, fields);
        QCOMPARE(gotValues, values);
    }

    void badFormulasAreErrors_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("code");
        // Most malformed shapes share FormulaInvalid. Only names that do not resolve to a
        // selectable table and column give UnknownField.
        const int invalid = reporterr::FormulaInvalid;
        QTest::newRow("empty") << QString() << invalid;
        // OR is never accepted between conditions, whatever follows it.
        QTest::newRow("or") << u"{Planilhas.CodigoOrgao} = '1' OR {Planilhas.CodigoPlanilha} = 3"_s << invalid;
        QTest::newRow("injection") << u"{Planilhas.CodigoOrgao} = '1' OR 1=1"_s << invalid;
        QTest::newRow("unclosed text") << u"{Planilhas.CodigoOrgao} = '0000000001"_s << invalid;
        QTest::newRow("unclosed list") << u"{Planilhas.Exercicio} In ['2010', '2011'"_s << invalid;
        // An In list that still holds the unfinished SELECT and lacks its closing bracket must be
        // rejected like any other unclosed list.
        QTest::newRow("dialog left without choice")
            << u"{Planilhas.CodigoOrgao} = '0000000001' AND {Planilhas.ModeloPlanilha} = '8' And {Planilhas.Exercicio} In [SELECT distinct Exercicio FROM Planilhas WHERE CodigoOrgao = '0000000001' And ModeloPlanilha = '8'"_s
            << invalid;
        QTest::newRow("no operator") << u"{Planilhas.CodigoOrgao} '1'"_s << invalid;
        // Only "=" and "In" are accepted as operators.
        QTest::newRow("other operator") << u"{Planilhas.CodigoPlanilha} > 3"_s << invalid;
        QTest::newRow("trailing and") << u"{Planilhas.CodigoPlanilha} = 3 AND"_s << invalid;
        // Quoted text must convert to the column's type; here it cannot.
        QTest::newRow("text for a number") << u"{Planilhas.CodigoPlanilha} = 'três'"_s << invalid;
        // A date that does not exist on the calendar is rejected, not rolled over into the next
        // month.
        QTest::newRow("bad date") << u"{Itens.DataUm} = '31/02/2019'"_s << invalid;
        QTest::newRow("field without table") << u"{CodigoOrgao} = '1'"_s << invalid;
        QTest::newRow("unknown column") << u"{Planilhas.CodigoX} = '1'"_s << int(reporterr::UnknownField);
        QTest::newRow("unknown table") << u"{Pessoas.Nome} = 'A'"_s << int(reporterr::UnknownField);
        // Apostilas exists in the fixture but cannot be used in a selection formula.
        QTest::newRow("amendments are no selection table") << u"{Apostilas.DataApostilamento} = '01/01/2020'"_s
                                                           << int(reporterr::UnknownField);
    }

    void badFormulasAreErrors()
    {
        QFETCH(QString, formula);
        QFETCH(int, code);
        try {
            SelectionFormula::parse(formula);
            // Reached only if parse returns, which this row counts as a failure.
            QFAIL("no error");
        } catch (const ReportError &e) {
            QCOMPARE(e.code(), code);
            // Every error carries a readable description, not just a code.
            QVERIFY(!e.description().isEmpty());
        }
        // The same through a whole run: nothing reaches the database.
        try {
            // A full run must throw the same code that parse does.
            reportText(job(u"vkrapose.rpt"_s, formula, OrderBySort));
            QFAIL("no error");
        } catch (const ReportError &e) {
            QCOMPARE(e.code(), code);
        }
    }

    void sortFields_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("column");  // empty: none; "!" + code: error
        QTest::newRow("name") << NameBySort << u"Nome"_s;
        QTest::newRow("order") << OrderBySort << u"OrdemClassificacao"_s;
        QTest::newRow("none") << QString() << QString();
        // A missing "+", a leading "-" and trailing text all share one code; an unknown column has
        // another.
        QTest::newRow("no plus") << u"{Itens.NOME}"_s << u"!20516"_s;
        QTest::newRow("descending") << u"-{Itens.NOME}"_s << u"!20516"_s;
        QTest::newRow("sql") << u"+{Itens.NOME}; DROP TABLE Itens"_s << u"!20516"_s;
        QTest::newRow("unknown") << u"+{Itens.Idade}"_s << u"!20517"_s;
    }

    // Rows that expect a column must parse; rows that expect an error must throw the listed code.
    void sortFields()
    {
        QFETCH(QString, sort);
        QFETCH(QString, column);
        try {
            const SortField s = SortField::parse(sort);
            // A successful parse on a row that expects an error fails here.
            QVERIFY(!column.startsWith(u'!'));
            QCOMPARE(s.field.columnName(), column);
        } catch (const ReportError &e) {
            QCOMPARE(u'!' + QString::number(e.code()), column);
        }
    }

    void failedRunsAreErrors_data()
    {
        QTest::addColumn<QString>("templateFile");
        QTest::addColumn<QString>("dataFile");
        QTest::addColumn<int>("code");
        // Both a template path that does not exist and an empty path give TemplateMissing.
        QTest::newRow("missing template") << u"\\naoexiste.rpt"_s << u"\\RUR.mdb"_s << int(reporterr::TemplateMissing);
        QTest::newRow("no template") << QString() << u"\\RUR.mdb"_s << int(reporterr::TemplateMissing);
        QTest::newRow("missing data file") << u"\\vkrapose.rpt"_s << u"\\naoexiste.mdb"_s << int(reporterr::DataUnreadable);
        // A template file used as data must be reported as unreadable data.
        QTest::newRow("data file not a database") << u"\\vkrapose.rpt"_s << u"\\vkrtempo.rpt"_s << int(reporterr::DataUnreadable);
    }

    void failedRunsAreErrors()
    {
        QFETCH(QString, templateFile);
        QFETCH(QString, dataFile);
        QFETCH(int, code);
        ReportJob j = job(u"vkrapose.rpt"_s, sheetFormula(Body1, 1));
        // An empty template stays empty instead of becoming the bare root folder.
        j.templateFile = templateFile.isEmpty() ? QString() : ProgramFolder::root() + templateFile;
        // dataFile is always rebuilt from the row, replacing job()'s default.
        j.dataFile = ProgramFolder::root() + dataFile;
        try {
            reportText(j);
            QFAIL("no error");
        } catch (const ReportError &e) {
            QCOMPARE(e.code(), code);
            QVERIFY(!e.description().isEmpty());
        }
    }

    void badTemplatesAreErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("where");
        const QString head = u"formato: velkor-relatorio 1\ntitulo: T\n"_s;
        // An empty file is reported as such instead of by line.
        QTest::newRow("empty") << QString() << u"arquivo vazio"_s;
        QTest::newRow("no format line") << u"titulo: T\ncoluna: Nome | Nome | 10\n"_s << u"linha 1"_s;
        QTest::newRow("unknown item column") << QString(head + u"coluna: Idade | Idade | 10\n") << u"linha 3"_s;
        QTest::newRow("unknown header column") << QString(head + u"cabecalho: Nome | Nome\ncoluna: Nome | Nome | 10\n") << u"linha 3"_s;
        QTest::newRow("bad width") << QString(head + u"coluna: Nome | Nome | largo\n") << u"linha 3"_s;
        QTest::newRow("bad alignment") << QString(head + u"coluna: Nome | Nome | 10 | meio\n") << u"linha 3"_s;
        QTest::newRow("unknown directive") << QString(head + u"cor: azul\n") << u"linha 3"_s;
        // A template with a format and title but no column is still invalid.
        QTest::newRow("no columns") << head << u"nenhuma coluna"_s;
    }

    void badTemplatesAreErrors()
    {
        QFETCH(QString, text);
        QFETCH(QString, where);
        // The template is written into the program folder because job() resolves template names
        // against its root.
        QFile f(ProgramFolder::path(u"ruim.rpt"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        f.close();
        try {
            reportText(job(u"ruim.rpt"_s, sheetFormula(Body1, 1)));
            QFAIL("no error");
        } catch (const ReportError &e) {
            QCOMPARE(e.code(), int(reporterr::TemplateInvalid));
            QVERIFY2(e.description().contains(where), qPrintable(e.description()));
            // The description must name both the file and the failing line or reason.
            QVERIFY(e.description().contains(u"ruim.rpt"));
        }
    }

    // The data file named by the job is read, not the working database.
    void readsTheNamedDataFile()
    {
        // The export is taken before the update, so the exported file still holds the original
        // names.
        const QString other = ProgramFolder::root() + u"/outra.mdb";
        state().db().exportTo(other);
        state().db().execute(u"UPDATE Itens SET Nome = 'NOME MUDADO' WHERE CodigoOrgao = ? AND CodigoPlanilha = 1", {Body1});
        ReportJob j = job(u"vkrapose.rpt"_s, sheetFormula(Body1, 1), NameBySort);
        j.dataFile = other;
        const QString text = reportText(j).text;
        QVERIFY(text.contains(u"BRUNO COSTA"));
        QVERIFY(!text.contains(u"NOME MUDADO"));
        j.dataFile.clear();
        // With dataFile empty the same job reads the working database, where the changed name now
        // appears.
        QVERIFY(reportText(j).text.contains(u"NOME MUDADO"));
    }

    void noSelectedRowsGivesOneEmptyPage()
    {
        // No worksheet has code 99; the report must still produce one page that carries the
        // notice.
        const ReportText r = reportText(job(u"vkrapose.rpt"_s, sheetFormula(Body1, 99)));
        QCOMPARE(r.pages, 1);
        QVERIFY(r.text.contains(u"Nenhum registro atende à seleção."));
    }

    // Texts with quotes, markup-like characters, accents and full-length names print as
    // stored, and a name without blanks still breaks inside its column.
    void awkwardTextsPrintAsStored_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("portrait") << u"vkrconcu.rpt"_s;
        QTest::newRow("landscape") << u"vkrapose.rpt"_s;
        QTest::newRow("grouped") << u"vkrconcubaixa.rpt"_s;
    }

    void awkwardTextsPrintAsStored()
    {
        QFETCH(QString, name);
        // Body 3 is unused by the fixture, so only these rows are selected.
        const QString body = u"0000000003"_s;
        const QString bodyName = u"SECRETARIA MUNICIPAL DE EDUCAÇÃO, CULTURA, ESPORTE E LAZER D"_s;
        const QStringList names{u"MARIA DA CONCEIÇÃO D'ÁVILA ALBUQUERQUE CAVALCANTI DE OLIVEIR"_s,
                                u"JOSÉ \"ZÉ\" <b>NEGRITO</b> &amp; FILHOS ÇÃÕÊÍÚ àèìòù"_s, QString(60, u'W')};
        // Confirms that the body name and the first name are exactly 60 characters long, so they
        // test full-length values.
        QCOMPARE(bodyName.size(), 60);
        QCOMPARE(names[0].size(), 60);
        insert(QStringLiteral("Orgao"), {{QStringLiteral("CodigoOrgao"), body}, {QStringLiteral("NomeOrgao"), bodyName}});
        QVariantMap w = worksheet(body, 1, u"9"_s, u"2010"_s);
        // Cut to 40 characters before insertion; the other left() calls below cut their values the
        // same way.
        w[QStringLiteral("CargoFuncao")] = u"AUXILIAR DE SERVIÇOS GERAIS ´ESPECIAL´ <I>"_s.left(40);
        w[QStringLiteral("NumeroConcursoSelecao")] = u"Nº 001/2009 \"A\""_s;
        w[QStringLiteral("Departamento")] = u"DEPARTAMENTO DE ADMINISTRAÇÃO 'GERAL' E FINANÇAS ÚN"_s.left(50);
        w[QStringLiteral("ProcessoInterno")] = u"PROCESSO ADMINISTRATIVO Nº 12.345/2010 - VOL. III"_s;
        w[QStringLiteral("Elaborador")] = u"ANA CAROLINA D´ÁVILA DE ALBUQUERQUE SOUZA"_s.left(40);
        w[QStringLiteral("Responsavel")] = u"JOÃO BATISTA DE ASSUNÇÃO FERNANDES NETO"_s;
        insert(QStringLiteral("Planilhas"), w);
        for (int i = 0; i < names.size(); ++i) {
            // Person's name is a placeholder replaced on the next line; codes and orders run 1 to
            // 3.
            QVariantMap it = item(body, 1, Person{i + 1, i + 1, u"X"});
            it[QStringLiteral("Nome")] = names[i];
            it[QStringLiteral("Observacao")] = u"OBSERVAÇÃO COM \"ASPAS\", 'APÓSTROFOS' E § ª º @ / -"_s.left(50);
            it[QStringLiteral("FundamentoLegal")] = u"ART. 40, § 1º, INCISO III, ALÍNEA \"A\", DA CONSTITUIÇÃO"_s.left(50);
            it[QStringLiteral("Processo")] = u"PROC. 123.456/2010-ÁÉÍ \"X\""_s;
            // Gives the grouped termination template a date to print for each item.
            it[QStringLiteral("DataDemissao")] = u"2010-12-31"_s;
            insert(QStringLiteral("Itens"), it);
        }
        const ReportJob j = job(name, sheetFormula(body, 1), NameBySort);
        // Built directly so that both plainText and pageCount come from a single layout.
        const ReportDocument doc(j);
        const QString text = doc.plainText();
        // All three names, the full body name and the responsible must appear unaltered, which
        // rules out markup being interpreted and accents being lost.
        for (const QString &e : names + QStringList{bodyName, u"JOÃO BATISTA DE ASSUNÇÃO FERNANDES NETO"_s})
            QVERIFY2(text.contains(e), qPrintable(u"missing \"" + e + u"\" in:\n" + text));
        // Long values must wrap inside their cells without pushing the report onto a second page.
        QCOMPARE(doc.pageCount(), 1);
        keepForViewing(j, u"awkward-" + name);
    }

    // Worksheets printed one after another are signed once, after the last, by one pair of
    // lines named from the last worksheet that has names: a declaration of no terminations,
    // written without preparer and responsible, adds no blank pair.
    void groupedWorksheetsSignOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sheets");  // one per exercise from 2010: D declaration, N named, S a substitute signs
        QTest::addColumn<QStringList>("signers");
        const QStringList named{u"MARIA DA SILVA"_s, u"JOÃO PEREIRA"_s};
        QTest::newRow("declaration, then terminations") << u"vkrconcubaixa.rpt"_s << u"9"_s << u"DN"_s << named;
        QTest::newRow("terminations, then declaration") << u"vkrtempobaixa.rpt"_s << u"8"_s << u"ND"_s << named;
        // With only declarations, both signer lines stay empty: two empty strings.
        QTest::newRow("declarations only") << u"vkrconcubaixa.rpt"_s << u"9"_s << u"DD"_s << QStringList{{}, {}};
        QTest::newRow("the last named pair") << u"vkrconcubaixa.rpt"_s << u"9"_s << u"NS"_s
                                             << QStringList{u"MARIA DA SILVA"_s, u"PAULO SUBSTITUTO"_s};
        // Fifteen exercises. The substitute signs exercise 2015 but is followed by named
        // worksheets, and the closing declaration has no names. The signers therefore come from
        // 2023, the last named worksheet, and the report spans more than one page.
        QTest::newRow("over pages, a substitute earlier")
            << u"vkrconcubaixa.rpt"_s << u"9"_s << u"NNNNNSNNNNNNNND"_s << named;
    }

    void groupedWorksheetsSignOnce()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, sheets);
        QFETCH(QStringList, signers);
        Database &db = state().db();
        const QString body = u"0000000003"_s;
        insert(QStringLiteral("Orgao"), {{QStringLiteral("CodigoOrgao"), body}, {QStringLiteral("NomeOrgao"), u"CÂMARA"_s}});
        QStringList exercises;
        // One exercise per letter from 2010 on, quoted for the In list: "ND" gives '2010' and
        // '2011'.
        for (int g = 0; g < sheets.size(); ++g) {
            const QString exercise = QString::number(2010 + g);
            exercises << u'\'' + exercise + u'\'';
            // As the delivery interview writes it.
            if (sheets[g] == u'D') {
                // The declaration is written through the delivery code, not through insert, so the
                // report sees it exactly as that code stores it.
                QVERIFY(delivery::createEmptyDeclaration(db, body, kind, exercise));
                continue;
            }
            // Codes from 100 up cannot clash with the fixture's codes.
            const int code = 100 + g;
            QVariantMap w = worksheet(body, code, kind, exercise);
            w[QStringLiteral("CargoFuncao")] = QStringLiteral("CARGO %1").arg(g, 2, 10, QLatin1Char('0'));
            if (sheets[g] == u'S')
                w[QStringLiteral("Responsavel")] = u"PAULO SUBSTITUTO"_s;
            insert(QStringLiteral("Planilhas"), w);
            // Item counts cycle 1, 2, 3, 4 through the worksheets; g = 5 gives two items. This
            // varies the group heights across pages.
            for (int i = 1; i <= 1 + g % 4; ++i)
                insert(QStringLiteral("Itens"), item(body, code, Person{i, i, u"PESSOA"}));
        }
        // Joins the quoted exercises into the In list, in the formula shape the kind "9" row of
        // formulaShapesParse parses.
        const ReportJob j = job(name, u"{Planilhas.CodigoOrgao} = '" + body + u"' AND {Planilhas.ModeloPlanilha} = '" +
                                          kind + u"' And {Planilhas.Exercicio} In [" + exercises.join(u", ") + u']');
        keepForViewing(j, u"signed-" + sheets);
        const ReportDocument doc(j);
        QList<ReportDocument::PagePart> pairs;
        // Collects signature parts from every page, so a second pair on any page is caught.
        for (int page = 0; page < doc.pageCount(); ++page) {
            for (const ReportDocument::PagePart &p : doc.pageParts(page)) {
                if (p.kind == ReportDocument::PagePart::Signatures)
                    pairs << p;
            }
        }
        QCOMPARE(pairs.size(), 1);
        // The single pair must be the final part of the final page.
        QCOMPARE(doc.pageParts(doc.pageCount() - 1).back().kind, ReportDocument::PagePart::Signatures);
        QCOMPARE(pairs[0].cells.size(), 4);  // name and role under each of the two lines
        // Parts are lists of lines and are joined with a blank before comparison with the expected
        // name.
        QCOMPARE(pairs[0].cells[0].join(u' '), signers[0]);
        QCOMPARE(pairs[0].cells[1], QStringList{u"Elaborado por"_s});
        QCOMPARE(pairs[0].cells[2].join(u' '), signers[1]);
        QCOMPARE(pairs[0].cells[3], QStringList{u"Responsável pelas informações"_s});
        // Every worksheet, in the order of its exercise.
        const QString text = doc.plainText();
        // Each declaration prints its text exactly once.
        QCOMPARE(int(text.count(QString::fromUtf16(DeclaracaoSemBaixa))), int(sheets.count(u'D')));
        // Each search starts after the previous hit, so the exercises must appear in ascending
        // order.
        qsizetype last = -1;
        for (int g = 0; g < sheets.size(); ++g) {
            const qsizetype at = text.indexOf(QString::number(2010 + g), last + 1);
            QVERIFY(at > last);
            last = at;
        }
        // With more than ten worksheets the report must flow onto further pages.
        if (sheets.size() > 10)
            QVERIFY(doc.pageCount() > 1);
    }

    // A worksheet long enough for two pages, in every template: the PDF has those pages.
    void pdfOfEveryTemplate_data()
    {
        // One row per report template, from the shared test helper.
        test::addReportTemplateRows("name");
    }

    void pdfOfEveryTemplate()
    {
        QFETCH(QString, name);
        // Loaded only to read its orientation, which decides how many items produce two pages.
        const ReportTemplate t = ReportTemplate::load(ProgramFolder::path(name));
        // Portrait pages hold more rows than landscape ones.
        const int items = t.orientation == QPageLayout::Portrait ? 60 : 40;
        // Code 50 is unused by the fixture; it has kind "1" in exercise 2015.
        insert(QStringLiteral("Planilhas"), worksheet(Body1, 50, u"1"_s, u"2015"_s));
        for (int i = 1; i <= items; ++i) {
            QVariantMap it = item(Body1, 50, Person{i, i, u"SERVIDOR"});
            // Names are padded to three digits, such as "SERVIDOR NÚMERO 007", so every name has
            // the same length.
            it[QStringLiteral("Nome")] = QStringLiteral("SERVIDOR NÚMERO %1").arg(i, 3, 10, QLatin1Char('0'));
            insert(QStringLiteral("Itens"), it);
        }
        // Sorted by running order, so items fill the pages in insertion order.
        const ReportJob j = job(name, sheetFormula(Body1, 50), OrderBySort);
        const ReportDocument doc(j);
        QCOMPARE(doc.pageCount(), 2);
        // The second page's footer ends with its number and the total.
        QVERIFY(doc.pageFooterText(1).endsWith(u"Página 2 de 2"));
        // The first page's header ends with the printing stamp.
        QVERIFY(doc.pageHeaderText(0).endsWith(u"Impresso em 15/06/2026"));

        const QString pdf = ProgramFolder::root() + u"/relatorio.pdf";
        // The rendered PDF must agree with the document's page count.
        renderPdf(j, pdf);
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file must exceed 1000 bytes, start with the PDF signature and contain exactly two
        // page objects.
        QVERIFY(bytes.size() > 1000);
        QVERIFY(bytes.startsWith("%PDF"));
        QCOMPARE(pdfPages(bytes), 2);
        keepForViewing(j, name);
    }
};

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
