// How worksheets break over pages: whole rows, closed tables, repeated heads and worksheet
// line, signatures with room to sign and never alone.
#include "common/database.h"
#include "common/programfolder.h"
#include "common/report/reportdocument.h"
#include "common/state.h"
#include "fixtures.h"
#include "scripted.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace velkor;
using namespace Qt::StringLiterals;

namespace {

const QString Body = u"0000000001"_s;
const QString TallName = u"MARIA DA CONCEIÇÃO D'ÁVILA ALBUQUERQUE CAVALCANTI DE OLIVEIR"_s;
const QString LongBasis = u"ART. 40, § 1º, INCISO III, ALÍNEA \"A\", DA CONSTITUIÇÃO"_s;
using Part = ReportDocument::PagePart;

QString personName(int i)
{
    return u"PESSOA NÚMERO %1"_s.arg(i, 4, 10, QLatin1Char('0'));
}

// One worksheet of the given kind with `count` persons; the one at `tall` (1-based) has a
// 60-character name and a long legal basis, so its row takes several lines.
void writeWorksheet(const QString &kind, int count, int tall)
{
    Database &db = state().db();
    Transaction tx(db);
    db.execute(u"INSERT INTO Orgao VALUES (?, 'PREFEITURA MUNICIPAL DE ORVANDEL')", {Body});
    db.execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, Elaborador, "
               u"Responsavel, Departamento, ProcessoInterno, CargoFuncao) VALUES (?, 1, ?, '2020', 'MARIA DA SILVA', "
               u"'JOÃO PEREIRA', 'RECURSOS HUMANOS', 'PI-1', 'VIGIA')",
               {Body, kind});
    Statement item = db.prepare(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, "
                                u"Nome, NumeroDocumento, DataUm, DataDemissao, FundamentoLegal) "
                                u"VALUES (?, 1, ?, ?, ?, '10000000008', '2019-04-01', '2020-06-30', ?)");
    for (int i = 1; i <= count; ++i)
        item.execute({Body, i, i, i == tall ? TallName : personName(i), i == tall ? LongBasis : u"LC 152/2015"_s});
    tx.commit();
}

// Worksheets of a termination kind, one an exercise from 2010, with the given numbers of items
// whose names, running order, dates and codes each give another order: names that differ
// only in accents or case, repeated names, no name and an empty one, and running orders and
// dates that repeat or are missing. Each item's code stands in its remark.
void writeMixedWorksheets(const QString &kind, const QList<int> &counts)
{
    static const QStringList names{u"ÁLVARO DIAS"_s, u"ALVARO DIAS"_s, u"álvaro dias"_s, u"ÉRICA"_s, u"ERICA"_s,
                                   QString(), u""_s, u"ZÉ"_s, u"ZE"_s, u"BRUNO"_s, u"bruno"_s, u"ÇÃO"_s, u"CAO"_s};
    Database &db = state().db();
    Transaction tx(db);
    db.execute(u"INSERT INTO Orgao VALUES (?, 'PREFEITURA MUNICIPAL DE ORVANDEL')", {Body});
    Statement item = db.prepare(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, "
                                u"Nome, NumeroDocumento, DataUm, Observacao) VALUES (?, ?, ?, ?, ?, '10000000008', ?, ?)");
    for (int s = 0; s < counts.size(); ++s) {
        db.execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, Elaborador, "
                   u"Responsavel, Departamento, CargoFuncao) VALUES (?, ?, ?, ?, 'MARIA DA SILVA', 'JOÃO PEREIRA', "
                   u"?, 'VIGIA')",
                   {Body, s + 1, kind, QString::number(2010 + s), u"DEPARTAMENTO %1"_s.arg(s % 2)});
        for (int i = 1; i <= counts[s]; ++i) {
            QString name = names[(i * 7) % names.size()];
            if (i % 3 == 0 && !name.isNull())
                name += u" %1"_s.arg((i * 31) % 97);
            item.execute({Body, s + 1, i, i % 11 == 0 ? QVariant() : QVariant((i * 13) % 50),
                          name.isNull() ? QVariant() : QVariant(name),
                          i % 7 == 0 ? QVariant() : QVariant(QDate(2019, 1, 1).addDays((i * 17) % 60)),
                          u"ITEM %1"_s.arg(i)});
        }
    }
    tx.commit();
}

