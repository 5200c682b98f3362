#include "reportdocument.h"

#include "common/database.h"
#include "common/dates.h"
#include "common/report/selectionformula.h"
#include "common/schema.h"
#include "common/services.h"
#include "common/state.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace velkor {
namespace {

// Page geometry in points. The header and footer bands lie in the top and bottom margins.
constexpr qreal SideMargin = 42;     // about 15 mm
constexpr qreal TopMargin = 64;
constexpr qreal BottomMargin = 58;
constexpr qreal HeaderRule = 44;     // distance of the header's rule from the top edge
constexpr qreal FooterRule = 40;     // distance of the footer's rule from the bottom edge
constexpr qreal FurnitureSize = 7.5;
constexpr qreal RuleWidth = 0.5;

// The layout scales the lengths of text formats (margins, borders, padding, line heights) from
// the default resolution to its device; this gives a length in points in those units.
// That default resolution is the primary screen's logical one, 96 when the application asks for
// it, and 100 without a screen.
int textDpiY()
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 100;
}

qreal pt(qreal points)
{
    return points * textDpiY() / 72.0;
}

const QColor CaptionShade(0xec, 0xec, 0xec);
const QColor HeadingShade(0xd4, 0xd4, 0xd4);

QFont baseFont(qreal points)
{
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Helvetica")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    return f;
}

