/*
 * A modal window that lists one termination kind's terminations for the current body and edits
 * them one at a time in a panel of fields below the list. In browsing state the list is enabled,
 * the panel only shows the current row, and Incluir, Alterar, Excluir, Imprimir and Sair act.
 * enterEditing switches to editing state, where the panel takes input and only OK and Voltar are
 * shown. m_modo ("I" or "A") tells CmdOK_Click whether to include or change, and m_changing holds
 * the codes of the termination being changed. m_quiet is raised while the program itself moves the
 * selection or the focus, so those moves neither show a row nor count as leaving a field. Reads of
 * the list go through m_notRead and m_readAgain.
 */
#include "terminationwindow.h"

#include "common/checks.h"
#include "common/dates.h"
#include "common/programfolder.h"
#include "common/schema.h"
#include "common/state.h"
#include "common/ui/commandgate.h"
#include "common/ui/fieldchecks.h"
#include "worksheets/core/itemstore.h"
#include "worksheets/core/worksheetstore.h"
#include "worksheets/kinddescriptor.h"
#include "worksheets/termination/frmSelExercicio.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace velkor {

using namespace terminations;
using Col = TerminationModel::Column;

namespace {

// These object names are the keys of m_fields. The post, start and end fields are named by the
// kind instead.
const QString Exercicio = QStringLiteral("TxtExercicio");
const QString Nome = QStringLiteral("TxtNome");
const QString Documento = QStringLiteral("TxtDocumento");
const QString Selecao = QStringLiteral("txtSelecao");
const QString Observacao = QStringLiteral("TxtObservacao");
const QString Elaborador = QStringLiteral("txtElaborador");
const QString Responsavel = QStringLiteral("TxtResponsavel");
const QString Departamento = QStringLiteral("txtDepartamento");
const QString Processo = QStringLiteral("txtProcessoInterno");

const QString Atencao = QStringLiteral("Atenção");

// Label above its field, both in twips inside the panel.
struct FieldPlace {
    int left;
    int top;
    int width;
};

}  // namespace

// The body code is taken once, at construction, and every read, save and report uses it.
// m_readAgain gets a test of m_editing, which is the condition its held-back reads wait on.
TerminationWindow::TerminationWindow(const TerminationKind &kind, QWidget *parent)
    : VDialog(parent), m_kind(kind), m_report(this), m_readAgain(this, [this] { return m_editing; }),
      m_body(state().CodigoOrgaoAtual)
{
    setObjectName(kind.windowName);
    // buildLayout must run first: opening works on the buttons, the list and m_notRead, which it
    // creates.
    buildLayout();
    opening();
}

TerminationWindow::~TerminationWindow() = default;

// ---------------------------------------------------------------- layout

void TerminationWindow::buildLayout()
{
    setFont(windowFont());
    setFixedSize(tw(12000), tw(8700));

    m_frame = new QGroupBox(m_kind.frameTitle, this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    setTwipsGeometry(m_frame, 60, 0, 11880, 8640);
    QFont large(QStringLiteral("Arial"), 12);
    large.setBold(true);
    m_frame->setFont(large);

    // The captions come from the kind in Column order, matching the cells that the model fills.
    QStringList captions;
    for (const TerminationColumn &c : m_kind.columns)
        captions << c.caption;
    m_model = new TerminationModel(captions, this);
    m_list = new QTreeView(m_frame);
    m_list->setObjectName(QStringLiteral("LvwItens"));
    m_list->setFont(windowFont());
    setTwipsGeometry(m_list, 120, 360, 11640, 3480);
    m_list->setModel(m_model);
    setReportView(m_list);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSortIndicatorShown(false);
    // A width of 0 hides the column, which in both kinds hides the CP and CI code columns.
    for (int i = 0; i < int(m_kind.columns.size()); ++i) {
        const int width = m_kind.columns[size_t(i)].width;
        m_list->setColumnWidth(i, tw(width));
        m_list->setColumnHidden(i, width == 0);
    }
    fitColumns(m_list, {Col::Nome, Col::Cargo, Col::Observacao, Col::Elaborador, Col::Responsavel, Col::Departamento,
                        Col::ProcessoInterno});
    // The header clicks are taken over by sortByColumn, which keeps its own column and order so
    // that a later read can sort again.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int c) { sortByColumn(c); });
    // A click or a move of the keyboard shows the new current row.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // While editing, the list is disabled. While m_quiet is set, the program itself is moving
        // the rows, and the caller shows the row afterwards.
        if (!m_editing && !m_quiet)
            LvwItens_Click();
    });

    m_panel = new QFrame(m_frame);
    m_panel->setObjectName(QStringLiteral("PnlItens"));
    m_panel->setFont(windowFont());
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    setTwipsGeometry(m_panel, 120, 3930, 11640, 3540);
    // While browsing the panel takes no input yet shows the current row legibly.
    QPalette shown = m_panel->palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText})
        shown.setColor(QPalette::Disabled, role, shown.color(QPalette::Active, role));
    m_panel->setPalette(shown);
    buildFields();
    setBrowsing(m_panel, true);

    buildButtons();
    m_notRead = new NotReadNote(m_frame, m_readAgain);
    m_notRead->setFont(windowFont());
    clearAutoDefaults(this);
}

