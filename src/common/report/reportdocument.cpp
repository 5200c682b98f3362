#include "reportdocument.h"

#include "common/database.h"
#include "common/collation.h"
#include "common/dates.h"
#include "common/kinds.h"
#include "common/report/selectionformula.h"
#include "common/schema.h"
#include "common/services.h"
#include "common/state.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QGlyphRun>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>

#include <malloc.h>

namespace velkor {
namespace {

// Page geometry in points. The header and footer bands lie in the top and bottom margins,
// well inside the area any printer can reach.
constexpr qreal SideMargin = 42;     // about 15 mm
constexpr qreal TopMargin = 64;
constexpr qreal BottomMargin = 58;
constexpr qreal HeaderRule = 44;     // distance of the header's rule from the top edge
constexpr qreal FooterRule = 40;     // distance of the footer's rule from the bottom edge
constexpr qreal FurnitureSize = 7.5;
constexpr qreal RuleWidth = 0.5;     // rules between cells; the table's outline is twice as wide
constexpr qreal CellPadding = 2.5;
constexpr qreal SignatureRoom = 71;  // about 25 mm to sign above each line
constexpr qreal MeasureScale = 10;   // text is measured at ten times the size, then scaled back
constexpr int FirstRows = 120;       // rows enough for any first page

const QColor CaptionShade(0xec, 0xec, 0xec);
const QColor HeadingShade(0xd4, 0xd4, 0xd4);

QFont baseFont(qreal points, bool bold = false)
{
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Helvetica")});
    f.setStyleHint(QFont::SansSerif);
    // Unhinted, text scales linearly: what is measured once fits on every device.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setPointSizeF(points);
    f.setBold(bold);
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

[[noreturn]] void unreadable(const DbError &e)
{
    throw ReportError(reporterr::DataUnreadable,
                      QStringLiteral("Não foi possível ler os dados do relatório: ") + e.description());
}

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
        unreadable(e);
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

// The statement of a run in its pieces: every column the layout may show, one row per item (a
// worksheet without items gives one row with a null item), in report order; amendment dates
// come along as one text per item. The first rows of a preview are read by a statement of the
// same columns and order over fewer items.
struct RunQuery {
    ReportStatement statement;
    QString columns;
    QString where;             // the formula's conditions; their values are statement.params
    QString order;
    FieldRef sort;             // the items' sort field; invalid for none
    bool onWorksheets = true;  // every condition names a column of Planilhas or Orgao

    // The run's statement with `itemJoin` added to the items' join condition and `more` to
    // the formula's conditions.
    QString sql(const QString &itemJoin = {}, const QString &more = {}) const
    {
        return u"SELECT " + columns +
               u" FROM Planilhas P LEFT JOIN Orgao O ON O.CodigoOrgao = P.CodigoOrgao"
               u" LEFT JOIN Itens I ON I.CodigoOrgao = P.CodigoOrgao AND I.CodigoPlanilha = P.CodigoPlanilha" +
               itemJoin + u" WHERE " + where + more + u" ORDER BY " + order;
    }
};

// Worksheets in report order: by body, exercise and code.
constexpr char16_t SheetOrder[] = u"P.CodigoOrgao, P.Exercicio, P.CodigoPlanilha";


RunQuery buildQuery(const ReportTemplate &t, const SelectionFormula &sel, const SortField &sort)
{
    // Only what the layout shows: a large worksheet's rows are all sorted at once.
    QStringList planilhas{QStringLiteral("CodigoOrgao"), QStringLiteral("CodigoPlanilha"),
                          QStringLiteral("ModeloPlanilha"), QStringLiteral("Exercicio")};
    for (const QList<TemplateField> *fields : {&t.header, &t.signatures}) {
        for (const TemplateField &f : *fields)
            planilhas << f.column;
    }
    QStringList itens{QStringLiteral("CodigoItem")};
    for (const TemplateColumn &c : t.columns) {
        if (!c.isAmendments())
            itens << c.columns;
    }
    planilhas.removeDuplicates();
    itens.removeDuplicates();
    QStringList cols;
    for (const auto &[table, names] : {std::pair{&tablePlanilhas(), planilhas}, std::pair{&tableItens(), itens}}) {
        for (const QString &name : names) {
            // Names come from a checked template; still only the schema's spelling reaches SQL.
            const QString column = table->columnName(table->indexOf(name));
            cols << QString(alias(table) + u'.' + column + u" AS " + alias(table) + u'_' + column);
        }
    }
    cols << QStringLiteral("O.NomeOrgao AS O_NomeOrgao");
    RunQuery q;
    q.columns = cols.join(QStringLiteral(", "));
    ReportStatement &st = q.statement;
    // Read per item as it is laid out, not for every item before the first can come.
    if (t.hasAmendments()) {
        st.amendmentsSql = QStringLiteral("SELECT DataApostilamento FROM Apostilas"
                                          " WHERE CodigoOrgao = ? AND CodigoPlanilha = ? AND CodigoItem = ?");
    }
    QStringList where;
    for (const SelectionCondition &c : sel.conditions) {
        if (c.membership)
            where << QString(sqlField(c.field) + u" IN (" + parameterMarks(c.values.size()) + u')');
        else
            where << QString(sqlField(c.field) + u" = ?");
        st.params << c.values;
        q.onWorksheets = q.onWorksheets && c.field.table != &tableItens();
    }
    q.where = where.join(QStringLiteral(" AND "));
    q.order = QString::fromUtf16(SheetOrder);
    if (sort.field.isValid()) {
        q.sort = sort.field;
        q.order += u", " + sqlField(sort.field);
        // Names print in Portuguese order (the collation lives on our connections, not in the file).
        if (sort.field.table->columns[size_t(sort.field.column)].type == ColumnType::Text)
            q.order += u" COLLATE PTBR";
    }
    q.order += u", I.CodigoItem";
    st.sql = q.sql();
    return q;
}

// The statement of a run's first `limit` rows that sorts only a few of a large worksheet's items.
// The worksheets are taken in report order; in the one where the limit falls, one pass over its
// items' sort values keeps the items that come first, compared as the engine compares them (nulls
// first, numbers by value, texts by their stored bytes in the Portuguese collation, then the
// item's code). The statement then orders the kept items, and some more that share their codes,
// in the run's own order and stops at the limit, so its rows are the run's first rows. Empty
// where that cannot be told without the engine (conditions on items, a date column as sort
// field, sort values stored in another kind than the column's): the run's LIMIT serves there.
std::optional<ReportStatement> firstRowsStatement(Database &db, const RunQuery &q, int limit)
{
    const bool byItems = q.sort.isValid() && q.sort.table == &tableItens();
    const ColumnType type = byItems ? q.sort.table->columns[size_t(q.sort.column)].type : ColumnType::Number;
    if (!q.onWorksheets || type == ColumnType::Date)
        return std::nullopt;
    QString sortValue;
    if (byItems) {
        const QString column = q.sort.columnName();
        sortValue = type == ColumnType::Text
                        ? QString(u", CAST(" + column + u" AS BLOB), typeof(" + column + u") = 'text'")
                        : QString(u", " + column + u", typeof(" + column + u") = 'integer'");
    }
    struct Key {
        QVariant value;  // null, a whole number or a text's UTF-8 bytes
        qint64 item = 0;
    };
    auto before = [text = type == ColumnType::Text](const Key &a, const Key &b) {
        if (a.value.isNull() != b.value.isNull())
            return a.value.isNull();
        if (!a.value.isNull()) {
            int c = 0;
            if (text) {
                const QByteArray x = a.value.toByteArray(), y = b.value.toByteArray();
                c = comparePtBrUtf8(x.constData(), x.size(), y.constData(), y.size());
            } else {
                const qint64 x = a.value.toLongLong(), y = b.value.toLongLong();
                c = x < y ? -1 : x > y ? 1 : 0;
            }
            if (c != 0)
                return c < 0;
        }
        return a.item < b.item;
    };
    Statement sheets = db.prepare(QString(u"SELECT P.CodigoOrgao, P.CodigoPlanilha FROM Planilhas P"
                                          u" LEFT JOIN Orgao O ON O.CodigoOrgao = P.CodigoOrgao WHERE " +
                                          q.where + u" ORDER BY " + QString::fromUtf16(SheetOrder)));
    Statement items = db.prepare(QString(u"SELECT CodigoItem" + sortValue +
                                         u" FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ?"));
    QStringList taken;
    QVariantList takenKeys;
    QList<qint64> codes;
    int left = limit;
    sheets.start(q.statement.params);
    while (left > 0 && sheets.next()) {
        const QVariant body = sheets.value(0);
        const QVariant sheet = sheets.value(1);
        // The `left` first items of the worksheet, the last of them on top.
        std::vector<Key> first;
        int rows = 0;
        items.start({body, sheet});
        while (items.next()) {
            ++rows;
            Key k{byItems ? items.value(1) : QVariant(), items.value(0).toLongLong()};
            if (byItems && !k.value.isNull() && items.value(2).toInt() != 1)
                return std::nullopt;
            if (int(first.size()) < left) {
                first.push_back(std::move(k));
                std::push_heap(first.begin(), first.end(), before);
            } else if (before(k, first.front())) {
                std::pop_heap(first.begin(), first.end(), before);
                first.back() = std::move(k);
                std::push_heap(first.begin(), first.end(), before);
            }
        }
        left -= std::min(std::max(rows, 1), left);  // a worksheet without items prints one row
        taken << QStringLiteral("(P.CodigoOrgao = ? AND P.CodigoPlanilha = ?)");
        takenKeys << body << sheet;
        for (const Key &k : first)
            codes << k.item;
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    ReportStatement st = q.statement;
    // Every worksheet taken keeps at least one of its items (when it has any), so the join
    // gives no worksheet a row without item that the run's own statement would not give it.
    st.sql = q.sql(u" AND I.CodigoItem IN (" + parameterMarks(codes.size()) + u')',
                   u" AND (" + taken.join(QStringLiteral(" OR ")) + u')') +
             u" LIMIT ?";
    QVariantList params;
    for (const qint64 code : codes)
        params << code;
    st.params = params + st.params + takenKeys + QVariantList{limit};
    return st;
}

// A stored value as the report shows it: dates dd/mm/yyyy, numbers in digits, texts as stored.
QString shown(ColumnType type, const QVariant &v)
{
    if (v.isNull())
        return {};
    switch (type) {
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

ColumnType typeOf(const TableDef &table, const QString &column)
{
    return table.columns.at(size_t(table.indexOf(column))).type;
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


enum FontRole : quint8 { Plain, Bold, TitleFont, SubtitleFont, Furniture, FontRoles };
enum Shade : quint8 { NoShade, Caption, Heading };

bool isBold(FontRole f)
{
    return f == Bold || f == TitleFont;
}

// One cell's text broken into the lines it prints on.
struct Cell {
    QString text;
    struct Line {
        int start;
        int length;
        float width;  // in points, for the alignment when painted
    };
    std::vector<Line> lines;  // none: the whole text is one line of width `width`
    float width = 0;
    qint16 span = 1;
    FontRole font = Plain;
    Shade shade = NoShade;
    Qt::Alignment align = Qt::AlignLeft;

    int lineCount() const { return lines.empty() ? 1 : int(lines.size()); }
    QString line(int i) const
    {
        QString l = lines.empty() ? text : text.mid(lines[size_t(i)].start, lines[size_t(i)].length);
        while (!l.isEmpty() && (l.back().isSpace() || l.back() == QChar::LineSeparator))
            l.chop(1);
        return l;
    }
    qreal lineWidth(int i) const { return lines.empty() ? width : lines[size_t(i)].width; }
    QString plain() const
    {
        QString t = text;
        t.replace(QChar::LineSeparator, u'\n');
        return t;
    }
};

Cell cell(const QString &text, FontRole font, Qt::Alignment align, Shade shade = NoShade, int span = 1)
{
    Cell c;
    c.text = text;
    c.font = font;
    c.align = align;
    c.shade = shade;
    c.span = qint16(span);
    return c;
}

// Whether the font draws the text one glyph per character, with nothing to shape: Latin letters
// and common punctuation, what the windows let through. Other scripts, combining marks and
// controls go through the full text layout.
bool plainScript(QStringView text)
{
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x20 || (c >= 0x7f && c < 0xa0))
            return false;
        if (c < 0x0300 || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205e) || (c >= 0x20a0 && c <= 0x20cf))
            continue;
        return false;
    }
    return true;
}

using Glyphs = QVarLengthArray<quint32, 64>;
using Advances = QVarLengthArray<QPointF, 64>;

// Breaks one paragraph into lines no wider than `limit` (in measuring units) at its blanks; a
// word alone wider than a line breaks after its last hyphen or slash that fits, else where it
// overflows. Lines keep their trailing blanks, their widths leave them out.
void breakParagraph(QStringView text, const Advances &advances, qreal limit, int offset, std::vector<Cell::Line> &out)
{
    const int n = int(text.size());
    auto points = [](qreal units) { return float(units / MeasureScale); };
    if (n == 0) {
        out.push_back({offset, 0, 0});
        return;
    }
    int start = 0;
    while (start < n) {
        qreal width = 0;      // start..i, blanks included
        qreal inked = 0;      // up to the last character that is not a blank
        int wordStart = -1;   // where the last word after a blank began
        qreal inkedBefore = 0;
        int i = start;
        for (; i < n; ++i) {
            const bool blank = text[i] == u' ';
            if (!blank && i > start && text[i - 1] == u' ') {
                wordStart = i;
                inkedBefore = inked;
            }
            const qreal next = width + advances[i].x();
            if (!blank && i > start && next > limit)
                break;
            width = next;
            if (!blank)
                inked = width;
        }
        if (i == n) {
            out.push_back({offset + start, n - start, points(inked)});
            return;
        }
        if (wordStart > start) {
            out.push_back({offset + start, wordStart - start, points(inkedBefore)});
            start = wordStart;
            continue;
        }
        int end = i;
        for (int k = i - 1; k > start; --k) {
            if (text[k - 1] == u'-' || text[k - 1] == u'/') {
                end = k;
                break;
            }
        }
        qreal w = 0;
        for (int k = start; k < end; ++k)
            w += advances[k].x();
        out.push_back({offset + start, end - start, points(w)});
        start = end;
    }
}

// Fonts in points and text measured finely. Plain texts are measured and drawn glyph by glyph
// from the font's own tables (kerning included), so a cell is never shaped, neither when it is
// laid out nor when it is painted; other texts take the full text layout.
class Measure {
public:
    explicit Measure(int fontSize) : m_device(8, 8, QImage::Format_RGB32)
    {
        const int dotsPerMeter = qRound(72 * MeasureScale / 0.0254);
        m_device.setDotsPerMeterX(dotsPerMeter);
        m_device.setDotsPerMeterY(dotsPerMeter);
        m_points[Plain] = fontSize;
        m_points[Bold] = fontSize;
        m_points[TitleFont] = fontSize + 4;
        m_points[SubtitleFont] = fontSize + 1;
        m_points[Furniture] = FurnitureSize;
        for (int f = 0; f < FontRoles; ++f) {
            m_fonts[f] = baseFont(m_points[f], isBold(FontRole(f)));
            const QFontMetricsF m(m_fonts[f], &m_device);
            m_lineHeight[f] = m.lineSpacing() / MeasureScale;
            m_ascent[f] = m.ascent() / MeasureScale;
            m_metrics.push_back(m);
            m_measuring[f] = QRawFont::fromFont(m_fonts[f]);
            m_drawing[f] = m_measuring[f];
            m_measuring[f].setPixelSize(m_points[f] * MeasureScale);
            m_drawing[f].setPixelSize(m_points[f]);
        }
    }

    qreal lineHeight(FontRole f) const { return m_lineHeight[f]; }
    qreal ascent(FontRole f) const { return m_ascent[f]; }

    // Breaks the text into lines no wider than width.
    void wrap(Cell &c, qreal width) const
    {
        c.lines.clear();
        c.width = 0;
        if (c.text.isEmpty())
            return;
        width = std::max<qreal>(1, width);
        if (!wrapPlain(c, width))
            wrapShaped(c, width);
    }

    qreal textWidth(QStringView text, FontRole f) const
    {
        Glyphs glyphs;
        Advances advances;
        if (!plainGlyphs(text, f, glyphs, advances))
            return m_metrics[f].horizontalAdvance(text.toString()) / MeasureScale;
        qreal w = 0;
        for (const QPointF &a : advances)
            w += a.x();
        return w / MeasureScale;
    }

    // The plain text of a page gathered per font and drawn at once: one text object per font
    // instead of one per line, which makes the printer's and PDF's pages much smaller and faster.
    struct PageText {
        QList<quint32> glyphs[FontRoles];
        QList<QPointF> positions[FontRoles];
    };

    // Draws one line with the left end of its baseline at `at`, into the page's text when it
    // is plain; the painter works in points on a device of the given scale.
    void draw(QPainter &p, const QString &text, FontRole f, QPointF at, qreal deviceScale, PageText &page) const
    {
        Glyphs glyphs;
        Advances advances;
        if (!plainGlyphs(text, f, glyphs, advances)) {
            // The painter gives a font the device's resolution; the scale to points comes on top.
            p.setFont(baseFont(m_points[f] / deviceScale, isBold(f)));
            p.drawText(at, text);
            return;
        }
        qreal x = at.x();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            page.glyphs[f].append(glyphs[i]);
            page.positions[f].append(QPointF(x, at.y()));
            x += advances[i].x() / MeasureScale;
        }
    }

    void drawText(QPainter &p, PageText &page) const
    {
        p.setPen(Qt::black);
        for (int f = 0; f < FontRoles; ++f) {
            if (page.glyphs[f].isEmpty())
                continue;
            QGlyphRun run;
            run.setRawFont(m_drawing[f]);
            run.setGlyphIndexes(std::exchange(page.glyphs[f], {}));
            run.setPositions(std::exchange(page.positions[f], {}));
            p.drawGlyphRun(QPointF(0, 0), run);
        }
    }

private:
    bool plainGlyphs(QStringView text, FontRole f, Glyphs &glyphs, Advances &advances) const
    {
        const QRawFont &font = m_measuring[f];
        const int n = int(text.size());
        glyphs.resize(n);
        advances.resize(n);
        if (n == 0)
            return true;
        int count = n;
        if (!font.isValid() || !plainScript(text) || !font.glyphIndexesForChars(text.data(), n, glyphs.data(), &count)
            || count != n)
            return false;
        for (const quint32 g : glyphs) {
            if (g == 0)  // not in this font: another font must draw it
                return false;
        }
        return font.advancesForGlyphIndexes(glyphs.constData(), advances.data(), n, QRawFont::KernedAdvances);
    }

    bool wrapPlain(Cell &c, qreal width) const
    {
        Glyphs glyphs;
        Advances advances;
        std::vector<Cell::Line> lines;
        const QStringView text(c.text);
        qsizetype from = 0;
        for (;;) {
            qsizetype to = text.indexOf(QChar::LineSeparator, from);
            if (to < 0)
                to = text.size();
            const QStringView paragraph = text.mid(from, to - from);
            if (!plainGlyphs(paragraph, c.font, glyphs, advances))
                return false;
            breakParagraph(paragraph, advances, width * MeasureScale + 0.01, int(from), lines);
            if (to == text.size())
                break;
            from = to + 1;
        }
        if (lines.size() == 1 && lines.front().length == c.text.size())
            c.width = lines.front().width;
        else
            c.lines = std::move(lines);
        return true;
    }

    void wrapShaped(Cell &c, qreal width) const
    {
        const qreal w = width * MeasureScale;
        if (!c.text.contains(QChar::LineSeparator)) {
            const qreal natural = m_metrics[c.font].horizontalAdvance(c.text);
            c.width = float(natural / MeasureScale);
            if (natural <= w)
                return;
        }
        QTextLayout layout(c.text, m_fonts[c.font], &m_device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(w);
            c.lines.push_back({l.textStart(), l.textLength(), float(l.naturalTextWidth() / MeasureScale)});
        }
        layout.endLayout();
    }

    QImage m_device;
    qreal m_points[FontRoles] = {};
    QFont m_fonts[FontRoles];
    std::vector<QFontMetricsF> m_metrics;
    QRawFont m_measuring[FontRoles];  // at MeasureScale times the size
    QRawFont m_drawing[FontRoles];    // at the size in points
    qreal m_lineHeight[FontRoles] = {};
    qreal m_ascent[FontRoles] = {};
};

}  // namespace

// What stands on the pages: bands of the body in document order (title, table rows, signature
// lines), each measured once, and for each page the bands placed on it.
struct ReportDocument::Layout {
    struct Band {
        enum Kind : quint8 { Title, Row, Signatures, Message, SheetLine };
        Kind kind = Row;
        qreal height = 0;
        qreal spaceAbove = 0;  // kept from the band before it, dropped at the top of a page
        int table = -1;        // Row: its table
        bool pack = false;     // an item row, plain cells in its table's alignments
        std::vector<Cell> cells;
        // An item row keeps its cells packed, a few hundred bytes for thousands of rows: the
        // texts joined by a unit separator, and per cell its line count, then for each line its
        // start, length and width (in 1/16 point); a count of 0 is one line, its width only.
        QString packed;
        std::vector<quint16> lineInfo;
    };
    struct Placed {
        int band;
        qreal y;
        bool topRule = false;     // a row that opens its table on the page
        bool bottomRule = false;  // a row that closes its table on the page
        bool repeated = false;    // a head or worksheet line repeated at the top of a page
    };
    using Page = std::vector<Placed>;