ReportJob job(const QString &templateName)
{
    ReportJob j;
    j.templateFile = ProgramFolder::path(templateName);
    j.sortField = u"+{Itens.ORDEMCLASSIFICACAO}"_s;
    j.formula = u"{Planilhas.CodigoOrgao} = '0000000001' AND {Planilhas.CodigoPlanilha} = 1"_s;
    return j;
}

// The page painted at 144 dpi.
QImage pageImage(const ReportDocument &doc, int page)
{
    const QSizeF size = doc.pageLayout().fullRect(QPageLayout::Point).size();
    QImage image((size * 2).toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(144 / 0.0254));
    image.setDotsPerMeterY(qRound(144 / 0.0254));
    image.fill(Qt::white);
    QPainter p(&image);
    p.scale(2, 2);
    p.setPen(Qt::white);  // as a widget's palette may leave it: the page must not depend on it
    doc.paintPage(p, page);
    return image;
}

// Whether anything is printed inside the box (points).
bool inked(const QImage &image, const QRectF &box)
{
    for (int y = int(2 * box.top()); y < int(2 * box.bottom()); ++y) {
        for (int x = int(2 * box.left()); x < int(2 * box.right()); ++x) {
            if (qGray(image.pixel(x, y)) < 100)
                return true;
        }
    }
    return false;
}

// Whether a horizontal rule crosses the whole width at y (points).
bool ruleAt(const QImage &image, const QRectF &across, qreal y)
{
    for (int k = 1; k < 40; ++k) {
        const int x = int(2 * (across.left() + across.width() * k / 40));
        int darkest = 255;
        for (int dy = -2; dy <= 2; ++dy)
            darkest = std::min(darkest, qGray(image.pixel(x, int(2 * y) + dy)));
        if (darkest > 100)
            return false;
    }
    return true;
}

// Every page's text, in order.
QStringList allPages(const ReportDocument &doc)
{
    QStringList pages;
    for (int page = 0; page < doc.pageCount(); ++page)
        pages << doc.pageText(page) + u"\n--\n" + doc.pageFooterText(page);
    return pages;
}

// The words of a text; a line of a cell that holds whole words only is one of these runs.
bool wholeWords(const QStringList &lines, const QString &text)
{
    return lines.join(u' ').simplified() == text.simplified();
}

}  // namespace

class TestReportPages : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    std::unique_ptr<test::TempProgramFolder> m_folder;

    // A new program folder with an empty working database, open.
    void freshFolder()
    {
        m_folder.reset();
        m_folder = std::make_unique<test::TempProgramFolder>();
        m_folder->openState();
    }

