#include "itemwindow.h"

#include "common/checks.h"
#include "common/dates.h"
#include "common/schema.h"
#include "common/state.h"
#include "common/ui/commandgate.h"
#include "common/ui/fieldchecks.h"
#include "worksheets/kinddescriptor.h"
#include "worksheets/rowsmodel.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QTreeView>

namespace velkor {

using namespace items;

namespace {

constexpr int FieldHeight = 285;
// Pixels between a label and the box it names.
constexpr int LabelGap = 5;

void place(QWidget *w, const TwipsRect &r, int defaultHeight = FieldHeight)
{
    setTwipsGeometry(w, r.left, r.top, r.width, r.height > 0 ? r.height : defaultHeight);
}

const QColor FieldColor(255, 224, 192);
const QColor ButtonColor(255, 192, 128);

}  // namespace

ItemWindow::ItemWindow(const ItemKind &kind, QWidget *parent, const ItemHandOver &handOver)
    : VDialog(parent), m_kind(kind), m_handOver(handOver), m_body(state().CodigoOrgaoAtual), m_worksheet(state().CodigoPlanilhaAtual)
{
    setObjectName(kind.windowName);
    setWindowTitle(kind.windowTitle);
    buildLayout();
    m_kind.decorate(*this);
    for (auto it = m_labels.cbegin(); it != m_labels.cend(); ++it)
        keepLabelGap(it.value(), m_fields.value(it.key()), LabelGap);
    applyTabOrder();
    clearAutoDefaults(this);

    // Opening: the tips, the stored items, the first row shown. Items another program kept from
    // being read are read again when the window is next active.
    clearFields();
    if (m_kind.loadToolTips)
        CarregaToolTip(this);
    for (const auto &[name, tip] : m_kind.toolTips) {
        if (QWidget *w = findChild<QWidget *>(name))
            w->setToolTip(tip);
    }
    m_incluir->setToolTip(QStringLiteral("Incluir lançamento."));
    m_alterar->setToolTip(QStringLiteral("Alterar informações de lançamento(s)."));
    m_excluir->setToolTip(QStringLiteral("Excluir lançamento(s)."));
    m_sair->setToolTip(QStringLiteral("Retornar a tela anterior"));
    m_ok->setToolTip(QStringLiteral("Confirmar a Inclusão/Alteração."));
    m_voltar->setToolTip(QStringLiteral("Voltar a tela anterior"));
    const QString &operacao = state().Operacao;
    if (operacao == u"L" || operacao == u"A") {
        m_readAgain.run([this] { readList(false); },
                        [this](const DbError &e) {
                            nothingShown();
                            showDbFailure(e, this);
                        });
    } else {
        nothingShown();
    }

    bindKey(Qt::Key_F2, [this] {
        if (m_editing)
            CmdOK_Click();
        else if (m_incluir->isEnabled())
            CmdIncluir_Click();
    });
    bindKey(Qt::Key_F3, m_alterar, KeyRule::WhenEnabledAndVisible);
    bindKey(Qt::Key_F4, m_excluir, KeyRule::WhenEnabledAndVisible);
    setEscapeButton(m_sair);
    // On the key code alone: Shift, Control and Alt are not looked at.
    setKeysIgnoreModifiers(true);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_incluir->setFocus();
}

ItemWindow::~ItemWindow() = default;

// ---------------------------------------------------------------- layout

void ItemWindow::buildLayout()
{
    setFont(windowFont());
    setFixedSize(tw(m_kind.clientWidth), tw(m_kind.clientHeight));

    m_frame = new QGroupBox(m_kind.frameCaption, this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    place(m_frame, m_kind.frame);
    // The caption in 12 points, dark blue; what the frame holds keeps the window's look.
    const QPalette windowPalette = palette();
    m_frame->setFont(QFont(QStringLiteral("Arial"), 12));
    QPalette caption = windowPalette;
    caption.setColor(QPalette::WindowText, QColor(0, 0, 192));
    m_frame->setPalette(caption);

    QList<ItemRowsModel::Head> heads;
    for (const ItemListColumn &c : m_kind.columns)
        heads << ItemRowsModel::Head{c.caption, c.alignWidth > 0};
    m_rows = new ItemRowsModel(heads, this);
    m_list = new QTreeView(m_frame);
    m_list->setObjectName(QStringLiteral("LvwItens"));
    place(m_list, m_kind.list);
    m_list->setModel(m_rows);
    setReportView(m_list);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionsClickable(m_kind.sortableColumns);
    if (m_kind.sortableColumns)
        connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int c) { m_sort.click(m_list, c); });
    QList<int> textColumns;
    for (int i = 0; i < int(m_kind.columns.size()); ++i) {
        const ItemListColumn &c = m_kind.columns[size_t(i)];
        m_list->setColumnWidth(i, tw(c.width));
        if (c.alignWidth == 0 && c.column.compare(QStringLiteral("NumeroDocumento"), Qt::CaseInsensitive) != 0)
            textColumns << i;
    }
    fitColumns(m_list, textColumns);
    // A click or a keyboard move shows the new current row.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_editing && !m_quiet)
            LvwItens_Click();
    });

    m_panel = new QFrame(m_frame);
    m_panel->setObjectName(QStringLiteral("PnlItens"));
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_panel->setLineWidth(2);
    place(m_panel, m_kind.panel);
    // While browsing the panel takes no input yet shows the current row legibly.
    QPalette shown = m_panel->palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText})
        shown.setColor(QPalette::Disabled, role, shown.color(QPalette::Active, role));
    m_panel->setPalette(shown);

    for (const ItemField &f : m_kind.fields) {
        QWidget *w = nullptr;
        if (f.type == ItemField::Type::Text) {
            auto *e = new FieldEdit(m_panel, f.filter, f.upper, f.maxLength > 0 ? f.maxLength : 32767);
            e->setBackKeys(f.keyHandling);
            w = e;
        } else {
            auto *d = new DateEdit(m_panel);
            d->setBackKeys(f.keyHandling);
            w = d;
        }
        w->setObjectName(f.objectName);
        place(w, f.box);
        setFieldColour(w, FieldColor);
        m_fields.insert(f.objectName, w);
        if (!f.label.isEmpty()) {
            auto *label = new QLabel(f.label, m_panel);
            place(label, f.labelBox, 255);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setWordWrap(f.labelBox.height > FieldHeight);
            label->setBuddy(w);
            m_labels.insert(f.objectName, label);
            if (f.hidden)
                label->hide();
        }
        if (f.hidden)
            w->hide();
    }
    if (m_kind.amendments.present)
        buildAmendmentFrame();
    setBrowsing(m_panel, true);

    buildButtons();
    m_notRead = new NotReadNote(m_frame, m_readAgain);
    for (QObject *o : m_frame->children()) {
        if (auto *w = qobject_cast<QWidget *>(o)) {
            w->setFont(windowFont());
            QPalette p = w->palette();
            p.setColor(QPalette::WindowText, windowPalette.color(QPalette::WindowText));
            w->setPalette(p);
        }
    }
}