    explicit Layout(int fontSize) : measure(fontSize) {}

    Measure measure;
    QSizeF pageSize;
    QRectF body;
    struct Table {
        std::vector<qreal> edges;              // x of each column edge
        std::vector<Qt::Alignment> aligns;     // item tables: each column's alignment
    };
    std::vector<Table> tables;
    std::vector<Band> bands;
    std::vector<int> flow;                    // the bands of the body, in order
    std::vector<Page> pages;

    int addTable(const QList<qreal> &weights, std::vector<Qt::Alignment> aligns = {})
    {
        qreal total = 0;
        for (qreal w : weights)
            total += w;
        std::vector<qreal> edges{body.left()};
        qreal sum = 0;
        for (qreal w : weights) {
            sum += w;
            edges.push_back(body.left() + body.width() * sum / total);
        }
        tables.push_back({std::move(edges), std::move(aligns)});
        return int(tables.size()) - 1;
    }

    static constexpr QChar Separator = QChar(0x1f);
    static quint16 sixteenths(float width) { return quint16(std::clamp(width * 16.0f, 0.0f, 65535.0f)); }

    static void pack(Band &band)
    {
        band.lineInfo.reserve(band.cells.size() * 2);
        for (size_t i = 0; i < band.cells.size(); ++i) {
            const Cell &c = band.cells[i];
            if (i > 0)
                band.packed += Separator;
            band.packed += c.text;
            band.lineInfo.push_back(quint16(c.lines.size()));
            if (c.lines.empty())
                band.lineInfo.push_back(sixteenths(c.width));
            for (const Cell::Line &l : c.lines) {
                band.lineInfo.insert(band.lineInfo.end(),
                                     {quint16(l.start), quint16(l.length), sixteenths(l.width)});
            }
        }
        band.packed.squeeze();
        band.lineInfo.shrink_to_fit();
        std::vector<Cell>().swap(band.cells);
    }

