/*
 * Draws toolbar pictures at run time from a key and a square size. Worksheet kinds share one sheet
 * drawing that differs only in band colour and a three-letter mark, looked up in a static table.
 * The other keys each combine a building, cylinder, arrow or shapes of their own. Every coordinate
 * is a fraction of the size, so one drawing serves any pixel size; an unknown key gives a
 * transparent pixmap.
 */
#include "toolicons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace velkor {
namespace {

// The band's colour and the mark written on it. label points at a string literal, so the style
// needs no storage of its own.
struct SheetStyle {
    QColor color;
    const char16_t *label;
};

// Worksheet kinds share one picture: a sheet with a coloured band and the kind's short mark.
const QHash<QString, SheetStyle> &sheetStyles()
{
    // Built once, on first call, and shared after that. Keys must match toolPicture's key exactly,
    // case included.
    static const QHash<QString, SheetStyle> s{
        {QStringLiteral("Aposentadoria"), {QColor(0x1f, 0x6f, 0xb5), u"APO"}},
        {QStringLiteral("Reforma"), {QColor(0x4d, 0x6b, 0x2f), u"REF"}},
        {QStringLiteral("Pensao"), {QColor(0x8e, 0x44, 0xad), u"PEN"}},
        {QStringLiteral("AposComprev"), {QColor(0x16, 0x8a, 0x8a), u"CPV"}},
        {QStringLiteral("Complementacao"), {QColor(0xb0, 0x6a, 0x10), u"CMP"}},
        {QStringLiteral("Emenda70"), {QColor(0x1f, 0x4f, 0x85), u"E70"}},
        {QStringLiteral("Emenda70Pensao"), {QColor(0x6c, 0x2e, 0x8a), u"P70"}},
        {QStringLiteral("Tempo"), {QColor(0x2e, 0x8b, 0x57), u"TMP"}},
        {QStringLiteral("Concurso"), {QColor(0x2a, 0x7a, 0x3a), u"CON"}},
        {QStringLiteral("BaixaTempo"), {QColor(0xb0, 0x30, 0x30), u"BXT"}},
        {QStringLiteral("BaixaConcurso"), {QColor(0x99, 0x22, 0x22), u"BXC"}},
    };
    return s;
}

void drawSheet(QPainter &p, qreal s, const SheetStyle &st)
{
    // The page spans 68% by 88% from a 16% and 6% inset, so it is centred across; for s = 32 it
    // covers x 5.12 to 26.88 and y 1.92 to 30.08.
    const QRectF page(s * 0.16, s * 0.06, s * 0.68, s * 0.88);
    p.setPen(QPen(QColor(0x44, 0x44, 0x44), s / 32.0));
    p.setBrush(Qt::white);
    p.drawRoundedRect(page, s * 0.05, s * 0.05);
    p.setPen(Qt::NoPen);
    p.setBrush(st.color);
    // The band starts 10% below the page's top and is 30% tall; the mark is centred in the same
    // rect.
    p.drawRect(QRectF(page.left(), page.top() + s * 0.1, page.width(), s * 0.3));
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    // The int cut truncates: at s = 16 the mark is 3 px (16 × 0.22 = 3.52).
    f.setPixelSize(int(s * 0.22));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(page.left(), page.top() + s * 0.1, page.width(), s * 0.3), Qt::AlignCenter,
               QString::fromUtf16(st.label));
    p.setPen(QPen(QColor(0x9a, 0x9a, 0x9a), s / 24.0));
    // Three rule lines at 54%, 64% and 74%, inset 8% from each side of the page.
    for (int i = 0; i < 3; ++i) {
        const qreal y = page.top() + s * (0.54 + i * 0.1);
        p.drawLine(QPointF(page.left() + s * 0.08, y), QPointF(page.right() - s * 0.08, y));
    }
}

// Draws within the square of side s from the origin, so a smaller s shrinks the building toward
// the top-left and leaves the lower right for a badge.
void drawBuilding(QPainter &p, qreal s, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath roof;
    roof.moveTo(s * 0.08, s * 0.36);
    roof.lineTo(s * 0.5, s * 0.1);
    roof.lineTo(s * 0.92, s * 0.36);
    roof.closeSubpath();
    p.drawPath(roof);
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(s * (0.16 + i * 0.2), s * 0.42, s * 0.1, s * 0.36));
    p.drawRect(QRectF(s * 0.08, s * 0.8, s * 0.84, s * 0.1));
}

void drawCylinder(QPainter &p, qreal s, const QColor &c)
{
    p.setPen(QPen(c.darker(150), s / 32.0));
    p.setBrush(c);
    // The body spans 12% to 62% across, leaving the right side free for drawArrow's arrow at 76%.
    const QRectF body(s * 0.12, s * 0.2, s * 0.5, s * 0.62);
    p.drawRect(body);
    // The bottom ellipse rounds the base. The lighter top ellipse is drawn last, so it reads as
    // the lid.
    p.drawEllipse(QRectF(body.left(), body.bottom() - s * 0.08, body.width(), s * 0.16));
    p.setBrush(c.lighter(130));
    p.drawEllipse(QRectF(body.left(), body.top() - s * 0.08, body.width(), s * 0.16));
}