// A path as the windows give it (the program folder, a backslash, a name in any case) made a
// file of this system: backslashes become slashes and the name matches without regard to case.
QString resolveFile(const QString &given)
{
    if (given.isEmpty() || QFileInfo(given).isFile())
        return given;
    QString path = given;
    path.replace(u'\\', u'/');
    const QFileInfo info(path);
    if (info.isFile())
        return info.filePath();
    const QDir dir = info.dir();
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString &entry : entries) {
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return path;
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

// The database the job reads: the working database when the job names none or names its file,
// else the named file, opened for this run only.
struct Source {
    Database *db = nullptr;
    std::unique_ptr<Database> owned;
};

Source openSource(const QString &dataFile)
{
    Source s;
    try {
        Module1 &st = state();
        const QString path = resolveFile(dataFile);
        const bool working = st.BancoDados && st.BancoDados->isOpen();
        if (path.isEmpty()) {
            s.db = &st.db();
        } else if (working && sameFile(path, st.BancoDados->path())) {
            s.db = st.BancoDados.get();
        } else {
            s.owned = Database::open(path);
            s.db = s.owned.get();
        }
    } catch (const DbError &e) {
        throw ReportError(reporterr::DataUnreadable,
                          QStringLiteral("Não foi possível ler os dados do relatório: ") + e.description());
    }
    return s;
}

QString alias(const TableDef *t)
{
    if (t == &tablePlanilhas())
        return QStringLiteral("P");
    if (t == &tableItens())
        return QStringLiteral("I");
    return QStringLiteral("O");
}

QString sqlField(const FieldRef &f)
{
    return alias(f.table) + u'.' + f.columnName();
}

// Every column the layout may show, one row per item (a worksheet without items gives one row
// with a null item); amendment dates come along as one text per item.
ResultSet selectRows(Database &db, const ReportTemplate &t, const SelectionFormula &sel, const SortField &sort)
{
    QStringList cols;
    for (const TableDef *table : {&tablePlanilhas(), &tableItens()}) {
        for (int i = 0; i < table->columnCount(); ++i)
            cols << QString(alias(table) + u'.' + table->columnName(i) + u" AS " + alias(table) + u'_' + table->columnName(i));
    }
    cols << QStringLiteral("O.NomeOrgao AS O_NomeOrgao");
    if (t.hasAmendments()) {
        cols << QStringLiteral("(SELECT group_concat(A.DataApostilamento) FROM Apostilas A"
                               " WHERE A.CodigoOrgao = I.CodigoOrgao AND A.CodigoPlanilha = I.CodigoPlanilha"
                               " AND A.CodigoItem = I.CodigoItem) AS A_Datas");
    }
    QStringList where;
    QVariantList params;
    for (const SelectionCondition &c : sel.conditions) {
        if (c.membership) {
            QStringList marks;
            for (int i = 0; i < c.values.size(); ++i)
                marks << QStringLiteral("?");
            where << QString(sqlField(c.field) + u" IN (" + marks.join(QStringLiteral(", ")) + u')');
        } else {
            where << QString(sqlField(c.field) + u" = ?");
        }
        params << c.values;
    }
    QString order = QStringLiteral("P.CodigoOrgao, P.Exercicio, P.CodigoPlanilha");
    if (sort.field.isValid()) {
        order += u", " + sqlField(sort.field);
        // Names print in Portuguese order (the collation lives on our connections, not in the file).
        if (sort.field.table->columns[size_t(sort.field.column)].type == ColumnType::Text)
            order += u" COLLATE PTBR";
    }
    order += u", I.CodigoItem";
    const QString sql = u"SELECT " + cols.join(QStringLiteral(", ")) +
                        u" FROM Planilhas P LEFT JOIN Orgao O ON O.CodigoOrgao = P.CodigoOrgao"
                        u" LEFT JOIN Itens I ON I.CodigoOrgao = P.CodigoOrgao AND I.CodigoPlanilha = P.CodigoPlanilha"
                        u" WHERE " + where.join(QStringLiteral(" AND ")) + u" ORDER BY " + order;
    try {
        return db.query(sql, params);
    } catch (const DbError &e) {
        throw ReportError(reporterr::DataUnreadable,
                          QStringLiteral("Não foi possível ler os dados do relatório: ") + e.description());
    }
}

// A stored value as the report shows it: dates dd/mm/yyyy, numbers in digits, texts as stored.
QString shown(const TableDef &table, const QString &column, const QVariant &v)
{
    if (v.isNull())
        return {};
    switch (table.columns.at(size_t(table.indexOf(column))).type) {
    case ColumnType::Date: {
        const QDate d = storedDate(v);
        return d.isValid() ? formatDate(d) : v.toString();
    }
    case ColumnType::Number:
        return QString::number(v.toLongLong());
    case ColumnType::Text:
        break;
    }
    return v.toString().trimmed();
}

QString worksheetValue(const Record &r, const QString &column)
{
    return shown(tablePlanilhas(), column, r.value(QString(u"P_" + column)));
}

QString cellValue(const Record &r, const TemplateColumn &c)
{
    if (c.isAmendments()) {
        QStringList dates = r.text(u"A_Datas").split(u',', Qt::SkipEmptyParts);
        std::sort(dates.begin(), dates.end());  // ISO text sorts by date
        for (QString &d : dates)
            d = shown(tableApostilas(), QStringLiteral("DataApostilamento"), d);
        return dates.join(QChar::LineSeparator);
    }
    QStringList parts;
    for (const QString &column : c.columns) {
        const QString v = shown(tableItens(), column, r.value(QString(u"I_" + column)));
        if (!v.isEmpty())
            parts << v;
    }
    return parts.join(u'/');
}

Qt::Alignment alignment(CellAlign a)
{
    switch (a) {
    case CellAlign::Center: return Qt::AlignHCenter;
    case CellAlign::Right: return Qt::AlignRight;
    case CellAlign::Left: break;
    }
    return Qt::AlignLeft;
}

QTextTableFormat ruledTable(const QList<qreal> &percentages, qreal spaceAbove)
{
    QTextTableFormat tf;
    tf.setTopMargin(pt(spaceAbove));
    // The cells draw the rules (fillCell); the table's own border would double the outer ones.
    tf.setBorder(0);
    tf.setBorderCollapse(true);
    tf.setCellSpacing(0);
    tf.setCellPadding(pt(2.5));
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QList<QTextLength> widths;
    for (qreal p : percentages)
        widths << QTextLength(QTextLength::PercentageLength, p);
    tf.setColumnWidthConstraints(widths);
    return tf;
}

// Writes text into a table cell with its alignment, font and shade.
void fillCell(QTextTable *table, int row, int column, const QString &text, Qt::Alignment align,
              const QTextCharFormat &chars, const QColor &shade = QColor())
{
    QTextTableCell cell = table->cellAt(row, column);
    QTextTableCellFormat cf = cell.format().toTableCellFormat();
    // Each rule drawn by one cell: its right and lower edges, and the outer left and top.
    // A rule lies centred on its edge and the outer half of an outer one is lost, so the
    // outer ones are twice as wide.
    const qreal rule = pt(RuleWidth);
    const bool lastColumn = cell.column() + cell.columnSpan() == table->columns();
    const bool lastRow = cell.row() + cell.rowSpan() == table->rows();
    cf.setLeftBorder(column == 0 ? 2 * rule : 0);
    cf.setTopBorder(row == 0 ? 2 * rule : 0);
    cf.setRightBorder(lastColumn ? 2 * rule : rule);
    cf.setBottomBorder(lastRow ? 2 * rule : rule);
    cf.setBorderBrush(Qt::black);
    cf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    if (shade.isValid())
        cf.setBackground(shade);
    cell.setFormat(cf);
    QTextCursor c = cell.firstCursorPosition();
    QTextBlockFormat bf;
    bf.setAlignment(align);
    c.setBlockFormat(bf);
    c.insertText(text, chars);
}

}  // namespace

