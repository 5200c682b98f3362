/*
 * The header dialog of a worksheet kind: one labelled yellow field per header column of the kind,
 * used to include a new worksheet or change the list's current one, as chosen by the Operacao held
 * in state when the dialog is built. run() fills the fields through load() and then runs modally.
 * OK takes the focused field as left, runs the kind's checks and the duplicate test, then stores.
 * OK after a successful store, Voltar and the close box all pass through voltar(), which clears
 * Operacao and shows the list again. Fields are kept under their lowercased column names, which
 * field(), value() and values() read.
 */
#include "worksheetheader.h"

#include "common/checks.h"
#include "common/dates.h"
#include "common/schema.h"
#include "common/state.h"
#include "common/ui/commandgate.h"
#include "worksheets/worksheetlist.h"

#include <QEvent>
#include <QKeySequence>
#include <QGroupBox>
#include <QLabel>
#include <QAbstractButton>
#include <QStyle>
#include <QTreeWidgetItem>

#include <algorithm>

namespace velkor {

using namespace worksheets;

namespace {

// Measures in twips for setTwipsGeometry and tw; row n's top is FirstRowTop + n * RowStep, so with
// three fields the rows start at 420, 885 and 1350.
constexpr int LabelLeft = 240;
constexpr int SuffixWidth = 900;
constexpr int FirstRowTop = 420;
constexpr int RowStep = 465;
constexpr int RowHeight = 315;
constexpr int ButtonWidth = 1215;
constexpr int ButtonHeight = 795;

// A stored value into its field as it is; a date field's mask takes the date's digits.
void showStored(QLineEdit *box, const QString &stored)
{
    // A FieldEdit receives the text through setStoredText; any other line edit gets plain setText.
    if (auto *field = qobject_cast<FieldEdit *>(box))
        field->setStoredText(stored);
    else
        box->setText(stored);
}

// What a field does to its text when it is left: blanks trimmed, or a number rewritten "##0".
// The program's own rewrite of what the field holds, kept as it is.
void applyLeaveRules(QLineEdit *edit)
{
    // Trimming runs before the number rewrite, so a number typed with blanks is trimmed and then
    // formatted.
    QString text = edit->text();
    if (edit->property("trimOnLeave").toBool())
        text = text.trimmed();
    if (edit->property("numberOnLeave").toBool())
        text = formatWholeNumber(text);
    // The field is written only when a rule changed its text, so leaving an untouched field does
    // not rewrite it.
    if (text != edit->text())
        showStored(edit, text);
}

class LeaveRules final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning false lets the focus-out reach the field as usual; buildLayout installs this
        // filter only on line edits, which keeps the static_cast valid.
        if (event->type() == QEvent::FocusOut)
            applyLeaveRules(static_cast<QLineEdit *>(watched));
        return false;
    }
};

bool isDateColumn(const HeaderField &f)
{
    return f.type == HeaderField::Type::Date;
}

}  // namespace

WorksheetHeader::WorksheetHeader(const WorksheetKind &kind, WorksheetList &list)
    : VDialog(&list), m_kind(kind), m_list(list)
{
    setObjectName(kind.headerWindow);
    m_operacao = state().Operacao;
    buildLayout();
}

WorksheetHeader::~WorksheetHeader() = default;

