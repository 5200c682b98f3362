#pragma once

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

namespace velkor {

// A report template (.rpt): a UTF-8 text file of "directive: value" lines, values split by "|",
// "#" starting a comment line. The first directive is "formato: velkor-relatorio 1"; then
//   titulo: TEXT                      subtitulo: TEXT (optional)
//   orientacao: retrato | paisagem    fonte: POINTS (optional, 9 by default)
//   agrupamento: planilha             (optional: worksheets follow one another under one title
//                                      and are signed once at the end; else each worksheet
//                                      starts a page and ends with its signatures)
//   cabecalho: PlanilhasColumn | Caption                 (worksheet header fields, in order)
//   coluna: ItensColumn[/ItensColumn] | Caption | Width | esquerda|centro|direita
//           (item columns; Width is relative; "Apostilas" is the item's amendment dates)
//   assinatura: PlanilhasColumn | Caption                (signature lines: the name under the line)
// Dates print as dd/mm/yyyy; columns are checked against the schema when the template loads.

enum class CellAlign { Left, Center, Right };

struct TemplateField {
    QString column;   // column of Planilhas, as the schema spells it
    QString caption;
};

struct TemplateColumn {
    QStringList columns;  // columns of Itens shown joined by "/", or {"Apostilas"}
    QString caption;
    int width = 1;
    CellAlign align = CellAlign::Left;

    bool isAmendments() const;
};

struct ReportTemplate {
    QString title;
    QString subtitle;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int fontSize = 9;
    bool groupByWorksheet = false;
    QList<TemplateField> header;
    QList<TemplateColumn> columns;
    QList<TemplateField> signatures;

    bool hasAmendments() const;

    // Both throw ReportError: TemplateMissing when the file cannot be read, TemplateInvalid
    // when its text does not follow the format.
    static ReportTemplate load(const QString &path);
    static ReportTemplate parse(const QString &text, const QString &name);
};

// The name of the pseudo-column that holds an item's amendment dates.
inline constexpr char16_t AmendmentsColumn[] = u"Apostilas";

}  // namespace velkor