private slots:
    void init() { freshFolder(); }

    void cleanup()
    {
        m_folder.reset();
        test::verifyFinished(m_services);
    }

    // Every row whole on one page and each once; every page inside the body area, its table
    // closed by the bottom rule, the following pages opened by the worksheet line and the
    // column heads; the footer counts the pages.
    void pagesHoldWholeRows_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("tall");
        for (int tall : {1, 22, 23, 24, 25, 26, 27, 45, 70}) {
            QTest::addRow("landscape, tall row %d", tall) << u"vkrapose.rpt"_s << u"1"_s << 70 << tall;
            QTest::addRow("portrait, tall row %d", tall) << u"vkrconcu.rpt"_s << u"7"_s << 70 << tall;
        }
        QTest::newRow("grouped portrait") << u"vkrconcubaixa.rpt"_s << u"9"_s << 90 << 40;
    }

    void pagesHoldWholeRows()
    {
        QFETCH(QString, templateName);
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(int, tall);
        writeWorksheet(kind, count, tall);
        const ReportDocument doc(job(templateName));
        QVERIFY(doc.pageCount() >= 2);
        const QRectF body = doc.bodyRect();
        QMap<QString, int> seen;
        qreal tallHeight = 0, plainHeight = 0;
        for (int page = 0; page < doc.pageCount(); ++page) {
            const QList<Part> parts = doc.pageParts(page);
            QVERIFY(!parts.isEmpty());
            QVERIFY2(doc.pageFooterText(page).endsWith(u"Página %1 de %2"_s.arg(page + 1).arg(doc.pageCount())),
                     qPrintable(doc.pageFooterText(page)));
            for (const Part &p : parts)
                QVERIFY2(body.adjusted(0, -0.01, 0, 0.01).contains(p.rect), qPrintable(p.text));
            for (const Part &p : parts) {
                if (p.kind != Part::Row)
                    continue;
                for (int i = 1; i <= count; ++i) {
                    const QString name = i == tall ? TallName : personName(i);
                    if (p.text.contains(name)) {
                        seen[name] += 1;
                        (i == tall ? tallHeight : plainHeight) = p.rect.height();
                    }
                }
            }
            if (page > 0) {
                QCOMPARE(parts[0].kind, Part::WorksheetLine);
                QVERIFY(parts[0].repeated);
                QVERIFY(parts[0].text.contains(u"PREFEITURA MUNICIPAL DE ORVANDEL"));
                QVERIFY(parts[0].text.contains(u"2020"));
                QCOMPARE(parts[1].kind, Part::Row);
                QVERIFY(parts[1].repeated);
                QVERIFY2(parts[1].text.contains(u"PIS/PASEP"), qPrintable(parts[1].text));
            }
            const QImage image = pageImage(doc, page);
            if (page > 0)
                QVERIFY(inked(image, parts[0].rect));
            // The last row on the page closes its table with the outline's rule.
            const auto lastRow = std::find_if(parts.rbegin(), parts.rend(), [](const Part &p) { return p.kind == Part::Row; });
            QVERIFY(lastRow != parts.rend());
            QVERIFY(lastRow->closesTable);
            QVERIFY2(ruleAt(image, lastRow->rect, lastRow->rect.bottom()), qPrintable(lastRow->text));
        }
        QCOMPARE(seen.size(), count);
        for (auto it = seen.begin(); it != seen.end(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        QVERIFY(tallHeight > 1.5 * plainHeight);
    }

    // For every length of the list the signatures have room to sign and stand under the last
    // row when they fit on its page; when they do not, the last row goes with them to a page
    // opened by the worksheet line and the head again, so that no page is without rows.
    void noPageWithoutRows_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("landscape") << u"vkrapose.rpt"_s << u"1"_s << 15 << 75;
        QTest::newRow("portrait") << u"vkrconcu.rpt"_s << u"7"_s << 30 << 75;
        QTest::newRow("grouped portrait") << u"vkrconcubaixa.rpt"_s << u"9"_s << 30 << 75;
    }

    void noPageWithoutRows()
    {
        QFETCH(QString, templateName);
        QFETCH(QString, kind);
        QFETCH(int, from);
        QFETCH(int, to);
        int carried = 0;
        for (int count = from; count <= to; ++count) {
            freshFolder();
            writeWorksheet(kind, count, 3);
            const ReportDocument doc(job(templateName));
            const QString where = u"%1 persons"_s.arg(count);
            for (int page = 0; page < doc.pageCount(); ++page) {
                const QList<Part> parts = doc.pageParts(page);
                QVERIFY2(std::any_of(parts.begin(), parts.end(),
                                     [](const Part &p) { return p.kind == Part::Row && !p.repeated; }),
                         qPrintable(where + u", page %1"_s.arg(page + 1)));
            }
            const QList<Part> last = doc.pageParts(doc.pageCount() - 1);
            const Part &signatures = last.back();
            QCOMPARE(signatures.kind, Part::Signatures);
            QVERIFY(signatures.rect.height() >= 71);
            QVERIFY(signatures.text.contains(u"MARIA DA SILVA") && signatures.text.contains(u"JOÃO PEREIRA"));
            if (doc.pageCount() == 1 || !last[0].repeated)
                continue;
            // On a continuation page: its rows and the signatures (4 points below them) would not
            // have fitted under the last row of the page before.
            const QList<Part> before = doc.pageParts(doc.pageCount() - 2);
            QCOMPARE(last[0].kind, Part::WorksheetLine);
            QCOMPARE(last[1].kind, Part::Row);
            QVERIFY(last[1].repeated);
            QVERIFY(before.back().closesTable);
            qreal rows = 0;
            for (const Part &p : last) {
                if (p.kind == Part::Row && !p.repeated)
                    rows += p.rect.height();
            }
            QVERIFY2(before.back().rect.bottom() + rows + 4 + signatures.rect.height() > doc.bodyRect().bottom(),
                     qPrintable(where));
            if (last.size() == 4)
                ++carried;  // the last row alone went with the signatures
        }
        QVERIFY(carried > 0);  // the case was reached
    }

    // A preview lays out pages as they are asked for; once every page is laid out, it has the
    // pages of a whole layout, whatever order the pages were asked in and whatever was laid
    // out behind them.
    void onDemandMatchesWholeLayout_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("asked");  // pages asked for; -n: n more rows behind them
        QTest::newRow("landscape, in order") << u"vkrapose.rpt"_s << u"1"_s << 300 << QList<int>{0, 1, 2, 3};
        QTest::newRow("landscape, rows behind") << u"vkrapose.rpt"_s << u"1"_s << 300 << QList<int>{0, -7, 1, -50, 6};
        QTest::newRow("portrait, far page first") << u"vkrconcu.rpt"_s << u"7"_s << 300 << QList<int>{9, 0, 3};
        QTest::newRow("grouped, past the end") << u"vkrconcubaixa.rpt"_s << u"9"_s << 120 << QList<int>{0, 500};
        QTest::newRow("one page") << u"vkrconcu.rpt"_s << u"7"_s << 3 << QList<int>{0, 1};
    }

    void onDemandMatchesWholeLayout()
    {
        QFETCH(QString, templateName);
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(QList<int>, asked);
        writeWorksheet(kind, count, count / 2);
        const ReportDocument whole(job(templateName));
        ReportDocument onDemand(job(templateName), ReportDocument::Pace::OnDemand);
        QCOMPARE(onDemand.pageCount(), 0);
        for (int page : asked) {
            if (page < 0) {
                onDemand.layOutMore(-page);
                continue;
            }
            QCOMPARE(onDemand.layOutPage(page), page < whole.pageCount());
            // What is shown of a page is final when it is shown.
            if (page < whole.pageCount())
                QCOMPARE(onDemand.pageText(page), whole.pageText(page));
        }
        // Only the pages asked for, and a few rows beyond them, are laid out so far.
        if (*std::max_element(asked.begin(), asked.end()) + 2 < whole.pageCount())
            QVERIFY(!onDemand.isComplete());
        while (!onDemand.layOutMore(10)) {
        }
        QCOMPARE(onDemand.pageCount(), whole.pageCount());
        QCOMPARE(allPages(onDemand), allPages(whole));
        QCOMPARE(onDemand.plainText(), whole.plainText());
    }

    // The first rows of a preview, read without sorting every item, are the run's own first
    // rows, whatever the sort field, the values' order, accents, case, repeats and nulls, and
    // wherever among the worksheets the first rows end.
    void firstRowsAreTheRunsFirstRows_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QList<int>>("sheets");  // the items of each worksheet, one exercise each
        QTest::addColumn<bool>("bytes");         // one name stored as bytes, not as text
        const QStringList sorts{u"+{Itens.NOME}"_s, u"+{Itens.ORDEMCLASSIFICACAO}"_s, QString(), u"+{Itens.DATAUM}"_s,
                                u"+{Planilhas.DEPARTAMENTO}"_s};
        for (const QString &sort : sorts) {
            const QString by = sort.isEmpty() ? u"no sort field"_s : sort;
            QTest::addRow("one large, %s", qPrintable(by)) << u"vkrapose.rpt"_s << sort << QList<int>{400} << false;
            QTest::addRow("grouped, %s", qPrintable(by))
                << u"vkrconcubaixa.rpt"_s << sort << QList<int>{0, 45, 300, 7} << false;
        }
        QTest::newRow("the limit's worth in one") << u"vkrapose.rpt"_s << u"+{Itens.NOME}"_s << QList<int>{120} << false;
        QTest::newRow("fewer than the limit") << u"vkrconcubaixa.rpt"_s << u"+{Itens.NOME}"_s << QList<int>{3, 0, 50}
                                              << false;
        QTest::newRow("limit falls past small ones") << u"vkrtempobaixa.rpt"_s << u"+{Itens.NOME}"_s
                                                     << QList<int>{119, 1, 250} << false;
        QTest::newRow("a name stored as bytes") << u"vkrapose.rpt"_s << u"+{Itens.NOME}"_s << QList<int>{400} << true;
    }

    void firstRowsAreTheRunsFirstRows()
    {
        QFETCH(QString, templateName);
        QFETCH(QString, sort);
        QFETCH(QList<int>, sheets);
        QFETCH(bool, bytes);
        const QString kind = templateName.contains(u"tempo") ? u"8"_s : u"9"_s;
        writeMixedWorksheets(kind, sheets);
        if (bytes) {
            state().db().execute(u"UPDATE Itens SET Nome = CAST('ÁLVARO' AS BLOB) WHERE CodigoPlanilha = 1 "
                                 u"AND CodigoItem = 77");
        }
        QStringList exercises;
        for (int s = 0; s < sheets.size(); ++s)
            exercises << u"'%1'"_s.arg(2010 + s);
        ReportJob j = job(templateName);
        j.sortField = sort;
        j.formula = u"{Planilhas.CodigoOrgao} = '0000000001' AND {Planilhas.ModeloPlanilha} = '" + kind +
                    u"' And {Planilhas.Exercicio} In [" + exercises.join(u", ") + u']';
        const ReportDocument whole(j);
        ReportDocument onDemand(j, ReportDocument::Pace::OnDemand);
        QVERIFY(onDemand.layOutPage(0));
        QCOMPARE(onDemand.pageText(0), whole.pageText(0));
        while (!onDemand.layOutMore(25)) {
        }
        QCOMPARE(allPages(onDemand), allPages(whole));
    }

    // The page count is printed once it is known.
    void footerCountsPagesOnceKnown()
    {
        writeWorksheet(u"1"_s, 120, 1);
        ReportDocument doc(job(u"vkrapose.rpt"_s), ReportDocument::Pace::OnDemand);
        QVERIFY(doc.layOutPage(0));
        QVERIFY(!doc.isComplete());
        QVERIFY2(doc.pageFooterText(0).endsWith(u"\tPágina 1"_s), qPrintable(doc.pageFooterText(0)));
        doc.layOutMore(1000);
        QVERIFY(doc.isComplete());
        QVERIFY(doc.pageFooterText(0).endsWith(u"\tPágina 1 de %1"_s.arg(doc.pageCount())));
    }

    // In the termination printout by exercise a declaration prints its box alone; the box of
    // the worksheet after it is a table of its own, drawn with its top border.
    void boxAfterDeclarationHasItsTopBorder()
    {
        Database &db = state().db();
        db.execute(u"INSERT INTO Orgao VALUES (?, 'PREFEITURA MUNICIPAL DE ORVANDEL')", {Body});
        const QList<std::pair<int, QString>> sheets{{1, u"VIGIA"_s}, {2, u"NÃO HOUVE BAIXA NESTE EXERCÍCIO"_s},
                                                    {3, u"TELEFONISTA"_s}};
        for (const auto &[code, post] : sheets) {
            db.execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, CargoFuncao, "
                       u"Elaborador, Responsavel, Demissao) VALUES (?, ?, '9', ?, ?, 'MARIA', 'JOÃO', 'SIM')",
                       {Body, code, QString::number(2009 + code), post});
            const bool declaration = code == 2;
            db.execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, "
                       u"NumeroDocumento) VALUES (?, ?, 1, 0, ?, ?)",
                       {Body, code, declaration ? QString() : u"SERVIDOR %1"_s.arg(code),
                        declaration ? QString() : u"10000000008"_s});
        }
        ReportJob j = job(u"vkrconcubaixa.rpt"_s);
        j.formula = u"{Planilhas.CodigoOrgao} = '0000000001' AND {Planilhas.ModeloPlanilha} = '9' And  "
                    u"{Planilhas.Exercicio} In ['2010', '2011', '2012']"_s;
        const ReportDocument doc(j);
        QCOMPARE(doc.pageCount(), 1);
        const QList<Part> parts = doc.pageParts(0);
        const QImage image = pageImage(doc, 0);
        // Each worksheet's box opens with the rule above its first row and closes below its last.
        int boxes = 0;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (parts[i].kind != Part::Row || !parts[i].text.startsWith(u"Órgão/Entidade:"))
                continue;
            QVERIFY2(parts[i].opensTable, qPrintable(parts[i].text));
            QVERIFY2(ruleAt(image, parts[i].rect, parts[i].rect.top()), qPrintable(parts[i].text));
            if (boxes++ > 0)
                QVERIFY(parts[i - 1].closesTable);
        }
        QCOMPARE(boxes, 3);
    }

    // Cells break between words; inside a word only when the word alone is wider than its
    // column, and then after a hyphen or slash where there is one.
    void cellsBreakBetweenWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // The narrow column holds "MMMMMMMMMM" (ten capitals) and no more.
        QTest::newRow("fits") << u"ABCDE"_s << QStringList{u"ABCDE"_s};
        QTest::newRow("next word fits its own line") << u"AB MMMMMMMMMM"_s << QStringList{u"AB"_s, u"MMMMMMMMMM"_s};
        QTest::newRow("words to a line") << u"MM MM MM MM MM"_s << QStringList{u"MM MM MM MM"_s, u"MM"_s};
        QTest::newRow("blanks stay between words") << u"AB  CD   MMMMMMMMMM"_s << QStringList{u"AB  CD"_s, u"MMMMMMMMMM"_s};
        QTest::newRow("word wider than the column") << u"MMMMMMMMMMMMMMM"_s << QStringList{u"MMMMMMMMMM"_s, u"MMMMM"_s};
        QTest::newRow("after a short word") << u"AB MMMMMMMMMMMMMMM"_s << QStringList{u"AB"_s, u"MMMMMMMMMM"_s, u"MMMMM"_s};
        QTest::newRow("wide word breaks after its slash") << u"MMMMMMM/MMMMMM"_s << QStringList{u"MMMMMMM/"_s, u"MMMMMM"_s};
        QTest::newRow("and after its hyphen") << u"MMM-MMMMMMMMMM"_s << QStringList{u"MMM-"_s, u"MMMMMMMMMM"_s};
        QTest::newRow("accented capitals") << u"ÇÃO ÁÉÍÓÚÂÊÔÃÕ"_s << QStringList{u"ÇÃO"_s, u"ÁÉÍÓÚÂÊÔÃÕ"_s};
    }

    void cellsBreakBetweenWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        // Ten capitals M of 9 points take 74.97 points; the column gives its text 76.8.
        QFile f(ProgramFolder::path(u"estreito.rpt"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("formato: velkor-relatorio 1\ntitulo: T\norientacao: retrato\n"
                "coluna: Observacao | Obs | 16\ncoluna: Nome | Nome | 84\n");
        f.close();
        Database &db = state().db();
        db.execute(u"INSERT INTO Orgao VALUES (?, 'ÓRGÃO')", {Body});
        db.execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio) "
                   u"VALUES (?, 1, '1', '2020')", {Body});
        db.execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, Observacao) "
                   u"VALUES (?, 1, 1, 1, 'X', ?)", {Body, text});
        const ReportDocument doc(job(u"estreito.rpt"_s));
        const QList<Part> parts = doc.pageParts(0);
        const auto row = std::find_if(parts.begin(), parts.end(), [](const Part &p) { return p.text.endsWith(u"\nX"); });
        QVERIFY(row != parts.end());
        QCOMPARE(row->cells.value(0), lines);
    }

    // The columns of every template are wide enough for the long words of their texts:
    // captions and values break only between words.
    void templateColumnsHoldTheirWords_data()
    {
        test::addReportTemplateRows("templateName");
    }

    void templateColumnsHoldTheirWords()
    {
        QFETCH(QString, templateName);
        Database &db = state().db();
        db.execute(u"INSERT INTO Orgao VALUES (?, 'SECRETARIA MUNICIPAL DE ADMINISTRAÇÃO')", {Body});
        db.execute(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, CargoFuncao, "
                   u"NumeroConcursoSelecao, Elaborador, Responsavel, Departamento, ProcessoInterno) VALUES "
                   u"(?, 1, '5', '2020', 'PROFESSOR DE EDUCAÇÃO BÁSICA', '001/2019', 'MARIA', 'JOÃO', "
                   u"'DEPARTAMENTO DE ADMINISTRAÇÃO', 'PROCESSO ADMINISTRATIVO 12.345/2020')", {Body});
        db.execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, "
                   u"NumeroDocumento, DataUm, DataDois, DataDemissao, FundamentoLegal, Processo, NumeroRegistro, "
                   u"AnoRegistro, Observacao, Beneficiario) VALUES (?, 1, 1, 123, "
                   u"'MARIA DA CONCEIÇÃO ALBUQUERQUE CAVALCANTI', '10000000008', '2019-04-01', '2019-05-02', "
                   u"'2020-06-30', 'ART. 40, § 1º, INCISO III, ALÍNEA A, DA CONSTITUIÇÃO', 'PROCESSO 12345/2020', "
                   u"'12345', '2020', 'COMPLEMENTAÇÃO DE APOSENTADORIA', 'ANTÔNIO CARLOS DE ASSUNÇÃO')", {Body});
        db.execute(u"INSERT INTO Apostilas VALUES (?, 1, 1, '2021-05-03')", {Body});
        const ReportDocument doc(job(templateName));
        const QList<Part> parts = doc.pageParts(0);
        QVERIFY(!parts.isEmpty());
        for (const Part &p : parts) {
            if (p.kind != Part::Row)
                continue;
            const QStringList texts = p.text.split(u'\n');
            for (qsizetype c = 0; c < p.cells.size(); ++c) {
                // Amendment dates stand one to a line.
                if (p.cells[c].join(u'\n') == texts.value(c))
                    continue;
                QVERIFY2(wholeWords(p.cells[c], texts.value(c)),
                         qPrintable(u"\"" + p.cells[c].join(u" / "_s) + u"\" in " + templateName));
            }
        }
    }
};

QTEST_MAIN(TestReportPages)
#include "tst_reportpages.moc"