void WorksheetHeader::buildLayout()
{
    setFont(windowFont());
    const int fieldLeft = m_kind.headerFieldLeft;
    // The widest field counts a suffix as 60 of gap plus SuffixWidth: a 1000-wide field with a
    // suffix needs 1960.
    int widest = 0;
    for (const HeaderField &f : m_kind.headerFields)
        widest = std::max(widest, f.width + (f.suffix.isEmpty() ? 0 : 60 + SuffixWidth));
    const int rows = int(m_kind.headerFields.size());
    const int frameWidth = fieldLeft + widest + 240;
    // With three fields, buttons start at 420 + 3 * 465 + 120 = 1935 and the frame is 1935 + 795 +
    // 180 = 2910 high; the window adds 240 to each side around the frame placed at 120, 90.
    const int buttonsTop = FirstRowTop + rows * RowStep + 120;
    const int frameHeight = buttonsTop + ButtonHeight + 180;
    setFixedSize(tw(frameWidth + 240), tw(frameHeight + 240));

    m_frame = new QGroupBox(m_kind.headerFrameCaption, this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    setTwipsGeometry(m_frame, 120, 90, frameWidth, frameHeight);

    QPalette yellow = palette();
    yellow.setColor(QPalette::Base, QColor(255, 255, 192));
    auto *leaveRules = new LeaveRules(this);

    QWidget *previous = nullptr;
    QList<QKeySequence> labelKeys;
    int top = FirstRowTop;
    for (const HeaderField &f : m_kind.headerFields) {
        auto *label = new QLabel(f.label, m_frame);
        setTwipsGeometry(label, LabelLeft, top, fieldLeft - LabelLeft - 60, RowHeight);
        QLineEdit *edit = createEditor(f, m_frame);
        edit->setObjectName(f.objectName);
        if (auto *limited = qobject_cast<FieldEdit *>(edit))
            limited->setMaxLength(f.maxLength);
        edit->setPalette(yellow);
        edit->setToolTip(f.toolTip);
        setTwipsGeometry(edit, fieldLeft, top, f.width, RowHeight);
        // The filter and its properties are set only when a leave rule applies; applyLeaveRules
        // reads the same properties back.
        if (f.trimOnLeave || f.numberOnLeave) {
            edit->setProperty("trimOnLeave", f.trimOnLeave);
            edit->setProperty("numberOnLeave", f.numberOnLeave);
            edit->installEventFilter(leaveRules);
        }
        if (!f.suffix.isEmpty()) {
            auto *suffix = new QLabel(f.suffix, m_frame);
            setTwipsGeometry(suffix, fieldLeft + f.width + 60, top, SuffixWidth, RowHeight);
        }
        label->setBuddy(edit);
        // Each label's access key is collected so the buttons below can give up a key that a label
        // already uses.
        labelKeys << QKeySequence::mnemonic(f.label);
        // Lowercased keys make field() look up a column regardless of case.
        m_fields.insert(f.column.toLower(), edit);
        if (previous)
            setTabOrder(previous, edit);
        previous = edit;
        top += RowStep;
    }

    const int gap = 240;
    // Centers the two buttons and their gap in the frame: a 4000-wide frame gives (4000 - 2430 -
    // 240) / 2 = 665.
    const int buttonsLeft = (frameWidth - 2 * ButtonWidth - gap) / 2;
    m_ok = makePictureButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("&OK"), m_frame);
    // validate() finds a check's focus widget by object name, so these names are what a check's
    // focus can name.
    m_ok->setObjectName(QStringLiteral("CmdIncluir"));
    setTwipsGeometry(m_ok, buttonsLeft, buttonsTop, ButtonWidth, ButtonHeight);
    m_sair = makePictureButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("&Voltar"), m_frame);
    m_sair->setObjectName(QStringLiteral("CmdSair"));
    setTwipsGeometry(m_sair, buttonsLeft + ButtonWidth + gap, buttonsTop, ButtonWidth, ButtonHeight);
    if (previous)
        setTabOrder(previous, m_ok);
    setTabOrder(m_ok, m_sair);
    m_ok->setToolTip(m_kind.headerOkTip);
    m_sair->setToolTip(m_kind.headerBackTip);
    // An access key shared by a label and a button goes to the label's field; the button keeps
    // its click (and Voltar its Esc).
    for (QAbstractButton *b : {m_ok, m_sair}) {
        const QKeySequence key = QKeySequence::mnemonic(b->text());
        if (!key.isEmpty() && labelKeys.contains(key))
            b->setShortcut(QKeySequence());
    }

    // No default button: Enter in a field never confirms the dialog.
    clearAutoDefaults(this);
    setEscapeButton(m_sair);
    connectCommand(m_ok, this, [this] { incluir(); });
    connectCommand(m_sair, this, [this] { voltar(); });
}

QLineEdit *WorksheetHeader::createEditor(const HeaderField &f, QWidget *parent)
{
    // Date columns get a DateEdit, which value() reads through its mask text, not text().
    if (isDateColumn(f)) {
        auto *date = new DateEdit(parent);
        date->setBackKeys(f.keyHandling);
        return date;
    }
    auto *edit = new FieldEdit(parent, f.filter, f.upper, f.maxLength);
    edit->setBackKeys(f.keyHandling);
    // Without key handling: any character, as typed, and the caret where the user puts it.
    if (!f.keyHandling && f.filter == CharFilter::Any)
        edit->setSelectOnFocus(false);
    return edit;
}