void drawArrow(QPainter &p, qreal s, bool down, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath a;
    const qreal x = s * 0.76;
    const qreal top = s * 0.22;
    const qreal bottom = s * 0.86;
    // Down: the shaft runs from 22% to 62%, the head from 60% to its tip at 86%. Up: the shaft
    // runs from 46% to 86%, the head from 48% up to its tip at 12%.
    if (down) {
        a.addRect(QRectF(x - s * 0.06, top, s * 0.12, s * 0.4));
        a.moveTo(x - s * 0.18, top + s * 0.38);
        a.lineTo(x + s * 0.18, top + s * 0.38);
        a.lineTo(x, bottom);
    } else {
        a.addRect(QRectF(x - s * 0.06, top + s * 0.24, s * 0.12, s * 0.4));
        a.moveTo(x - s * 0.18, top + s * 0.26);
        a.lineTo(x + s * 0.18, top + s * 0.26);
        a.lineTo(x, top - s * 0.1);
    }
    a.closeSubpath();
    p.drawPath(a);
}

}  // namespace

QPixmap toolPicture(const QString &key, int size)
{
    QPixmap pm(size, size);
    // Filled transparent first, so whatever is not painted stays see-through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const auto sheet = sheetStyles().constFind(key);
    // Sheet keys return here; the remaining keys fall through the chain below.
    if (sheet != sheetStyles().constEnd()) {
        drawSheet(p, s, *sheet);
        return pm;
    }
    const QColor blue(0x1f, 0x5f, 0x99);
    if (key == QLatin1String("Emblema")) {
        drawBuilding(p, s, blue);
    } else if (key == QLatin1String("Cadastrar") || key == QLatin1String("Abrir")) {
        // At 80% scale the building fills the top-left 0.8 s square, and the badge circle from 56%
        // to 98% overlaps its lower right.
        drawBuilding(p, s * 0.8, blue);
        p.setPen(Qt::NoPen);
        if (key == QLatin1String("Cadastrar")) {
            p.setBrush(QColor(0x2a, 0x9d, 0x3a));
            p.drawEllipse(QRectF(s * 0.56, s * 0.56, s * 0.42, s * 0.42));
            p.setBrush(Qt::white);
            // Two white bars cross at the circle's centre, 0.77 s, making a plus.
            p.drawRect(QRectF(s * 0.74, s * 0.62, s * 0.06, s * 0.3));
            p.drawRect(QRectF(s * 0.62, s * 0.74, s * 0.3, s * 0.06));
        } else {
            p.setBrush(QColor(0xe0, 0x9a, 0x10));
            p.drawEllipse(QRectF(s * 0.56, s * 0.56, s * 0.42, s * 0.42));
            p.setPen(QPen(Qt::white, s / 14.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // A round-capped check mark inside the orange badge.
            p.drawPolyline(QPolygonF({QPointF(s * 0.65, s * 0.78), QPointF(s * 0.74, s * 0.87), QPointF(s * 0.89, s * 0.67)}));
        }
    } else if (key == QLatin1String("Gravar")) {
        // A floppy disk: the delivery file.
        p.setPen(QPen(QColor(0x22, 0x22, 0x22), s / 32.0));
        p.setBrush(QColor(0x2c, 0x3e, 0x50));
        p.drawRoundedRect(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76), s * 0.06, s * 0.06);
        p.setBrush(QColor(0xdd, 0xdd, 0xdd));
        p.drawRect(QRectF(s * 0.28, s * 0.12, s * 0.44, s * 0.26));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.22, s * 0.52, s * 0.56, s * 0.3));
    } else if (key == QLatin1String("Pendencia")) {
        // A magnifier over a sheet: the duplicate check.
        drawSheet(p, s * 0.85, SheetStyle{QColor(0x77, 0x77, 0x77), u"PIS"});
        p.setPen(QPen(QColor(0xc0, 0x39, 0x2b), s / 10.0, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(s * 0.46, s * 0.46, s * 0.32, s * 0.32));
        p.drawLine(QPointF(s * 0.74, s * 0.74), QPointF(s * 0.92, s * 0.92));
    } else if (key == QLatin1String("Copiaseguranca")) {
        // Backup and restore share the cylinder: a green arrow down for the backup, an orange
        // arrow up for the restore.
        drawCylinder(p, s, QColor(0x2e, 0x86, 0xc1));
        drawArrow(p, s, true, QColor(0x2a, 0x9d, 0x3a));
    } else if (key == QLatin1String("Restaurarcopia")) {
        drawCylinder(p, s, QColor(0x2e, 0x86, 0xc1));
        drawArrow(p, s, false, QColor(0xe0, 0x7a, 0x10));
    } else if (key == QLatin1String("Sair")) {
        // A door with an arrow leaving it.
        p.setPen(QPen(QColor(0x5d, 0x40, 0x37), s / 24.0));
        p.setBrush(QColor(0xa0, 0x6a, 0x3c));
        p.drawRect(QRectF(s * 0.14, s * 0.1, s * 0.44, s * 0.8));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xc0, 0x39, 0x2b));
        QPainterPath a;
        // The shaft starts at 44%, inside the door (which ends at 58%), and the head reaches 94%,
        // so the arrow leaves through the edge.
        a.addRect(QRectF(s * 0.44, s * 0.44, s * 0.3, s * 0.12));
        a.moveTo(s * 0.72, s * 0.3);
        a.lineTo(s * 0.94, s * 0.5);
        a.lineTo(s * 0.72, s * 0.7);
        a.closeSubpath();
        p.drawPath(a);
    }
    // An unmatched key reaches here with nothing drawn.
    return pm;
}

}  // namespace velkor
