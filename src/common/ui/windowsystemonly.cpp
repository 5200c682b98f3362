#include "windowsystemonly.h"

#include "common/ui/accessibilitybus.h"
#include "common/ui/commandgate.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>

#include <glib.h>

#include <cstring>

// Qt has no flag that keeps posted events back while the event loop runs. Its GLib event
// dispatcher (the one Qt uses on Linux desktops and offscreen) delivers them from one GLib source
// of the main context, named "[Qt] GPostEventSource". While the window system is served, that
// source's prepare and check functions are swapped for ones that report it never ready. They still
// call Qt's own, which note whether the event loop was asked to wake up: the X11 connection's
// source reads that note to tell whether it has events to deliver.

namespace velkor {
namespace {

constexpr const char *PostedSourceName = "[Qt] GPostEventSource";
// Source ids count up from 1 over the life of the process; Qt's sources are among the first.
constexpr guint LastIdSearched = 1u << 16;

struct PostedSource {
    QPointer<QAbstractEventDispatcher> dispatcher;  // the one the source below was found for
    bool searched = false;
    GSource *source = nullptr;
    const GSourceFuncs *own = nullptr;
    GSourceFuncs held{};
};

PostedSource &posted()
{
    static PostedSource p;
    return p;
}

gboolean heldPrepare(GSource *source, gint *timeout)
{
    if (posted().own->prepare)
        posted().own->prepare(source, timeout);
    if (timeout)
        *timeout = -1;
    return FALSE;
}

gboolean heldCheck(GSource *source)
{
    if (posted().own->check)
        posted().own->check(source);
    return FALSE;
}

GSource *findPostedSource()
{
    if (!QAbstractEventDispatcher::instance() || !QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib"))
        return nullptr;
    GMainContext *context = g_main_context_default();
    for (guint id = 1; id <= LastIdSearched; ++id) {
        GSource *s = g_main_context_find_source_by_id(context, id);
        const char *name = s ? g_source_get_name(s) : nullptr;
        if (name && std::strcmp(name, PostedSourceName) == 0)
            return s;
    }
    return nullptr;
}

// The posted events' source of the current event dispatcher, found once; nullptr when it has none.
PostedSource *postedSource()
{
    PostedSource &p = posted();
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!p.searched || p.dispatcher != dispatcher) {
        p.dispatcher = dispatcher;
        p.searched = true;
        p.source = findPostedSource();
        if (p.source) {
            p.own = p.source->source_funcs;
            p.held = *p.own;
            p.held.prepare = heldPrepare;
            p.held.check = heldCheck;
        }
    }
    return p.source ? &p : nullptr;
}

// The close box of a window, as the window system reports it, is refused while it is installed.
class CloseBoxRefused final : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close || !event->spontaneous() || !watched->isWidgetType()
            || !static_cast<QWidget *>(watched)->isWindow())
            return false;
        // A close event is accepted when made: a filtered one left so would still hide its window.
        event->ignore();
        return true;
    }
};

}  // namespace

bool serveWindowSystemOnly()
{
    const StatementScope inside;
    PostedSource *p = postedSource();
    if (p) {
        // Restored as it was: held still when served from within a serving.
        const GSourceFuncs *const before = p->source->source_funcs;
        p->source->source_funcs = &p->held;
        const auto release = qScopeGuard([p, before] { p->source->source_funcs = before; });
        CloseBoxRefused closeBox;
        QCoreApplication::instance()->installEventFilter(&closeBox);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers
                                        | QEventLoop::ExcludeSocketNotifiers);
        QCoreApplication::instance()->removeEventFilter(&closeBox);
    }
    serveAccessibilityReads();
    return p != nullptr;
}

}  // namespace velkor