ReportDocument::ReportDocument(const ReportJob &job)
    : m_printDate(today()), m_layoutDevice(8, 8, QImage::Format_RGB32)
{
    const QString templatePath = resolveFile(job.templateFile);
    if (templatePath.isEmpty()) {
        throw ReportError(reporterr::TemplateMissing,
                          QStringLiteral("Nenhum modelo de relatório foi informado."));
    }
    m_template = ReportTemplate::load(templatePath);
    const SelectionFormula selection = SelectionFormula::parse(job.formula);
    const SortField sort = SortField::parse(job.sortField);
    Source source = openSource(job.dataFile);
    const ResultSet rows = selectRows(*source.db, m_template, selection, sort);

    const int dotsPerMeter = qRound(72 / 0.0254);
    m_layoutDevice.setDotsPerMeterX(dotsPerMeter);
    m_layoutDevice.setDotsPerMeterY(dotsPerMeter);
    m_doc = std::make_unique<QTextDocument>();
    m_doc->documentLayout()->setPaintDevice(&m_layoutDevice);
    m_doc->setUseDesignMetrics(true);
    m_doc->setDefaultFont(baseFont(m_template.fontSize));
    m_doc->setPageSize(pageLayout().fullRect(QPageLayout::Point).size());
    QTextFrameFormat root = m_doc->rootFrame()->frameFormat();
    root.setLeftMargin(pt(SideMargin));
    root.setRightMargin(pt(SideMargin));
    root.setTopMargin(pt(TopMargin));
    root.setBottomMargin(pt(BottomMargin));
    m_doc->rootFrame()->setFrameFormat(root);
    {
        // One edit for the whole content: the layout runs once, not after every insertion.
        QTextCursor edit(m_doc.get());
        edit.beginEditBlock();
        build(rows);
        edit.endEditBlock();
    }
    keepBlocksTogether();
}

ReportDocument::~ReportDocument() = default;

