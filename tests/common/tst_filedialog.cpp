// The file dialog of the import and restore windows, as the program shows it: the size, type and
// date columns show their whole texts at any width of the dialog, nothing in it reads in
// English, and the patterns read as written while they match names of any case.
#include "fixtures.h"
#include "scripted.h"
#include "windows.h"

#include "common/ui/desktopservices.h"
#include "shell/startup.h"
#include "tools/frmImportacao.h"
#include "tools/frmRestaurarCopiaSeguranca.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyle>
#include <QTreeView>
#include <QtTest>

using namespace velkor;
using namespace Qt::StringLiterals;

namespace {

// Words of Qt's own English texts that a file dialog could show.
const QRegularExpression English(
    u"\\b(folder|files?|open|cancel|name|size|type|date|modified|look|back|forward|parent|directory|create|new|"
    u"list|view|detail|unknown|drive|computer|document|plain|text|recent|places|show|hidden|rename|delete|all|"
    u"kind|alias|shortcut|database)\\b"_s,
    QRegularExpression::CaseInsensitiveOption);

// The texts a widget shows: caption, tool tip, entries.
QStringList textsOf(const QWidget *w)
{
    QStringList texts{w->toolTip(), w->whatsThis()};
    if (const auto *label = qobject_cast<const QLabel *>(w))
        texts << label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        texts << button->text();
    if (const auto *box = qobject_cast<const QLineEdit *>(w))
        texts << box->placeholderText();
    if (const auto *combo = qobject_cast<const QComboBox *>(w); combo && w->objectName() != u"lookInCombo") {
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    }
    return texts;
}

// Every English word the dialog shows, with where it stands.
QStringList englishIn(QFileDialog *dialog, QTreeView *view)
{
    QStringList texts;
    for (const QWidget *w : dialog->findChildren<QWidget *>()) {
        if (w->isVisible())
            texts << textsOf(w);
    }
    for (const QAction *a : dialog->findChildren<QAction *>())
        texts << a->text() << a->toolTip();
    const QAbstractItemModel *model = view->model();
    for (int c = 0; c < model->columnCount(); ++c)
        texts << model->headerData(c, Qt::Horizontal).toString();
    // The names are the user's; the other columns are the dialog's.
    for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
        for (int c = 1; c < model->columnCount(); ++c)
            texts << model->index(r, c, view->rootIndex()).data().toString();
    }
    QStringList found;
    for (const QString &t : std::as_const(texts)) {
        if (const QRegularExpressionMatch m = English.match(t); m.hasMatch())
            found << m.captured() + u" in \"" + t + u'"';
    }
    return found;
}

// Columns (after the name) narrower than a text they show, heading included.
QStringList cutColumns(QTreeView *view)
{
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const QFontMetrics metrics(view->font());
    const QAbstractItemModel *model = view->model();
    QStringList cut;
    for (int c = 1; c < model->columnCount(); ++c) {
        const int width = view->columnWidth(c);
        if (width < view->header()->sectionSizeHint(c))
            cut << model->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
            const QString text = model->index(r, c, view->rootIndex()).data().toString();
            if (metrics.horizontalAdvance(text) + margins > width)
                cut << QStringLiteral("%1 (%2 px)").arg(text).arg(width);
        }
    }
    return cut;
}

// The rows as "name: type", in the order of the names.
QStringList shownRows(QTreeView *view)
{
    QStringList rows;
    const QAbstractItemModel *model = view->model();
    for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
        rows << model->index(r, 0, view->rootIndex()).data().toString() + u": "
                    + model->index(r, 2, view->rootIndex()).data().toString();
    }
    rows.sort(Qt::CaseInsensitive);
    return rows;
}

// Qt's file dialogs share one saved state, their columns' widths with it: a dialog closed with
// narrow columns (by the user, by another program) leaves them so for the next one.
void leaveNarrowColumns()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    QHeaderView *head = test::child<QTreeView>(&dialog, "treeView")->header();
    for (int c = 1; c < head->count(); ++c) {
        head->setSectionResizeMode(c, QHeaderView::Interactive);
        head->resizeSection(c, 30);
    }
}

}  // namespace

class TestFileDialog : public QObject {
    Q_OBJECT
    test::ScriptedServices m_services;
    std::unique_ptr<test::TempProgramFolder> m_folder;
    QTemporaryDir m_files;

private slots:
    void initTestCase()
    {
        // The dialogs keep their state in the user's settings: here in the tests' own.
        QStandardPaths::setTestModeEnabled(true);
        installPortugueseLocale();
        QVERIFY(installQtTranslation(*QCoreApplication::instance()));
        const std::pair<const char *, int> files[] = {{"RUR.BKP", 40000},     {"rur_copia.mdb", 3000},
                                                      {"RevEzeda.VRD", 2},    {"LAYOUT.TXT", 700},
                                                      {"notas.txt", 12},      {"dados.mdb", 100}};
        for (const auto &[name, size] : files) {
            QFile f(m_files.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(size, 'x'));
        }
        QVERIFY(QDir(m_files.path()).mkdir(u"anos anteriores"_s));
    }
    void init()
    {
        m_folder = std::make_unique<test::TempProgramFolder>(false, false);
        leaveNarrowColumns();
    }
    void cleanup()
    {
        test::verifyFinished(m_services);
        m_folder.reset();
    }

    void readsInPortuguese_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("importacao") << u"frmImportacao"_s << u"Arquivos de layout (*.txt)"_s
                                    << QStringList{u"anos anteriores: Pasta"_s, u"LAYOUT.TXT: Arquivo TXT"_s,
                                                   u"notas.txt: Arquivo TXT"_s};
        QTest::newRow("restauracao") << u"frmRestaurarCopiaSeguranca"_s
                                     << u"Cópias de segurança (rur*.bkp rur*.mdb rur*.vrd RevEzeda.vrd)"_s
                                     << QStringList{u"anos anteriores: Pasta"_s, u"RevEzeda.VRD: Arquivo VRD"_s,
                                                    u"RUR.BKP: Arquivo BKP"_s, u"rur_copia.mdb: Arquivo MDB"_s};
    }
    void readsInPortuguese()
    {
        QFETCH(QString, window);
        QFETCH(QString, filter);
        QFETCH(QStringList, rows);
        // The real dialog, through the windows' own command.
        Services scripted = services();
        installDesktopServices();
        std::unique_ptr<VDialog> w;
        if (window == u"frmImportacao")
            w = std::make_unique<frmImportacao>(nullptr, [](const LayoutFile &, QWidget *) {});
        else
            w = std::make_unique<frmRestaurarCopiaSeguranca>();
        w->show();
        QVERIFY(test::activate(w.get()));
        bool seen = false;
        test::inModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            seen = true;
            dialog->setDirectory(m_files.path());
            auto *view = test::child<QTreeView>(dialog, "treeView");
            QVERIFY(view->isVisible());
            // Names of any case under the patterns; the type of a folder and of each file.
            QTRY_COMPARE(shownRows(view), rows);
            QCOMPARE(test::child<QComboBox>(dialog, "fileTypeCombo")->currentText(), filter);
            QCOMPARE(englishIn(dialog, view), QStringList());
            auto *places = test::child<QListView>(dialog, "sidebar");
            for (const int width : {520, 700, 1100}) {
                dialog->resize(width, 480);
                QTRY_COMPARE(cutColumns(view), QStringList());
                QVERIFY(places->viewport()->width() >= places->sizeHintForColumn(0));
            }
            dialog->reject();
        });
        test::click(w.get(), "CmdProcurar");
        services() = scripted;
        QVERIFY(seen);
    }
};

QTEST_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
