/*
 * Shows a failed read as a label laid over the widget that would have held the data, and hides it
 * again once a read succeeds. read hands the read and the failure handling to the window's
 * ReadAgainOnActivation: success runs clear, failure runs tell and then the caller's message. tell
 * and clear both rewrite the accessible description of the covered widget and of the focused one,
 * and both run the onChange callback so the window can set its commands from told(). F5 and a left
 * click on the note ask the same ReadAgainOnActivation to read again.
 */
#include "notreadnote.h"

#include "common/database.h"
#include "common/failuretext.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "common/ui/readagain.h"

#include <QMouseEvent>
#include <QShortcut>

namespace velkor {

namespace {

const QString HowToReadAgain = QStringLiteral("Para ler novamente, pressione F5 ou volte a esta janela.");

}  // namespace

NotReadNote::NotReadNote(QWidget *parent, ReadAgainOnActivation &again) : QLabel(parent), m_again(again)
{
    setObjectName(QStringLiteral("LblNaoLido"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setMargin(12);
    setAutoFillBackground(true);
    setTextFormat(Qt::PlainText);
    // The key the note names acts only while the note is shown (a shortcut of a hidden widget is
    // off): elsewhere F5 keeps the command a window gives it.
    auto *key = new QShortcut(QKeySequence(Qt::Key_F5), this);
    key->setContext(Qt::WindowShortcut);
    // window() lets readOnRequest check that no command runs and no edit is open in this window;
    // when no read waits, nothing happens.
    QObject::connect(key, &QShortcut::activated, this, [this] { m_again.readOnRequest(window()); });
    // Starts hidden, so told() is false and the F5 shortcut is off until tell runs.
    hide();
}

void NotReadNote::read(QWidget *place, const QString &what, const std::function<void()> &read,
                       const std::function<void(const DbError &)> &message, QWidget *heard)
{
    m_again.run(
        [this, read] {
            read();
            // This whole lambda is what ReadAgainOnActivation keeps on failure, so a later
            // successful read again also hides the note; a DbError from read skips clear.
            clear();
        },
        [this, place, what, message, heard](const DbError &e) {
            // The note is placed and shown before message runs, so it is already visible whatever
            // message does.
            tell(place, what, e, heard);
            if (message)
                message(e);
        });
}

void NotReadNote::tell(QWidget *place, const QString &what, const DbError &cause, QWidget *heard)
{
    // In the words the failure's message used: its cause where it is the machine's or a file's.
    const QString why = causeOf(cause, ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName)));
    // Empties the description on the widgets of any earlier tell before m_place and m_heard are
    // replaced, so an old place keeps no stale text.
    describe(QString());
    // With no cause from causeOf, error code 5 described as "locked" gives three lines: what, "5 -
    // locked", then the how-to line.
    setText(what + u'\n'
            + (why.isEmpty() ? QString::number(cause.code()) + QStringLiteral(" - ") + cause.description() : why)
            + u'\n' + HowToReadAgain);
    m_place = place;
    m_heard = heard;
    describe(text());
    // place's geometry is in its parent's coordinates, so the note lies exactly over it only
    // because both share that parent; raise puts the note above it.
    setGeometry(place->geometry());
    raise();
    show();
    if (m_changed)
        m_changed();
}

void NotReadNote::clear()
{
    describe(QString());
    m_place = nullptr;
    m_heard = nullptr;
    hide();
    if (m_changed)
        m_changed();
}

void NotReadNote::mouseReleaseEvent(QMouseEvent *e)
{
    QLabel::mouseReleaseEvent(e);
    // The release must fall inside the note, so a press dragged off it does not read again.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        m_again.readOnRequest(window());
}

void NotReadNote::describe(const QString &text)
{
    // QPointer turns null once its widget is destroyed, and heard is null when not given; either
    // is skipped.
    for (QWidget *w : {m_place.data(), m_heard.data()}) {
        if (w)
            w->setAccessibleDescription(text);
    }
}

}  // namespace velkor
