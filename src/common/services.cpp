#include "services.h"

#include <QCoreApplication>

#include <stdexcept>

namespace velkor {

Services &services()
{
    static Services s;
    return s;
}

QString appTitle()
{
    return QStringLiteral("Velkor");
}

Answer showMessage(const QString &text, const QString &title, Icon icon, Buttons buttons, int defaultButton,
                   QObject *parent)
{
    MessageService *m = services().messages;
    if (!m)
        throw std::logic_error("no message service installed");
    return m->show(Message{text, title.isEmpty() ? appTitle() : title, icon, buttons, defaultButton}, parent);
}

QDate today()
{
    const Clock *c = services().clock;
    return c ? c->today() : QDate::currentDate();
}

}  // namespace velkor

namespace velkor {

void endProgram(int code)
{
    if (services().exit)
        services().exit(code);
    else
        QCoreApplication::exit(code);
}

}  // namespace velkor