    // The cells of a band, unpacked where it is packed.
    std::vector<Cell> cellsOf(const Band &band) const
    {
        if (!band.pack)
            return band.cells;
        const std::vector<Qt::Alignment> &aligns = tables[size_t(band.table)].aligns;
        std::vector<Cell> cells;
        cells.reserve(aligns.size());
        size_t at = 0;
        qsizetype from = 0;
        for (size_t i = 0; i < aligns.size() && at < band.lineInfo.size(); ++i) {
            qsizetype to = band.packed.indexOf(Separator, from);
            if (to < 0)
                to = band.packed.size();
            Cell c = cell(band.packed.mid(from, to - from), Plain, aligns[i]);
            from = to + 1;
            const int n = band.lineInfo[at++];
            if (n == 0)
                c.width = band.lineInfo[at++] / 16.0f;
            for (int k = 0; k < n; ++k, at += 3)
                c.lines.push_back({band.lineInfo[at], band.lineInfo[at + 1], band.lineInfo[at + 2] / 16.0f});
            cells.push_back(std::move(c));
        }
        return cells;
    }

    // Measures a band's cells and height; returns its index (not yet in the flow).
    int addBand(Band band)
    {
        const qreal width = body.width();
        switch (band.kind) {
        case Band::Row: {
            const std::vector<qreal> &edges = tables[size_t(band.table)].edges;
            int column = 0;
            qreal tallest = 0;
            for (Cell &c : band.cells) {
                const int end = std::min<int>(column + c.span, int(edges.size()) - 1);
                measure.wrap(c, edges[size_t(end)] - edges[size_t(column)] - 2 * CellPadding);
                tallest = std::max(tallest, c.lineCount() * measure.lineHeight(c.font));
                column = end;
            }
            band.height = tallest + 2 * CellPadding;
            if (band.pack)
                pack(band);
            break;
        }
        case Band::Title:
        case Band::Message:
        case Band::SheetLine:
            for (Cell &c : band.cells) {
                measure.wrap(c, width);
                band.height += c.lineCount() * measure.lineHeight(c.font) + 2;
            }
            if (band.kind == Band::SheetLine)
                band.height += 2 * CellPadding;
            break;
        case Band::Signatures: {
            const int signers = int(band.cells.size() / 2);
            qreal tallest = 0;
            for (int s = 0; s < signers; ++s) {
                qreal h = 0;
                for (int k = 0; k < 2; ++k) {
                    Cell &c = band.cells[size_t(2 * s + k)];
                    measure.wrap(c, width / signers - 4 * CellPadding);
                    h += c.lineCount() * measure.lineHeight(c.font);
                }
                tallest = std::max(tallest, h);
            }
            band.height = SignatureRoom + 2 * CellPadding + tallest;
            break;
        }
        }
        bands.push_back(std::move(band));
        return int(bands.size()) - 1;
    }

