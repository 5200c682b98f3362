/*
 * A modal dialog that shows a ReportDocument one page at a time, with a toolbar for paging, zoom,
 * fit and printing. Layout is lazy: showPage lays out only as far as the page asked for, and after
 * the first paint a single-shot timer runs layOutBehind in short slices between events until the
 * document is complete. While the page count is unknown, the page box accepts up to LastPageBox
 * and the label shows an ellipsis; updateCount sets both once layout completes. Each toolbar
 * action runs through runAsCommand, and an event filter on the dialog and its children turns page
 * keys into showPage calls. Zoom is set by hand or derived from the viewport by a fit mode that is
 * kept across resizes.
 */
#include "reportpreview.h"

#include "common/report/reportdocument.h"
#include "common/services.h"
#include "common/ui/commandgate.h"
#include "common/ui/reportprinter.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velkor {
namespace {

// With steps of 1.25, zooming out from 1 reaches 0.21 after seven steps and clamps to 0.2 on the
// eighth; zooming in gives 4.77 after seven and clamps to 5.
constexpr qreal MinZoom = 0.2;
constexpr qreal MaxZoom = 5;
constexpr int PageGap = 8;        // grey around the page in the window, in pixels
constexpr int SliceMs = 12;       // layout behind the page, a slice at a time between events
constexpr int FirstSliceDelayMs = 20;  // time for the first page to reach the screen
// Also used as "the last page" by showPage's callers: showPage clamps it to the last page that
// exists after laying out.
constexpr int LastPageBox = 99999;

enum class Picture { Printer, ZoomIn, ZoomOut, FitWidth, WholePage };

// A white sheet with grey lines every 4 px, 3 px in from its sides, standing for lines of text.
void drawPage(QPainter &p, const QRectF &page)
{
    p.setPen(QPen(QColor(0x44, 0x44, 0x44), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(page);
    p.setPen(QPen(QColor(0x9a, 0x9a, 0x9a), 1.5));
    for (qreal y = page.top() + 5; y < page.bottom() - 3; y += 4)
        p.drawLine(QPointF(page.left() + 3, y), QPointF(page.right() - 3, y));
}

// The preview's own toolbar pictures, drawn so they read alike on every desktop.
QIcon picture(Picture which)
{
    constexpr int s = 32;
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x33, 0x33, 0x33);
    const QColor blue(0x1f, 0x5f, 0x99);
    switch (which) {
    case Picture::Printer:
        // Paper in the feed, the body with its slot, and the printed sheet coming out.
        p.setPen(QPen(ink, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 3, 14, 10));
        p.setBrush(QColor(0x8a, 0x8f, 0x96));
        p.drawRoundedRect(QRectF(3, 11, 26, 12), 3, 3);
        p.setBrush(QColor(0x55, 0xc0, 0x55));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(23, 14, 3, 3));
        p.setPen(QPen(ink, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 19, 16, 11));
        p.setPen(QPen(QColor(0x9a, 0x9a, 0x9a), 1.2));
        p.drawLine(QPointF(11, 24), QPointF(21, 24));
        p.drawLine(QPointF(11, 27), QPointF(19, 27));
        break;
    case Picture::ZoomIn:
    // Both pictures share the glass and the horizontal stroke; only ZoomIn adds the vertical one.
    case Picture::ZoomOut: {
        // A magnifying glass with a plus or a minus in its lens.
        p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(20, 20), QPointF(28, 28));
        p.setPen(QPen(ink, 2.2));
        p.setBrush(QColor(0xe6, 0xf0, 0xfa));
        p.drawEllipse(QPointF(13, 13), 9.5, 9.5);
        p.setPen(QPen(blue, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8.5, 13), QPointF(17.5, 13));
        if (which == Picture::ZoomIn)
            p.drawLine(QPointF(13, 8.5), QPointF(13, 17.5));
        break;
    }
    case Picture::FitWidth: {
        drawPage(p, QRectF(6, 3, 20, 26));
        // A double arrow across the page's width.
        p.setPen(QPen(blue, 2.2));
        p.drawLine(QPointF(3, 16), QPointF(29, 16));
        QPainterPath heads;
        heads.moveTo(1, 16);
        heads.lineTo(7, 11);
        heads.lineTo(7, 21);
        heads.closeSubpath();
        heads.moveTo(31, 16);
        heads.lineTo(25, 11);
        heads.lineTo(25, 21);
        heads.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawPath(heads);
        break;
    }
    case Picture::WholePage: {
        drawPage(p, QRectF(9, 6, 14, 20));
        // Four corners framing the whole page.
        p.setPen(QPen(blue, 2.2, Qt::SolidLine, Qt::SquareCap));
        const QRectF f(3, 2, 26, 28);
        // Each polyline is an L with two 6 px arms meeting at one corner of f.
        p.drawPolyline(QPolygonF({QPointF(f.left(), f.top() + 6), f.topLeft(), QPointF(f.left() + 6, f.top())}));
        p.drawPolyline(QPolygonF({QPointF(f.right() - 6, f.top()), f.topRight(), QPointF(f.right(), f.top() + 6)}));
        p.drawPolyline(QPolygonF({QPointF(f.left(), f.bottom() - 6), f.bottomLeft(), QPointF(f.left() + 6, f.bottom())}));
        p.drawPolyline(QPolygonF({QPointF(f.right() - 6, f.bottom()), f.bottomRight(), QPointF(f.right(), f.bottom() - 6)}));
        break;
    }
    }
    return QIcon(pm);
}

}  // namespace

