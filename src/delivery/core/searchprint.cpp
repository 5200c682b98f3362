/*
 * Prints search results as a line report. print fills a LineReport whose header repeats the page
 * heading, the parameter line and the column heads of the mode, and whose rows are the mode's
 * cells of each Row. Paging, rules and failure handling are left to printReport. For each mode,
 * heads and rowCells place their values at the same columns.
 */
#include "search.h"

#include "delivery/core/lineprint.h"

namespace velkor::search {
namespace {

QString parameterLine(Mode mode, const QString &parameter)
{
    switch (mode) {
    case Mode::Document: return QStringLiteral("PARÂMETRO DA PESQUISA:  PIS/PASEP Nº") + parameter;
    case Mode::Exercise: return QStringLiteral("PARÂMETRO DA PESQUISA:  EXERCÍCIO: ") + parameter;
    case Mode::Post: return QStringLiteral("PARÂMETRO DA PESQUISA:  CARGO:") + parameter;
    case Mode::Kind: return QStringLiteral("PARÂMETRO DA PESQUISA:  PLANILHA: ") + parameter;
    case Mode::None: break;
    }
    return {};
}

Cells heads(Mode mode)
{
    switch (mode) {
    case Mode::Document:
        return {{1, QStringLiteral("Planilha")}, {20, QStringLiteral("Nome")}, {68, QStringLiteral("Exer.")},
                {73, QStringLiteral(" Data Inicio")}, {85, QStringLiteral("Data Fim")},
                {100, QStringLiteral("Cargo/Função")}, {132, QStringLiteral("Nº do Concurso")}};
    case Mode::Exercise:
        return {{1, QStringLiteral("Planilha")}, {35, QStringLiteral("Nome")}, {80, QStringLiteral("Cargo/Função")},
                {120, QStringLiteral("Nº do Concurso")}};
    case Mode::Post:
        return {{1, QStringLiteral("Planilha")}, {35, QStringLiteral("Nome")}, {80, QStringLiteral("Nº do Concurso")}};
    case Mode::Kind:
        return {{1, QStringLiteral("Nome")}, {50, QStringLiteral("Cargo/Função")},
                {95, QStringLiteral("Nº do Concurso")}};
    case Mode::None: break;
    }
    return {};
}

Cells rowCells(Mode mode, const Row &r)
{
    switch (mode) {
    case Mode::Document:
        // Cuts keep this layout on one line: the kind ends by column 17, the name by 49 and the
        // post by 129. The competition number shows from its eighth character, at most 15
        // characters.
        return {{1, cut(r[Planilha], 17)}, {20, cut(r[Nome], 30)}, {68, r[Exercicio]}, {73, r[InicioValidade]},
                {85, r[FinalValidade]}, {100, cut(r[Cargo], 30)}, {132, r[Concurso].mid(7, 15)}};
    case Mode::Exercise:
        // Name and post are not cut here. A name of 46 or more characters from column 35 reaches
        // column 80, so layoutCells moves the post and number to a second physical line, which
        // printReport's wrap check accounts for.
        return {{1, cut(r[Planilha], 30)}, {35, r[Nome]}, {80, r[Cargo]}, {120, r[Concurso]}};
    case Mode::Post:
        return {{1, cut(r[Planilha], 30)}, {35, r[Nome]}, {80, r[Concurso]}};
    case Mode::Kind:
        return {{1, r[Nome]}, {50, r[Cargo]}, {95, r[Concurso]}};
    case Mode::None: break;
    }
    return {};
}

}  // namespace

void print(PageSink &sink, Mode mode, const QString &parameter, const std::vector<Row> &rows, const QDate &today,
           const PrintProgress &progress)
{
    const QString date = today.toString(QStringLiteral("dd/MM/yyyy"));
    LineReport report;
    report.setup.pointSize = 9;
    report.setup.documentName = QStringLiteral("Pesquisa");
    // Eight is what the header prints for a search mode: four heading lines, the parameter line,
    // an empty line, the heads and the rule. With pageFullAt 49, that leaves 41 rows a page.
    report.headerLines = 8;
    report.pageFullAt = 49;
    report.ruleWidth = 235;
    report.header = [&](LinePrinter &p, int page) {
        printPageHeading(p, QStringLiteral("VELKOR - SISTEMA DE ORVANDEL"), page, date);
        // For Mode::None neither the parameter line nor the heads are printed, while headerLines
        // still counts eight.
        if (mode != Mode::None)
            p.print({{62, parameterLine(mode, parameter)}}, true);
        p.emptyLine();
        if (mode != Mode::None)
            p.print(heads(mode));
        p.print({{1, QString(191, QLatin1Char('='))}});
    };
    report.rowCount = int(rows.size());
    // Rows are taken by index while printReport runs, so they are read from the caller's vector,
    // which lives for the whole call.
    report.row = [&](int i) { return rowCells(mode, rows[size_t(i)]); };
    report.progress = progress;
    printReport(sink, report);
}

}  // namespace velkor::search
