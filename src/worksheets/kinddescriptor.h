#pragma once

#include "common/services.h"
#include "common/ui/formkit.h"
#include "worksheets/core/worksheetstore.h"
#include "worksheets/itemhandover.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QAbstractButton;
class QFont;
class QIcon;
class QTreeView;
class QWidget;

namespace velkor {

class WorksheetHeader;
class WorksheetList;

// A column of a worksheet list. The first column is the exercise, the row's text.
struct ListColumn {
    QString caption;
    int width = 0;   // twips
    QString field;   // column of Planilhas shown; NULL shows as an empty cell
};

// A field of a header dialog: a text box, or a masked date "##/##/####".
struct HeaderField {
    enum class Type { Text, Date };
    QString objectName;
    QString label;              // caption of its label, "&" before the access key
    QString column;             // column of Planilhas it edits
    int maxLength = 0;
    CharFilter filter = CharFilter::Any;
    bool upper = false;
    bool keyHandling = true;    // Up/Left move back, whole text selected on focus; off: a plain box
                                // (Enter moves on either way)
    bool trimOnLeave = false;
    QString toolTip;
    int width = 3600;           // twips
    Type type = Type::Text;
    bool numberOnLeave = false; // rewritten "##0" when left: leading zeros go, empty stays empty
    QString suffix{};           // a caption to the right of the field, e.g. "(Em dias)"
};

// One check of the header's OK, run in the order given; the first that fails stops OK.
struct HeaderCheck {
    std::function<bool(const WorksheetHeader &)> fails;
    QString message;
    Icon icon = Icon::Critical;
    QString focus;              // objectName of the field that gets the focus
};

// Everything in which the list, header and item windows of one worksheet kind differ.
// A later kind fills one of these; where data is not enough, the hooks take a subclass.
struct WorksheetKind {
    QString code;                       // ModeloPlanilha

    // List window.
    QString listWindow;                 // objectName, and the name the main window opens
    QString listTitle;
    QString frameCaption;
    std::vector<ListColumn> columns;    // first: the exercise
    QStringList orderBy{QStringLiteral("Exercicio")};
    int exerciseWidth = 4;              // right-aligned in so many positions ("@@@@")
    bool padExerciseOnLoad = true;      // false: as stored until the first refill
    QString openCaption = QStringLiteral("F5 - A&brir Planilha");
    QString leaveHint;                  // hint of CmdSair
    bool hintClearedOverPanel = false;  // moving over Pnl1 empties the hint line
    int hintWidth = 11745;              // twips, Pnl1
    bool leaveWritesStatusBar = false;  // Voltar writes the body's name into the status bar
    QStringList listTabOrder;           // by objectName; empty: the list, then the buttons left to right

    // Deletion.
    bool deletesAmendmentDates = true;
    QString deleteFailure;              // followed by the error number

    // Printing.
    QString reportTemplate;             // file name in the program folder
    std::function<QString()> chooseTemplate;  // when set, picks the template at print time
    bool reportTemplateOptional = false;      // not checked at start-up: may be missing
    QString sortFieldUnmarked = QStringLiteral("+{Itens.ORDEMCLASSIFICACAO}");
    QString previewTitle = QStringLiteral("RUR-Orvandel");
    QString printFailure;               // fixed text for any print failure; empty: the engine's error

    // Header dialog.
    QString headerWindow;
    QString headerFrameCaption;
    std::vector<HeaderField> headerFields;
    std::vector<HeaderCheck> headerChecks;
    QStringList duplicateColumns{QStringLiteral("Exercicio")};
    QString duplicateMessage = QStringLiteral("Planilha já cadastrada para o mesmo Exercício, Verifique.");
    QString duplicateMessageOnChange;   // empty: duplicateMessage
    bool duplicateKindFromRowKey = false;  // a change checks against the kind in the row's key
    QList<worksheets::ColumnValue> insertDefaults;  // columns a new worksheet gets beyond its fields
    // A dialog of its own (extra field types, loading from the database); empty: the generic one.
    std::function<std::unique_ptr<WorksheetHeader>(const WorksheetKind &, WorksheetList &)> makeHeader;
    int headerFieldLeft = 2040;         // twips: where the fields start, right of their labels
    // Non-empty: a change loads the worksheet from the database by the row key's code, and a
    // worksheet that is gone is refused with this text (the list is then filled again).
    QString headerNotFound;
    QString headerOkTip;                // tool tips of OK and Voltar
    QString headerBackTip;
    // A date field of the header handed to the item window opened on a new worksheet.
    QString handOverDate;

    // Item window. Runs modally over parent on CodigoPlanilhaAtual with Operacao "I" or "L";
    // returns true when it deleted the worksheet for having no item (TagCancelar).
    // Empty until the kind's item window exists: the route then goes on as if it had
    // returned at once.
    QString itemWindow;
    ItemOpener openItems;
};

// The five header fields that most kinds share: exercise, preparer, responsible person,
// department and internal process.
std::vector<HeaderField> standardHeaderFields();
// The same five as the later kinds show them: the preparer's tip names the person
// responsible, and the department and internal process labels have no access key.
std::vector<HeaderField> plainHeaderFields();
// The four checks of those fields, in their order.
std::vector<HeaderCheck> standardHeaderChecks();
// Exercise, preparer, responsible person, department and internal process with these widths.
std::vector<ListColumn> standardListColumns(int w1, int w2, int w3, int w4, int w5);

// Creates the kind's list window over mainWindow, runs it modally and discards it.
void openWorksheetList(const WorksheetKind &kind, QWidget *mainWindow);
// Registers the kinds' list windows with the main window under their names.
void registerWorksheetLists(std::initializer_list<const WorksheetKind *> kinds);

// The font the windows of the trios are laid out for (Arial 8).
QFont windowFont();
// A button with its caption under a small picture.
QAbstractButton *makePictureButton(const QIcon &picture, const QString &caption, QWidget *parent);
// The column sort of a list: a click on a header sorts by that column, a second click on the
// same one flips the direction. It starts on the first column, ascending but off, so the first
// click there sorts descending; once on, it stays on for rows added later.
struct ColumnSort {
    int column = 0;
    bool ascending = true;
    bool on = false;
    void click(QTreeView *list, int clicked);
    void apply(QTreeView *list) const;  // nothing while off
};

// A list in report view: whole rows, several selectable at once, nothing edited in place.
void setReportView(QTreeView *list);
// Makes a row the current and only selected one, scrolled into view.
void selectOnlyRow(QTreeView *list, int row);

// A field's text as it stands: a date field's with its prompts, a box's as typed; "" for others.
QString fieldText(const QWidget *field);

// Chains the named controls of root in tab order; names root lacks are passed over.
void setTabOrderByName(QWidget *root, const QStringList &names);
// A list row that sorts by the text of the list's sort column as a Portuguese reader orders it:
// case ignored, accented letters beside their base letter.
class TextSortedRow final : public QTreeWidgetItem {
public:
    bool operator<(const QTreeWidgetItem &other) const override;
};

// A database failure the windows of a kind do not handle themselves: its number and text, under
// "RUR - ERRO" for the windows whose own failures name no title; a window whose failure messages
// carry the program's title gives an empty title, so that one window tells all under one title.
void showDbFailure(const DbError &error, QWidget *parent, const QString &title = QStringLiteral("RUR - ERRO"));

}  // namespace velkor
