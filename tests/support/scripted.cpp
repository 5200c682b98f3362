/*
 * Test doubles for the program's services. ScriptedMessages checks each shown message against a
 * queue of expectations, answers from that queue and records mismatches; ScriptedFiles hands out
 * queued file names; RecordingDocuments and RecordingReports only record what they were given.
 * ScriptedServices installs all of them into services() when built and on every reset, and empties
 * services() when destroyed. finish hides the top-level windows, collects the message problems,
 * then resets, so the next test starts from the same state.
 */
#include "scripted.h"

#include "common/ui/busyprogress.h"

#include <QApplication>
#include <QtTest>

namespace velkor::test {

namespace {

// A message the script did not foresee fails the test at once and ends every modal window: the
// window that showed it would otherwise wait for a script that never comes.
void failNow(const QString &problem)
{
    QTest::qFail(qPrintable(problem), __FILE__, __LINE__);
    closeModals();
}

}  // namespace

Answer ScriptedMessages::show(const Message &message, QObject *)
{
    shown << message;
    if (pending.isEmpty()) {
        failures << QStringLiteral("unexpected message: ") + message.text;
        failNow(failures.last());
        // With no expectation left, the answer is Ok only for an Ok-only box and Cancel for any
        // other buttons.
        return message.buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
    const Expectation e = pending.takeFirst();
    // Remembers how many failures came before, so only this message's problems are reported: with
    // 2 earlier failures and a wrong title and icon here, mid(2) gives just those two lines.
    const qsizetype failed = failures.size();
    const bool textMatches = e.prefix ? message.text.startsWith(e.text) : e.text == message.text;
    if (!textMatches)
        failures << QStringLiteral("expected message \"%1\", got \"%2\"").arg(e.text, message.text);
    // A message without a title is compared as showing appTitle().
    const QString shownTitle = message.title.isEmpty() ? appTitle() : message.title;
    if (e.title && *e.title != shownTitle)
        failures << QStringLiteral("message \"%1\": expected title \"%2\", got \"%3\"").arg(message.text, *e.title, shownTitle);
    if (e.icon && *e.icon != message.icon)
        failures << QStringLiteral("message \"%1\": expected icon %2, got %3")
                        .arg(message.text).arg(int(*e.icon)).arg(int(message.icon));
    if (e.buttons && *e.buttons != message.buttons)
        failures << QStringLiteral("message \"%1\": expected buttons %2, got %3")
                        .arg(message.text).arg(int(*e.buttons)).arg(int(message.buttons));
    // On any mismatch whileShown is skipped, but the scripted answer is still returned.
    if (failures.size() > failed) {
        failNow(failures.mid(failed).join(QLatin1Char('\n')));
        return e.answer;
    }
    if (e.whileShown)
        e.whileShown();
    return e.answer;
}

ScriptedMessages::Expectation &ScriptedMessages::expect(const QString &text, Answer answer,
                                                         std::function<void()> whileShown)
{
    Expectation e;
    e.text = text;
    e.answer = answer;
    e.whileShown = std::move(whileShown);
    pending << e;
    // The reference points into pending, so a later append may reallocate the list and leave it
    // dangling.
    return pending.last();
}

QString ScriptedMessages::verify()
{
    QStringList problems = failures;
    for (const Expectation &e : pending)
        problems << QStringLiteral("message never shown: ") + e.text;
    return problems.join(QLatin1Char('\n'));
}

void ScriptedMessages::reset()
{
    shown.clear();
    failures.clear();
    pending.clear();
}

QStringList ScriptedMessages::texts() const
{
    QStringList t;
    for (const Message &m : shown)
        t << m.text;
    return t;
}

QString ScriptedFiles::openFile(QObject *, const QString &, const QString &, const QString &)
{
    // An empty queue gives an empty string, which stands for a cancelled dialog.
    return answers.isEmpty() ? QString() : answers.takeFirst();
}

bool RecordingDocuments::open(const QString &path, QObject *)
{
    opened << path;
    return true;
}

ScriptedServices::ScriptedServices()
{
    reset();
}

void ScriptedServices::reset()
{
    messages.reset();
    files.answers.clear();
    documents.opened.clear();
    // Restores the clock to FixedClock's default date.
    clock.date = FixedClock().date;
    reports.jobs.clear();
    reports.underBusyWindow.clear();
    exits.clear();
    // The exit handler records the requested code instead of ending the program.
    services() = Services{&messages, &files, &documents, &clock, &reports, [this](int code) { exits << code; }};
}

ScriptedServices::~ScriptedServices()
{
    // Leaves no pointer in services() to members about to be destroyed.
    services() = Services{};
}

void verifyFinished(ScriptedServices &services)
{
    const QString problems = finish(services);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

QString finish(ScriptedServices &services)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
    const QString problems = services.messages.verify();
    // Reset must come after verify, which reads the failures and pending expectations that reset
    // clears.
    services.reset();
    return problems;
}

void RecordingReports::run(const ReportJob &job, QObject *)
{
    jobs << job;
    // Records whether a BusyProgress was current at the moment the job ran.
    underBusyWindow << (BusyProgress::current() != nullptr);
}

}  // namespace velkor::test
