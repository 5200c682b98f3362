#include "worksheetheader.h"

#include "common/state.h"
#include "worksheets/worksheetlist.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QAbstractButton>
#include <QStyle>
#include <QTreeWidgetItem>

#include <algorithm>

namespace velkor {

using namespace worksheets;

namespace {

constexpr int LabelLeft = 240;
constexpr int FieldLeft = 2040;
constexpr int FirstRowTop = 420;
constexpr int RowStep = 465;
constexpr int RowHeight = 315;
constexpr int ButtonWidth = 1215;
constexpr int ButtonHeight = 795;

// Leading and trailing blanks go when the field is left.
class TrimOnLeave final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut) {
            auto *edit = static_cast<QLineEdit *>(watched);
            const QString trimmed = edit->text().trimmed();
            if (trimmed != edit->text())
                edit->setText(trimmed);
        }
        return false;
    }
};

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
    int widest = 0;
    for (const HeaderField &f : m_kind.headerFields)
        widest = std::max(widest, f.width);
    const int rows = int(m_kind.headerFields.size());
    const int frameWidth = FieldLeft + widest + 240;
    const int buttonsTop = FirstRowTop + rows * RowStep + 120;
    const int frameHeight = buttonsTop + ButtonHeight + 180;
    setFixedSize(tw(frameWidth + 240), tw(frameHeight + 240));

    m_frame = new QGroupBox(m_kind.headerFrameCaption, this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    setTwipsGeometry(m_frame, 120, 90, frameWidth, frameHeight);

    QPalette yellow = palette();
    yellow.setColor(QPalette::Base, QColor(255, 255, 192));
    auto *trim = new TrimOnLeave(this);

    QWidget *previous = nullptr;
    int top = FirstRowTop;
    for (const HeaderField &f : m_kind.headerFields) {
        auto *label = new QLabel(f.label, m_frame);
        setTwipsGeometry(label, LabelLeft, top, FieldLeft - LabelLeft - 60, RowHeight);
        QLineEdit *edit = createEditor(f, m_frame);
        edit->setObjectName(f.objectName);
        if (auto *limited = qobject_cast<FieldEdit *>(edit))
            limited->setMaxLength(f.maxLength);
        edit->setPalette(yellow);
        edit->setToolTip(f.toolTip);
        setTwipsGeometry(edit, FieldLeft, top, f.width, RowHeight);
        if (f.trimOnLeave)
            edit->installEventFilter(trim);
        label->setBuddy(edit);
        m_fields.insert(f.column.toLower(), edit);
        if (previous)
            setTabOrder(previous, edit);
        previous = edit;
        top += RowStep;
    }

    const int gap = 240;
    const int buttonsLeft = (frameWidth - 2 * ButtonWidth - gap) / 2;
    m_ok = makePictureButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("&OK"), m_frame);
    m_ok->setObjectName(QStringLiteral("CmdIncluir"));
    setTwipsGeometry(m_ok, buttonsLeft, buttonsTop, ButtonWidth, ButtonHeight);
    m_sair = makePictureButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("&Voltar"), m_frame);
    m_sair->setObjectName(QStringLiteral("CmdSair"));
    setTwipsGeometry(m_sair, buttonsLeft + ButtonWidth + gap, buttonsTop, ButtonWidth, ButtonHeight);
    if (previous)
        setTabOrder(previous, m_ok);
    setTabOrder(m_ok, m_sair);

    // No default button: Enter in a field never confirms the dialog.
    clearAutoDefaults(this);
    setEscapeButton(m_sair);
    connect(m_ok, &QAbstractButton::clicked, this, [this] { incluir(); });
    connect(m_sair, &QAbstractButton::clicked, this, [this] { voltar(); });
}

