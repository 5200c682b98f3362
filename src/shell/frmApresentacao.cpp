/*
 * Builds the splash window from a banner drawn at run time, two framed captions and a version
 * label, all placed in twips. It also runs a repeating 3,500 ms timer whose first timeout closes
 * the window and calls the stored callback. The timer starts on the first activation, or 250 ms
 * after a show when no activation has come. m_done makes that hand-over happen once, however many
 * timeouts or events follow.
 */
#include "frmApresentacao.h"

#include "common/ui/formkit.h"
#include "common/version.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace velkor {

// Every measure is a fraction of the size, so the drawing fits whatever label it fills. The
// building's box takes both its sides from the height, keeping its shape on a wide banner; for a
// 400 by 120 picture it is about 74 by 77 at (32, 22).
QPixmap bannerPicture(QSize size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(0x12, 0x3a, 0x63));
    g.setColorAt(1, QColor(0x2b, 0x6c, 0x9e));
    // The diagonal gradient covers the whole rect, so none of the pixmap's unfilled pixels show.
    p.fillRect(pm.rect(), g);
    // A stylised columned building: the court the acts are reported to.
    const int w = size.width();
    const int h = size.height();
    const QRectF base(w * 0.08, h * 0.18, h * 0.62, h * 0.64);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    QPainterPath roof;
    // The eaves overhang the base by 8% of its width on each side and sit at 28% of its height,
    // with the peak at the base's top.
    roof.moveTo(base.left() - base.width() * 0.08, base.top() + base.height() * 0.28);
    roof.lineTo(base.center().x(), base.top());
    roof.lineTo(base.right() + base.width() * 0.08, base.top() + base.height() * 0.28);
    roof.closeSubpath();
    p.drawPath(roof);
    const qreal colTop = base.top() + base.height() * 0.34;
    const qreal colBottom = base.bottom() - base.height() * 0.12;
    for (int i = 0; i < 4; ++i) {
        // The columns start at 6%, 32%, 58% and 84% of the width and are each 12% wide: equal 14%
        // gaps, the last ending at 96%.
        const qreal x = base.left() + base.width() * (0.06 + i * 0.26);
        p.drawRect(QRectF(x, colTop, base.width() * 0.12, colBottom - colTop));
    }
    // The step starts 2 px below the columns and overhangs by 6% on each side, so it is 1.12
    // widths in all.
    p.drawRect(QRectF(base.left() - base.width() * 0.06, colBottom + 2, base.width() * 1.12, base.height() * 0.1));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(int(h * 0.22));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The name's box ends at 62% of the height and the subtitle's starts at 64%, so the two lines
    // never overlap.
    p.drawText(QRectF(base.right() + w * 0.06, 0, w, h * 0.62), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("Velkor"));
    f.setPixelSize(int(h * 0.1));
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRectF(base.right() + w * 0.06, h * 0.64, w, h * 0.3), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Atos de pessoal para o VORDA"));
    return pm;
}

frmApresentacao::frmApresentacao(std::function<void()> showMainWindow, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_showMain(std::move(showMainWindow))
{
    setObjectName(QStringLiteral("frmApresentacao"));
    // The callback is only kept here; nothing is started until event() sees the window activated
    // or shown.
    setFixedSize(tw(7200), tw(4200));
    setStyleSheet(QStringLiteral("frmApresentacao { background: #e9eef3; }"));
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    setTwipsGeometry(picture, 120, 120, 6960, 2100);
    // The picture is drawn at the label's size, so the geometry must be set before it.
    picture->setPixmap(bannerPicture(picture->size()));

    // The 3-D panels: a framed caption in bold Arial.
    auto panel = [this](const QString &caption, const char *name, int shadow, int points, int top, int height) {
        // The shadow is Raised or Sunken, combined with Panel. Each panel shares the picture's
        // left edge and width (120 and 6960 twips).
        auto *p = new QLabel(caption, this);
        p->setObjectName(QString::fromLatin1(name));
        p->setFrameStyle(QFrame::Panel | shadow);
        p->setAlignment(Qt::AlignCenter);
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(points);
        f.setBold(true);
        p->setFont(f);
        setTwipsGeometry(p, 120, top, 6960, height);
    };
    panel(QStringLiteral("Sistema de Orvandel"), "SSPanel3", QFrame::Raised, 16, 2340, 660);

    auto *label1 = new QLabel(this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label ends at 7080 twips, the same right edge as the picture and panels.
    setTwipsGeometry(label1, 3600, 3060, 3480, 360);
    // The version text is set when the window loads.
    label1->setText(QStringLiteral(" versão ") + shortVersion());

    panel(QStringLiteral("VORDA"), "SSPanel2", QFrame::Sunken, 12, 3480, 600);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(3500);
    m_timer->setSingleShot(false);
    connect(m_timer, &QTimer::timeout, this, &frmApresentacao::Timer1_Timer);
}

// Only the first activation starts the timer. Each show arms a 250 ms check that starts the timer
// only if no activation came and it is not running, so the two paths never start it twice.
bool frmApresentacao::event(QEvent *e)
{
    // The 3,500 ms count from the window's activation; where the platform activates no
    // window, from shortly after it is shown.
    if (e->type() == QEvent::WindowActivate && !m_activated && !m_done) {
        m_activated = true;
        m_timer->start();
    } else if (e->type() == QEvent::Show && !m_done) {
        QTimer::singleShot(250, this, [this] {
            if (!m_activated && !m_done && !m_timer->isActive())
                m_timer->start();
        });
    }
    return QWidget::event(e);
}

void frmApresentacao::Timer1_Timer()
{
    if (m_done)
        return;
    // m_done is set first, so a queued timeout or a call made during the callback returns at once.
    // deleteLater waits for the event loop, which keeps m_showMain alive while it runs.
    m_done = true;
    m_timer->stop();
    close();
    deleteLater();
    if (m_showMain)
        m_showMain();
}

}  // namespace velkor