void ItemWindow::buildAmendmentFrame()
{
    m_fraApostilas = new QGroupBox(QStringLiteral("Datas das A&postilas Retificatórias"), m_panel);
    m_fraApostilas->setObjectName(QStringLiteral("FraApostilas"));
    place(m_fraApostilas, m_kind.amendments.frame);

    m_lstApostilas = new QListWidget(m_fraApostilas);
    m_lstApostilas->setObjectName(QStringLiteral("LstApostilas"));
    setTwipsGeometry(m_lstApostilas, 60, 270, 1245, 840);
    m_lstApostilas->setSelectionMode(QAbstractItemView::SingleSelection);
    serveScreenReaders(m_lstApostilas);
    setFieldColour(m_lstApostilas, FieldColor);
    connect(m_lstApostilas, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_editing)
            runAsCommand(this, [this] { CmdExcluirApostila_Click(); });
    });

    m_mskApostila = new DateEdit(m_fraApostilas);
    m_mskApostila->setObjectName(QStringLiteral("MskDataApostila"));
    setTwipsGeometry(m_mskApostila, 1350, 270, 1155, FieldHeight);
    setFieldColour(m_mskApostila, FieldColor);
    m_fields.insert(m_mskApostila->objectName(), m_mskApostila);

    auto button = [this](const QString &caption, const char *name, int top) {
        auto *b = new QPushButton(caption, m_fraApostilas);
        b->setObjectName(QLatin1String(name));
        setTwipsGeometry(b, 1350, top, 1155, FieldHeight);
        // A click leaves the focus where it is: the button's own handler does the work once.
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    m_cmdIncluirApostila = button(QStringLiteral("<<   Incluir"), "CmdIncluirApostila", 570);
    m_cmdExcluirApostila = button(QStringLiteral(">>   Excluir"), "CmdExcluirApostila", 870);
    connectCommand(m_cmdIncluirApostila, this, [this] { CmdIncluirApostila_Click(true); });
    connectCommand(m_cmdExcluirApostila, this, [this] { CmdExcluirApostila_Click(); });
}

