#pragma once

#include "common/report/reportjob.h"
#include "common/services.h"
#include "windows.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velkor::test {

// Message boxes answered from a script: each expected text with its answer, in order.
// A message nobody expected is recorded as a failure and answered with the last button.
class ScriptedMessages final : public MessageService {
public:
    struct Expectation {
        QString text;
        Answer answer = Answer::Ok;
        std::function<void()> whileShown;  // runs while the box would be open
        bool prefix = false;               // the text only starts with `text`
        std::optional<QString> title;      // checked when given
        std::optional<Icon> icon;
        std::optional<Buttons> buttons;

        Expectation &withTitle(const QString &t) { title = t; return *this; }
        Expectation &withIcon(Icon i) { icon = i; return *this; }
        Expectation &withButtons(Buttons b) { buttons = b; return *this; }
        Expectation &startingWith() { prefix = true; return *this; }
    };
    Answer show(const Message &message, QObject *parent) override;

    // The next message expected; the returned entry may be refined with title, icon and buttons
    // (use it at once: the next expect() may move it).
    Expectation &expect(const QString &text, Answer answer = Answer::Ok, std::function<void()> whileShown = {});
    // Shown messages, in order.
    QList<Message> shown;
    QStringList failures;
    QList<Expectation> pending;
    // Empty when every expected message came and nothing else did; else what went wrong.
    QString verify();
    void reset();
    QStringList texts() const;
};

class ScriptedFiles final : public FileChooser {
public:
    QStringList answers;  // next answers, "" = cancel
    QString openFile(QObject *, const QString &, const QString &, const QString &) override;
};

class RecordingDocuments final : public DocumentOpener {
public:
    QStringList opened;
    bool open(const QString &path, QObject *) override;
};

class FixedClock final : public Clock {
public:
    QDate date = QDate(2026, 6, 15);
    QDate today() const override { return date; }
};

// Report runs recorded instead of shown or printed.
class RecordingReports final : public ReportOutput {
public:
    QList<ReportJob> jobs;
    QList<bool> underBusyWindow;  // per job: whether it ran as a long command
    void run(const ReportJob &job, QObject *) override;
};

// Installs the scripted services for the life of the object.
struct ScriptedServices {
    ScriptedMessages messages;
    ScriptedFiles files;
    RecordingDocuments documents;
    FixedClock clock;
    RecordingReports reports;
    QList<int> exits;  // codes the program asked to end with
    ScriptedServices();
    ~ScriptedServices();
    // Installs these services again, as a test may have replaced one, and forgets what was
    // scripted and recorded: the next test starts from the same state whatever ran before.
    void reset();
};

// Ends a test: hides every window left open, and gives what went wrong with the messages
// (empty when every expected message came and nothing else did), the services reset for the
// next test.
QString finish(ScriptedServices &services);
// The same, failing the test with what went wrong; for cleanup().
void verifyFinished(ScriptedServices &services);

}  // namespace velkor::test