QLineEdit *WorksheetHeader::field(const QString &column) const
{
    // A column with no field gives nullptr, and value() then returns an empty string.
    return m_fields.value(column.toLower());
}

QString WorksheetHeader::value(const QString &column) const
{
    const QLineEdit *edit = field(column);
    // A date field's value is its mask text, which values() hands to dateParam.
    if (const auto *date = qobject_cast<const DateEdit *>(edit))
        return date->maskText();
    return edit ? edit->text() : QString();
}

QList<ColumnValue> WorksheetHeader::values() const
{
    QList<ColumnValue> v;
    for (const HeaderField &f : m_kind.headerFields) {
        // An empty or unused date is stored as NULL.
        if (isDateColumn(f))
            v << ColumnValue{f.column, dateParam(value(f.column))};
        else
            v << ColumnValue{f.column, value(f.column)};
    }
    return fittedToColumns(tablePlanilhas(), v);
}

QList<ColumnValue> WorksheetHeader::duplicateKeys() const
{
    QList<ColumnValue> keys;
    for (const QString &c : m_kind.duplicateColumns)
        keys << ColumnValue{c, value(c)};
    return fittedToColumns(tablePlanilhas(), keys);
}

// ---------------------------------------------------------------- opening

int WorksheetHeader::run()
{
    // A failed load closes the dialog through voltar() and returns NotLoaded without running
    // modally.
    if (!load()) {
        voltar();
        return NotLoaded;
    }
    // The first header field takes the focus before the modal loop starts.
    if (!m_kind.headerFields.empty())
        field(m_kind.headerFields.front().column)->setFocus();
    return runModal();
}

bool WorksheetHeader::load()
{
    // Inclusion starts from empty fields, so only the title is set; any operation other than "I"
    // or "A" loads nothing and still succeeds.
    if (m_operacao == u"I") {
        setWindowTitle(QStringLiteral("Incluir Nova Planilha"));
    } else if (m_operacao == u"A") {
        // Kinds with a not-found message read the worksheet from the database; the others copy the
        // list row's cells.
        if (!m_kind.headerNotFound.isEmpty())
            return loadStored();
        const QTreeWidgetItem *row = m_list.currentRow();
        if (!row)
            return false;
        for (const HeaderField &f : m_kind.headerFields) {
            QString text = m_list.cell(row, f.column);
            // Only the Exercicio cell is trimmed on the way from the list into its field.
            if (f.column.compare(QStringLiteral("Exercicio"), Qt::CaseInsensitive) == 0)
                text = text.trimmed();
            showStored(field(f.column), text);
        }
        setWindowTitle(QStringLiteral("Alterar Planilha"));
    }
    return true;
}

bool WorksheetHeader::loadStored()
{
    const QTreeWidgetItem *row = m_list.currentRow();
    // No current row in the list means there is nothing to change, so run() closes the dialog.
    if (!row)
        return false;
    QStringList columns;
    for (const HeaderField &f : m_kind.headerFields)
        columns << f.column;
    ResultSet stored;
    // A database error is shown and the load fails, closing the dialog.
    try {
        stored = loadWorksheet(state().db(), state().CodigoOrgaoAtual, codeFromKey(m_list.rowKey(row)), columns);
    } catch (const DbError &e) {
        showDbFailure(e, this);
        return false;
    }
    // The worksheet is gone from the database: the kind's message is shown and the dialog closes.
    if (stored.isEmpty()) {
        showMessage(m_kind.headerNotFound, {}, Icon::None, Buttons::Ok, 0, this);
        return false;
    }
    const Record r = stored.first();
    for (const HeaderField &f : m_kind.headerFields) {
        // NULL shows as an empty box or an empty mask.
        if (isDateColumn(f))
            static_cast<DateEdit *>(field(f.column))->setMaskText(displayDate(r.value(f.column)));
        else
            showStored(field(f.column), r.text(f.column));
    }
    setWindowTitle(QStringLiteral("Alterar Planilha"));
    return true;
}

// ---------------------------------------------------------------- OK and Voltar

