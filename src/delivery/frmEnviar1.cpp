/*
 * Runs the window that writes a body's ticked worksheets to a delivery file. The window loads the
 * body's worksheets into a tickable list, each row keyed by kind and worksheet code. Gravar
 * collects the ticks and runs the termination interview with the window itself as the
 * InterviewHost. On a restart it reloads the list, keeping each tick by key, before asking again.
 * Once delivery is allowed, gravar checks the ticked worksheets for repeated PIS/PASEP numbers
 * unless already accepted, then writes the file under progress windows. A list that could not be
 * read is reported in place by m_notRead, which also disables the commands.
 */
#include "frmEnviar1.h"

#include "common/failuretext.h"
#include "common/programfolder.h"
#include "common/schema.h"
#include "common/services.h"
#include "common/state.h"
#include "common/ui/busyprogress.h"
#include "common/ui/commandgate.h"
#include "delivery/core/deliverydeclaration.h"
#include "delivery/core/deliveryfile.h"
#include "delivery/core/deliverylist.h"
#include "shell/windowregistry.h"
#include "worksheets/kinddescriptor.h"

#include <QDir>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QScopeGuard>
#include <QStyle>
#include <QTreeWidget>

#include <memory>

namespace velkor {

using namespace delivery;

namespace {

// Row data lives on the first column's item: the key matched across reloads, the raw kind code and
// the worksheet code.
constexpr int KeyRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;
constexpr int CodeRole = Qt::UserRole + 2;

// ColModelo holds the raw kind code in a hidden column, while the visible first column shows
// listText of it.
enum Column { ColPlanilha, ColExercicio, ColCargo, ColNumero, ColModelo };

// The delivery list: the tick boxes stay in view and Space ticks the current row, whichever
// of its cells is current.
class DeliveryList final : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

    void scrollTo(const QModelIndex &index, ScrollHint hint) override
    {
        // Rows are brought into view; the columns stay where the user scrolled them.
        const int left = horizontalScrollBar()->value();
        // The base scroll may move sideways to reveal the cell; the saved horizontal position is
        // put back after it.
        QTreeWidget::scrollTo(index, hint);
        horizontalScrollBar()->setValue(left);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // The keypad flag is dropped so the keypad's Space counts too; any other modifier leaves
        // the key to the tree.
        const auto mods = e->modifiers() & ~Qt::KeypadModifier;
        if (e->key() == Qt::Key_Space && mods == Qt::NoModifier) {
            if (QTreeWidgetItem *row = currentItem())
                row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            // Accepting and returning keeps the tree's own handling from acting on the same key
            // press.
            e->accept();
            return;
        }
        QTreeWidget::keyPressEvent(e);
    }
};

void showFailure(const CodedError &e, QWidget *parent, const QString &cause = {})
{
    // The message reads as the code, " - ", and then the given cause or, without one, the error's
    // description.
    showMessage(QString::number(e.code()) + QStringLiteral(" - ") + (cause.isEmpty() ? e.description() : cause), {},
                Icon::None, Buttons::Ok, 0, parent);
}

// The delivery's steps name the file a failure of theirs concerns (the template, the delivery
// file, the working database); anything else it reads is the working database.
void showDeliveryFailure(const CodedError &e, QWidget *parent)
{
    // Only a DbError has a cause to resolve, and it is resolved against the working database's
    // path. For any other error the description is shown.
    const auto *failure = dynamic_cast<const DbError *>(&e);
    showFailure(e, parent, failure ? causeOf(*failure, ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName))) : QString());
}

}  // namespace

frmEnviar1::frmEnviar1(QWidget *parent) : VDialog(parent)
{
    setObjectName(QStringLiteral("frmEnviar1"));
    // The frame's text is the window's title.
    setWindowTitle(QString());
    // buildLayout must run first, because load uses m_list and m_notRead, which it creates.
    buildLayout();
    CarregaLoad();
}

frmEnviar1::~frmEnviar1() = default;