void ItemWindow::buildButtons()
{
    struct ButtonDef {
        QAbstractButton **button;
        const char *name;
        QString caption;
        int left;
        QStyle::StandardPixmap picture;
    };
    const ButtonDef defs[] = {
        {&m_incluir, "CmdIncluir", QStringLiteral("F2 - &Incluir"), 60, QStyle::SP_FileIcon},
        {&m_alterar, "CmdAlterar", QStringLiteral("F3 - &Alterar"), 1890, QStyle::SP_FileDialogDetailedView},
        {&m_excluir, "CmdExcluir", QStringLiteral("F4 - E&xcluir"), 3720, QStyle::SP_TrashIcon},
        {&m_sair, "CmdSair", m_kind.leaveCaption, 5550, QStyle::SP_ArrowBack},
        {&m_ok, "CmdOK", QStringLiteral("F2 - &OK"), 60, QStyle::SP_DialogApplyButton},
        {&m_voltar, "CmdVoltar", QStringLiteral("Esc - &Voltar"), 5550, QStyle::SP_DialogCancelButton},
    };
    for (const ButtonDef &d : defs) {
        QAbstractButton *b = makePictureButton(style()->standardIcon(d.picture), d.caption, m_frame);
        b->setObjectName(QLatin1String(d.name));
        // Reached by Tab; a click leaves the focus in the field, whose leaving rules OK runs itself.
        b->setFocusPolicy(Qt::TabFocus);
        QPalette p = b->palette();
        p.setColor(QPalette::Button, ButtonColor);
        b->setPalette(p);
        b->setAutoFillBackground(true);
        setTwipsGeometry(b, d.left, m_kind.buttonsTop, 1800, 765);
        *d.button = b;
    }
    m_ok->hide();
    m_voltar->hide();
    connectCommand(m_incluir, this, [this] { CmdIncluir_Click(); });
    connectCommand(m_alterar, this, [this] { CmdAlterar_Click(); });
    connectCommand(m_excluir, this, [this] { CmdExcluir_Click(); });
    connectCommand(m_sair, this, [this] { CmdSair_Click(); });
    connectCommand(m_ok, this, [this] { CmdOK_Click(); });
    connectCommand(m_voltar, this, [this] { CmdVoltar_Click(); });
}

void ItemWindow::applyTabOrder()
{
    setTabOrderByName(this, m_kind.tabOrder);
}

// ---------------------------------------------------------------- list

void ItemWindow::loadItems()
{
    QScopedValueRollback quiet(m_quiet, true);
    // Rows are read one by one into the list's texts and set at once: one reset for the whole
    // worksheet, and none when they cannot be read.
    QStringList columns;
    for (const ItemListColumn &c : m_kind.columns)
        columns << c.column;
    std::vector<qint32> codes;
    std::vector<QString> texts;
    forEachListedItem(state().db(), m_body, m_worksheet, columns, [&](qint32 code, QStringList &cells) {
        codes.push_back(code);
        for (QString &t : rowTexts(std::move(cells)))
            texts.push_back(std::move(t));
    });
    m_rows->setRows(std::move(codes), std::move(texts));
    m_sort.apply(m_list);
}

