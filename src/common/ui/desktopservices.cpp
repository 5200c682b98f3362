#include "desktopservices.h"

#include "formkit.h"
#include "reportprinter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QFont>
#include <QIdentityProxyModel>
#include <QLayout>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QUrl>
#include <QWidget>

namespace velkor {
namespace {

class QtMessages final : public MessageService {
public:
    Answer show(const Message &m, QObject *parent) override
    {
        // A window not shown yet (a dialog telling something before it opens) has no place to
        // centre on: the window it opens over stands for it.
        QWidget *owner = shownOwner(qobject_cast<QWidget *>(parent));
        if (!owner)
            owner = QApplication::activeWindow();
        waitUntilPlaced(owner);
        // No minimise or maximise button (window managers that honour the hints).
        QMessageBox box(QMessageBox::NoIcon, QString(), QString(), QMessageBox::NoButton, owner,
                        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                            | Qt::WindowCloseButtonHint);
        box.setWindowTitle(m.title.isEmpty() ? appTitle() : m.title);
        const QString text = textWithPathsOnTheirLines(m.text);
        if (text != m.text)
            box.setTextFormat(Qt::RichText);
        box.setText(text);
        // However long, the list scrolls in a box of its own and the message keeps to the screen.
        if (!m.details.isEmpty())
            box.setDetailedText(m.details);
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
        // As wide as the title bar needs for the whole title: the box sizes itself to its
        // contents, so the row of buttons is made that wide.
        if (auto *row = box.findChild<QDialogButtonBox *>()) {
            const QMargins margins = box.layout() ? box.layout()->contentsMargins() : QMargins();
            row->setMinimumWidth(titleWidth(box.windowTitle()) - margins.left() - margins.right());
        }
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
        QFileDialog dialog(qobject_cast<QWidget *>(parent), caption, folder, filter);
        prepareFileDialog(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles().value(0);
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

// The size, type and date columns of the file dialog in the program's locale. The type is the
// program's own: Qt's names come from the machine's file-type database, partly untranslated
// ("Folder") and guessed from the contents (a delivery file as a text document).
class LocalFileColumns final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1:
            if (files->isDir(source))
                return QIdentityProxyModel::data(index, role);
            return QLocale().formattedDataSize(files->size(source));
        case 2:
            return fileTypeText(files->fileInfo(source));
        default:
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        }
    }
};

}  // namespace

QAbstractProxyModel *makeLocalFileColumns(QObject *parent)
{
    return new LocalFileColumns(parent);
}

QString fileTypeText(const QFileInfo &file)
{
    if (file.isDir())
        return QStringLiteral("Pasta");
    const QString suffix = file.suffix();
    return suffix.isEmpty() ? QStringLiteral("Arquivo") : QStringLiteral("Arquivo ") + suffix.toUpper();
}

void prepareFileDialog(QFileDialog &dialog)
{
    // Qt's own dialog, so that the patterns match names of any case, as the program finds its
    // files ("LAYOUT.TXT" under "*.txt"), and the columns below apply.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setProxyModel(makeLocalFileColumns(&dialog));
    // Size, type and date as wide as their longest text (heading included), again for every
    // folder shown; the name takes the rest of the width.
    if (auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *head = view->header();
        head->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < head->count(); ++column)
            head->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // The places beside the files ("Computador", the home folder) read whole as well.
    if (auto *places = dialog.findChild<QListView *>(QStringLiteral("sidebar"))) {
        places->setMinimumWidth(places->sizeHintForColumn(0) + 2 * places->frameWidth()
                                + places->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, places));
    }
}

void installPortugueseLocale()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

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