// The sheet of paper on screen: paints the current page when it is exposed.
class ReportPreview::PageView final : public QWidget {
public:
    explicit PageView(ReportPreview &owner) : m_owner(owner)
    {
        setObjectName(QStringLiteral("PaginaRelatorio"));
        // paintEvent fills its whole rect with white itself, so Qt need not erase the widget
        // first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Size of the whole paper in points (1/72 inch), margins included.
    QSizeF pagePoints() const { return m_owner.m_doc.pageLayout().fullRect(QPageLayout::Point).size(); }
    // At a logical DPI of 96, one point is 96/72 = 1.333 px, so a 612-point wide page is 816 px
    // wide at zoom 1.
    qreal pixelsPerPoint() const { return logicalDpiY() / 72.0; }
    qreal scale() const { return m_owner.m_zoom * pixelsPerPoint(); }
    // A fixed size lets the scroll area scroll over the page instead of stretching it; called
    // after every zoom change.
    void resizeToPage() { setFixedSize((pagePoints() * scale()).toSize()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(scale(), scale());
        m_owner.m_doc.paintPage(p, m_owner.m_page);
        // The rest is laid out once the first page is on the screen, never before it.
        if (m_owner.m_painted++ == 0 && !m_owner.m_doc.isComplete())
            m_owner.m_behind->start(FirstSliceDelayMs);
    }

private:
    ReportPreview &m_owner;
};

ReportPreview::ReportPreview(ReportDocument &doc, QWidget *parent) : QDialog(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("VisualizacaoRelatorio"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("BarraVisualizacao"));
    layout->addWidget(bar);
    auto action = [&](const QString &name, const QString &text, const QIcon &icon, auto slot) {
        // Each slot is wrapped in runAsCommand with the dialog as its window.
        QAction *a = bar->addAction(icon, text, this, [this, slot] { runAsCommand(this, slot); });
        a->setObjectName(name);
        a->setToolTip(text);
        return a;
    };
    auto standard = [&](QStyle::StandardPixmap p) { return style()->standardIcon(p); };
    m_first = action(QStringLiteral("CmdPrimeira"), QStringLiteral("Primeira página"),
                     standard(QStyle::SP_MediaSkipBackward), [this] { showPage(0); });
    m_previous = action(QStringLiteral("CmdAnterior"), QStringLiteral("Página anterior"),
                        standard(QStyle::SP_MediaSeekBackward), [this] { showPage(m_page - 1); });
    auto *pageLabel = new QLabel(QStringLiteral(" Página "), bar);
    pageLabel->setObjectName(QStringLiteral("LblPagina"));
    bar->addWidget(pageLabel);
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("TxtPagina"));
    m_pageBox->setRange(1, LastPageBox);
    // valueChanged fires only on Enter, focus loss or the arrows, so typing "12" does not first
    // jump to page 1.
    m_pageBox->setKeyboardTracking(false);
    m_pageBox->setAccessibleName(QStringLiteral("Página"));
    bar->addWidget(m_pageBox);
    m_ofPages = new QLabel(bar);
    m_ofPages->setObjectName(QStringLiteral("LblPaginas"));
    bar->addWidget(m_ofPages);
    // The box is 1-based, m_page 0-based.
    connect(m_pageBox, &QSpinBox::valueChanged, this,
            [this](int value) { runAsCommand(this, [this, value] { showPage(value - 1); }); });
    m_next = action(QStringLiteral("CmdProxima"), QStringLiteral("Próxima página"),
                    standard(QStyle::SP_MediaSeekForward), [this] { showPage(m_page + 1); });
    m_last = action(QStringLiteral("CmdUltima"), QStringLiteral("Última página"), standard(QStyle::SP_MediaSkipForward),
                    [this] { showPage(LastPageBox); });
    bar->addSeparator();
    action(QStringLiteral("CmdReduzir"), QStringLiteral("Reduzir"), picture(Picture::ZoomOut),
           [this] { setZoom(m_zoom / 1.25); });
    action(QStringLiteral("CmdAmpliar"), QStringLiteral("Ampliar"), picture(Picture::ZoomIn),
           [this] { setZoom(m_zoom * 1.25); });
    action(QStringLiteral("CmdLargura"), QStringLiteral("Ajustar à largura"), picture(Picture::FitWidth),
           [this] { setFit(Fit::Width); })
        ->setCheckable(true);
    action(QStringLiteral("CmdPaginaInteira"), QStringLiteral("Página inteira"), picture(Picture::WholePage),
           [this] { setFit(Fit::WholePage); })
        ->setCheckable(true);
    bar->addSeparator();
    QAction *printAction = action(QStringLiteral("CmdImprimir"), QStringLiteral("Imprimir"),
                                  picture(Picture::Printer), [this] { print(); });
    // Only the print button shows its text beside the icon.
    if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(printAction)))
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("AreaPagina"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(*this);
    m_view->resizeToPage();
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll);

    m_behind = new QTimer(this);
    m_behind->setSingleShot(true);
    connect(m_behind, &QTimer::timeout, this, &ReportPreview::layOutBehind);

    // The page keys turn pages whichever control has the focus.
    installEventFilter(this);
    // The children are collected once, after the toolbar, page box and scroll area exist, so key
    // presses in any of them reach eventFilter first.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // Sets the page box, the count label and the buttons before any layout has run.
    updateCount();
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::pageCount() const
{
    return m_doc.pageCount();
}