void TerminationWindow::buildFields()
{
    struct Def {
        QString name;
        QString label;
        QString labelTip;
        int maxLength;       // 0: a date
        CharFilter filter;
        bool upper;
        int keys;            // 1 Enter only, 2 Enter, Up and Left
        FieldPlace place;
    };
    // In tab order.
    const Def defs[] = {
        {Exercicio, QStringLiteral("&Exercício"), QStringLiteral("Exercício da Baixa"), 4, CharFilter::Any, false, 1,
         {120, 90, 720}},
        {Nome, QStringLiteral("&Nome"), m_kind.nameLabelTip, 60, CharFilter::Letters, true, 2, {960, 90, 5400}},
        {Documento, QStringLiteral("&PIS/PASEP"), {}, 25, CharFilter::Digits, false, 2, {6480, 90, 2400}},
        {m_kind.endField, m_kind.endLabel, {}, 0, CharFilter::Any, false, 2, {9000, 90, 1320}},
        {Selecao, m_kind.numberLabel, {}, 20, CharFilter::Any, false, 1, {120, 780, 2400}},
        {m_kind.postField, m_kind.postLabel, {}, 40, CharFilter::Any, true, 1, {2640, 780, 6240}},
        {m_kind.startField, m_kind.startLabel, {}, 0, CharFilter::Any, false, 2, {9000, 780, 2400}},
        {Observacao, QStringLiteral("O&bservação"), {}, 50, CharFilter::FreeText, true, 2, {120, 1470, 8760}},
        {Elaborador, QStringLiteral("Elaborador"), {}, 40, CharFilter::Any, true, 1, {120, 2160, 5640}},
        {Responsavel, QStringLiteral("Responsável pelas informações"), {}, 40, CharFilter::Any, true, 1,
         {5880, 2160, 5640}},
        {Departamento, QStringLiteral("&Departamento"), {}, 50, CharFilter::Any, false, 1, {120, 2850, 5640}},
        {Processo, QStringLiteral("Processo &interno"), {}, 50, CharFilter::Any, false, 1, {5880, 2850, 5640}},
    };
    // Each field is chained after the one before, so the tab order follows defs.
    QWidget *previous = nullptr;
    for (const Def &d : defs) {
        QWidget *w = nullptr;
        int width = d.place.width;
        // A maxLength of 0 makes a DateEdit, which is always 1320 twips wide. Only its label uses
        // the place's width, for example 2400 for the start date.
        if (d.maxLength == 0) {
            w = new DateEdit(m_panel);
            width = 1320;
        } else {
            auto *e = new FieldEdit(m_panel, d.filter, d.upper, d.maxLength);
            // Fields with keys 2 take the back keys and select their text on focus; fields with
            // keys 1 do neither.
            e->setBackKeys(d.keys == 2);
            // Only the person's fields select their text on focus; the worksheet's keep what
            // Incluir kept from the first key typed.
            e->setSelectOnFocus(d.keys == 2);
            w = e;
        }
        w->setObjectName(d.name);
        // Each field sits 240 twips below its label's top.
        setTwipsGeometry(w, d.place.left, d.place.top + 240, width, 300);
        auto *label = new QLabel(d.label, m_panel);
        setTwipsGeometry(label, d.place.left, d.place.top, d.place.width, 225);
        label->setBuddy(w);
        label->setToolTip(d.labelTip);
        // edit(), date() and text() find fields by this name. A name that is not here gives null
        // from edit() and date().
        m_fields.insert(d.name, w);
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
}

void TerminationWindow::buildButtons()
{
    struct Def {
        // This points at the member that receives the created button, so one loop fills all seven
        // members.
        QAbstractButton **button;
        const char *name;
        QString caption;
        int left;
        QStyle::StandardPixmap picture;
        QString tip;
    };
    const Def defs[] = {
        {&m_incluir, "CmdIncluir", QStringLiteral("F2 - &Incluir"), 120, QStyle::SP_FileIcon,
         QStringLiteral("Incluir lançamento.")},
        {&m_alterar, "CmdAlterar", QStringLiteral("F3 - &Alterar"), 2040, QStyle::SP_FileDialogDetailedView,
         QStringLiteral("Alterar informações de lançamento(s).")},
        {&m_excluir, "CmdExcluir", QStringLiteral("F4 - E&xcluir"), 3960, QStyle::SP_TrashIcon,
         QStringLiteral("Excluir lançamento(s).")},
        {&m_imprimir, "CmdImprimir", QStringLiteral("F5 - I&mprimir..."), 5880, QStyle::SP_FileDialogContentsView,
         QString()},
        {&m_sair, "CmdSair", QStringLiteral("Esc - &Sair"), 9840, QStyle::SP_ArrowBack,
         QStringLiteral("Retornar a tela anterior")},
        {&m_ok, "CmdOK", QStringLiteral("F2 - &OK"), 120, QStyle::SP_DialogApplyButton,
         QStringLiteral("Confirmar a Inclusão/Alteração.")},
        {&m_voltar, "CmdVoltar", QStringLiteral("Esc - &Voltar"), 9840, QStyle::SP_DialogCancelButton,
         QStringLiteral("Voltar a tela anterior")},
    };
    // The tab chain goes on from the last field through the buttons in defs order, then back to
    // the list. OK and Voltar take the same places as Incluir and Sair; only one of each pair is
    // shown at a time.
    QWidget *previous = m_fields.value(Processo);
    for (const Def &d : defs) {
        QAbstractButton *b = makePictureButton(style()->standardIcon(d.picture), d.caption, m_frame);
        b->setObjectName(QLatin1String(d.name));
        b->setFont(windowFont());
        b->setToolTip(d.tip);
        // A click leaves the focus in the field, whose leaving rules OK runs itself.
        b->setFocusPolicy(Qt::TabFocus);
        setTwipsGeometry(b, d.left, 7560, 1800, 795);
        setTabOrder(previous, b);
        previous = b;
        *d.button = b;
    }
    setTabOrder(previous, m_list);
    // The window opens in browsing state. Imprimir stays off until the list has been read.
    m_ok->hide();
    m_voltar->hide();
    m_imprimir->setEnabled(false);
    connectCommand(m_incluir, this, [this] { CmdIncluir_Click(); });
    connectCommand(m_alterar, this, [this] { CmdAlterar_Click(); });
    connectCommand(m_excluir, this, [this] { CmdExcluir_Click(); });
    connectCommand(m_imprimir, this, [this] { CmdImprimir_Click(); });
    connectCommand(m_sair, this, [this] { CmdSair_Click(); });
    connectCommand(m_ok, this, [this] { CmdOK_Click(); });
    connectCommand(m_voltar, this, [this] { CmdVoltar_Click(); });

    // F2 serves both states: it is OK while OK is visible, otherwise Incluir when Incluir is
    // enabled.
    bindKey(Qt::Key_F2, [this] {
        if (m_ok->isVisible())
            CmdOK_Click();
        else if (m_incluir->isEnabled())
            CmdIncluir_Click();
    });
    bindKey(Qt::Key_F3, m_alterar, KeyRule::WhenEnabledAndVisible);
    bindKey(Qt::Key_F4, m_excluir, KeyRule::WhenEnabledAndVisible);
    bindKey(Qt::Key_F5, m_imprimir, KeyRule::WhenEnabledAndVisible);
    // Esc means Sair while browsing; enterEditing and enterBrowsing switch it between Sair and
    // Voltar.
    setEscapeButton(m_sair);
    setKeysIgnoreModifiers(true);
}

// Fills the list and shows its first row; a failure leaves the window as it then stands, and the
// list is read again at the window's next activation.
void TerminationWindow::opening()
{
    // Terminations another program kept from being read are no body without terminations: the
    // list says so in its place and nothing acts (not even Incluir, which would file a
    // termination the file may already hold) until a read at a later activation succeeds.
    for (QAbstractButton *b : {m_incluir, m_alterar, m_excluir, m_imprimir})
        b->setEnabled(false);
    // On success the list is filled and opened() shows it. On failure the focus goes to the list,
    // the message is shown, and the four commands stay disabled.
    m_notRead->read(
        m_list, QStringLiteral("Não foi possível ler as Baixas."),
        [this] {
            MontaListaDeBaixas();
            opened();
        },
        [this](const DbError &e) {
            m_list->setFocus();
            showFailure(e);
        });
}

// The list read: the tips, the commands, the first row current and shown.
void TerminationWindow::opened()
{
    // The tips are set only after a successful read.
    edit(Nome)->setToolTip(QStringLiteral("Ao informar 'Nome do Admitido' evitar abreviaturas."));
    edit(Documento)->setToolTip(QStringLiteral("Informe o código do Pis/Pasep"));
    date(m_kind.startField)->setToolTip(m_kind.startTip);
    date(m_kind.endField)->setToolTip(QStringLiteral("Informe o ano da Data de 'Baixa' com quatro dígitos"));
    edit(Departamento)
        ->setToolTip(QStringLiteral("Informe, se houver, o nome do Departamento responsável pelas informações "
                                    "contidas nessa planilha"));
    edit(Processo)->setToolTip(QStringLiteral("Informe, se houver, o número do processo interno"));
    m_incluir->setEnabled(true);
    m_imprimir->setEnabled(true);
    // selectOnly is quiet, so the first row is then shown by the explicit LvwItens_Click call. On
    // an empty list that call clears the fields and turns Alterar, Excluir and Imprimir off again.
    if (m_model->rowCount() > 0)
        selectOnly(0);
    LvwItens_Click();
    if (m_kind.listFocusOnActivation)
        m_list->setFocus();
    else
        m_incluir->setFocus();
}

// ---------------------------------------------------------------- list

void TerminationWindow::MontaListaDeBaixas()
{
    // fill resets the model and sort moves its rows. Being quiet keeps the row-change signal from
    // showing rows halfway through. The rollback restores the old value on any exit, including a
    // thrown DbError.
    QScopedValueRollback quiet(m_quiet, true);
    // Read before anything is taken out: rows that cannot be read leave the list as it was.
    const ResultSet rows = listTerminations(state().db(), m_body, m_kind.code);
    m_model->fill(rows);
    // A header sort chosen earlier is applied again, so a read keeps the user's order. A negative
    // column keeps the query's order.
    if (m_sortColumn >= 0)
        m_model->sort(m_sortColumn, m_sortOrder);
}

// After a change whose termination is gone: the list as the database now stands, its first row
// current and shown.
void TerminationWindow::refill()
{
    m_readAgain.run(
        [this] {
            MontaListaDeBaixas();
            showFirstRow();
        },
        [this](const DbError &e) { showFailure(e); });
}

int TerminationWindow::currentRow() const
{
    // -1 means no current row, for example after a reset that left none.
    const QModelIndex i = m_list->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TerminationWindow::selectOnly(int row)
{
    // The selection change stays quiet; each caller shows the row itself when it needs to.
    QScopedValueRollback quiet(m_quiet, true);
    selectOnlyRow(m_list, row);
}

// Shows the current row from the list alone.
void TerminationWindow::LvwItens_Click()
{
    // The static list is built once and shared by both kinds, so the kind's own field names are
    // added on each call instead of being stored in it.
    static const QStringList all{Exercicio, Nome, Documento, Selecao, Observacao, Elaborador,
                                 Responsavel, Departamento, Processo};
    // An empty list clears every field and leaves only Incluir usable.
    if (m_model->rowCount() == 0) {
        clearFields(all + QStringList{m_kind.postField, m_kind.startField, m_kind.endField});
        m_alterar->setEnabled(false);
        m_excluir->setEnabled(false);
        m_imprimir->setEnabled(false);
        return;
    }
    m_excluir->setEnabled(true);
    m_imprimir->setEnabled(true);
    const int row = currentRow();
    // With rows but none current, the fields are cleared and Alterar is turned off. Excluir and
    // Imprimir stay on, since Excluir works on the selection.
    if (row < 0) {
        clearFields(all + QStringList{m_kind.postField, m_kind.startField, m_kind.endField});
        m_alterar->setEnabled(false);
        return;
    }
    const TerminationModel::Cells &c = m_model->rowAt(row).cells;
    // Text fields are filled through setStoredText and the two dates through setMaskText, from the
    // row's cells.
    edit(Nome)->setStoredText(c[Col::Nome]);
    edit(Documento)->setStoredText(c[Col::Documento]);
    date(m_kind.startField)->setMaskText(c[Col::Inicio]);
    edit(Exercicio)->setStoredText(c[Col::Exercicio]);
    edit(Selecao)->setStoredText(c[Col::Numero]);
    edit(m_kind.postField)->setStoredText(c[Col::Cargo]);
    date(m_kind.endField)->setMaskText(c[Col::Baixa]);
    edit(Observacao)->setStoredText(c[Col::Observacao]);
    edit(Elaborador)->setStoredText(c[Col::Elaborador]);
    edit(Responsavel)->setStoredText(c[Col::Responsavel]);
    edit(Departamento)->setStoredText(c[Col::Departamento]);
    edit(Processo)->setStoredText(c[Col::ProcessoInterno]);
    // A row whose post text equals DeclaracaoSemBaixa cannot be changed, but it can still be
    // deleted.
    m_alterar->setEnabled(c[Col::Cargo] != QStringView(DeclaracaoSemBaixa));
}

// Ascending on the first click of a header, flipping on the next clicks of the same one.
void TerminationWindow::sortByColumn(int column)
{
    // For example, a click on column 2 sorts ascending, a second click on column 2 sorts
    // descending, and a click on column 0 then sorts column 0 ascending.
    if (column == m_sortColumn) {
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        m_sortColumn = column;
        m_sortOrder = Qt::AscendingOrder;
    }
    // The current row moves with its row through the persistent indexes, so the panel already
    // shows the right termination and need not react.
    QScopedValueRollback quiet(m_quiet, true);
    // The sort indicator is hidden until the first click and stays visible from then on.
    m_list->header()->setSortIndicatorShown(true);
    m_list->header()->setSortIndicator(column, m_sortOrder);
    m_model->sort(column, m_sortOrder);
}

// ---------------------------------------------------------------- states

void TerminationWindow::enterEditing()
{
    // m_editing is set first: the list's row-change reaction and eventFilter both test it.
    m_editing = true;
    // The list is disabled, so the current row cannot change under an edit.
    m_list->setEnabled(false);
    setBrowsing(m_panel, false);
    for (QAbstractButton *b : {m_incluir, m_alterar, m_excluir, m_imprimir, m_sair})
        b->hide();
    m_ok->show();
    m_voltar->show();
    setEscapeButton(m_voltar);
}

void TerminationWindow::enterBrowsing()
{
    // m_editing is cleared before the panel is disabled, so focus leaving the panel is no longer
    // treated as leaving a field.
    m_editing = false;
    m_ok->hide();
    m_voltar->hide();
    for (QAbstractButton *b : {m_incluir, m_alterar, m_excluir, m_imprimir, m_sair})
        b->show();
    setEscapeButton(m_sair);
    setBrowsing(m_panel, true);
    m_list->setEnabled(true);
}

void TerminationWindow::clearFields(const QStringList &names)
{
    for (const QString &n : names) {
        // Date fields get an empty mask text and text fields are cleared. A name that is not in
        // m_fields matches neither and is skipped.
        if (DateEdit *d = date(n))
            d->setMaskText(QString());
        else if (QLineEdit *e = edit(n))
            e->clear();
    }
}

void TerminationWindow::CmdIncluir_Click()
{
    // Quiet while fields are cleared and the focus moves, so nothing of this counts as leaving a
    // field.
    QScopedValueRollback quiet(m_quiet, true);
    // Number, post, preparer and responsible person stay: the next termination is often of
    // the same worksheet.
    clearFields({Exercicio, Nome, Documento, Observacao, Departamento, Processo, m_kind.startField, m_kind.endField});
    enterEditing();
    edit(Exercicio)->setFocus();
    // m_modo is read only by CmdOK_Click, which calls include for "I".
    m_modo = QStringLiteral("I");
}

void TerminationWindow::CmdAlterar_Click()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The termination is remembered by its codes, not by its row, and change and setChanged look
    // it up by these codes.
    m_changing = {m_model->rowAt(row).worksheet, m_model->rowAt(row).item};
    QScopedValueRollback quiet(m_quiet, true);
    enterEditing();
    edit(Exercicio)->setFocus();
    m_modo = QStringLiteral("A");
}

void TerminationWindow::CmdVoltar_Click()
{
    QScopedValueRollback quiet(m_quiet, true);
    enterBrowsing();
    // A read refused before waited for the edit to end; it is made now, the row worked on kept
    // current. Refused again, it says nothing more.
    if (m_readAgain.pending()) {
        const int row = currentRow();
        // The codes of the current row are kept, so after the read rowOf finds the same
        // termination wherever it now sits. If it is gone, the selection stays as the read left
        // it.
        const Ref kept = row >= 0 ? Ref{m_model->rowAt(row).worksheet, m_model->rowAt(row).item} : Ref{};
        if (m_readAgain.readNow() && row >= 0) {
            if (const int again = m_model->rowOf(kept.worksheet, kept.item); again >= 0)
                selectOnly(again);
        }
    }
    m_list->setFocus();
    // The panel is rewritten from the list, which drops any unsaved typing.
    LvwItens_Click();
}

void TerminationWindow::CmdSair_Click()
{
    // Sair always closes the window as accepted.
    done(QDialog::Accepted);
}

void TerminationWindow::closeBox()
{
    // The close box is Esc.
    if (m_editing)
        CmdVoltar_Click();
    else
        CmdSair_Click();
}

void TerminationWindow::focusList()
{
    if (m_kind.listFocusOnActivation && !m_editing)
        m_list->setFocus();
}

// ---------------------------------------------------------------- validation

bool TerminationWindow::refuse(const QString &message, Icon icon, const QString &focus)
{
    // The focus moves only when focus names a field in m_fields. The result is always false, so a
    // check can return this call directly.
    showMessage(message, Atencao, icon, Buttons::Ok, 0, this);
    if (QWidget *w = m_fields.value(focus))
        w->setFocus();
    return false;
}

bool TerminationWindow::consiste()
{
    using C = TerminationCheck;
    const QString exercise = text(Exercicio).trimmed();
    DateEdit *start = date(m_kind.startField);
    DateEdit *end = date(m_kind.endField);
    // The checks run in the kind's order and stop at the first refusal. A DbError from a database
    // check propagates to CmdOK_Click.
    for (const TerminationCheck check : m_kind.checks) {
        switch (check) {
        case C::ExerciseMissing:
            if (exercise.isEmpty())
                return refuse(m_kind.exerciseMissing, Icon::Exclamation, Exercicio);
            break;
        case C::ExerciseInvalid:
            // exerciseValue gives 0 for an exercise that is not valid. Any other value goes on to
            // the 2010 check, so "2009" is refused as too early.
            if (worksheets::exerciseValue(exercise) == 0)
                return refuse(QStringLiteral("Informe um Exercício válido."), Icon::Critical, Exercicio);
            break;
        case C::ExerciseTooEarly:
            if (worksheets::exerciseValue(exercise) < 2010)
                return refuse(QStringLiteral("Não há necessidade de informar baixas anteriores ao exercício de 2010."),
                              Icon::Critical, Exercicio);
            break;
        case C::EmptyDeclaration:
            // This is a database query and can throw DbError.
            if (hasEmptyDeclaration(state().db(), m_body, m_kind.code, exercise))
                return refuse(QStringLiteral("Já existe uma planilha de baixa vazia para o exercício informado"),
                              Icon::Exclamation, Exercicio);
            break;
        case C::NameMissing:
            if (text(Nome).trimmed().isEmpty())
                return refuse(QStringLiteral("Favor informar Nome do Funcionário."), Icon::Exclamation, Nome);
            break;
        case C::PisMissing:
            if (items::valueIsZero(text(Documento)))
                return refuse(QStringLiteral("Pis/Pasep precisa ser preenchido."), Icon::Exclamation, Documento);
            break;
        case C::PisInvalid:
            // Only the focus is set here; the check is given the field itself.
            if (!ConsistePisPasep(edit(Documento))) {
                edit(Documento)->setFocus();
                return false;
            }
            break;
        case C::PisDuplicate:
            // The question is asked only when including and the PIS/PASEP is already held
            // somewhere else. Any answer other than Ok stops the save with the focus on the field.
            if (m_modo == u"I" && items::pisHeldElsewhere(state().db(), text(Documento))
                && showMessage(QStringLiteral("Pis/Pasep já cadastrado. Confirma a inclusão mesmo assim ?"),
                               QStringLiteral("Duplicidade de PIS/PASEP"), Icon::Question, Buttons::OkCancel, 1, this)
                       != Answer::Ok) {
                edit(Documento)->setFocus();
                return false;
            }
            break;
        case C::PostMissing:
            if (text(m_kind.postField).trimmed().isEmpty())
                return refuse(m_kind.postMissing, Icon::Exclamation, m_kind.postField);
            break;
        case C::EndMissing:
            if (end->isBlank())
                return refuse(m_kind.endMissing, Icon::Exclamation, m_kind.endField);
            break;
        case C::EndInvalid:
            // ValidacaoData is given the kind's message and returns "1" when it refuses the date.
            if (ValidacaoData(end, m_kind.endInvalid) == u"1")
                return false;
            break;
        case C::EndOutOfRange:
            if (ValidacaoData2(end, m_kind.endOutOfRange) == u"1")
                return false;
            break;
        case C::StartInvalid:
            // A filled start date must be a real day before it is compared; any real day is
            // accepted, since it is only compared with the termination date.
            if (!start->isBlank() && ValidacaoData(start, m_kind.startInvalid) == u"1")
                return false;
            break;
        case C::EndBeforeStart:
            // Both dates are parsed only when the start date is filled. In both kinds' orders
            // EndInvalid and StartInvalid have already passed by now.
            if (!start->isBlank() && *parseDate(end->maskText().trimmed()) < *parseDate(start->maskText().trimmed()))
                return refuse(m_kind.endBeforeStart, Icon::Critical, m_kind.endBeforeStartFocus);
            break;
        case C::ExerciseNotEndYear:
            // The year is taken as characters 6 to 9 of the trimmed mask text, for example 2021
            // from 15/03/2021, and it must equal the exercise text exactly.
            if (end->maskText().trimmed().mid(6, 4) != exercise)
                return refuse(QStringLiteral("O Exercício  deve ser o mesmo da Data da Baixa"), Icon::Critical,
                              m_kind.endField);
            break;
        case C::PreparerMissing:
            if (text(Elaborador).trimmed().isEmpty())
                return refuse(QStringLiteral("Favor informar o Elaborador"), Icon::Exclamation, Elaborador);
            break;
        case C::ResponsibleMissing:
            if (text(Responsavel).trimmed().isEmpty())
                return refuse(QStringLiteral("Favor informar o Responsável"), Icon::Exclamation, Responsavel);
            break;
        }
    }
    return true;
}

// ---------------------------------------------------------------- saving

// The entry as it is written: post, number, preparer and responsible person trimmed once, so
// the lookup, the insert and the change all use the same values; each text within its column.
Entry TerminationWindow::entry() const
{
    // fittedText fits each text to its column in the worksheet table or the item table.
    const auto sheet = [](const char16_t *column, const QString &text) {
        return fittedText(tablePlanilhas(), column, text);
    };
    const auto item = [](const char16_t *column, const QString &text) {
        return fittedText(tableItens(), column, text);
    };
    Entry e;
    e.exercise = sheet(u"Exercicio", text(Exercicio).trimmed());
    e.number = sheet(u"NumeroConcursoSelecao", text(Selecao).trimmed());
    e.post = sheet(u"CargoFuncao", text(m_kind.postField).trimmed());
    e.preparer = sheet(u"Elaborador", text(Elaborador).trimmed());
    e.responsible = sheet(u"Responsavel", text(Responsavel).trimmed());
    // Department and internal process are fitted untrimmed. Name and PIS are not trimmed here
    // either; leaveField trims them when the field is left.
    e.department = sheet(u"Departamento", text(Departamento));
    e.internalProcess = sheet(u"ProcessoInterno", text(Processo));
    e.name = item(u"Nome", text(Nome));
    e.pis = item(u"NumeroDocumento", text(Documento));
    e.start = dateParam(date(m_kind.startField)->maskText());
    e.end = dateParam(date(m_kind.endField)->maskText());
    e.remark = item(u"Observacao", text(Observacao).trimmed());
    return e;
}

TerminationModel::Cells TerminationWindow::cellsOf(const Entry &e) const
{
    // CP and CI are left empty here, because append and setCells write or keep them from the
    // codes.
    TerminationModel::Cells c;
    c[Col::Nome] = e.name;
    c[Col::Documento] = e.pis;
    c[Col::Inicio] = displayDate(e.start);
    c[Col::Exercicio] = e.exercise;
    c[Col::Numero] = e.number;
    c[Col::Cargo] = e.post;
    c[Col::Baixa] = displayDate(e.end);
    c[Col::Observacao] = e.remark;
    c[Col::Elaborador] = e.preparer;
    c[Col::Responsavel] = e.responsible;
    c[Col::Departamento] = e.department;
    c[Col::ProcessoInterno] = e.internalProcess;
    return c;
}

void TerminationWindow::CmdOK_Click()
{
    // This guard also covers calls made while browsing.
    if (!m_editing)
        return;
    // F2 leaves the focus where it is: the focused field is first taken as if it were left.
    if (QWidget *f = focusWidget(); f && m_panel->isAncestorOf(f))
        leaveField(f);
    // Refusal messages move the focus; being quiet keeps those moves from counting as leaving a
    // field.
    QScopedValueRollback quiet(m_quiet, true);
    try {
        // Only the database checks in consiste throw; a refusal returns false and keeps the edit
        // open.
        if (!consiste())
            return;
    } catch (const DbError &e) {
        showFailure(e);
        return;
    }
    const Entry e = entry();
    if (m_modo == u"I")
        include(e);
    else if (m_modo == u"A")
        change(e);
}

void TerminationWindow::include(const Entry &e)
{
    Filed filed;
    try {
        // fileTermination returns the codes of the worksheet and item written.
        filed = fileTermination(state().db(), m_body, m_kind.code, e);
    } catch (const DbError &error) {
        // Nothing was written (one transaction) and the list stands: one failure, one message.
        showFailure(error);
        return;
    }
    state().CodigoPlanilhaAtual = filed.worksheet;
    state().CodigoItemAtual = filed.item;
    // The new row is added at the end, without sorting, and is made current quietly while the
    // window stays in editing state with m_modo still "I".
    selectOnly(m_model->append(cellsOf(e), filed.worksheet, filed.item));

    // Ready for the next person of the same worksheet.
    clearFields({Nome, Documento, Observacao, m_kind.startField, m_kind.endField});
    m_alterar->setEnabled(true);
    m_excluir->setEnabled(true);
    m_imprimir->setEnabled(true);
    edit(Nome)->setFocus();
}

void TerminationWindow::change(const Entry &e)
{
    bool changed = false;
    try {
        // changeTermination returns false when the termination is no longer found under
        // m_changing.
        changed = changeTermination(state().db(), m_body, m_kind.code, m_changing, e);
    } catch (const DbError &error) {
        showFailure(error);
        return;
    }
    if (!changed) {
        showMessage(QStringLiteral("Registro não localizado."), {}, Icon::Exclamation, Buttons::Ok, 0, this);
        // CmdVoltar_Click ends the edit before refill reads the list again, so the stale list is
        // replaced.
        CmdVoltar_Click();
        refill();
        return;
    }
    // Besides the changed row, every row of the same worksheet takes the new worksheet columns.
    m_model->setChanged(m_changing.worksheet, m_changing.item, cellsOf(e));
    CmdVoltar_Click();
}

// ---------------------------------------------------------------- deletion

void TerminationWindow::CmdExcluir_Click()
{
    if (showMessage(QStringLiteral("Confirma a exclusão?"), {}, Icon::Question, Buttons::YesNo, 0, this) != Answer::Yes)
        return;
    QList<Ref> refs;
    // Every selected row is collected, not only the current one.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_list->selectionModel()->isRowSelected(row, {}))
            refs << Ref{m_model->rowAt(row).worksheet, m_model->rowAt(row).item};
    }
    try {
        // All the collected terminations are passed in a single call.
        deleteTerminations(state().db(), m_body, refs);
    } catch (const DbError &e) {
        // A deletion that failed wrote nothing and leaves the list as it stands.
        showFailure(e);
        showFirstRow();
        return;
    }
    // Read again; when it cannot be, the terminations deleted leave the list and the others stay
    // as they were read until the window is next active (one failure, one message).
    m_readAgain.run(
        [this] {
            MontaListaDeBaixas();
            showFirstRow();
        },
        [this, &refs](const DbError &e) {
            {
                QScopedValueRollback quiet(m_quiet, true);
                // When the read fails, the rows whose worksheet and item codes match a deleted
                // termination are removed locally.
                m_model->removeRowsWhere([this, &refs](int row) {
                    const TerminationModel::Row &r = m_model->rowAt(row);
                    return std::any_of(refs.cbegin(), refs.cend(), [&r](const Ref &gone) {
                        return gone.worksheet == r.worksheet && gone.item == r.item;
                    });
                });
            }
            showFirstRow();
            showFailure(e);
        });
}

