/*
 * Builds and prints the report of PIS/PASEP numbers carried by more than one item. find runs one
 * query whose subquery picks the repeated non-blank numbers and whose left joins add each item's
 * body name and worksheet. It then flattens the result into rows of seven text cells, which print
 * hands to printReport under a nine-line page header.
 */
#include "duplicates.h"

#include "common/database.h"
#include "common/kinds.h"
#include "delivery/core/lineprint.h"

namespace velkor::duplicates {

std::vector<Row> find(Database &db)
{
    // The left joins keep an item whose worksheet or body row is missing, with those cells empty.
    // The ordering puts all items of one number together, which the blanking of repeated numbers
    // below relies on.
    const ResultSet r = db.query(
        u"SELECT i.NumeroDocumento, o.NomeOrgao, i.Nome, p.ModeloPlanilha, p.Exercicio, p.CargoFuncao, "
        u"p.NumeroConcursoSelecao "
        u"FROM Itens i "
        u"LEFT JOIN Planilhas p ON p.CodigoOrgao = i.CodigoOrgao AND p.CodigoPlanilha = i.CodigoPlanilha "
        u"LEFT JOIN Orgao o ON o.CodigoOrgao = i.CodigoOrgao "
        u"WHERE i.NumeroDocumento IN (SELECT NumeroDocumento FROM Itens WHERE trim(NumeroDocumento) <> '' "
        u"GROUP BY NumeroDocumento HAVING count(*) > 1) "
        u"ORDER BY i.NumeroDocumento, i.CodigoOrgao, i.CodigoPlanilha, i.CodigoItem");
    std::vector<Row> rows;
    rows.reserve(size_t(r.size()));
    QString previous;
    for (int i = 0; i < r.size(); ++i) {
        const QVariantList &v = r.rowValues(i);
        const QString number = v.at(0).toString();
        Row row;
        // Only the first row of a run shows the number: items carrying A, A and B give the cells
        // "A", "" and "B".
        row.cells[Documento] = (i == 0 || number != previous) ? number : QString();
        previous = number;
        row.cells[Orgao] = v.at(1).toString();
        row.cells[Nome] = v.at(2).toString();
        // The kind code goes through ConverteModelo before it is shown; a missing worksheet gives
        // an empty code to convert.
        row.cells[Planilha] = ConverteModelo(v.at(3).toString());
        row.cells[Exercicio] = v.at(4).toString();
        row.cells[Cargo] = v.at(5).toString();
        row.cells[Concurso] = v.at(6).toString();
        rows.push_back(std::move(row));
    }
    return rows;
}

void print(PageSink &sink, const std::vector<Row> &rows, const QDate &today, const PrintProgress &progress)
{
    const QString date = today.toString(QStringLiteral("dd/MM/yyyy"));
    const QString heading = QStringLiteral("Relatório com PIS/PASEP em Duplicidade");
    const QString rule(132, QLatin1Char('='));
    LineReport report;
    report.setup.pointSize = 10;
    report.setup.documentName = QStringLiteral("Duplicidades de PIS/PASEP");
    // The header below prints nine lines. With pageFullAt 49, a page therefore closes after 49 - 9
    // = 40 rows.
    report.headerLines = 9;
    report.pageFullAt = 49;
    report.ruleWidth = 132;
    report.header = [&](LinePrinter &p, int page) {
        printPageHeading(p, QStringLiteral("RUR - ORVANDEL"), page, date);
        p.print({{centredColumn(heading), heading}}, true);
        p.emptyLine();
        p.print({{123, QStringLiteral("Nº Concurso/")}});
        p.print({{1, QStringLiteral("PIS/PASEP")}, {13, QStringLiteral("Orgao")}, {57, QStringLiteral("Nome")},
                 {75, QStringLiteral("Planilha")}, {88, QStringLiteral("Exercício")},
                 {98, QStringLiteral("Cargo/Função")}, {123, QStringLiteral("Seleção")}});
        p.print({{1, rule}});
    };
    report.rowCount = int(rows.size());
    // Each cut ends its value before the next column, so layoutCells keeps a row on one physical
    // line. For example, the body runs from 13 for 30 characters and ends at 42, before the name
    // at 44. The document number is not cut.
    report.row = [&](int i) {
        const Row &r = rows[size_t(i)];
        // The post is cut so that the competition number keeps its column.
        return Cells{{1, r[Documento]}, {13, cut(r[Orgao], 30)}, {44, cut(r[Nome], 30)}, {75, cut(r[Planilha], 12)},
                     {88, r[Exercicio]}, {98, cut(r[Cargo], 24)}, {123, cut(r[Concurso], 10)}};
    };
    report.progress = progress;
    printReport(sink, report);
}

}  // namespace velkor::duplicates