bool ReportPreview::isComplete() const
{
    return m_doc.isComplete();
}

void ReportPreview::showPage(int page)
{
    // A request below zero, such as Page Up on the first page, becomes 0 and changes nothing.
    page = std::max(0, page);
    // Only the pages up to the one asked for are laid out now; the rest stay behind.
    if (!m_doc.isComplete()) {
        try {
            // A layout failure is reported, and the page is then clamped to what was laid out.
            m_doc.layOutPage(page);
        } catch (const ReportError &e) {
            failed(e.description());
        }
    }
    // Example: with 3 pages laid out, showPage(LastPageBox) ends on index 2; with none, the outer
    // max keeps it at 0.
    page = std::min(page, std::max(0, m_doc.pageCount() - 1));
    if (page != m_page) {
        m_page = page;
        // A newly shown page starts at its top.
        m_scroll->verticalScrollBar()->setValue(0);
        m_view->update();
    }
    updateCount();
}

void ReportPreview::updateCount()
{
    const bool complete = m_doc.isComplete();
    // Without the blocker, setValue would emit valueChanged and call showPage again through
    // runAsCommand.
    const QSignalBlocker block(m_pageBox);
    // Before completion the user may type a page not yet laid out; once complete, the maximum
    // stays at least 1 so the range 1..max is valid even with no pages.
    m_pageBox->setMaximum(complete ? std::max(1, m_doc.pageCount()) : LastPageBox);
    m_pageBox->setValue(m_page + 1);
    m_ofPages->setText(complete ? QStringLiteral(" de %1 ").arg(m_doc.pageCount()) : QStringLiteral(" de … "));
    // Buttons that would not turn the page are off; the last page is known once all are laid out.
    const bool onLast = complete && m_page + 1 >= m_doc.pageCount();
    m_first->setEnabled(m_page > 0);
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(!onLast);
    m_last->setEnabled(!onLast);
}