void TerminationWindow::showFirstRow()
{
    // With rows, the first row becomes current and is shown. Otherwise every field is cleared.
    if (m_model->rowCount() > 0) {
        selectOnly(0);
        LvwItens_Click();
        return;
    }
    // Printing stays possible: the exercises may still hold declarations.
    clearFields({Exercicio, Selecao, m_kind.postField, Elaborador, Responsavel, Nome, Documento, m_kind.startField,
                 m_kind.endField, Observacao, Departamento, Processo});
    // On an empty list Incluir is turned on and Alterar and Excluir off, and Imprimir is left as
    // it stands.
    m_incluir->setEnabled(true);
    m_alterar->setEnabled(false);
    m_excluir->setEnabled(false);
}

// ---------------------------------------------------------------- printing

void TerminationWindow::CmdImprimir_Click()
{
    try {
        std::optional<QStringList> chosen;
        {
            // The dialog is destroyed at the end of this block, before the report runs. Its
            // exercises come from the database and can throw.
            frmSelExercicio dialog(terminationExercises(state().db(), m_body, m_kind.code), this);
            chosen = dialog.choose();
        }
        // Only the kind with eventsAfterSelection processes pending events at this point.
        if (m_kind.eventsAfterSelection)
            QCoreApplication::processEvents();
        if (chosen) {
            m_report.Destino = 0;
            // The selection formula is built from the body, the kind's code and the chosen
            // exercises.
            m_report.FormulaSelecao = terminationFormula(m_body, m_kind.code, *chosen);
            m_report.ArquivoRelatorio = ProgramFolder::path(m_kind.reportTemplate);
            m_report.TituloJanela = QStringLiteral("Velkor-Orvandel");
            m_report.ExecutaRelatorio();
        }
    } catch (const CodedError &e) {
        showFailure(e);
    }
    // Back from the selection and the preview: this window is the active one again.
    activateWindow();
    focusList();
}