void frmEnviar1::buildLayout()
{
    setFont(windowFont());
    setFixedSize(tw(12285), tw(7470));

    auto *frame = new QGroupBox(QStringLiteral("  Gravar arquivo para o VORDA "), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    setTwipsGeometry(frame, 30, 30, 12225, 7425);

    m_list = new DeliveryList(frame);
    m_list->setObjectName(QStringLiteral("LvwPlanilhas"));
    setTwipsGeometry(m_list, 60, 360, 12105, 6015);
    setReportView(m_list);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // A screen reader's choice of a row ticks it, as a click on its tick box.
    serveScreenReaders(m_list, RowChoice::Ticks);
    m_list->setHeaderLabels({QStringLiteral("Planilha"), QStringLiteral("Exercício"), QStringLiteral("Cargo/Função"),
                             QStringLiteral("Nº Concurso / Seleção"), QStringLiteral("Modelo Planilha")});
    // Widths for the four visible columns; ColModelo is hidden below and gets none.
    const int widths[] = {4500, 1100, 4000, 3500};
    for (int i = 0; i < 4; ++i)
        m_list->setColumnWidth(i, tw(widths[i]));
    m_list->setColumnHidden(ColModelo, true);
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setStretchLastSection(false);
    // Clicks go to sortByColumn, which keeps its own column and direction state.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &frmEnviar1::sortByColumn);

    auto *bar = new QGroupBox(frame);
    bar->setObjectName(QStringLiteral("Frame2"));
    setTwipsGeometry(bar, 60, 6330, 12075, 1035);

    m_enviar = makePictureButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("&Gravar"), bar);
    m_enviar->setObjectName(QStringLiteral("CmdEnviar"));
    m_enviar->setToolTip(QStringLiteral("Gravar Planilha(s) para entrega ao VORDA"));
    setTwipsGeometry(m_enviar, 90, 150, 1650, 825);

    m_cancelar = makePictureButton(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("&Voltar"), bar);
    m_cancelar->setObjectName(QStringLiteral("CmdCancelar"));
    m_cancelar->setToolTip(QStringLiteral("Sair desse módulo."));
    setTwipsGeometry(m_cancelar, 1800, 150, 1650, 825);

    m_marcar = new QPushButton(QStringLiteral("&Marcar todos"), bar);
    m_marcar->setObjectName(QStringLiteral("cmdMarcar"));
    setTwipsGeometry(m_marcar, 4200, 120, 2265, 435);
    m_desmarcar = new QPushButton(QStringLiteral("&Desmarcar todos"), bar);
    m_desmarcar->setObjectName(QStringLiteral("cmdDesmarcar"));
    setTwipsGeometry(m_desmarcar, 4200, 570, 2265, 405);

    m_aguarde = new QLabel(QStringLiteral("Gravando, aguarde..."), bar);
    m_aguarde->setObjectName(QStringLiteral("PnlAguarde"));
    m_aguarde->setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));
    m_aguarde->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_aguarde->setAlignment(Qt::AlignCenter);
    setTwipsGeometry(m_aguarde, 6630, 180, 5355, 735);
    m_aguarde->hide();

    clearAutoDefaults(this);
    connectCommand(m_enviar, this, [this] { CmdEnviar_Click(); });
    connectCommand(m_cancelar, this, [this] { done(QDialog::Accepted); });
    connectCommand(m_marcar, this, [this] { setAllTicks(true); });
    connectCommand(m_desmarcar, this, [this] { setAllTicks(false); });
    // NotReadNote shares m_readAgain and reports each change of its told state, which
    // applyEnabling turns into the commands' enabling.
    m_notRead = new NotReadNote(frame, m_readAgain);
    m_notRead->onChange([this] { applyEnabling(); });
    m_list->setFocus();
}

// ---------------------------------------------------------------- rows

QString frmEnviar1::rowKey(const QTreeWidgetItem *row)
{
    return row->data(ColPlanilha, KeyRole).toString();
}

QString frmEnviar1::rowKind(const QTreeWidgetItem *row)
{
    return row->data(ColPlanilha, KindRole).toString();
}

qint32 frmEnviar1::rowCode(const QTreeWidgetItem *row)
{
    return row->data(ColPlanilha, CodeRole).toInt();
}

// Top-level rows in their displayed order, which follows the last sort.
QList<QTreeWidgetItem *> frmEnviar1::rows() const
{
    QList<QTreeWidgetItem *> all;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        all << m_list->topLevelItem(i);
    return all;
}

QTreeWidgetItem *frmEnviar1::addRow(qint32 code, const QString &kind, const QString &exercise, const QString &post,
                                    const QString &number, bool ticked)
{
    // Each row is checkable on its first column. Key, kind and code go into roles, so later steps
    // need not parse the visible texts.
    auto *row = new TextSortedRow;
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setText(ColPlanilha, listText(kind));
    row->setText(ColExercicio, exercise);
    row->setText(ColCargo, post);
    row->setText(ColNumero, number);
    row->setText(ColModelo, kind);
    row->setData(ColPlanilha, KeyRole, deliveryKey(kind, code));
    row->setData(ColPlanilha, KindRole, kind);
    row->setData(ColPlanilha, CodeRole, code);
    row->setCheckState(ColPlanilha, ticked ? Qt::Checked : Qt::Unchecked);
    m_list->addTopLevelItem(row);
    return row;
}