    // The height of bands placed one under the other from `first` on a fresh line of the page.
    qreal stackHeight(std::initializer_list<std::pair<int, int>> ranges) const
    {
        qreal h = 0;
        bool firstBand = true;
        for (const auto &[from, to] : ranges) {
            for (int i = from; i <= to; ++i) {
                h += (firstBand ? spaceFor(i) : bands[size_t(i)].spaceAbove) + bands[size_t(i)].height;
                firstBand = false;
            }
        }
        return h;
    }

    // --- placing bands on pages

    qreal y = 0;

    void newPage()
    {
        closeTable();
        pages.emplace_back();
        y = body.top();
    }
    bool atTop() const { return pages.back().empty(); }
    bool fits(qreal height) const { return y + height <= body.bottom() + 0.01; }
    qreal spaceFor(int band) const { return atTop() ? 0 : bands[size_t(band)].spaceAbove; }

    void place(int band, bool repeated = false)
    {
        const Band &b = bands[size_t(band)];
        y += spaceFor(band);
        Placed p{band, y};
        p.repeated = repeated;
        if (b.kind == Band::Row) {
            // A row opens a table unless it goes on the row above it; a closed table (the box
            // of a worksheet without items) is never continued.
            const Page &page = pages.back();
            p.topRule = page.empty() || page.back().bottomRule || bands[size_t(page.back().band)].table != b.table
                        || bands[size_t(page.back().band)].kind != Band::Row;
        }
        pages.back().push_back(p);
        y += b.height;
    }