QLineEdit *WorksheetHeader::createEditor(const HeaderField &f, QWidget *parent)
{
    auto *edit = new FieldEdit(parent, f.filter, f.upper, f.maxLength);
    edit->setKeyHandling(f.keyHandling);
    // No handling at all: any character, as typed, and the caret where the user puts it.
    if (!f.keyHandling && f.filter == CharFilter::Any)
        edit->setSelectOnFocus(false);
    return edit;
}

QLineEdit *WorksheetHeader::field(const QString &column) const
{
    return m_fields.value(column.toLower());
}

QString WorksheetHeader::value(const QString &column) const
{
    const QLineEdit *edit = field(column);
    return edit ? edit->text() : QString();
}

QList<ColumnValue> WorksheetHeader::values() const
{
    QList<ColumnValue> v;
    for (const HeaderField &f : m_kind.headerFields)
        v << ColumnValue{f.column, value(f.column)};
    return v;
}

QList<ColumnValue> WorksheetHeader::duplicateKeys() const
{
    QList<ColumnValue> keys;
    for (const QString &c : m_kind.duplicateColumns)
        keys << ColumnValue{c, value(c)};
    return keys;
}

// ---------------------------------------------------------------- opening

int WorksheetHeader::run()
{
    if (!load()) {
        voltar();
        return QDialog::Rejected;
    }
    if (!m_kind.headerFields.empty())
        field(m_kind.headerFields.front().column)->setFocus();
    return runModal();
}

bool WorksheetHeader::load()
{
    if (m_operacao == u"I") {
        setWindowTitle(QStringLiteral("Incluir Nova Planilha"));
    } else if (m_operacao == u"A") {
        const QTreeWidgetItem *row = m_list.currentRow();
        if (!row)
            return false;
        for (const HeaderField &f : m_kind.headerFields) {
            QString text = m_list.cell(row, f.column);
            if (f.column.compare(QStringLiteral("Exercicio"), Qt::CaseInsensitive) == 0)
                text = text.trimmed();
            field(f.column)->setText(text);
        }
        setWindowTitle(QStringLiteral("Alterar Planilha"));
    }
    return true;
}

// ---------------------------------------------------------------- OK and Voltar

bool WorksheetHeader::validate()
{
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
    if (!validate())
        return;
    try {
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
    if (worksheetDuplicate(db, body, m_kind.code, duplicateKeys())) {
        showMessage(m_kind.duplicateMessage, QStringLiteral("Atenção"), Icon::Exclamation, Buttons::Ok, 0, this);
        field(QStringLiteral("Exercicio"))->setFocus();
        return false;
    }
    const qint32 code = nextWorksheetCode(db, body);
    insertWorksheet(db, body, code, m_kind.code, values() + m_kind.insertDefaults);
    state().CodigoPlanilhaAtual = code;
    // The item window works on the new worksheet above this dialog; the list's refill that
    // follows shows the worksheet, or leaves it out when the item window deleted it.
    if (m_kind.openItems)
        m_kind.openItems(this);
    return true;
}

bool WorksheetHeader::saveChange()
{
    QTreeWidgetItem *row = m_list.currentRow();
    if (!row)
        return true;
    const QString key = m_list.rowKey(row);
    const qint32 code = codeFromKey(key);
    const QString kind = m_kind.duplicateKindFromRowKey ? kindFromKey(key) : m_kind.code;
    Database &db = state().db();
    const QString body = state().CodigoOrgaoAtual;
    if (worksheetDuplicate(db, body, kind, duplicateKeys(), code)) {
        const QString &text = m_kind.duplicateMessageOnChange.isEmpty() ? m_kind.duplicateMessage
                                                                        : m_kind.duplicateMessageOnChange;
        showMessage(text, QStringLiteral("Atenção"), Icon::Exclamation, Buttons::Ok, 0, this);
        field(QStringLiteral("Exercicio"))->setFocus();
        return false;
    }
    const QList<ColumnValue> changed = values();
    updateWorksheet(db, body, code, changed);
    m_list.rewriteRow(row, changed);
    return true;
}

void WorksheetHeader::voltar()
{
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
