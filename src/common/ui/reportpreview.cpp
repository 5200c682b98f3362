#include "reportpreview.h"

#include "common/report/reportdocument.h"
#include "common/services.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace velkor {

// The sheet of paper on screen: paints the current page when it is exposed.
class ReportPreview::PageView final : public QWidget {
public:
    explicit PageView(ReportPreview &owner) : m_owner(owner)
    {
        setObjectName(QStringLiteral("PaginaRelatorio"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    QSizeF pagePoints() const { return m_owner.m_doc.pageLayout().fullRect(QPageLayout::Point).size(); }
    qreal scale() const { return m_owner.m_zoom * logicalDpiY() / 72.0; }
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
        ++m_owner.m_painted;
    }

private:
    ReportPreview &m_owner;
};

ReportPreview::ReportPreview(const ReportDocument &doc, QWidget *parent) : QDialog(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("VisualizacaoRelatorio"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QToolBar(this);
    layout->addWidget(bar);
    auto action = [&](const QString &name, const QString &text, QStyle::StandardPixmap icon, auto slot) {
        QAction *a = bar->addAction(style()->standardIcon(icon), text, this, slot);
        a->setObjectName(name);
        a->setToolTip(text);
        return a;
    };
    action(QStringLiteral("CmdPrimeira"), QStringLiteral("Primeira página"), QStyle::SP_MediaSkipBackward,
           [this] { showPage(0); });
    action(QStringLiteral("CmdAnterior"), QStringLiteral("Página anterior"), QStyle::SP_MediaSeekBackward,
           [this] { showPage(m_page - 1); });
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("TxtPagina"));
    m_pageBox->setRange(1, std::max(1, pageCount()));
    m_pageBox->setKeyboardTracking(false);
    bar->addWidget(m_pageBox);
    m_ofPages = new QLabel(QStringLiteral(" de %1 ").arg(pageCount()), bar);
    m_ofPages->setObjectName(QStringLiteral("LblPaginas"));
    bar->addWidget(m_ofPages);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    action(QStringLiteral("CmdProxima"), QStringLiteral("Próxima página"), QStyle::SP_MediaSeekForward,
           [this] { showPage(m_page + 1); });
    action(QStringLiteral("CmdUltima"), QStringLiteral("Última página"), QStyle::SP_MediaSkipForward,
           [this] { showPage(pageCount() - 1); });
    bar->addSeparator();
    action(QStringLiteral("CmdReduzir"), QStringLiteral("Reduzir"), QStyle::SP_ArrowDown,
           [this] { setZoom(m_zoom / 1.25); });
    action(QStringLiteral("CmdAmpliar"), QStringLiteral("Ampliar"), QStyle::SP_ArrowUp,
           [this] { setZoom(m_zoom * 1.25); });
    action(QStringLiteral("CmdLargura"), QStringLiteral("Ajustar à largura"), QStyle::SP_TitleBarMaxButton,
           [this] { fitWidth(); });
    bar->addSeparator();
    action(QStringLiteral("CmdImprimir"), QStringLiteral("Imprimir"), QStyle::SP_DialogSaveButton,
           [this] { print(); });

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("AreaPagina"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(*this);
    m_view->resizeToPage();
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll);
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::pageCount() const
{
    return m_doc.pageCount();
}

void ReportPreview::showPage(int page)
{
    page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    if (page != m_page) {
        m_page = page;
        m_scroll->verticalScrollBar()->setValue(0);
        m_view->update();
    }
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(m_page + 1);
}

void ReportPreview::setZoom(qreal zoom)
{
    m_zoom = std::clamp<qreal>(zoom, 0.2, 5);
    m_view->resizeToPage();
    m_view->update();
}

void ReportPreview::fitWidth()
{
    const qreal room = m_scroll->viewport()->width() - 2 * m_scroll->frameWidth() - 8;
    setZoom(room / (m_view->pagePoints().width() * m_view->logicalDpiX() / 72.0));
}

void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: showPage(m_page + 1); return;
    case Qt::Key_PageUp: showPage(m_page - 1); return;
    case Qt::Key_Home: showPage(0); return;
    case Qt::Key_End: showPage(pageCount() - 1); return;
    default: QDialog::keyPressEvent(event);
    }
}

void ReportPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The whole width of a page in view when the window first opens.
    if (!m_fitted) {
        m_fitted = true;
        fitWidth();
    }
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(windowTitle());
    printer.setPageLayout(m_doc.pageLayout());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        m_doc.render(&printer);
    } catch (const ReportError &e) {
        showMessage(e.description(), QString(), Icon::Critical, Buttons::Ok, 0, this);
    }
}

}  // namespace velkor
