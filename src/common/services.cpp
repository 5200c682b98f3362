/*
 * Holds the one Services instance and routes every message through its MessageService, giving a
 * message without a title the program's own. The first Ok-only message after damage is found gets
 * the damaged-file advice added, and the damage-told handler runs once it has been shown. today
 * and endProgram fall back to the system date and to QCoreApplication::exit when no clock or exit
 * function is installed.
 */
#include "services.h"

#include "failuretext.h"
#include "state.h"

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

// Packs the arguments into a Message and uses the other overload, so the title and damage advice
// apply alike.
Answer showMessage(const QString &text, const QString &title, Icon icon, Buttons buttons, int defaultButton,
                   QObject *parent)
{
    Message m;
    m.text = text;
    m.title = title;
    m.icon = icon;
    m.buttons = buttons;
    m.defaultButton = defaultButton;
    return showMessage(std::move(m), parent);
}

namespace {

std::function<void()> &damageToldHandler()
{
    static std::function<void()> handler;
    return handler;
}

}  // namespace

void setDamageToldHandler(std::function<void()> handler)
{
    damageToldHandler() = std::move(handler);
}

Answer showMessage(Message message, QObject *parent)
{
    MessageService *m = services().messages;
    // Without an installed service the call throws instead of showing nothing.
    if (!m)
        throw std::logic_error("no message service installed");
    if (message.title.isEmpty())
        message.title = appTitle();
    // The message that follows the finding of damage in the working file, whichever window shows
    // it, says what to do: a question is not burdened with it.
    Module1 &s = state();
    // A question leaves the flag set, so the advice goes with the next Ok-only message.
    const bool damageTold = s.DanoPorAvisar && message.buttons == Buttons::Ok;
    if (damageTold) {
        s.DanoPorAvisar = false;
        message.text += u'\n' + damagedFileAdvice();
    }
    const Answer answer = m->show(message, parent);
    // Runs after show returns, so the user has read the advice before windows close.
    if (damageTold && damageToldHandler())
        damageToldHandler()();
    return answer;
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
