/*
 * Builds the shared pieces that worksheet kinds assemble into their list, header and item windows:
 * the common header fields, header checks and list columns, the route from a registered window
 * name to a modal list, and small list and widget helpers. Each builder returns a fresh vector,
 * which a kind copies and then adjusts by objectName. ColumnSort is the only piece that keeps
 * state between calls: click changes the column or direction, and apply sorts again. apply does
 * nothing until the first click and can be called again after rows are added. The other helpers
 * act on the widget they are given and keep nothing.
 */
#include "kinddescriptor.h"

#include "common/collation.h"
#include "shell/windowregistry.h"
#include "worksheets/worksheetheader.h"
#include "worksheets/worksheetlist.h"

#include <QFont>
#include <QHeaderView>
#include <QToolButton>
#include <QTreeWidget>

namespace velkor {

std::vector<HeaderField> standardHeaderFields()
{
    // Each entry fills HeaderField in declaration order: objectName, label, column, maxLength,
    // filter, upper, keyHandling, trimOnLeave, toolTip, width; type stays Text. The exercise takes
    // at most 4 digits. The two names take 40 letters, with upper and trimming on. Department and
    // process take 50 characters of any kind in plain boxes.
    return {
        {QStringLiteral("TxtExercicio"), QStringLiteral("&Exercício:"), QStringLiteral("Exercicio"), 4,
         CharFilter::Digits, false, true, false, QStringLiteral("Informe o Exercício correspondente."), 1200},
        {QStringLiteral("TxtElaborado"), QStringLiteral("E&laborado por:"), QStringLiteral("Elaborador"), 40,
         CharFilter::Letters, true, true, true,
         QStringLiteral("Nome do Elaborador pelas informações digitadas nessa planilha"), 3600},
        {QStringLiteral("TxtResponsavel"), QStringLiteral("&Responsável:"), QStringLiteral("Responsavel"), 40,
         CharFilter::Letters, true, true, true,
         QStringLiteral("Nome do Responsável pelas informações contidas nessa planilha"), 3600},
        {QStringLiteral("txtDepartamento"), QStringLiteral("&Departamento:"), QStringLiteral("Departamento"), 50,
         CharFilter::Any, false, false, false,
         QStringLiteral("Informe, se houver, o nome do Departamento responsável pelas informações contidas nessa "
                        "planilha"),
         3600},
        {QStringLiteral("txtProcessoInterno"), QStringLiteral("&Processo Interno:"), QStringLiteral("ProcessoInterno"),
         50, CharFilter::Any, false, false, false, QStringLiteral("Informe, se houver, o número do processo interno"),
         3600},
    };
}

std::vector<HeaderField> plainHeaderFields()
{
    // Starts from the standard five and changes only three texts, matched by objectName; a field
    // whose name no longer matches simply keeps its standard text.
    std::vector<HeaderField> fields = standardHeaderFields();
    for (HeaderField &f : fields) {
        if (f.objectName == u"TxtElaborado")
            f.toolTip = QStringLiteral("Nome do Responsável pelas informações digitadas nessa planilha");
        else if (f.objectName == u"txtDepartamento")
            f.label = QStringLiteral("Departamento:");
        else if (f.objectName == u"txtProcessoInterno")
            f.label = QStringLiteral("Processo Interno:");
    }
    return fields;
}

std::vector<HeaderCheck> standardHeaderChecks()
{
    using worksheets::exerciseValue;
    // Order matters because the first failing check stops OK. An exercise read as 0 gets the first
    // message, although it would also fail the second. 1969 passes the first check and fails the
    // second. A name of spaces alone counts as empty.
    return {
        {[](const WorksheetHeader &h) { return exerciseValue(h.value(QStringLiteral("Exercicio"))) == 0; },
         QStringLiteral("Informe um Exercício válido."), Icon::Critical, QStringLiteral("TxtExercicio")},
        {[](const WorksheetHeader &h) { return exerciseValue(h.value(QStringLiteral("Exercicio"))) < 1970; },
         QStringLiteral("Informe um Exercício a partir de 1970."), Icon::Critical, QStringLiteral("TxtExercicio")},
        {[](const WorksheetHeader &h) { return h.value(QStringLiteral("Elaborador")).trimmed().isEmpty(); },
         QStringLiteral("Favor informar o Elaborador"), Icon::Exclamation, QStringLiteral("TxtElaborado")},
        {[](const WorksheetHeader &h) { return h.value(QStringLiteral("Responsavel")).trimmed().isEmpty(); },
         QStringLiteral("Favor informar o Responsável"), Icon::Exclamation, QStringLiteral("TxtResponsavel")},
    };
}

std::vector<ListColumn> standardListColumns(int w1, int w2, int w3, int w4, int w5)
{
    return {
        {QStringLiteral("Exercício"), w1, QStringLiteral("Exercicio")},
        {QStringLiteral("Elaborador"), w2, QStringLiteral("Elaborador")},
        {QStringLiteral("Responsável"), w3, QStringLiteral("Responsavel")},
        {QStringLiteral("Departamento"), w4, QStringLiteral("Departamento")},
        {QStringLiteral("Processo Interno"), w5, QStringLiteral("ProcessoInterno")},
    };
}

void openWorksheetList(const WorksheetKind &kind, QWidget *mainWindow)
{
    // The list lives only for this call: runModal returns when it closes, and the unique_ptr then
    // deletes it.
    auto list = std::make_unique<WorksheetList>(kind, mainWindow);
    list->runModal();
}

void registerWorksheetLists(std::initializer_list<const WorksheetKind *> kinds)
{
    // Each opener captures the kind's pointer, so every kind passed in must outlive the
    // registration.
    for (const WorksheetKind *kind : kinds)
        registerWindow(kind->listWindow, [kind](QWidget *mainWindow) { openWorksheetList(*kind, mainWindow); });
}

QFont windowFont()
{
    // Every attribute set: a control given this font inherits nothing (no bold) from its frame.
    QFont f(QStringLiteral("Arial"), 8, QFont::Normal, false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    return f;
}

QAbstractButton *makePictureButton(const QIcon &picture, const QString &caption, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    // The faded image is built for the icon size the button has at this point.
    b->setIcon(fadedWhenDisabled(picture, b->iconSize()));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // StrongFocus lets a click give the button the focus as well as Tab.
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

void ColumnSort::click(QTreeView *list, int clicked)
{
    // Example: while off on column 0 ascending, a first click on column 0 turns it descending. A
    // first click on column 2 sorts that column ascending. Each further click on the same column
    // flips it again.
    if (clicked == column) {
        ascending = !ascending;
    } else {
        column = clicked;
        ascending = true;
    }
    // From here on, apply sorts whenever it is called, including after rows are added.
    on = true;
    list->header()->setSortIndicatorShown(true);
    apply(list);
}

void ColumnSort::apply(QTreeView *list) const
{
    // While off, the rows keep the model's order and the header shows no indicator.
    if (!on)
        return;
    // The indicator first: a list's rows read their sort column from it.
    const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    list->header()->setSortIndicator(column, order);
    list->model()->sort(column, order);
}

void setReportView(QTreeView *list)
{
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    // Shift and Ctrl clicks can select several rows. Whole rows are selected, and the focus frame
    // spans every column.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    serveScreenReaders(list);
}

void selectOnlyRow(QTreeView *list, int row)
{
    const QModelIndex i = list->model()->index(row, 0);
    // ClearAndSelect with Rows drops any earlier selection of several rows and selects every
    // column of this one, while also making it the current row.
    list->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollTo(i);
}

bool TextSortedRow::operator<(const QTreeWidgetItem &other) const
{
    // A row that is in no tree compares by its first column. Only the sign of comparePtBr counts,
    // so two texts it finds equal are neither before the other.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return comparePtBr(text(column), other.text(column)) < 0;
}

void setTabOrderByName(QWidget *root, const QStringList &names)
{
    QWidget *previous = nullptr;
    // Example: names A, B, C with B absent chain A to C. If A is absent, the chain simply starts
    // at B.
    for (const QString &name : names) {
        QWidget *w = root->findChild<QWidget *>(name);
        if (!w)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

QString fieldText(const QWidget *field)
{
    // The date test comes first, so a date field gives its mask text with the prompts, as
    // fieldText promises.
    if (auto *d = qobject_cast<const DateEdit *>(field))
        return d->maskText();
    if (auto *e = qobject_cast<const QLineEdit *>(field))
        return e->text();
    return QString();
}

void showDbFailure(const DbError &error, QWidget *parent, const QString &title)
{
    // Example: an error numbered 5 reads "5 - " followed by its description, with a single OK
    // button.
    showMessage(QString::number(error.code()) + QStringLiteral(" - ") + error.description(), title, Icon::Critical,
                Buttons::Ok, 0, parent);
}

}  // namespace velkor
