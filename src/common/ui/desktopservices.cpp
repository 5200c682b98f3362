#include "desktopservices.h"

#include "reportprinter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFont>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

namespace velkor {
namespace {

class QtMessages final : public MessageService {
public:
    Answer show(const Message &m, QObject *parent) override
    {
        QWidget *owner = qobject_cast<QWidget *>(parent);
        if (!owner)
            owner = QApplication::activeWindow();
        QMessageBox box(owner);
        box.setWindowTitle(m.title.isEmpty() ? appTitle() : m.title);
        box.setText(m.text);
        switch (m.icon) {
        case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
        }
        std::vector<std::pair<QPushButton *, Answer>> buttons;
        auto add = [&](const QString &caption, QMessageBox::ButtonRole role, Answer a) {
            buttons.emplace_back(box.addButton(caption, role), a);
        };
        switch (m.buttons) {
        case Buttons::Ok:
            add(QStringLiteral("OK"), QMessageBox::AcceptRole, Answer::Ok);
            break;
        case Buttons::OkCancel:
            add(QStringLiteral("OK"), QMessageBox::AcceptRole, Answer::Ok);
            add(QStringLiteral("Cancelar"), QMessageBox::RejectRole, Answer::Cancel);
            break;
        case Buttons::YesNo:
            add(QStringLiteral("&Sim"), QMessageBox::YesRole, Answer::Yes);
            add(QStringLiteral("&Não"), QMessageBox::NoRole, Answer::No);
            break;
        case Buttons::YesNoCancel:
            add(QStringLiteral("&Sim"), QMessageBox::YesRole, Answer::Yes);
            add(QStringLiteral("&Não"), QMessageBox::NoRole, Answer::No);
            add(QStringLiteral("Cancelar"), QMessageBox::RejectRole, Answer::Cancel);
            break;
        }
        const size_t def = size_t(std::clamp(m.defaultButton, 0, int(buttons.size()) - 1));
        box.setDefaultButton(buttons[def].first);
        // Closing the box answers as its cancel button, or as its only button.
        Answer closed = buttons.back().second;
        if (m.buttons == Buttons::YesNo)
            closed = Answer::No;
        box.setEscapeButton(m.buttons == Buttons::YesNo ? buttons.back().first : buttons.back().first);
        box.exec();
        for (const auto &[button, answer] : buttons) {
            if (box.clickedButton() == button)
                return answer;
        }
        return closed;
    }
};

class QtFiles final : public FileChooser {
public:
    QString openFile(QObject *parent, const QString &caption, const QString &folder, const QString &filter) override
    {
        // Qt's own dialog matches the patterns without regard to case, as the program finds its files.
        return QFileDialog::getOpenFileName(qobject_cast<QWidget *>(parent), caption, folder, filter, nullptr,
                                            QFileDialog::DontUseNativeDialog);
    }
};

class DesktopDocuments final : public DocumentOpener {
public:
    bool open(const QString &path, QObject *) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

class SystemClock final : public Clock {
public:
    QDate today() const override { return QDate::currentDate(); }
};

}  // namespace

void installDesktopServices()
{
    static QtMessages messages;
    static QtFiles files;
    static DesktopDocuments documents;
    static SystemClock clock;
    static ReportPrinter reports;
    services() = Services{&messages, &files, &documents, &clock, &reports, {}};
}

void installFontSubstitutions()
{
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

}  // namespace velkor