void ItemWindow::readList(bool keepCurrent)
{
    // Taken before the rows are replaced, which leaves the list without a current row.
    const qint32 keep = keepCurrent ? currentCode() : 0;
    try {
        loadItems();
    } catch (const DbError &e) {
        notRead(e);
        throw;
    }
    listed(keep);
    showRow();
}

void ItemWindow::listed(qint32 keep)
{
    nothingShown();
    if (m_rows->rowCount() > 0) {
        const int row = keep != 0 ? m_rows->rowOf(keep) : -1;
        selectOnly(row >= 0 ? row : 0);
    }
}

int ItemWindow::addRow(qint32 code, const std::function<QString(const QString &)> &cell)
{
    QStringList cells;
    for (const ItemListColumn &c : m_kind.columns)
        cells << cell(c.column);
    m_rows->append(code, rowTexts(std::move(cells)));
    m_sort.apply(m_list);
    return m_rows->rowOf(code);
}

QStringList ItemWindow::rowTexts(QStringList cells) const
{
    for (int i = 0; i < int(m_kind.columns.size()) && i < cells.size(); ++i) {
        if (const int width = m_kind.columns[size_t(i)].alignWidth; width > 0)
            cells[i] = formatOrderNumber(cells[i], width);
    }
    return cells;
}

void ItemWindow::selectOnly(int row)
{
    QScopedValueRollback quiet(m_quiet, true);
    selectOnlyRow(m_list, row);
}

int ItemWindow::currentRow() const
{
    const QModelIndex i = m_list->currentIndex();
    return i.isValid() ? i.row() : -1;
}

qint32 ItemWindow::currentCode() const
{
    const int row = currentRow();
    return row >= 0 ? m_rows->code(row) : 0;
}

// Shows the current row. A row another program keeps from being read is read again at the
// window's next activation, unless a read refused before waits already (it shows a row too).
void ItemWindow::LvwItens_Click()
{
    const auto refused = [this](const DbError &e) {
        nothingShown();
        showDbFailure(e, this);
    };
    if (!m_readAgain.pending()) {
        m_readAgain.run([this] { showRow(); }, refused);
        return;
    }
    try {
        showRow();
    } catch (const DbError &e) {
        refused(e);
    }
}

void ItemWindow::showRow()
{
    nothingShown();
    const qint32 code = currentCode();
    if (code == 0) {
        allRead();
        return;
    }
    Database &db = state().db();
    const ItemRef ref{m_body, m_worksheet, code};
    // The item and its dates are both read before anything is shown: an item shown without its
    // dates would lose them at its next change.
    ResultSet item;
    QStringList dates;
    try {
        item = loadItem(db, ref);
        if (!item.isEmpty() && m_kind.amendments.present)
            dates = amendmentDates(db, ref);
    } catch (const DbError &e) {
        notRead(e);
        throw;
    }
    allRead();
    if (item.isEmpty())
        return;  // gone meanwhile: nothing to change or delete
    const Record r = item.first();
    for (const ItemField &f : m_kind.fields) {
        if (f.column.isEmpty() || f.hidden)
            continue;
        if (f.type == ItemField::Type::Date)
            dateField(f.objectName)->setMaskText(displayDate(r.value(f.column)));
        else
            textField(f.objectName)->setStoredText(r.text(f.column));
    }
    for (const QString &d : dates)
        addAmendmentText(d);
    m_shown = code;
    m_alterar->setEnabled(true);
    m_excluir->setEnabled(true);
}

void ItemWindow::nothingShown()
{
    clearFields();
    m_alterar->setEnabled(false);
    m_excluir->setEnabled(false);
}

void ItemWindow::notRead(const DbError &e)
{
    const bool listed = m_rows->rowCount() > 0;
    // A row not read is told over the fields, and a screen reader hears it at the list, where
    // the focus is while browsing.
    m_notRead->tell(listed ? static_cast<QWidget *>(m_panel) : m_list,
                    listed ? QStringLiteral("Não foi possível ler este lançamento.")
                           : QStringLiteral("Não foi possível ler os lançamentos desta Planilha."),
                    e, listed ? m_list : nullptr);
    m_incluir->setEnabled(listed);
}

