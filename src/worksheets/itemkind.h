#pragma once

#include "common/ui/formkit.h"
#include "worksheets/core/itemstore.h"
#include "worksheets/itemhandover.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QWidget;

namespace velkor {

class ItemWindow;

// A place in twips (left, top, width, height) within the control's container.
struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// An entry field of the item panel.
struct ItemField {
    enum class Type { Text, Date };
    QString objectName;
    QString column;              // column of Itens it shows and feeds; empty: not stored
    Type type = Type::Text;
    TwipsRect box;               // in the panel; height 0: the usual 285
    QString label;               // "&" before the access key; empty: no label
    TwipsRect labelBox;
    int maxLength = 0;           // text fields
    CharFilter filter = CharFilter::Any;
    bool upper = false;          // typed letters become capitals
    bool trimOnLeave = false;
    bool keyHandling = true;     // Up, or Left at the start, moves back (Enter always moves on)
    bool updated = true;         // written by a change (else only by an insert)
    bool hidden = false;         // present but never shown
    bool numberOnLeave = false;  // rewritten "##0" when left: leading zeros go, empty stays empty
};

// An act date that amendment dates may not precede: checked when a date is added.
struct ActDateRule {
    QString field;
    QString formMessage;         // the act date is not a real day
    QString rangeMessage;        // the act date lies outside 1950..2099
    QString precedesMessage;     // an amendment date before the act date
};

// The amendment dates ("Apostilas Retificatórias") of the kinds that have them.
struct AmendmentDates {
    bool present = false;
    bool sorted = true;          // the list keeps text order; false: the order they were added
    TwipsRect frame;             // FraApostilas in the panel
    QString formMessage;         // the typed date is not a real day
    QString rangeMessage;        // ... or lies outside 1950..2099
    std::vector<ActDateRule> actDates;
};

// A text field of the panel, stored in column ("" for none).
ItemField textItemField(const char *name, const char *column, TwipsRect box, const QString &label,
                        TwipsRect labelBox, int maxLength, CharFilter filter, bool upper, bool trim);
// A masked date field of the panel.
ItemField dateItemField(const char *name, const char *column, TwipsRect box, const QString &label,
                        TwipsRect labelBox);

// A column of LvwItens.
struct ItemListColumn {
    QString caption;
    int width = 0;               // twips
    QString column;              // column of Itens shown
    int alignWidth = 0;          // > 0: right-aligned in so many positions ("@@@@@@" = 6)
};

// Everything in which the item windows of the worksheet kinds differ. A kind fills the data
// and overrides the hooks where data is not enough; the window does the rest (states, keys,
// list, save, deletion, leaving).
struct ItemKind {
    virtual ~ItemKind() = default;

    QChar code;                            // ModeloPlanilha of the worksheets it edits
    QString windowName;                    // objectName of the window
    QString windowTitle;                   // usually none
    QString frameCaption;                  // caption of Frame1
    int clientWidth = 12000;               // twips
    int clientHeight = 7785;
    TwipsRect frame{30, 0, 11925, 7755};
    TwipsRect list{60, 330, 11805, 4635};
    TwipsRect panel{90, 5010, 11775, 1845};
    int buttonsTop = 6930;

    std::vector<ItemListColumn> columns;
    std::vector<ItemField> fields;
    AmendmentDates amendments;
    // Tab order by objectName: fields, command buttons (CmdIncluir, CmdAlterar, CmdExcluir,
    // CmdSair, CmdOK, CmdVoltar), amendment-date controls, then LvwItens.
    QStringList tabOrder;
    QString firstField = QStringLiteral("TxtNome");  // focus when editing starts
    QString documentField = QStringLiteral("TxtDocumento");
    bool loadToolTips = true;              // CarregaToolTip (windows with amendment dates)
    std::vector<std::pair<QString, QString>> toolTips;  // objectName, tip; set after CarregaToolTip
    items::ItemValues insertDefaults;      // columns a new item gets beyond its fields
    bool renumberOnDelete = true;          // order numbers 1..n after a deletion
    QString leaveCaption = QStringLiteral("Esc - &Voltar");  // CmdSair
    // A click on a column header sorts by its texts, flipping on a second click. The first
    // column starts as the sort column, ascending but unsorted, so its first click sorts
    // descending.
    bool sortableColumns = false;

    // The ordered checks of OK (ConsisteItem): false once the first failing check has shown
    // its message and moved the focus.
    virtual bool consisteItem(ItemWindow &w) const = 0;
    // Controls beyond the generic ones (notices, marks), added when the window is built.
    virtual void decorate(ItemWindow &w) const { (void)w; }
    // Checks of the save that need the database (e.g. a number unique in the worksheet);
    // false stops the save after its message.
    virtual bool beforeSave(ItemWindow &w, bool including) const
    {
        (void)w;
        (void)including;
        return true;
    }
    // The order number of a new item; none: the worksheet's highest plus one.
    virtual std::optional<qint64> insertOrder(const ItemWindow &w) const
    {
        (void)w;
        return std::nullopt;
    }
    // The values an insert writes: every stored field, then insertDefaults.
    virtual items::ItemValues insertValues(const ItemWindow &w) const;
    // The values a change writes: the stored fields marked updated.
    virtual items::ItemValues updateValues(const ItemWindow &w) const;

    const ItemField *field(const QString &objectName) const;
};

// Creates the kind's item window over parent on CodigoPlanilhaAtual of the selected body
// (Operacao "I": a new, empty worksheet; "L" or "A": the stored one), runs it modally and
// discards it. True exactly when the window deleted its worksheet for having no item
// (TagCancelar).
bool runItemWindow(const ItemKind &kind, QWidget *parent, const ItemHandOver &handOver = {});

// The checks every item starts with, each stopping OK with its message and focus: a name
// (nameMissing), a PIS/PASEP other than 0, its check digit.
bool personAccepted(ItemWindow &w, const QString &nameMissing);

// A note in red Arial (bold from 11 points on) that kinds add beside their fields or buttons.
QLabel *redNotice(const QString &text, QWidget *parent, int pointSize = 8);

}  // namespace velkor