void ReportPreview::layOutBehind()
{
    QElapsedTimer slice;
    slice.start();
    try {
        // Repeats layOutMore(50) until it returns true or the slice has run SliceMs (12 ms).
        while (!m_doc.layOutMore(50) && slice.elapsed() < SliceMs) {
        }
    } catch (const ReportError &e) {
        failed(e.description());
    }
    if (!m_doc.isComplete()) {
        // A zero delay runs the next slice after the pending events, so painting and input are
        // handled between slices.
        m_behind->start(0);
        return;
    }
    updateCount();
    // The current page is painted again once the layout is complete.
    m_view->update();  // the footer now counts the pages
}

void ReportPreview::failed(const QString &text)
{
    // Stops the layout timer and refreshes the count to the pages laid out before the message is
    // shown.
    m_behind->stop();
    updateCount();
    showMessage(text, QString(), Icon::Critical, Buttons::Ok, 0, this);
}

void ReportPreview::setZoom(qreal zoom)
{
    // A manual zoom drops the fit mode, so later resizes keep this zoom, and both fit buttons are
    // unchecked.
    m_fit = Fit::None;
    for (const char *name : {"CmdLargura", "CmdPaginaInteira"})
        findChild<QAction *>(QString::fromLatin1(name))->setChecked(false);
    m_zoom = std::clamp<qreal>(zoom, MinZoom, MaxZoom);
    m_view->resizeToPage();
    m_view->update();
}

void ReportPreview::setFit(Fit fit)
{
    m_fit = fit;
    findChild<QAction *>(QStringLiteral("CmdLargura"))->setChecked(fit == Fit::Width);
    findChild<QAction *>(QStringLiteral("CmdPaginaInteira"))->setChecked(fit == Fit::WholePage);
    applyFit();
}

void ReportPreview::applyFit()
{
    if (m_fit == Fit::None)
        return;
    // The page's size in pixels at zoom 1.
    const QSizeF page = m_view->pagePoints() * m_view->pixelsPerPoint();
    // Viewport size with no scroll bars, less PageGap on each side. Example: 800×600 gives
    // 784×584; for an 816×1056 px page, WholePage takes min(0.961, 0.553) = 0.553.
    const QSize room = m_scroll->maximumViewportSize() - QSize(2 * PageGap, 2 * PageGap);
    qreal zoom = 1;
    if (m_fit == Fit::WholePage) {
        zoom = std::min(room.width() / page.width(), room.height() / page.height());
    } else {
        // The page will scroll down, so its bar takes part of the width.
        const int bar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll->verticalScrollBar());
        // With a 16 px bar in the example above: (784 − 16) / 816 = 0.941.
        zoom = (room.width() - bar) / page.width();
    }
    m_zoom = std::clamp<qreal>(zoom, MinZoom, MaxZoom);
    m_view->resizeToPage();
    m_view->update();
}

bool ReportPreview::pageKey(int key)
{
    switch (key) {
    case Qt::Key_PageDown: showPage(m_page + 1); return true;
    case Qt::Key_PageUp: showPage(m_page - 1); return true;
    case Qt::Key_Home: showPage(0); return true;
    case Qt::Key_End: showPage(LastPageBox); return true;
    default: return false;
    }
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad modifier is ignored so keypad keys work, while Ctrl or Shift let the key
        // through; returning true keeps Home and End from also reaching the page box.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && pageKey(key->key()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ReportPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Opened as it is printed: a portrait page whole, a landscape page across the width.
    if (!m_shown) {
        m_shown = true;
        setFit(m_doc.pageLayout().orientation() == QPageLayout::Portrait ? Fit::WholePage : Fit::Width);
    }
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Recomputes the zoom only in a fit mode; applyFit returns at once for Fit::None.
    applyFit();
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // Full page puts the printer's origin at the paper's corner, matching the page layout's full
    // rect used on screen.
    printer.setFullPage(true);
    printer.setDocName(windowTitle());
    printer.setPageLayout(m_doc.pageLayout());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The layout timer is stopped while printing; afterwards the count and the page are refreshed
    // from the document as printing left it.
    m_behind->stop();
    try {
        printDocument(m_doc, &printer, this);
    } catch (const ReportError &e) {
        showMessage(e.description(), QString(), Icon::Critical, Buttons::Ok, 0, this);
    }
    updateCount();
    m_view->update();
}

}  // namespace velkor