// ---------------------------------------------------------------- failures and fields

void TerminationWindow::showFailure(const CodedError &error)
{
    // The message shows the error's number, a dash and its description.
    showMessage(QString::number(error.code()) + QStringLiteral(" - ") + error.description(), {}, Icon::None,
                Buttons::Ok, 0, this);
}

void TerminationWindow::leaveField(QWidget *field)
{
    const QString &name = field->objectName();
    auto *e = qobject_cast<FieldEdit *>(field);
    // Only text fields are handled. Dates and every other field are left alone.
    if (!e)
        return;
    QString value = e->text();
    // The PIS/PASEP goes through TrataCaracteres and is then trimmed; name and remark are only
    // trimmed; other fields return unchanged.
    if (name == Documento)
        value = TrataCaracteres(value).trimmed();
    else if (name == Nome || name == Observacao)
        value = value.trimmed();
    else
        return;
    // The program's own rewrite of what the field holds, kept as it is.
    if (value != e->text())
        e->setStoredText(value);
}

bool TerminationWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A focus loss counts as leaving a field only while editing and not quiet, for a field of this
    // window's panel, and not when the focus goes to another window or a popup.
    if (event->type() == QEvent::FocusOut && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching windows (a message box, another program) is no leaving of a field.
        if (m_editing && !m_quiet && w->window() == this && m_panel->isAncestorOf(w)
            && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            leaveField(w);
    }
    // The base filter still sees every event, so handling a focus loss here does not stop it.
    return VDialog::eventFilter(watched, event);
}

FieldEdit *TerminationWindow::edit(const QString &name) const
{
    // This returns null when the name is missing or the widget is not a text field, and
    // clearFields relies on that.
    return qobject_cast<FieldEdit *>(m_fields.value(name));
}

DateEdit *TerminationWindow::date(const QString &name) const
{
    return qobject_cast<DateEdit *>(m_fields.value(name));
}

QString TerminationWindow::text(const QString &name) const
{
    return fieldText(m_fields.value(name));
}

// ---------------------------------------------------------------- opening

void openTerminationWindow(const QString &kind, QWidget *parent)
{
    // A code or window name that matches no kind opens nothing.
    const TerminationKind *k = terminationKind(kind);
    if (!k)
        return;
    // QPointer becomes null if the window beneath is destroyed while the termination window runs,
    // so it is checked before use.
    QPointer<QWidget> beneath(parent ? parent->window() : nullptr);
    {
        // The window is destroyed when this block ends, before the window beneath is raised.
        TerminationWindow window(*k, parent);
        window.runModal();
    }
    // Back to the window it was opened from, a modal dialog included.
    if (beneath && beneath->isVisible()) {
        beneath->raise();
        beneath->activateWindow();
    }
}

}  // namespace velkor