void ReportDocument::build(const ResultSet &rows)
{
    const ReportTemplate &t = m_template;
    QTextCursor cur(m_doc.get());
    QTextCharFormat plain;
    plain.setFont(baseFont(t.fontSize));
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat titleChars = bold;
    titleChars.setFontPointSize(t.fontSize + 4);
    QTextCharFormat subtitleChars = plain;
    subtitleChars.setFontPointSize(t.fontSize + 1);

    // A paragraph: the cursor's block when it is still empty (the document's first block, the
    // block after a table), else a new one.
    auto paragraph = [&](QTextBlockFormat bf, const QTextCharFormat &cf, const QString &text) {
        if (cur.block().length() <= 1) {
            cur.setBlockFormat(bf);
            cur.setBlockCharFormat(cf);
        } else {
            cur.insertBlock(bf, cf);
        }
        cur.insertText(text, cf);
    };
    auto title = [&](bool newPage) {
        QTextBlockFormat bf;
        bf.setAlignment(Qt::AlignHCenter);
        if (newPage)
            bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        paragraph(bf, titleChars, t.title);
        if (!t.subtitle.isEmpty()) {
            bf.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
            bf.setTopMargin(pt(2));
            paragraph(bf, subtitleChars, t.subtitle);
        }
    };
    // Puts the cursor into a flat empty block, the place where a table goes next (the block
    // that follows a table keeps this format until reused); tables keep their distance by
    // their own margins.
    auto tableSlot = [&] {
        QTextBlockFormat bf;
        bf.setLineHeight(pt(1), QTextBlockFormat::FixedHeight);
        QTextCharFormat tiny = plain;
        tiny.setFontPointSize(1);
        if (cur.block().length() <= 1) {
            cur.setBlockFormat(bf);
            cur.setBlockCharFormat(tiny);
        } else {
            cur.insertBlock(bf, tiny);
        }
    };

    // Items of one worksheet whose shown columns hold anything: a declaration's placeholder
    // item, empty in every column, prints no row.
    auto printableItems = [&](int first, int end) {
        QList<QStringList> cells;
        for (int r = first; r < end; ++r) {
            const Record rec = rows[r];
            if (rec.isNull(u"I_CodigoItem"))
                continue;
            QStringList line;
            bool any = false;
            for (const TemplateColumn &c : t.columns) {
                line << cellValue(rec, c);
                any = any || !line.last().isEmpty();
            }
            if (any)
                cells << line;
        }
        return cells;
    };

    if (rows.isEmpty()) {
        title(false);
        QTextBlockFormat bf;
        bf.setAlignment(Qt::AlignHCenter);
        bf.setTopMargin(pt(14));
        paragraph(bf, plain, QStringLiteral("Nenhum registro atende à seleção."));
        return;
    }

    // Signature lines: the line, the name, the role, side by side.
    auto signatures = [&](const QStringList &names) {
        if (t.signatures.isEmpty())
            return;
        tableSlot();
        QTextTableFormat sf;
        sf.setTopMargin(pt(4));
        sf.setBorder(0);
        sf.setBorderStyle(QTextFrameFormat::BorderStyle_None);
        sf.setCellSpacing(0);
        sf.setCellPadding(pt(4));
        sf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        QTextTable *signs = cur.insertTable(1, int(t.signatures.size()), sf);
        for (int c = 0; c < t.signatures.size(); ++c) {
            QTextCursor sc = signs->cellAt(0, c).firstCursorPosition();
            QTextBlockFormat bf;
            bf.setAlignment(Qt::AlignHCenter);
            bf.setTopMargin(pt(30));
            sc.setBlockFormat(bf);
            sc.insertText(QString(42, u'_'), plain);
            bf.setTopMargin(pt(1));
            sc.insertBlock(bf, bold);
            sc.insertText(names.value(c), bold);
            sc.insertBlock(bf, plain);
            sc.insertText(t.signatures[c].caption, plain);
        }
        cur.movePosition(QTextCursor::End);
        m_keeps.push_back({signs, signs->lastPosition()});
    };

    QList<QStringList> grouped;
    int groupIndex = 0;
    for (int first = 0; first < rows.size(); ++groupIndex) {
        const Record head = rows[first];
        const QString orgao = head.text(u"P_CodigoOrgao");
        const qint64 planilha = head.number(u"P_CodigoPlanilha");
        int end = first + 1;
        while (end < rows.size() && rows[end].text(u"P_CodigoOrgao") == orgao &&
               rows[end].number(u"P_CodigoPlanilha") == planilha)
            ++end;

        const bool titled = !t.groupByWorksheet || groupIndex == 0;
        if (titled)
            title(groupIndex > 0);
        tableSlot();

        // The worksheet's box: the body, then the header fields two to a row.
        QList<std::pair<QString, QString>> fields;
        for (const TemplateField &f : t.header)
            fields.append({f.caption, worksheetValue(head, f.column)});
        const int boxRows = 1 + int((fields.size() + 1) / 2);
        QTextTable *box = cur.insertTable(boxRows, 4, ruledTable({20, 30, 20, 30}, titled ? 8 : 18));
        box->mergeCells(0, 1, 1, 3);
        fillCell(box, 0, 0, QStringLiteral("Órgão/Entidade:"), Qt::AlignLeft, bold, CaptionShade);
        fillCell(box, 0, 1, head.text(u"O_NomeOrgao"), Qt::AlignLeft, plain);
        for (int i = 0; i < fields.size(); ++i) {
            const int row = 1 + i / 2;
            const int col = (i % 2) * 2;
            fillCell(box, row, col, fields[i].first + u':', Qt::AlignLeft, bold, CaptionShade);
            fillCell(box, row, col + 1, fields[i].second, Qt::AlignLeft, plain);
        }
        if (fields.size() % 2)
            box->mergeCells(boxRows - 1, 1, 1, 3);
        cur.movePosition(QTextCursor::End);

        const QList<QStringList> items = printableItems(first, end);
        Keep boxKeep{box, box->lastPosition()};
        if (!items.isEmpty()) {
            tableSlot();
            int total = 0;
            for (const TemplateColumn &c : t.columns)
                total += c.width;
            QList<qreal> widths;
            for (const TemplateColumn &c : t.columns)
                widths << 100.0 * c.width / total;
            QTextTableFormat tf = ruledTable(widths, 6);
            tf.setHeaderRowCount(1);
            QTextTable *table = cur.insertTable(int(items.size()) + 1, int(t.columns.size()), tf);
            for (int c = 0; c < t.columns.size(); ++c)
                fillCell(table, 0, c, t.columns[c].caption, Qt::AlignHCenter, bold, HeadingShade);
            for (int r = 0; r < items.size(); ++r) {
                for (int c = 0; c < t.columns.size(); ++c)
                    fillCell(table, r + 1, c, items[r][c], alignment(t.columns[c].align), plain);
            }
            boxKeep.lastPosition = table->cellAt(1, 0).firstPosition();  // with the first row
            cur.movePosition(QTextCursor::End);
        }
        m_keeps.push_back(boxKeep);

        QStringList signers;
        for (const TemplateField &f : t.signatures)
            signers << worksheetValue(head, f.column);
        if (!t.groupByWorksheet)
            signatures(signers);
        else if (!grouped.contains(signers))
            grouped << signers;
        first = end;
    }
    // Worksheets that follow one another are signed once at the end, by each distinct pair.
    for (const QStringList &signers : grouped)
        signatures(signers);
    tableSlot();
}