void frmEnviar1::CarregaLoad()
{
    // The first load ticks nothing: the map is empty and the default is false.
    load({}, false);
}

void frmEnviar1::load(const QHash<QString, bool> &ticks, bool ticked)
{
    // Worksheets another program kept from being read are no body without worksheets: the list
    // says so in its place, with the failure's number as every window tells it, and is read again
    // at the window's next activation (or F5), each row ticked as it would have been now.
    m_notRead->read(
        m_list, QStringLiteral("Não foi possível ler as Planilhas."),
        [this, ticks, ticked] {
            // Read before anything is taken out.
            const QList<DeliveryRow> read = loadDeliveryRows(state().db(), state().CodigoOrgaoAtual);
            m_list->clear();
            // Resetting the sort column makes the next header click start ascending; rows are
            // added in the query's order.
            m_sortColumn = -1;
            m_list->header()->setSortIndicatorShown(false);
            for (const DeliveryRow &r : read)
                addRow(r.code, r.kind, r.exercise, r.post, r.number, ticks.value(deliveryKey(r.kind, r.code), ticked));
            if (QTreeWidgetItem *first = m_list->topLevelItem(0))
                m_list->setCurrentItem(first);
        },
        [this](const DbError &e) {
            // On failure no row remains, so nothing can be ticked from the old list.
            m_list->clear();
            m_list->setFocus();
            showDeliveryFailure(e, this);
        });
}

void frmEnviar1::ProcessaSelecionados()
{
    QHash<QString, bool> before;
    // When two rows share a key, the first one in display order decides the tick.
    for (const QTreeWidgetItem *row : rows()) {
        if (!before.contains(rowKey(row)))
            before.insert(rowKey(row), row->checkState(ColPlanilha) == Qt::Checked);
    }
    // A worksheet that was not listed before (entered in a termination window) comes in ticked.
    load(before, true);
}

void frmEnviar1::applyEnabling()
{
    // Gravar and both tick commands work only on a list that was read; Voltar stays enabled.
    const bool read = !m_notRead->told();
    for (QAbstractButton *b : {m_enviar, m_marcar, m_desmarcar})
        b->setEnabled(read);
}

void frmEnviar1::setAllTicks(bool on)
{
    for (QTreeWidgetItem *row : rows())
        row->setCheckState(ColPlanilha, on ? Qt::Checked : Qt::Unchecked);
}