void ItemWindow::allRead()
{
    m_notRead->clear();
    m_incluir->setEnabled(true);
}

// ---------------------------------------------------------------- states

void ItemWindow::clearFields()
{
    m_shown = 0;
    for (const ItemField &f : m_kind.fields) {
        if (f.column.isEmpty())
            continue;
        if (f.type == ItemField::Type::Date)
            dateField(f.objectName)->setMaskText(QString());
        else
            textField(f.objectName)->clear();
    }
    if (m_lstApostilas)
        m_lstApostilas->clear();
}

void ItemWindow::enterEditing()
{
    // A new item's fields are no row that was not read.
    m_notRead->clear();
    m_editing = true;
    m_list->setEnabled(false);
    setBrowsing(m_panel, false);
    m_ok->show();
    m_voltar->show();
    m_incluir->hide();
    m_alterar->hide();
    m_excluir->hide();
    m_sair->hide();
    setEscapeButton(m_voltar);
}

void ItemWindow::CmdIncluir_Click()
{
    QScopedValueRollback quiet(m_quiet, true);
    clearFields();
    enterEditing();
    focusControl(m_kind.firstField);
    m_modo = QStringLiteral("I");
}

void ItemWindow::CmdAlterar_Click()
{
    // Only the item the fields show; the change writes to it whatever is read meanwhile.
    if (m_shown == 0 || m_shown != currentCode())
        return;
    m_changing = m_shown;
    QScopedValueRollback quiet(m_quiet, true);
    enterEditing();
    focusControl(m_kind.firstField);
    m_modo = QStringLiteral("A");
}

void ItemWindow::CmdVoltar_Click()
{
    QScopedValueRollback quiet(m_quiet, true);
    backToBrowsing();
    // A read refused before waited for the edit to end; it is made now, the row worked on kept
    // current. Refused again, it says nothing more and the fields show nothing.
    if (m_readAgain.pending())
        m_readAgain.run([this] { readList(true); }, [this](const DbError &) { nothingShown(); });
    else
        LvwItens_Click();
}

void ItemWindow::backToBrowsing()
{
    m_avisoRegistro.clear();
    m_leftForShortcut = nullptr;
    // A date typed and not added belongs to the abandoned edit.
    if (m_mskApostila)
        m_mskApostila->setMaskText(QString());
    m_editing = false;
    m_incluir->show();
    m_alterar->show();
    m_excluir->show();
    m_sair->show();
    m_ok->hide();
    m_voltar->hide();
    setEscapeButton(m_sair);
    m_list->setEnabled(true);
    m_list->setFocus();
    setBrowsing(m_panel, true);
}

void ItemWindow::CmdSair_Click()
{
    // Items another program kept from being read are no empty worksheet: they are read now, and
    // the worksheet is offered for deletion only when there prove to be none. When they still
    // cannot be read (the window said so as it opened) the window is left, the worksheet kept.
    if (m_rows->rowCount() == 0 && m_readAgain.readNow() && m_rows->rowCount() == 0) {
        const Answer a = showMessage(
            QStringLiteral("Não existe Nome lançado para esse Exercício. Essa Planilha será excluída de seu cadastro."),
            QStringLiteral("Atenção"), Icon::Information, Buttons::OkCancel, 0, this);
        if (a != Answer::Ok)
            return;
        try {
            deleteEmptyWorksheet(state().db(), m_body, m_worksheet);
            m_tagCancelar = true;
        } catch (const DbError &e) {
            // The worksheet stays as the file holds it: a lock that lasts never keeps the user here.
            showDbFailure(e, this);
        }
    }
    done(QDialog::Accepted);
}

void ItemWindow::closeBox()
{
    // The close box is Esc: back to browsing, or leaving with its question.
    if (m_editing)
        CmdVoltar_Click();
    else
        CmdSair_Click();
}

