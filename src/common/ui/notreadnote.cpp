#include "notreadnote.h"

#include "common/database.h"
#include "common/failuretext.h"
#include "common/programfolder.h"
#include "common/state.h"

namespace velkor {

NotReadNote::NotReadNote(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("LblNaoLido"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setMargin(12);
    setAutoFillBackground(true);
    setTextFormat(Qt::PlainText);
    hide();
}

void NotReadNote::tell(QWidget *place, const QString &what, const DbError &cause)
{
    // In the words the failure's message used: its cause where it is the machine's or a file's.
    const QString why = causeOf(cause, ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName)));
    setText(what + u'\n'
            + (why.isEmpty() ? QString::number(cause.code()) + QStringLiteral(" - ") + cause.description() : why));
    if (m_place && m_place != place)
        m_place->setAccessibleDescription(QString());
    m_place = place;
    place->setAccessibleDescription(text());
    setGeometry(place->geometry());
    raise();
    show();
}

void NotReadNote::clear()
{
    if (m_place)
        m_place->setAccessibleDescription(QString());
    m_place = nullptr;
    hide();
}

}  // namespace velkor