bool WorksheetHeader::validate()
{
    // Checks run in the kind's order; the first failing one shows its message, moves the focus and
    // stops the rest.
    for (const HeaderCheck &c : m_kind.headerChecks) {
        if (!c.fails(*this))
            continue;
        showMessage(c.message, QStringLiteral("Atenção"), c.icon, Buttons::Ok, 0, this);
        if (auto *w = findChild<QWidget *>(c.focus))
            w->setFocus();
        return false;
    }
    return true;
}

void WorksheetHeader::incluir()
{
    // OK reached by its access key leaves the focus in the field: the field is taken as left,
    // so the same typing stores the same values whichever way OK is reached.
    if (auto *edit = qobject_cast<QLineEdit *>(focusWidget()); edit && m_frame->isAncestorOf(edit))
        applyLeaveRules(edit);
    if (!validate())
        return;
    try {
        // A save that returns false, such as one that finds a duplicate, keeps the dialog open; so
        // does a database error, after it is shown.
        if (m_operacao == u"I" && !saveNew())
            return;
        if (m_operacao == u"A" && !saveChange())
            return;
    } catch (const DbError &e) {
        showDbFailure(e, this);
        return;
    }
    voltar();
}

bool WorksheetHeader::saveNew()
{
    Database &db = state().db();
    const QString body = state().CodigoOrgaoAtual;
    // A worksheet of this kind and body with the same duplicate-key values blocks the insert, with
    // the focus sent to Exercicio.
    if (worksheetDuplicate(db, body, m_kind.code, duplicateKeys())) {
        showMessage(m_kind.duplicateMessage, QStringLiteral("Atenção"), Icon::Exclamation, Buttons::Ok, 0, this);
        field(QStringLiteral("Exercicio"))->setFocus();
        return false;
    }
    // The new code is stored in state as the current worksheet and in m_inserted, after the row
    // with the kind's insert defaults is written.
    const qint32 code = nextWorksheetCode(db, body);
    insertWorksheet(db, body, code, m_kind.code, values() + m_kind.insertDefaults);
    state().CodigoPlanilhaAtual = code;
    m_inserted = code;
    // The item window works on the new worksheet above this dialog; the list's refill that
    // follows shows the worksheet, or leaves it out when the item window deleted it.
    if (m_kind.openItems) {
        ItemHandOver handOver;
        // A date that does not parse is handed over as a null QDate.
        if (!m_kind.handOverDate.isEmpty())
            handOver.homologation = parseDate(value(m_kind.handOverDate)).value_or(QDate());
        m_kind.openItems(this, handOver);
    }
    return true;
}

bool WorksheetHeader::saveChange()
{
    QTreeWidgetItem *row = m_list.currentRow();
    // With no current row nothing is stored, yet true lets incluir() close the dialog.
    if (!row)
        return true;
    const QString key = m_list.rowKey(row);
    const qint32 code = codeFromKey(key);
    // Some kinds test duplicates under the kind read from the row's key rather than their own
    // code.
    const QString kind = m_kind.duplicateKindFromRowKey ? kindFromKey(key) : m_kind.code;
    Database &db = state().db();
    const QString body = state().CodigoOrgaoAtual;
    // The worksheet's own code is passed as well as the keys, and a change may have its own
    // duplicate message, falling back to the insert one.
    if (worksheetDuplicate(db, body, kind, duplicateKeys(), code)) {
        const QString &text = m_kind.duplicateMessageOnChange.isEmpty() ? m_kind.duplicateMessage
                                                                        : m_kind.duplicateMessageOnChange;
        showMessage(text, QStringLiteral("Atenção"), Icon::Exclamation, Buttons::Ok, 0, this);
        field(QStringLiteral("Exercicio"))->setFocus();
        return false;
    }
    // Values are gathered once so the database and the list row get the same list.
    const QList<ColumnValue> changed = values();
    updateWorksheet(db, body, code, changed);
    m_list.rewriteRow(row, changed);
    return true;
}

void WorksheetHeader::voltar()
{
    // Operacao is cleared before the dialog ends, and the list is shown after done() for every way
    // out.
    state().Operacao.clear();
    done(QDialog::Accepted);
    m_list.show();
}

void WorksheetHeader::closeBox()
{
    // The close box leaves as Voltar does, so the hidden list comes back.
    voltar();
}

}  // namespace velkor