    // A row of a table; at a page break the table is closed, and the next page opens with
    // the worksheet line and the table's head again. A row is never cut.
    void placeRow(int band, int head, int sheetLine)
    {
        if (!fits(spaceFor(band) + bands[size_t(band)].height) && !atTop()) {
            newPage();
            if (sheetLine >= 0)
                place(sheetLine, true);
            if (head >= 0 && band != head)
                place(head, true);
        }
        place(band);
    }

    // The last row on the page closes its table with the outline's rule.
    void closeTable()
    {
        if (!pages.empty() && !pages.back().empty() && bands[size_t(pages.back().back().band)].kind == Band::Row)
            pages.back().back().bottomRule = true;
    }

    // A block that must stand whole on one page starts a new one unless it fits or the page is
    // still empty.
    void keep(qreal height)
    {
        if (!fits(height) && !atTop())
            newPage();
    }

    QString bandText(int band) const
    {
        QStringList parts;
        for (const Cell &c : cellsOf(bands[size_t(band)]))
            parts << c.plain();
        return parts.join(u'\n');
    }

    // --- painting

    void paintBand(QPainter &p, const Placed &at, qreal deviceScale, Measure::PageText &text) const
    {
        const Band &b = bands[size_t(at.band)];
        // Each line goes at its measured place: no layout is run again while painting.
        auto lines = [&](const Cell &c, const QRectF &box) {
            if (c.text.isEmpty())
                return;
            // Black on every device: a widget's painter starts with the palette's colour.
            p.setPen(Qt::black);
            const qreal lh = measure.lineHeight(c.font);
            for (int i = 0; i < c.lineCount(); ++i) {
                qreal x = box.left();
                if (c.align & Qt::AlignHCenter)
                    x += (box.width() - c.lineWidth(i)) / 2;
                else if (c.align & Qt::AlignRight)
                    x += box.width() - c.lineWidth(i);
                measure.draw(p, c.line(i), c.font, QPointF(x, box.top() + i * lh + measure.ascent(c.font)), deviceScale,
                             text);
            }
        };
        switch (b.kind) {
        case Band::Title:
        case Band::Message:
        case Band::SheetLine: {
            qreal top = at.y + (b.kind == Band::SheetLine ? CellPadding : 0);
            for (const Cell &c : b.cells) {
                lines(c, QRectF(body.left(), top, body.width(), b.height));
                top += c.lineCount() * measure.lineHeight(c.font) + 2;
            }
            break;
        }
        case Band::Signatures: {
            const int signers = int(b.cells.size() / 2);
            const qreal width = body.width() / signers;
            for (int s = 0; s < signers; ++s) {
                const qreal left = body.left() + s * width;
                const qreal lineY = at.y + SignatureRoom;
                p.setPen(QPen(Qt::black, RuleWidth));
                p.drawLine(QPointF(left + width * 0.12, lineY), QPointF(left + width * 0.88, lineY));
                qreal top = lineY + CellPadding;
                for (int k = 0; k < 2; ++k) {
                    const Cell &c = b.cells[size_t(2 * s + k)];
                    lines(c, QRectF(left + 2 * CellPadding, top, width - 4 * CellPadding, b.height));
                    top += c.lineCount() * measure.lineHeight(c.font);
                }
            }
            break;
        }
        case Band::Row: {
            const std::vector<qreal> &edges = tables[size_t(b.table)].edges;
            const qreal bottom = at.y + b.height;
            const std::vector<Cell> cells = cellsOf(b);
            QVarLengthArray<QLineF, 16> thin;
            QVarLengthArray<QLineF, 16> thick;
            int column = 0;
            for (const Cell &c : cells) {
                const int end = std::min<int>(column + c.span, int(edges.size()) - 1);
                const QRectF box(edges[size_t(column)], at.y, edges[size_t(end)] - edges[size_t(column)], b.height);
                if (c.shade != NoShade)
                    p.fillRect(box, c.shade == Caption ? CaptionShade : HeadingShade);
                lines(c, box.adjusted(CellPadding, CellPadding, -CellPadding, -CellPadding));
                if (end + 1 < int(edges.size()))
                    thin.append(QLineF(box.right(), at.y, box.right(), bottom));
                column = end;
            }
            thick.append(QLineF(edges.front(), at.y, edges.front(), bottom));
            thick.append(QLineF(edges.back(), at.y, edges.back(), bottom));
            (at.bottomRule ? thick : thin).append(QLineF(edges.front(), bottom, edges.back(), bottom));
            if (at.topRule)
                thick.append(QLineF(edges.front(), at.y, edges.back(), at.y));
            p.setPen(QPen(Qt::black, RuleWidth, Qt::SolidLine, Qt::FlatCap));
            p.drawLines(thin.constData(), int(thin.size()));
            p.setPen(QPen(Qt::black, 2 * RuleWidth, Qt::SolidLine, Qt::SquareCap));
            p.drawLines(thick.constData(), int(thick.size()));
            break;
        }
        }
    }
};

// Reads the rows of a run one at a time and lays each out as it comes: a worksheet's box goes
// on its page with the item table's head and first row, each row follows, and a worksheet
// ends with its signatures (or, grouped, one pair of signatures comes after the last worksheet).
struct ReportDocument::Builder {
    using Band = Layout::Band;
    struct Read {
        int index = -1;
        ColumnType type = ColumnType::Text;
    };

