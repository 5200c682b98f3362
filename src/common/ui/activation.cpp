#include "activation.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace velkor {
namespace {

// Sees every window's activation before the window does. A box that closes may leave no window
// active for a moment (the window manager then activates the window behind it), so the window
// active before is the last one activated, not the one active at the moment.
class ActivationWatch final : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::WindowActivate && type != QEvent::WindowDeactivate) || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        // The window's children get the window's activation too.
        if (!w->isWindow())
            return false;
        if (type == QEvent::WindowActivate) {
            afterABox = lastWasABox && w != lastActivated;
            lastWasABox = qobject_cast<QMessageBox *>(w) != nullptr;
            lastActivated = w;
        } else if (lastWasABox && w == lastActivated && !w->isHidden()) {
            // The input went to another program while the box was up (a box that closes is
            // hidden before it loses the input): whatever activates a window of ours next is
            // the user turning back, not the box closing.
            lastWasABox = false;
        }
        return false;
    }

    QPointer<QWidget> lastActivated;
    bool lastWasABox = false;
    bool afterABox = false;  // of lastActivated
};

ActivationWatch *watch()
{
    static QPointer<ActivationWatch> w;
    if (!w && qApp) {
        w = new ActivationWatch;
        w->setParent(qApp);
        qApp->installEventFilter(w);
    }
    return w;
}

}  // namespace

void followActivations()
{
    watch();
}

bool activatedAsAMessageClosed(const QWidget *window)
{
    const ActivationWatch *w = watch();
    return w && window && w->lastActivated == window->window() && w->afterABox;
}

void handInputBack(const QWidget *closed)
{
    // The window it was modal over, if any; else the window it came from.
    QWidget *to = QApplication::activeModalWidget();
    if (!to && closed && closed->parentWidget())
        to = closed->parentWidget()->window();
    if (to && to != closed && to->isVisible() && !to->isActiveWindow())
        to->activateWindow();
}

}  // namespace velkor
