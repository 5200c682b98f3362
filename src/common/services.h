#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace velkor {

class ReportOutput;

// Every message box, file choice, document opening and "today" of the program goes through
// these services, so windows run headless under test with scripted answers.

enum class Icon { None, Information, Exclamation, Question, Critical };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct Message {
    QString text;
    QString title;            // empty: the application title
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    int defaultButton = 0;    // index among the buttons, the first by default
    QString details = {};     // a long list, shown on request in a scrolling box under the text
};

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual Answer show(const Message &message, QObject *parent) = 0;
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen file's full path, or empty when the user gave up.
    virtual QString openFile(QObject *parent, const QString &caption, const QString &folder,
                             const QString &filter) = 0;
};

class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;
    // Hands a document to the desktop's viewer; the result is not examined by the callers.
    virtual bool open(const QString &path, QObject *parent) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
};

struct Services {
    MessageService *messages = nullptr;
    FileChooser *files = nullptr;
    DocumentOpener *documents = nullptr;
    Clock *clock = nullptr;
    ReportOutput *reports = nullptr;
    std::function<void(int)> exit;  // ends the program; tests record it instead
};

// The services in force. The program installs the real ones at start; tests install scripted ones.
Services &services();

// The program's title, used on every message box that names none.
QString appTitle();

// Shows a message through the service.
Answer showMessage(const QString &text, const QString &title = {}, Icon icon = Icon::None,
                   Buttons buttons = Buttons::Ok, int defaultButton = 0, QObject *parent = nullptr);
Answer showMessage(Message message, QObject *parent);

QDate today();

// Called once a message has told the user that the working file is damaged (damagedFileAdvice):
// the main window then closes what is open on it. An empty function removes it.
void setDamageToldHandler(std::function<void()> handler);

// Ends the program with the code: the event loop stops and no window is shown again.
void endProgram(int code);

}  // namespace velkor
