#pragma once

#include <QList>
#include <QString>

namespace velkor::delivery {

// A row of the delivery list as the interview sees it.
struct InterviewRow {
    QString kind;       // the kind code
    QString exercise;   // the exercise as listed
    bool ticked = false;
};

// What the interview asks of the window that runs it.
class InterviewHost {
public:
    enum class Declared { Written, AlreadyRecorded, Failed };
    virtual ~InterviewHost() = default;
    // Records the empty-termination declaration of the kind ("8" or "9") for the exercise and
    // ticks it in the list. AlreadyRecorded: the database holds a worksheet of that kind and
    // exercise the list did not show. Failed: the failure has been reported.
    virtual Declared declare(const QString &exercise, const QString &kind) = 0;
    // Opens a termination window by name and returns when it has closed.
    virtual void openTerminationWindow(const QString &name) = 0;
};

enum class InterviewOutcome {
    Deliver,   // go on to writing the file
    End,       // the command ends
    Restart,   // reload the list keeping the ticks, then start the command again
};

// Before a delivery: makes sure that the terminations of the recent exercises are recorded or
// declared empty, asking the user through the message service. previousYear is the year
// before today's.
InterviewOutcome runTerminationInterview(const QList<InterviewRow> &rows, int previousYear, InterviewHost &host);

}  // namespace velkor::delivery