    // firstRows: the first rows come from a statement of their own that stops there, so the
    // first page waits only for them; 0: every row from one statement.
    Builder(const ReportTemplate &tpl, Layout &layout, Source src, RunQuery query, int firstRows)
        : t(tpl), L(layout), source(std::move(src)), run(query.statement), limit(firstRows)
    {
        if (limit > 0) {
            const std::optional<ReportStatement> first = firstRowsStatement(*source.db, query, limit);
            statement.emplace(source.db->prepare(first ? first->sql : QString(run.sql + u" LIMIT ?")));
            statement->start(first ? first->params : run.params + QVariantList{limit});
        } else {
            statement.emplace(source.db->prepare(run.sql));
            statement->start(run.params);
        }
        if (!run.amendmentsSql.isEmpty())
            amendmentDates.emplace(source.db->prepare(run.amendmentsSql));
        const QStringList names = statement->columnNames();
        auto read = [&](const QString &name, ColumnType type) { return Read{int(names.indexOf(name)), type}; };
        auto planilhas = [&](const QString &column) {
            return read(u"P_" + column, typeOf(tablePlanilhas(), column));
        };
        body = read(QStringLiteral("P_CodigoOrgao"), ColumnType::Text);
        code = read(QStringLiteral("P_CodigoPlanilha"), ColumnType::Number);
        kind = read(QStringLiteral("P_ModeloPlanilha"), ColumnType::Text);
        exercise = planilhas(QStringLiteral("Exercicio"));
        bodyName = read(QStringLiteral("O_NomeOrgao"), ColumnType::Text);
        item = read(QStringLiteral("I_CodigoItem"), ColumnType::Number);
        for (const TemplateField &f : t.header)
            header.push_back(planilhas(f.column));
        for (const TemplateField &f : t.signatures)
            signers.push_back(planilhas(f.column));
        for (const TemplateColumn &c : t.columns) {
            std::vector<Read> parts;
            if (!c.isAmendments()) {
                for (const QString &column : c.columns)
                    parts.push_back(read(u"I_" + column, typeOf(tableItens(), column)));
            }
            cells.push_back(std::move(parts));
        }

        boxTable = L.addTable({20, 30, 20, 30});
        QList<qreal> weights;
        std::vector<Qt::Alignment> aligns;
        for (const TemplateColumn &c : t.columns) {
            weights << c.width;
            aligns.push_back(alignment(c.align));
        }
        itemTable = L.addTable(weights, aligns);
    }

    QVariant value(const Read &r) const { return statement->value(r.index); }
    QString shownValue(const Read &r) const { return shown(r.type, value(r)); }

    // Reads one row and lays it out; false once the rows have ended and the layout is closed.
    bool step()
    {
        bool more = false;
        try {
            more = statement->next();
            if (!more && limit > 0 && readRows == limit) {
                // The rest come from the whole statement, past the rows already laid out.
                limit = 0;
                statement.emplace(source.db->prepare(run.sql));
                statement->start(run.params);
                more = true;
                for (int skipped = 0; more && skipped <= readRows; ++skipped)
                    more = statement->next();
            }
        } catch (const DbError &e) {
            unreadable(e);
        }
        if (more) {
            ++readRows;
            row();
        } else {
            end();
        }
        return more;
    }

private:
    int inFlow(int band)
    {
        L.flow.push_back(band);
        return band;
    }

    int titleBand()
    {
        Band b;
        b.kind = Band::Title;
        b.cells.push_back(cell(t.title, TitleFont, Qt::AlignHCenter));
        if (!t.subtitle.isEmpty())
            b.cells.push_back(cell(t.subtitle, SubtitleFont, Qt::AlignHCenter));
        return L.addBand(std::move(b));
    }

    // The worksheet being read.
    struct Sheet {
        QString body;
        qint64 code = 0;
        int sheetLine = -1;
        int boxFirst = 0, boxLast = 0;
        int head = -1;  // its item table's head, once it has an item to show
        QStringList signers;
    };

    // Signature lines: the line, the name, the role, side by side, with room to sign; they
    // close the worksheet `w`.
    void signatures(const QStringList &names, const Sheet &w)
    {
        if (t.signatures.isEmpty())
            return;
        Band b;
        b.kind = Band::Signatures;
        b.spaceAbove = 4;
        for (int c = 0; c < t.signatures.size(); ++c) {
            b.cells.push_back(cell(names.value(c), Bold, Qt::AlignHCenter));
            b.cells.push_back(cell(t.signatures[c].caption, Plain, Qt::AlignHCenter));
        }
        const int band = inFlow(L.addBand(std::move(b)));
        auto fits = [&] { return L.atTop() || L.fits(L.spaceFor(band) + L.bands[size_t(band)].height); };
        // Moved whole to a new page rather than squeezed, and never alone there: the last rows
        // go with them.
        if (!fits() && carryLastRows(w))
            L.closeTable();
        if (!fits()) {
            L.newPage();
            L.place(w.sheetLine, true);
        }
        L.place(band);
    }

    // Takes the worksheet's last rows off the page and opens the next page with them: its
    // last item row under the worksheet line and the head again, or, where that row is the
    // first under the head, the box with the head and row (the box of a worksheet without
    // items alone). False, and nothing moved, when no row of its own would stay on the page.
    bool carryLastRows(const Sheet &w)
    {
        Layout::Page &page = L.pages.back();
        if (page.empty())
            return false;
        const int last = page.back().band;
        std::vector<int> carried;
        if (w.head >= 0 && page.size() >= 2 && page[page.size() - 2].band != w.head) {
            carried = {last};
        } else {
            for (int i = w.boxFirst; i <= w.boxLast; ++i)
                carried.push_back(i);
            if (w.head >= 0)
                carried.insert(carried.end(), {w.head, last});
        }
        if (carried.size() > page.size())
            return false;
        const auto from = page.end() - qsizetype(carried.size());
        for (auto p = from; p != page.end(); ++p) {
            if (p->repeated || p->band != carried[size_t(p - from)])
                return false;
        }
        const bool rowsStay = std::any_of(page.begin(), from, [&](const Layout::Placed &p) {
            return !p.repeated && L.bands[size_t(p.band)].kind == Band::Row;
        });
        if (!rowsStay)
            return false;
        page.erase(from, page.end());
        L.newPage();
        if (carried.size() == 1) {
            L.place(w.sheetLine, true);
            L.place(w.head, true);
            L.place(last);
        } else {
            placeBox(w);
            if (w.head >= 0) {
                L.place(w.head);
                L.place(last);
            }
        }
        return true;
    }