// A box or signature block that a page break would cut moves to the next page whole, with
// what must stand on its page (a box keeps its item table's heading and first row); a block
// taller than a page stays where it is.
void ReportDocument::keepBlocksTogether()
{
    const qreal pageHeight = m_doc->pageSize().height();
    const qreal usable = pageHeight - TopMargin - BottomMargin;
    QAbstractTextDocumentLayout *layout = m_doc->documentLayout();
    for (const Keep &k : m_keeps) {
        m_doc->pageCount();  // lays out what the previous moves changed
        const QRectF r = layout->frameBoundingRect(k.frame);
        const qreal bottom = std::max(r.bottom(), layout->blockBoundingRect(m_doc->findBlock(k.lastPosition)).bottom());
        const int top = int(r.top() / pageHeight);
        const bool atPageStart = r.top() - top * pageHeight <= TopMargin + 1;
        if (top == int(bottom / pageHeight) || atPageStart || bottom - r.top() > usable)
            continue;
        QTextFrameFormat f = k.frame->frameFormat();
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        k.frame->setFrameFormat(f);
    }
}

int ReportDocument::pageCount() const
{
    return m_doc->pageCount();
}

QString ReportDocument::plainText() const
{
    return m_doc->toPlainText();
}

QString ReportDocument::pageHeaderText(int) const
{
    return u"Velkor - Sistema de Orvandel\tImpresso em " + formatDate(m_printDate);
}

