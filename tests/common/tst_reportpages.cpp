// How worksheets break over pages: whole rows, closed tables, repeated heads and worksheet
// line, signatures with room to sign and never alone.
#include "common/database.h"
#include "common/programfolder.h"
#include "common/report/reportdocument.h"
#include "common/state.h"
#include "fixtures.h"
#include "scripted.h"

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

    // For every length of the list the signatures have room to sign, and on a page of their
    // own they stand under the worksheet line.
    void signaturesNeverStandAlone()
    {
        int alone = 0;
        for (int count = 15; count <= 40; ++count) {
            freshFolder();
            writeWorksheet(u"1"_s, count, 3);
            const ReportDocument doc(job(u"vkrapose.rpt"_s));
            const QList<Part> last = doc.pageParts(doc.pageCount() - 1);
            QCOMPARE(last.back().kind, Part::Signatures);
            QVERIFY(last.back().rect.height() >= 71);
            QVERIFY(last.back().text.contains(u"MARIA DA SILVA") && last.back().text.contains(u"JOÃO PEREIRA"));
            if (last.size() == 2) {
                ++alone;
                QCOMPARE(last[0].kind, Part::WorksheetLine);
            } else {
                QVERIFY2(last.size() > 2, qPrintable(QString::number(count)));
            }
        }
        QVERIFY(alone > 0);  // the case was reached
    }
};

QTEST_MAIN(TestReportPages)
#include "tst_reportpages.moc"
