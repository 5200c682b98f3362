#include "busyprogress.h"

#include "common/database.h"
#include "common/services.h"
#include "common/ui/activation.h"
#include "common/ui/windowsystemonly.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

namespace velkor {
namespace {

BusyProgress *g_current = nullptr;

// How long a command waits for the window system to show its progress window, at most: a window
// it never shows (its owner minimised) holds the command up no longer.
constexpr int ShownWaitMs = 2000;

// One turn of serving from inside an engine statement, for code called at each of its turns (a
// progress handler, a wait for another program's lock): the window system at most every 100 ms,
// after `first`; a screen reader's requests at every other turn, since it sends them one after
// the other; nothing from within a serving of its own.
void serveStatementTurn(QElapsedTimer &sinceServed, bool &serving, const std::function<void()> &first = {})
{
    if (serving)
        return;
    try {
        if (sinceServed.isValid() && sinceServed.elapsed() < 100) {
            serveAccessibilityReads();
            return;
        }
        sinceServed.start();
        const QScopedValueRollback inside(serving, true);
        if (first)
            first();
        serveWindowSystemOnly();
    } catch (...) {
        // Nothing may unwind through the engine's frames.
    }
}

// Input that could start or end something; painting, timers and pointer moves go on.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

}  // namespace

BusyProgress::BusyProgress(QWidget *owner, const QString &text, const QString &objectName)
    : QDialog(owner ? owner->window() : nullptr,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_outer(g_current)
{
    setObjectName(objectName);
    setWindowTitle(appTitle());
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(text, this);
    m_label->setObjectName(QStringLiteral("LblEtapa"));
    m_label->setMinimumWidth(360);
    m_label->setWordWrap(true);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("BarProgresso"));
    m_bar->setRange(0, 0);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    adjustSize();
    setFixedSize(size());
    if (QWidget *o = parentWidget(); o && o->isVisible())
        move(o->frameGeometry().center() - QPoint(width() / 2, height() / 2));

    g_current = this;
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    show();
    raise();
    pump();
    waitUntilPainted();
}

BusyProgress::~BusyProgress()
{
    // Clicks and keys that arrived since the last look are dropped now, while the window still
    // holds them: afterwards they would act on the window beneath.
    serve();
    m_ending = true;
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    g_current = m_outer;
    const bool hadInput = isActiveWindow();
    hide();
    if (hadInput)
        handInputBack(this);
}

void BusyProgress::waitUntilPainted()
{
    // The window system shows a new window some turns of the event loop after it was asked to (a
    // window manager places it first). The command's first step, a long one that serves nothing
    // (a copy of a file), would leave the window a blank area over the one beneath until it ends.
    if (m_painted)
        return;
    QEventLoop wait;
    m_paintWait = &wait;
    QTimer::singleShot(ShownWaitMs, &wait, &QEventLoop::quit);
    wait.exec();
    m_paintWait = nullptr;
}

void BusyProgress::paintEvent(QPaintEvent *e)
{
    m_painted = true;
    if (m_paintWait)
        m_paintWait->quit();
    QDialog::paintEvent(e);
}

BusyProgress *BusyProgress::current()
{
    return g_current;
}

void BusyProgress::setStep(const QString &text)
{
    m_label->setText(text);
    pump();
}

QString BusyProgress::step() const
{
    return m_label->text();
}

void BusyProgress::setMaximum(int total)
{
    if (m_bar->maximum() != total)
        m_bar->setRange(0, total);
    keepAlive();
}

void BusyProgress::setValue(int done)
{
    m_bar->setValue(done);
    keepAlive();
}

int BusyProgress::value() const
{
    return m_bar->value();
}

int BusyProgress::maximum() const
{
    return m_bar->maximum();
}

void BusyProgress::keepAlive()
{
    if (!m_sincePump.isValid() || m_sincePump.elapsed() >= 40)
        pump();
}

void BusyProgress::paintNow()
{
    // Painted at once: a posted repaint would wait with every other posted event. Events of the
    // window system go on (the window manager's ping is answered as they are read, exposure
    // paints, input meets the filter); timers, socket notifiers and posted events wait, since a
    // queued call or a zero-delay single shot could use the database there. Where they cannot be
    // held back nothing is served.
    serveStatementTurn(m_sincePaint, m_serving, [this] { repaint(); });
}

void BusyProgress::serve()
{
    // Not again from within a statement that an event handled here has started.
    if (m_serving)
        return;
    const QScopedValueRollback inside(m_serving, true);
    try {
        QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers | QEventLoop::ExcludeSocketNotifiers);
    } catch (...) {
        // Nothing may unwind through the destructor.
    }
}

void BusyProgress::pump()
{
    m_sincePump.start();
    QCoreApplication::processEvents();
}

void BusyProgress::reject()
{
    // Nothing ends the window but the command itself.
}

void BusyProgress::keyPressEvent(QKeyEvent *e)
{
    e->accept();
}

void BusyProgress::closeEvent(QCloseEvent *e)
{
    if (m_ending)
        e->accept();
    else
        e->ignore();
}

bool BusyProgress::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::Close) {
        if (!event->spontaneous() || !w->isWindow() || w == this)
            return false;
        // A close event is accepted when made: a filtered one left so would still hide its window.
        event->ignore();
        return true;
    }
    if (!isUserInput(event->type()))
        return false;
    // Keys reach this window and are dropped here; every other window gets nothing.
    return w->window() != this;
}

BusyProgress::Watch::Watch(BusyProgress &busy, Database &db) : m_db(db)
{
    // Inside a statement the engine may not be re-entered: the window system is served there,
    // timers (whose handlers might query) wait.
    db.setProgressHandler([&busy] {
        busy.paintNow();
        return true;
    });
}

BusyProgress::Watch::~Watch()
{
    m_db.setProgressHandler({});
}

void installLockWaitServing()
{
    Database::setLockWaitHandler([] {
        if (BusyProgress *busy = BusyProgress::current()) {
            busy->paintNow();
            return;
        }
        static QElapsedTimer sinceServed;
        static bool serving = false;
        serveStatementTurn(sinceServed, serving);
    });
}

}  // namespace velkor