    void placeBox(const Sheet &w)
    {
        for (int i = w.boxFirst; i <= w.boxLast; ++i)
            L.placeRow(i, -1, -1);
        L.closeTable();
    }

    void start()
    {
        Sheet w;
        w.body = value(body).toString();
        w.code = value(code).toLongLong();
        // The short worksheet line that opens a page where the worksheet goes on.
        Band line;
        line.kind = Band::SheetLine;
        const QString kindName = ConverteModelo(value(kind).toString().trimmed());
        QStringList what{value(bodyName).toString().trimmed()};
        if (!kindName.isEmpty())
            what << kindName;
        what << QStringLiteral("Exercício: ") + shownValue(exercise);
        line.cells.push_back(cell(what.join(QStringLiteral("  -  ")) + QStringLiteral("  (continuação)"), Bold,
                                  Qt::AlignLeft));
        w.sheetLine = L.addBand(std::move(line));

        const bool titled = !t.groupByWorksheet || groupIndex == 0;
        if (titled) {
            if (groupIndex > 0)
                L.newPage();
            L.place(inFlow(titleBand()));
        }
        ++groupIndex;

        // The worksheet's box: the body, then the header fields two to a row.
        w.boxFirst = int(L.bands.size());
        {
            Band b;
            b.table = boxTable;
            b.spaceAbove = titled ? 8 : 18;
            b.cells.push_back(cell(QStringLiteral("Órgão/Entidade:"), Bold, Qt::AlignLeft, Caption));
            b.cells.push_back(cell(value(bodyName).toString(), Plain, Qt::AlignLeft, NoShade, 3));
            inFlow(L.addBand(std::move(b)));
        }
        for (int i = 0; i < t.header.size(); i += 2) {
            Band b;
            b.table = boxTable;
            for (int k = i; k < std::min<int>(i + 2, int(t.header.size())); ++k) {
                b.cells.push_back(cell(t.header[k].caption + u':', Bold, Qt::AlignLeft, Caption));
                b.cells.push_back(cell(shownValue(header[size_t(k)]), Plain, Qt::AlignLeft, NoShade,
                                       k + 1 == t.header.size() && k == i ? 3 : 1));
            }
            inFlow(L.addBand(std::move(b)));
        }
        w.boxLast = int(L.bands.size()) - 1;
        for (const Read &r : signers)
            w.signers << shownValue(r);
        open = w;
    }

    void finish(const Sheet &w)
    {
        if (w.head < 0) {
            L.keep(L.stackHeight({{w.boxFirst, w.boxLast}}));
            placeBox(w);
        } else {
            L.closeTable();
        }
        if (!t.groupByWorksheet)
            signatures(w.signers, w);
        else if (std::any_of(w.signers.begin(), w.signers.end(), [](const QString &n) { return !n.isEmpty(); }))
            signedBy = w.signers;
    }

    QString cellValue(size_t column)
    {
        if (t.columns[qsizetype(column)].isAmendments()) {
            QStringList dates;
            try {
                amendmentDates->start({value(body), value(code), value(item)});
                while (amendmentDates->next())
                    dates << amendmentDates->value(0).toString();
            } catch (const DbError &e) {
                unreadable(e);
            }
            std::sort(dates.begin(), dates.end());  // ISO text sorts by date
            for (QString &d : dates)
                d = shown(ColumnType::Date, d);
            return dates.join(QChar::LineSeparator);
        }
        QStringList parts;
        for (const Read &r : cells[column]) {
            const QString v = shownValue(r);
            if (!v.isEmpty())
                parts << v;
        }
        return parts.join(u'/');
    }

    void row()
    {
        if (!open || value(body).toString() != open->body || value(code).toLongLong() != open->code) {
            if (open)
                finish(*open);
            start();
        }
        // Items whose shown columns hold anything: a declaration's placeholder item, empty in
        // every column, prints no row.
        if (value(item).isNull())
            return;
        Band b;
        b.table = itemTable;
        b.pack = true;
        bool any = false;
        for (size_t c = 0; c < cells.size(); ++c) {
            b.cells.push_back(cell(cellValue(c), Plain, alignment(t.columns[qsizetype(c)].align)));
            any = any || !b.cells.back().text.isEmpty();
        }
        if (!any)
            return;
        Sheet &w = *open;
        if (w.head >= 0) {
            L.placeRow(inFlow(L.addBand(std::move(b))), w.head, w.sheetLine);
            return;
        }
        Band h;
        h.table = itemTable;
        h.spaceAbove = 6;
        for (const TemplateColumn &c : t.columns)
            h.cells.push_back(cell(c.caption, Bold, Qt::AlignHCenter, Heading));
        w.head = inFlow(L.addBand(std::move(h)));
        const int first = inFlow(L.addBand(std::move(b)));
        // The box stands whole on its page with the item table's head and first row.
        L.keep(L.stackHeight({{w.boxFirst, w.boxLast}, {w.head, first}}));
        placeBox(w);
        L.placeRow(w.head, w.head, w.sheetLine);
        L.placeRow(first, w.head, w.sheetLine);
    }

    void end()
    {
        if (!open) {
            L.place(inFlow(titleBand()));
            Band b;
            b.kind = Band::Message;
            b.spaceAbove = 14;
            b.cells.push_back(cell(QStringLiteral("Nenhum registro atende à seleção."), Plain, Qt::AlignHCenter));
            L.place(inFlow(L.addBand(std::move(b))));
            return;
        }
        finish(*open);
        // Worksheets that follow one another are signed once at the end, by one pair: the names
        // of the last worksheet that has any (a declaration of no terminations has none).
        if (t.groupByWorksheet)
            signatures(signedBy, *open);
        open.reset();
    }