// ---------------------------------------------------------------- save and deletion

void ItemWindow::CmdOK_Click()
{
    if (!m_editing)
        return;
    // F2 leaves the focus where it is: the focused field is first taken as if it were left.
    if (!commitFocusedField())
        return;
    QScopedValueRollback quiet(m_quiet, true);
    if (!m_kind.consisteItem(*this))
        return;
    if (m_modo == u"I")
        include();
    else if (m_modo == u"A")
        change();
}

void ItemWindow::include()
{
    if (!m_kind.beforeSave(*this, true))
        return;
    const ItemValues values = fittedToColumns(tableItens(), m_kind.insertValues(*this));
    InsertedItem inserted;
    try {
        Database &db = state().db();
        if (pisHeldElsewhere(db, value(m_kind.documentField))) {
            const Answer a = showMessage(QStringLiteral("Pis/Pasep já cadastrado. Confirma a inclusão mesmo assim ?"),
                                         QStringLiteral("Duplicidade de PIS/PASEP"), Icon::Question, Buttons::OkCancel,
                                         1, this);
            if (a != Answer::Ok) {
                focusControl(m_kind.documentField);
                return;
            }
        }
        inserted = insertItem(db, m_body, m_worksheet, m_kind.insertOrder(*this), values,
                              m_kind.amendments.present ? amendmentTexts() : QStringList());
    } catch (const DbError &e) {
        showDbFailure(e, this);
        return;
    }
    state().CodigoItemAtual = inserted.code;

    QHash<QString, QString> cells;
    for (const ItemValue &v : values)
        cells.insert(v.column.toLower(), v.value.toString());
    cells.insert(QStringLiteral("ordemclassificacao"), QString::number(inserted.order));
    selectOnly(addRow(inserted.code, [&cells](const QString &column) { return cells.value(column.toLower()); }));

    // Ready for the next person.
    clearFields();
    m_alterar->setEnabled(true);
    m_excluir->setEnabled(true);
    focusControl(m_kind.firstField);
}

void ItemWindow::change()
{
    const qint32 code = m_changing;
    if (code == 0)
        return;
    if (!m_kind.beforeSave(*this, false))
        return;
    const ItemValues values = fittedToColumns(tableItens(), m_kind.updateValues(*this));
    try {
        Database &db = state().db();
        const ItemRef item{m_body, m_worksheet, code};
        if (pisHeldElsewhere(db, value(m_kind.documentField), item)) {
            const Answer a = showMessage(QStringLiteral("Pis/Pasep já cadastrado. Confirma a alteração mesmo assim ?"),
                                         QStringLiteral("Duplicidade de PIS/PASEP"), Icon::Question, Buttons::OkCancel,
                                         1, this);
            if (a != Answer::Ok) {
                focusControl(m_kind.documentField);
                return;
            }
        }
        if (!updateItem(db, item, values,
                        m_kind.amendments.present ? std::optional<QStringList>(amendmentTexts()) : std::nullopt)) {
            changedItemGone(code);
            return;
        }
    } catch (const DbError &e) {
        showDbFailure(e, this);
        return;
    }
    const int row = m_rows->rowOf(code);
    for (int i = 0; i < int(m_kind.columns.size()) && row >= 0; ++i) {
        const ItemListColumn &c = m_kind.columns[size_t(i)];
        for (const ItemValue &v : values) {
            if (v.column.compare(c.column, Qt::CaseInsensitive) == 0)
                m_rows->setText(row, i, c.alignWidth > 0 ? formatOrderNumber(v.value.toString(), c.alignWidth)
                                                         : v.value.toString());
        }
    }
    CmdVoltar_Click();
}

void ItemWindow::CmdExcluir_Click()
{
    if (showMessage(QStringLiteral("Confirma a exclusão?"), QString(), Icon::Question, Buttons::YesNo, 0, this)
        != Answer::Yes)
        return;
    QList<qint32> codes;
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        if (m_list->selectionModel()->isRowSelected(row, {}))
            codes << m_rows->code(row);
    }
    try {
        deleteItems(state().db(), m_body, m_worksheet, codes, m_kind.renumberOnDelete);
    } catch (const DbError &e) {
        // Nothing was deleted: the list stays as it is.
        showDbFailure(e, this);
        return;
    }
    // Read again; when it cannot be, the others keep their order numbers until it is, and the
    // first row is current but shows nothing and can be neither changed nor deleted.
    readListWithout(codes);
}

