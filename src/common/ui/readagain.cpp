#include "readagain.h"

#include "common/database.h"
#include "common/ui/activation.h"
#include "common/ui/commandgate.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace velkor {

ReadAgainOnActivation::ReadAgainOnActivation(QWidget *window, std::function<bool()> waitWhile)
    : m_waitWhile(std::move(waitWhile))
{
    followActivations();
    window->installEventFilter(this);
}

void ReadAgainOnActivation::run(const std::function<void()> &read, const std::function<void(const DbError &)> &tell)
{
    m_again = {};
    try {
        read();
    } catch (const DbError &e) {
        tell(e);
        m_again = read;
    }
}

bool ReadAgainOnActivation::readNow()
{
    if (!m_again)
        return true;
    // Taken first: a read that shows or closes a window activates this one again.
    const std::function<void()> again = std::exchange(m_again, {});
    try {
        again();
    } catch (const DbError &) {
        m_again = again;
        return false;
    }
    return true;
}

bool ReadAgainOnActivation::mayReadNow(QWidget *window) const
{
    // Not while a command is under way: an activation the window system reports in the middle of
    // a long statement must not read the database; the read waits for a later activation. Nor
    // while the window's edit is open.
    return m_again && !(m_waitWhile && m_waitWhile()) && mayStartCommand(window);
}

void ReadAgainOnActivation::readOnRequest(QWidget *window)
{
    if (mayReadNow(window))
        readNow();
}

bool ReadAgainOnActivation::eventFilter(QObject *watched, QEvent *event)
{
    // Nor as the box that told the failure closes: that is no new activation.
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()
        && mayReadNow(static_cast<QWidget *>(watched))
        && !activatedAsAMessageClosed(static_cast<QWidget *>(watched))) {
        readNow();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace velkor