    const ReportTemplate &t;
    Layout &L;
    Source source;
    ReportStatement run;
    int limit = 0;
    int readRows = 0;
    std::optional<Statement> statement;
    std::optional<Statement> amendmentDates;
    Read body, code, kind, exercise, bodyName, item;
    std::vector<Read> header, signers;
    std::vector<std::vector<Read>> cells;  // per item column, the columns it joins
    int boxTable = -1, itemTable = -1;
    std::optional<Sheet> open;
    QStringList signedBy;
    int groupIndex = 0;
};

namespace {

struct Run {
    ReportTemplate tpl;
    RunQuery query;
};

Run prepareRun(const ReportJob &job)
{
    const QString templatePath = resolveFile(job.templateFile);
    if (templatePath.isEmpty()) {
        throw ReportError(reporterr::TemplateMissing,
                          QStringLiteral("Nenhum modelo de relatório foi informado."));
    }
    Run run;
    run.tpl = ReportTemplate::load(templatePath);
    const SelectionFormula selection = SelectionFormula::parse(job.formula);
    const SortField sort = SortField::parse(job.sortField);
    run.query = buildQuery(run.tpl, selection, sort);
    return run;
}

}  // namespace

ReportStatement reportStatement(const ReportJob &job)
{
    return prepareRun(job).query.statement;
}

ReportDocument::ReportDocument(const ReportJob &job, Pace pace) : m_printDate(today())
{
    Run run = prepareRun(job);
    m_template = std::move(run.tpl);
    Source source = openSource(job.dataFile);
    m_layout = std::make_unique<Layout>(m_template.fontSize);
    Layout &L = *m_layout;
    L.pageSize = pageLayout().fullRect(QPageLayout::Point).size();
    L.body = QRectF(SideMargin, TopMargin, L.pageSize.width() - 2 * SideMargin,
                    L.pageSize.height() - TopMargin - BottomMargin);
    L.newPage();
    try {
        m_builder = std::make_unique<Builder>(m_template, L, std::move(source), std::move(run.query),
                                              pace == Pace::OnDemand ? FirstRows : 0);
    } catch (const DbError &e) {
        unreadable(e);
    }
    if (pace == Pace::Whole) {
        while (!layOutMore(4096)) {
        }
    }
}

ReportDocument::~ReportDocument() = default;

bool ReportDocument::layOutMore(int rows)
{
    for (int i = 0; m_builder && i < rows; ++i) {
        bool more = false;
        try {
            more = m_builder->step();
        } catch (...) {
            // What is laid out stays; nothing more is read.
            m_builder.reset();
            throw;
        }
        if (!more)
            m_builder.reset();
    }
    return isComplete();
}

bool ReportDocument::layOutPage(int page)
{
    // A page is finished once a later one has begun.
    while (!isComplete() && int(m_layout->pages.size()) <= page + 1)
        layOutMore(1);
    return page >= 0 && page < pageCount();
}

bool ReportDocument::isComplete() const
{
    return !m_builder;
}

int ReportDocument::pageCount() const
{
    const int pages = int(m_layout->pages.size());
    return isComplete() ? pages : pages - 1;
}

QString ReportDocument::plainText() const
{
    QStringList parts;
    for (int band : m_layout->flow)
        parts << m_layout->bandText(band);
    return parts.join(u'\n');
}

QString ReportDocument::pageText(int page) const
{
    QStringList parts;
    if (page >= 0 && page < pageCount()) {
        for (const Layout::Placed &p : m_layout->pages[size_t(page)])
            parts << m_layout->bandText(p.band);
    }
    return parts.join(u'\n');
}

QList<ReportDocument::PagePart> ReportDocument::pageParts(int page) const
{
    QList<PagePart> parts;
    if (page < 0 || page >= pageCount())
        return parts;
    for (const Layout::Placed &p : m_layout->pages[size_t(page)]) {
        const Layout::Band &b = m_layout->bands[size_t(p.band)];
        PagePart part;
        part.kind = PagePart::Kind(b.kind);
        part.rect = QRectF(m_layout->body.left(), p.y, m_layout->body.width(), b.height);
        part.text = m_layout->bandText(p.band);
        part.repeated = p.repeated;
        part.closesTable = p.bottomRule;
        part.opensTable = p.topRule;
        for (const Cell &c : m_layout->cellsOf(b)) {
            QStringList lines;
            for (int i = 0; i < c.lineCount(); ++i)
                lines << c.line(i);
            part.cells << lines;
        }
        parts << part;
    }
    return parts;
}

QString ReportDocument::pageHeaderText(int) const
{
    return u"Velkor - Sistema de Orvandel\tImpresso em " + formatDate(m_printDate);
}

QString ReportDocument::pageFooterText(int page) const
{
    const QString number = isComplete() ? QStringLiteral("Página %1 de %2").arg(page + 1).arg(pageCount())
                                        : QStringLiteral("Página %1").arg(page + 1);
    return m_template.title + u'\t' + number;
}

QPageLayout ReportDocument::pageLayout() const
{
    QPageLayout layout(QPageSize(QPageSize::A4), m_template.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

QRectF ReportDocument::bodyRect() const
{
    return m_layout->body;
}

void ReportDocument::paintPage(QPainter &painter, int page) const
{
    const Layout &L = *m_layout;
    const Measure &m = L.measure;
    const qreal deviceScale = painter.device()->logicalDpiY() / 72.0;
    Measure::PageText text;
    painter.save();
    // Nothing of the body past its area (the outline's outer half may just touch the margin).
    painter.setClipRect(L.body.adjusted(-RuleWidth, -RuleWidth, RuleWidth, RuleWidth));
    if (page >= 0 && page < pageCount()) {
        for (const Layout::Placed &p : L.pages[size_t(page)])
            L.paintBand(painter, p, deviceScale, text);
    }
    m.drawText(painter, text);
    painter.restore();

    // Page header and footer: two texts each, left and right, beside a thin rule.
    painter.save();
    painter.setPen(QPen(Qt::black, 0.5));
    const qreal width = L.pageSize.width() - 2 * SideMargin;
    const qreal line = FurnitureSize * 1.6;
    auto band = [&](const QString &furniture, qreal ruleY, bool textAbove) {
        const QStringList parts = furniture.split(u'\t');
        const qreal top = textAbove ? ruleY - line - 1 : ruleY + 1;
        const qreal baseline = top + (line - m.lineHeight(Furniture)) / 2 + m.ascent(Furniture);
        m.draw(painter, parts.value(0), Furniture, QPointF(SideMargin, baseline), deviceScale, text);
        const QString right = parts.value(1);
        m.draw(painter, right, Furniture, QPointF(SideMargin + width - m.textWidth(right, Furniture), baseline),
               deviceScale, text);
        painter.drawLine(QPointF(SideMargin, ruleY), QPointF(SideMargin + width, ruleY));
    };
    band(pageHeaderText(page), HeaderRule, true);
    band(pageFooterText(page), L.pageSize.height() - FooterRule, false);
    m.drawText(painter, text);
    painter.restore();
}

void ReportDocument::render(QPagedPaintDevice *device, const std::function<void(int, int)> &progress)
{
    // The print and PDF engines compress each page with a fresh compressor of a few hundred
    // kilobytes; the C library would hand that memory back to the system after every page and
    // take it again for the next, a page fault storm that costs more than the drawing. Freed
    // memory is kept for reuse from the first printing on.
    static std::once_flag heap;
    std::call_once(heap, [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    });
    while (!layOutMore(4096)) {
    }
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
        if (progress)
            progress(page + 1, pages);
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
    ReportDocument doc(job);
    QPdfWriter writer(path);
    writer.setTitle(job.title);
    writer.setCreator(appTitle());
    doc.render(&writer);
}

}  // namespace velkor