void ItemWindow::changedItemGone(qint32 code)
{
    // Nothing was written; the window browses again and shows what the file now holds.
    showMessage(QStringLiteral("Registro não localizado."), {}, Icon::Exclamation, Buttons::Ok, 0, this);
    backToBrowsing();
    readListWithout({code});
}

void ItemWindow::readListWithout(const QList<qint32> &codes)
{
    m_readAgain.run([this] { readList(false); },
                    [this, &codes](const DbError &e) {
                        QScopedValueRollback quiet(m_quiet, true);
                        m_rows->removeRowsWhere([this, &codes](int row) { return codes.contains(m_rows->code(row)); });
                        listed();
                        notRead(e);
                        showDbFailure(e, this);
                    });
}

// ---------------------------------------------------------------- amendment dates

// Adds the typed date, from the button (or Enter) or when the box is left.
bool ItemWindow::CmdIncluirApostila_Click(bool fromButton)
{
    if (m_mskApostila->isBlank()) {
        if (fromButton) {
            // A Tab as typed: the field left is trimmed, the next one entered (the box, entered
            // again, takes the default back).
            if (m_default == m_cmdIncluirApostila)
                setDefaultButton(nullptr);
            focusNextChild();
        }
        return true;
    }
    QScopedValueRollback quiet(m_quiet, true);
    const AmendmentDates &rules = m_kind.amendments;
    if (ValidacaoData(m_mskApostila, rules.formMessage) == u"1")
        return false;
    if (ValidacaoData2(m_mskApostila, rules.rangeMessage) == u"1")
        return false;
    const QDate date = *parseDate(m_mskApostila->maskText());
    for (const ActDateRule &act : rules.actDates) {
        DateEdit *box = dateField(act.field);
        if (!box || box->isBlank())
            continue;
        if (ValidacaoData(box, act.formMessage) == u"1")
            return false;
        if (ValidacaoData2(box, act.rangeMessage) == u"1")
            return false;
        if (*parseDate(box->maskText()) > date)
            return refuse(act.precedesMessage, QStringLiteral("Atenção"), Icon::Critical,
                          m_mskApostila->objectName());
    }
    addAmendmentText(m_mskApostila->maskText());
    m_mskApostila->setMaskText(QString());
    m_mskApostila->setCursorPosition(0);
    if (fromButton && m_enterClick) {
        m_mskApostila->setFocus();  // ready for the next date
    } else if (fromButton) {
        // A mouse click: the box was left (adding the date), and the click then finds it empty.
        if (m_default == m_cmdIncluirApostila)
            setDefaultButton(nullptr);
        m_mskApostila->setFocus();
        focusNextChild();
        setDefaultButton(nullptr);
    }
    return true;
}

void ItemWindow::CmdExcluirApostila_Click()
{
    for (int i = 0; i < m_lstApostilas->count(); ++i) {
        if (m_lstApostilas->item(i)->isSelected()) {
            delete m_lstApostilas->takeItem(i);
            break;
        }
    }
    if (m_default == m_cmdExcluirApostila)
        setDefaultButton(nullptr);
}

void ItemWindow::addAmendmentText(const QString &date)
{
    if (m_kind.amendments.sorted)
        m_lstApostilas->insertItem(amendmentInsertPosition(amendmentTexts(), date), date);
    else
        m_lstApostilas->addItem(date);
}

QStringList ItemWindow::amendmentTexts() const
{
    QStringList texts;
    if (m_lstApostilas) {
        for (int i = 0; i < m_lstApostilas->count(); ++i)
            texts << m_lstApostilas->item(i)->text();
    }
    return texts;
}

void ItemWindow::setDefaultButton(QPushButton *button)
{
    if (m_default)
        m_default->setDefault(false);
    m_default = button;
    if (button)
        button->setDefault(true);
}

