#include "benchservices.h"

#include "common/services.h"

#include <cstdio>

namespace velkor::bench {

namespace {

// Prints each message to stderr and answers it at once without showing anything, so a window's
// confirmation never blocks an unattended run.
class PrintedMessages final : public MessageService {
public:
    Answer show(const Message &message, QObject *) override
    {
        std::fprintf(stderr, "message: %s\n", message.text.toLocal8Bit().constData());
        // Ok and OkCancel messages get Ok; the YesNo kinds, and any other button set, fall through
        // to Yes.
        switch (message.buttons) {
        case Buttons::Ok:
        case Buttons::OkCancel:
            return Answer::Ok;
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
            break;
        }
        return Answer::Yes;
    }
};

class RealClock final : public Clock {
public:
    QDate today() const override { return QDate::currentDate(); }
};

}  // namespace

void installUnattendedServices()
{
    // Function-local statics live until the program ends, so the pointers handed to services()
    // stay valid however long windows use them.
    static PrintedMessages messages;
    static RealClock clock;
    services().messages = &messages;
    services().clock = &clock;
    // Ending the program is only reported, so a window that asks to quit leaves the run going.
    services().exit = [](int code) { std::fprintf(stderr, "the program would end with %d\n", code); };
}

}  // namespace velkor::bench