QString ReportDocument::pageFooterText(int page) const
{
    return m_template.title + QStringLiteral("\tPágina %1 de %2").arg(page + 1).arg(pageCount());
}

QPageLayout ReportDocument::pageLayout() const
{
    QPageLayout layout(QPageSize(QPageSize::A4), m_template.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

void ReportDocument::paintPage(QPainter &painter, int page) const
{
    const QSizeF size = m_doc->pageSize();
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    painter.translate(0, -page * size.height());
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = QRectF(0, page * size.height(), size.width(), size.height());
    ctx.palette.setColor(QPalette::Text, Qt::black);
    m_doc->documentLayout()->draw(&painter, ctx);
    painter.restore();

    // Page header and footer: two texts each, left and right, beside a thin rule.
    painter.save();
    // The painter gives a font the device's resolution; the scale to points comes on top.
    const qreal deviceScale = painter.device()->logicalDpiY() / 72.0;
    painter.setFont(baseFont(FurnitureSize / deviceScale));
    painter.setPen(QPen(Qt::black, 0.5));
    const qreal width = size.width() - 2 * SideMargin;
    const qreal line = FurnitureSize * 1.6;
    auto band = [&](const QString &text, qreal ruleY, bool textAbove) {
        const QStringList parts = text.split(u'\t');
        const QRectF box(SideMargin, textAbove ? ruleY - line - 1 : ruleY + 1, width, line);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, parts.value(0));
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, parts.value(1));
        painter.drawLine(QPointF(SideMargin, ruleY), QPointF(SideMargin + width, ruleY));
    };
    band(pageHeaderText(page), HeaderRule, true);
    band(pageFooterText(page), size.height() - FooterRule, false);
    painter.restore();
}

void ReportDocument::render(QPagedPaintDevice *device) const
{
    device->setPageLayout(pageLayout());
    QPainter painter;
    if (!painter.begin(device)) {
        throw ReportError(reporterr::PrintFailed,
                          QStringLiteral("Não foi possível iniciar a impressão do relatório."));
    }
    const qreal sx = device->logicalDpiX() / 72.0;
    const qreal sy = device->logicalDpiY() / 72.0;
    const int pages = pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !device->newPage()) {
            painter.end();
            throw ReportError(reporterr::PrintFailed,
                              QStringLiteral("A impressão do relatório foi interrompida."));
        }
        painter.save();
        painter.scale(sx, sy);
        paintPage(painter, page);
        painter.restore();
    }
    if (!painter.end())
        throw ReportError(reporterr::PrintFailed, QStringLiteral("Não foi possível concluir a impressão do relatório."));
}

ReportText reportText(const ReportJob &job)
{
    const ReportDocument doc(job);
    return {doc.plainText(), doc.pageCount()};
}

void renderPdf(const ReportJob &job, const QString &path)
{
    const ReportDocument doc(job);
    QPdfWriter writer(path);
    writer.setTitle(job.title);
    writer.setCreator(appTitle());
    doc.render(&writer);
}

}  // namespace velkor