// ---------------------------------------------------------------- fields

bool ItemWindow::leaveField(QWidget *field)
{
    if (field == m_mskApostila)
        return CmdIncluirApostila_Click(false);
    if (auto *e = qobject_cast<FieldEdit *>(field)) {
        const ItemField *f = m_kind.field(e->objectName());
        QString text = e->text();
        if (f && f->trimOnLeave)
            text = text.trimmed();
        if (f && f->numberOnLeave)
            text = formatWholeNumber(text);
        // The program's own rewrite of what the field holds, kept as it is.
        if (text != e->text())
            e->setStoredText(text);
    }
    return true;
}

void ItemWindow::enterField(QWidget *field)
{
    if (m_mskApostila && field == m_mskApostila)
        setDefaultButton(m_cmdIncluirApostila);
    else if (m_lstApostilas && field == m_lstApostilas)
        setDefaultButton(m_cmdExcluirApostila);
}

bool ItemWindow::commitFocusedField()
{
    QWidget *focused = focusWidget();
    if (m_leftForShortcut && (!focused || !m_panel->isAncestorOf(focused)))
        focused = m_leftForShortcut;
    m_leftForShortcut = nullptr;
    if (!focused || !m_panel->isAncestorOf(focused))
        return true;
    QScopedValueRollback quiet(m_quiet, true);
    return leaveField(focused);
}

bool ItemWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return VDialog::eventFilter(watched, event);
    auto *w = static_cast<QWidget *>(watched);
    if (w->window() != this)
        return VDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusOut:
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching windows (a message box, another program) is no leaving of a field.
        if (!m_editing || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
            || !m_panel->isAncestorOf(w))
            break;
        // Entering only moves the default button, so it holds however the focus came, also
        // when a check of OK sends it to the amendment-date box.
        if (event->type() == QEvent::FocusIn) {
            m_leftForShortcut = nullptr;
            enterField(w);
            break;
        }
        if (m_quiet)
            break;
        // An access key that moves the focus to a command button: the command itself takes the
        // field as left, so one attempt shows one message.
        if (reason == Qt::ShortcutFocusReason && qobject_cast<QAbstractButton *>(QApplication::focusWidget())) {
            m_leftForShortcut = w;
            break;
        }
        QScopedValueRollback quiet(m_quiet, true);
        leaveField(w);
        break;
    }
    case QEvent::KeyPress: {
        // While an amendment-date button is the default, Enter in any field clicks it.
        auto *ke = static_cast<QKeyEvent *>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        const auto mods = ke->modifiers() & ~Qt::KeypadModifier;
        if (enter && mods == Qt::NoModifier && m_default && m_default->isVisible() && m_default->isEnabled()
            && !qobject_cast<QAbstractButton *>(focusWidget())) {
            if (!ke->isAutoRepeat()) {
                QScopedValueRollback enterClick(m_enterClick, true);
                m_default->click();
            }
            return true;
        }
        break;
    }
    default:
        break;
    }
    return VDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- for the kinds

FieldEdit *ItemWindow::textField(const QString &name) const
{
    return qobject_cast<FieldEdit *>(m_fields.value(name));
}

DateEdit *ItemWindow::dateField(const QString &name) const
{
    return qobject_cast<DateEdit *>(m_fields.value(name));
}

QString ItemWindow::value(const QString &name) const
{
    return fieldText(m_fields.value(name));
}

bool ItemWindow::isDateBlank(const QString &name) const
{
    const DateEdit *d = dateField(name);
    return !d || d->isBlank();
}

bool ItemWindow::refuse(const QString &text, const QString &title, Icon icon, const QString &focus)
{
    showMessage(text, title, icon, Buttons::Ok, 0, this);
    if (!focus.isEmpty())
        focusControl(focus);
    return false;
}

void ItemWindow::focusControl(const QString &name)
{
    QWidget *w = m_fields.value(name);
    if (!w)
        w = findChild<QWidget *>(name);
    if (w)
        w->setFocus();
}

}  // namespace velkor