void frmEnviar1::sortByColumn(int column)
{
    // Clicking column 1 sorts it ascending, a second click sorts it descending, and a click on
    // column 2 then starts ascending again.
    m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
    m_sortColumn = column;
    m_list->header()->setSortIndicatorShown(true);
    m_list->sortItems(column, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// ---------------------------------------------------------------- Gravar

void frmEnviar1::CmdEnviar_Click()
{
    // Whichever way the command ends, the hint is gone.
    const auto restore = qScopeGuard([this] { m_aguarde->hide(); });
    // Each pass runs the whole command; only a Restart from the interview loops back.
    for (;;) {
        // Rows that were not read are no choice of worksheets (a reload below may fail too).
        if (m_notRead->told())
            return;
        const int previousYear = today().year() - 1;
        m_aguarde->show();
        // repaint draws the hint now, before the slower steps below run.
        m_aguarde->repaint();
        if (!ProgramFolder::exists(QString::fromUtf16(TemplateName))) {
            showMessage(QStringLiteral("Arquivos necessários estão faltando, faça uma cópia de segurança e reinstale o "
                                       "Velkor. O sistema será finalizado"),
                        {}, Icon::Critical, Buttons::Ok, 0, this);
            // Without the template the program ends with status 1 and the command stops here.
            endProgram(1);
            return;
        }
        QList<InterviewRow> interview;
        bool anyTicked = false;
        for (const QTreeWidgetItem *row : rows()) {
            const bool ticked = row->checkState(ColPlanilha) == Qt::Checked;
            anyTicked = anyTicked || ticked;
            // Every row goes to the interview, ticked or not, in the list's displayed order.
            interview << InterviewRow{rowKind(row), row->text(ColExercicio), ticked};
        }
        if (!anyTicked) {
            showMessage(QStringLiteral("Nenhuma Planilha foi selecionada."), {}, Icon::Information, Buttons::Ok, 0, this);
            return;
        }
        switch (runTerminationInterview(interview, previousYear, *this)) {
        case InterviewOutcome::End:
            return;
        case InterviewOutcome::Restart:
            // The reload keeps each tick and brings in, ticked, any row written during the
            // interview. The next pass then checks again whether the reload was read.
            ProcessaSelecionados();
            continue;
        case InterviewOutcome::Deliver:
            gravar();
            return;
        }
    }
}

void frmEnviar1::gravar()
{
    Module1 &s = state();
    // Only the ticked rows' worksheet codes go into the selection, in display order.
    DeliverySelection selection{s.CodigoOrgaoAtual, s.NomeOrgaoAtual, {}};
    for (const QTreeWidgetItem *row : rows()) {
        if (row->checkState(ColPlanilha) == Qt::Checked)
            selection.worksheets << rowCode(row);
    }
    // A long command: while its progress window is up nothing ends it and no other window takes
    // input; the question and the closing message come when it is down.
    try {
        bool duplicates = false;
        // The check is skipped once duplicates have been accepted through setDuplicatesAccepted.
        if (!duplicatesAccepted()) {
            // This progress window is scoped to the block, so it is gone before the question below
            // is asked.
            BusyProgress busy(this, QStringLiteral("Verificando duplicidade de PIS/PASEP…"),
                              QStringLiteral("ProgressoEnvio"));
            BusyProgress::Watch watch(busy, s.db());
            duplicates = hasDuplicateDocuments(s.db(), selection.body, selection.worksheets);
        }
        if (duplicates) {
            if (showMessage(QStringLiteral("Existe duplicidade de PIS/PASEP nas Planilhas selecionadas. Deseja continuar "
                                           "mesmo assim?"),
                            QStringLiteral("AVISO - Duplicidade de PIS/PASEP"), Icon::Question, Buttons::YesNo, 0, this)
                != Answer::Yes)
                return;
            // The Yes is recorded, so later passes see duplicatesAccepted and skip the check.
            setDuplicatesAccepted(true);
        }
        // The second progress window takes the hint's text as its own.
        BusyProgress busy(this, m_aguarde->text(), QStringLiteral("ProgressoEnvio"));
        DeliveryHooks hooks;
        // The bar counts the steps done; the label names the one under way.
        hooks.step = [&busy](int step, int steps, const QString &name) {
            // For step 2 of 5, the bar is set to 2 out of 5 and the label names the step under
            // way.
            busy.setMaximum(steps);
            busy.setValue(step);
            busy.setStep(name);
        };
        // Each tick from the writer paints the progress window at once.
        hooks.tick = [&busy] { busy.paintNow(); };
        writeDeliveryFile(s.db(), selection, hooks);
    } catch (const CodedError &e) {
        // Any coded failure of the check or the write ends the command here; the scope guard in
        // CmdEnviar_Click hides the hint.
        showDeliveryFailure(e, this);
        return;
    }
    // Reached only after a successful write. The hint is hidden and the window repainted before
    // the closing message.
    m_aguarde->hide();
    repaint();
    showMessage(QStringLiteral("Encaminhar o arquivo abaixo ao VORDA.\n\nNome do arquivo: ")
                    + QString::fromUtf16(DeliveryFileName) + QStringLiteral("\nEstá gravado em: ")
                    + QDir::toNativeSeparators(ProgramFolder::root()),
                {}, Icon::Information, Buttons::Ok, 0, this);
}

// ---------------------------------------------------------------- the interview's requests

frmEnviar1::Declared frmEnviar1::declare(const QString &exercise, const QString &kind)
{
    Module1 &s = state();
    try {
        // No code means a worksheet of that kind and exercise is already recorded, one that the
        // list did not show.
        const std::optional<qint32> code = createEmptyDeclaration(s.db(), s.CodigoOrgaoAtual, kind, exercise);
        if (!code)
            return Declared::AlreadyRecorded;
        // The new worksheet becomes the current worksheet in the program state.
        s.CodigoPlanilhaAtual = *code;
        // The user sees what was written for them: the new row is current and in view.
        QTreeWidgetItem *row = addRow(*code, kind, exercise, QString::fromUtf16(DeclaracaoSemBaixa), QString(), true);
        m_list->setCurrentItem(row);
        m_list->scrollToItem(row);
        return Declared::Written;
    } catch (const DbError &e) {
        // Only database errors are caught here. Showing the failure before returning is what lets
        // Failed mean the failure has been reported.
        showFailure(e, this);
        return Declared::Failed;
    }
}

void frmEnviar1::openTerminationWindow(const QString &name)
{
    // The interview relies on this call returning only after the named window has closed.
    openWindow(name, this);
}

void registerDeliveryWindow()
{
    // The window lives on the stack for the whole of runModal and is destroyed when the registered
    // function returns.
    registerWindow(QStringLiteral("frmEnviar1"), [](QWidget *mainWindow) {
        frmEnviar1 window(mainWindow);
        window.runModal();
    });
}

}  // namespace velkor
