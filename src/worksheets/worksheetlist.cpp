/*
 * Reads the selected body's worksheets of one kind into a tree, with one row per worksheet, and
 * routes the F2 to F6 commands from the current or selected rows to the kind's header dialog, item
 * window, deletion and printing. Each row keeps its worksheet key in column 0, and every command
 * turns that key back into a code. After a command the list is filled again through m_readAgain,
 * which runs the fill or hands its DbError to a teller; both paths end in applyEnabling. Buttons
 * and the list carry a "hint" property, and the event filter copies it into the panel below the
 * list.
 */
#include "worksheetlist.h"

#include "common/failuretext.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "common/ui/busyprogress.h"
#include "common/ui/commandgate.h"
#include "shell/mainaccess.h"
#include "worksheets/worksheetheader.h"

#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QStyle>
#include <QTreeWidget>

namespace velkor {

using namespace worksheets;

namespace {

// Role under which column 0 of each row stores the key made by worksheetKey;
// codeFromKey(rowKey(row)) gives back the worksheet code.
constexpr int KeyRole = Qt::UserRole;

// Shown in the hint panel while the mouse is over the list.
const QString ListHint = QStringLiteral("Para selecionar mais de uma Planilha, use a tecla 'CONTROL' ou 'SHIFT'.");

}  // namespace

WorksheetList::WorksheetList(const WorksheetKind &kind, QWidget *parent)
    : VDialog(parent), m_kind(kind), m_report(this), m_readAgain(this)
{
    setObjectName(kind.listWindow);
    setWindowTitle(kind.listTitle);
    // buildLayout must run first because it creates m_list and m_notRead, and the read below uses
    // both.
    buildLayout();
    // Rows that could not be read are no body without worksheets: the list says so, and offers
    // nothing (not even a new worksheet) until they are read.
    m_notRead->read(m_list, QStringLiteral("Não foi possível ler as Planilhas."),
                    [this] { fill(m_kind.padExerciseOnLoad); },
                    [this](const DbError &e) { showDbFailure(e, this, QString()); });
    // When the first read failed, m_notRead->told() is true, so this leaves every command but
    // Voltar disabled.
    applyEnabling();
}

WorksheetList::~WorksheetList() = default;

void WorksheetList::buildLayout()
{
    setFont(windowFont());
    setFixedSize(tw(12000), tw(7800));
    setMouseTracking(true);

    m_frame = new QGroupBox(m_kind.frameCaption, this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    setTwipsGeometry(m_frame, 30, 30, 11955, 7725);

    m_list = new QTreeWidget(m_frame);
    m_list->setObjectName(QStringLiteral("LvwPlanilhas"));
    setTwipsGeometry(m_list, 60, 360, 11835, 6015);
    setReportView(m_list);
    QStringList captions;
    for (const ListColumn &c : m_kind.columns)
        captions << c.caption;
    m_list->setHeaderLabels(captions);
    QList<int> textColumns;
    // Widths come from the kind in twips; column 0, the exercise, is left out of the columns
    // handed to fitColumns.
    for (int i = 0; i < int(m_kind.columns.size()); ++i) {
        m_list->setColumnWidth(i, tw(m_kind.columns[size_t(i)].width));
        if (i > 0)
            textColumns << i;  // all but the exercise
    }
    fitColumns(m_list, textColumns);
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setStretchLastSection(false);
    // The clicked column goes to m_sort, and fill applies m_sort again after every read, so the
    // chosen order survives refills.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int c) { m_sort.click(m_list, c); });

    m_hint = new QLabel(m_frame);
    m_hint->setObjectName(QStringLiteral("Pnl1"));
    m_hint->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_hint->setAlignment(Qt::AlignCenter);
    setTwipsGeometry(m_hint, 120, 6450, m_kind.hintWidth, 315);

    struct ButtonDef {
        QAbstractButton **button;
        const char *name;
        QString caption;
        QStyle::StandardPixmap picture;
    };
    // defs, lefts and hints are parallel arrays read with the same index by the loop below, so all
    // three must list the six buttons in the same order.
    const ButtonDef defs[] = {
        {&m_incluir, "CmdIncluir", QStringLiteral("F2 - &Nova Planilha"), QStyle::SP_FileIcon},
        {&m_alterar, "CmdAlterar", QStringLiteral("F3 - &Alterar Planilha"), QStyle::SP_FileDialogDetailedView},
        {&m_excluir, "CmdExcluir", QStringLiteral("F4 - &Excluir Planilha"), QStyle::SP_TrashIcon},
        {&m_lancamentos, "CmdLancamentos", m_kind.openCaption, QStyle::SP_DialogOpenButton},
        {&m_imprimir, "CmdImprimir", QStringLiteral("F6 - I&mprimir Planilha..."), QStyle::SP_FileDialogContentsView},
        {&m_sair, "CmdSair", QStringLiteral("&Voltar"), QStyle::SP_ArrowBack},
    };
    // Left edges in twips, 1830 apart: 90 + 1830 = 1920, leaving 30 twips between buttons that are
    // 1800 wide.
    const int lefts[] = {90, 1920, 3750, 5580, 7410, 9240};
    const QString hints[] = {
        QStringLiteral("Criar nova Planilha."),
        QStringLiteral("Alterar dados da Planilha selecionada."),
        QStringLiteral("Excluir Planilha(s) selecionada(s)."),
        QStringLiteral("Abrir Planilha selecionada para incluir, alterar ou excluir lançamentos."),
        QStringLiteral("Imprimir Planilha(s) selecionada(s)."),
        m_kind.leaveHint,
    };
    // Tab order runs from the list through the buttons in array order; setTabOrderByName then
    // applies the kind's own order on top of it.
    QWidget *previous = m_list;
    for (int i = 0; i < 6; ++i) {
        auto *b = makePictureButton(style()->standardIcon(defs[i].picture), defs[i].caption, m_frame);
        b->setObjectName(QLatin1String(defs[i].name));
        setTwipsGeometry(b, lefts[i], 6840, 1800, 795);
        b->setProperty("hint", hints[i]);
        // The filter lets eventFilter show this button's hint when the mouse enters or moves over
        // it.
        b->installEventFilter(this);
        *defs[i].button = b;
        setTabOrder(previous, b);
        previous = b;
    }
    setTabOrderByName(this, m_kind.listTabOrder);
    m_list->setProperty("hint", ListHint);
    m_list->installEventFilter(this);
    m_hint->installEventFilter(this);
    m_notRead = new NotReadNote(m_frame, m_readAgain);
    // Whenever the note appears or is cleared, the enabling is worked out again.
    m_notRead->onChange([this] { applyEnabling(); });
    clearAutoDefaults(this);

    // Commands go to virtual methods, so a derived kind can take over any of them.
    connectCommand(m_incluir, this, [this] { novaPlanilha(); });
    connectCommand(m_alterar, this, [this] { alterarPlanilha(); });
    connectCommand(m_excluir, this, [this] { excluirPlanilhas(); });
    connectCommand(m_lancamentos, this, [this] { abrirPlanilha(); });
    connectCommand(m_imprimir, this, [this] { imprimirPlanilhas(); });
    connectCommand(m_sair, this, [this] { voltar(); });

    // The keys act only on enabled buttons, so when applyEnabling disables a button it also
    // silences its key.
    bindKey(Qt::Key_F2, m_incluir, KeyRule::WhenEnabled);
    bindKey(Qt::Key_F3, m_alterar, KeyRule::WhenEnabled);
    bindKey(Qt::Key_F4, m_excluir, KeyRule::WhenEnabled);
    bindKey(Qt::Key_F5, m_lancamentos, KeyRule::WhenEnabled);
    bindKey(Qt::Key_F6, m_imprimir, KeyRule::WhenEnabled);
    setEscapeButton(m_sair);
    setKeysIgnoreModifiers(true);
    m_list->setFocus();
}

// ---------------------------------------------------------------- rows

void WorksheetList::fill(bool padExercise, qint32 current)
{
    const QString body = state().CodigoOrgaoAtual;
    QStringList fields;
    for (const ListColumn &c : m_kind.columns)
        fields << c.field;
    // Read before anything is taken out: rows that cannot be read leave the list as it was.
    const ResultSet rows = listWorksheets(state().db(), body, m_kind.code, fields, m_kind.orderBy);
    m_list->clear();
    QList<QTreeWidgetItem *> items;
    for (const Record r : rows) {
        auto *item = new TextSortedRow;
        // The key is built from the body, the row's ModeloPlanilha and its CodigoPlanilha.
        item->setData(0, KeyRole, worksheetKey(body, r.text(u"ModeloPlanilha"), qint32(r.number(u"CodigoPlanilha"))));
        const QString exercise = r.text(m_kind.columns.front().field);
        // The constructor passes the kind's padExerciseOnLoad; every refill passes true.
        item->setText(0, padExercise ? formatExercise(exercise, m_kind.exerciseWidth) : exercise);
        for (int i = 1; i < int(m_kind.columns.size()); ++i)
            item->setText(i, r.text(m_kind.columns[size_t(i)].field));
        items << item;
    }
    m_list->addTopLevelItems(items);
    // A successful read takes the not-read note down, and its onChange callback then re-enables
    // the commands.
    m_notRead->clear();
    m_sort.apply(m_list);
    // The worksheet the user worked on stays current, so F3, F5 and F6 act on it again.
    QTreeWidgetItem *row = m_list->topLevelItem(0);
    for (int i = 0; current > 0 && i < m_list->topLevelItemCount(); ++i) {
        if (codeFromKey(rowKey(m_list->topLevelItem(i))) == current) {
            row = m_list->topLevelItem(i);
            break;
        }
    }
    if (row) {
        m_list->setCurrentItem(row);
        row->setSelected(true);
        m_list->scrollToItem(row);
    }
}

qint32 WorksheetList::workedOn(qint32 current) const
{
    // A current value of 0 or less is replaced by the current row's code when a row exists. For
    // example, workedOn(0) on a row with code 17 gives 17, workedOn(25) gives 25, and workedOn(0)
    // on an empty list gives 0.
    return current <= 0 && currentRow() ? codeFromKey(rowKey(currentRow())) : current;
}

void WorksheetList::refill(qint32 current)
{
    fill(true, workedOn(current));
    applyEnabling();
}

void WorksheetList::applyEnabling()
{
    m_list->viewport()->update();
    // "read" means the rows were read at least once. Row commands also need at least one row,
    // while F2 needs only the read.
    const bool read = !m_notRead->told();
    const bool rows = read && m_list->topLevelItemCount() > 0;
    for (QAbstractButton *b : {m_alterar, m_excluir, m_lancamentos, m_imprimir})
        b->setEnabled(rows);
    m_incluir->setEnabled(read);
}

QTreeWidgetItem *WorksheetList::currentRow() const
{
    return m_list->currentItem();
}

QString WorksheetList::rowKey(const QTreeWidgetItem *row) const
{
    // A null row gives an empty key.
    return row ? row->data(0, KeyRole).toString() : QString();
}

// The first kind column whose field matches, ignoring case, gives the cell; a column the list does
// not show gives "". row must not be null.
QString WorksheetList::cell(const QTreeWidgetItem *row, const QString &column) const
{
    for (int i = 0; i < int(m_kind.columns.size()); ++i) {
        if (m_kind.columns[size_t(i)].field.compare(column, Qt::CaseInsensitive) == 0)
            return row->text(i);
    }
    return {};
}

// Each value goes to every column whose field matches it, ignoring case, and values naming no
// listed column are ignored. Column 0 is always padded to exerciseWidth, as a refill does.
void WorksheetList::rewriteRow(QTreeWidgetItem *row, const QList<ColumnValue> &values)
{
    for (int i = 0; i < int(m_kind.columns.size()); ++i) {
        const QString &field = m_kind.columns[size_t(i)].field;
        for (const ColumnValue &v : values) {
            if (field.compare(v.column, Qt::CaseInsensitive) != 0)
                continue;
            const QString text = v.value.toString();
            row->setText(i, i == 0 ? formatExercise(text, m_kind.exerciseWidth) : text);
        }
    }
}

// Rows come in display order, that is the current sort, not the order in which they were selected.
QList<QTreeWidgetItem *> WorksheetList::selectedRowsInOrder() const
{
    QList<QTreeWidgetItem *> rows;
    const int count = m_list->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        if (m_list->topLevelItem(i)->isSelected())
            rows << m_list->topLevelItem(i);
    }
    return rows;
}

// ---------------------------------------------------------------- routes

int WorksheetList::runHeader(const QString &operacao, qint32 *inserted)
{
    // Operacao goes into shared state before the header is built, because the header's run loads
    // by it; the list stays hidden while the header is open.
    state().Operacao = operacao;
    hide();
    int result = QDialog::Rejected;
    {
        // A kind's makeHeader factory can supply a derived header; without one, the base header is
        // used.
        std::unique_ptr<WorksheetHeader> header = m_kind.makeHeader
                                                      ? m_kind.makeHeader(m_kind, *this)
                                                      : std::make_unique<WorksheetHeader>(m_kind, *this);
        result = header->run();
        // The inserted code is read inside this scope, before the header is destroyed.
        if (inserted)
            *inserted = header->insertedWorksheet();
    }
    // The header shows the list again as it closes; whatever ended it, the list stays usable.
    if (!isVisible())
        show();
    return result;
}

void WorksheetList::refillShowingFailure(qint32 current)
{
    // The row worked on is taken now, for the read again at a later activation.
    refillShowingFailure(workedOn(current), [this](const DbError &e) { showDbFailure(e, this, QString()); });
}

void WorksheetList::refillShowingFailure(qint32 current, const std::function<void(const DbError &)> &tell)
{
    // The first lambda runs the fill; the second receives the DbError if the fill throws one. Both
    // end in applyEnabling.
    m_readAgain.run(
        [this, current] {
            fill(true, current);
            applyEnabling();
        },
        [this, &tell](const DbError &e) {
            tell(e);
            applyEnabling();
        });
}

void WorksheetList::novaPlanilha()
{
    // The new worksheet becomes the current row (unless the item window deleted it).
    qint32 inserted = 0;
    // The header's result is not used. With nothing inserted, inserted stays 0 and the refill
    // keeps the current row.
    runHeader(QStringLiteral("I"), &inserted);
    refillShowingFailure(inserted);
}

void WorksheetList::alterarPlanilha()
{
    if (!currentRow())
        return;
    // A worksheet that could not be loaded (deleted meanwhile) leaves the list on refill.
    if (runHeader(QStringLiteral("A")) == WorksheetHeader::NotLoaded)
        refillShowingFailure();
}

void WorksheetList::abrirPlanilha()
{
    QTreeWidgetItem *row = currentRow();
    if (!row)
        return;
    // Operacao "L" and the worksheet code go into shared state before openItems runs. Without an
    // openItems callback, only the refill happens.
    state().Operacao = QStringLiteral("L");
    state().CodigoPlanilhaAtual = codeFromKey(rowKey(row));
    if (m_kind.openItems)
        m_kind.openItems(this);
    refillShowingFailure();
}

void WorksheetList::excluirPlanilhas()
{
    // The rows selected when the command was given: the activation that follows the question
    // selects the current row again, which may not have been selected.
    const QList<QTreeWidgetItem *> selected = selectedRowsInOrder();
    if (showMessage(QStringLiteral("Essa planilha será excluída. Confirma ?"), QStringLiteral("Atenção"),
                    Icon::Question, Buttons::OkCancel, 1, this)
        != Answer::Ok)
        return;
    auto tell = [this](const DbError &e) {
        showMessage(m_kind.deleteFailure + workingFailureCause(e), {}, Icon::None, Buttons::Ok, 0, this);
    };
    // Counts the worksheets deleted so far. Because selected keeps its order, the first `deleted`
    // entries are exactly the deleted ones. For example, with 3 selected and a failure on the
    // second, deleted is 1 and only selected[0] is removed.
    int deleted = 0;
    try {
        // Each worksheet goes whole or not at all; the first failure ends the command.
        for (QTreeWidgetItem *row : selected) {
            deleteWorksheet(state().db(), state().CodigoOrgaoAtual, codeFromKey(rowKey(row)), m_kind.deletesAmendmentDates);
            ++deleted;
        }
    } catch (const DbError &e) {
        tell(e);
        // One failure, one message: the list is not read again (under a lock that would fail
        // too); the rows of the worksheets deleted before the failure are taken out of it.
        for (int i = 0; i < deleted; ++i)
            delete selected.at(i);
        applyEnabling();
        return;
    }
    // Filled again with the first row current and selected, also when nothing was selected. A
    // list that cannot be read again loses the rows of the worksheets deleted and keeps the rest.
    refillShowingFailure(FirstRow, [this, &selected, &tell](const DbError &e) {
        qDeleteAll(selected);
        if (QTreeWidgetItem *first = m_list->topLevelItem(0)) {
            m_list->setCurrentItem(first);
            first->setSelected(true);
        }
        applyEnabling();
        tell(e);
    });
}

void WorksheetList::imprimirPlanilhas()
{
    // A kind's chooseTemplate callback, when set, picks the template instead of the fixed
    // reportTemplate.
    const QString templateName = m_kind.chooseTemplate ? m_kind.chooseTemplate() : m_kind.reportTemplate;
    // The existence check runs only for kinds that mark the template as optional.
    if (m_kind.reportTemplateOptional && !ProgramFolder::exists(templateName)) {
        showMessage(QStringLiteral("O modelo de relatório \"") + templateName
                        + QStringLiteral("\" não foi encontrado na pasta do programa. "
                                         "Não é possível imprimir esta Planilha."),
                    QStringLiteral("Atenção"), Icon::Exclamation, Buttons::Ok, 0, this);
        return;
    }
    try {
        m_report.ArquivoDados = ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName));
        m_report.ArquivoRelatorio = ProgramFolder::path(templateName);
        m_report.setCampoOrdenacao(0, reportSortField(mainwindow::ordemAlfabetica(), m_kind.sortFieldUnmarked));
        m_report.TituloJanela = m_kind.previewTitle;
        const QString body = state().CodigoOrgaoAtual;
        const QList<QTreeWidgetItem *> selected = selectedRowsInOrder();
        // With 0 or 1 rows selected, the current row is printed with Destino 0, even when it is
        // not selected. With two or more, each selected row is printed in list order with Destino
        // 1.
        if (selected.size() < 2) {
            QTreeWidgetItem *row = currentRow();
            if (!row)
                return;
            m_report.Destino = 0;
            m_report.FormulaSelecao = reportSelectionFormula(body, codeFromKey(rowKey(row)));
            m_report.ExecutaRelatorio();
        } else {
            // One long command: nothing else starts between two of its printer jobs.
            BusyProgress busy(this, QStringLiteral("Imprimindo as Planilhas selecionadas…"));
            int printed = 0;
            for (QTreeWidgetItem *row : selected) {
                // For three selected rows the steps read "1 de 3", "2 de 3" and "3 de 3".
                busy.setStep(QStringLiteral("Imprimindo a Planilha %1 de %2…").arg(++printed).arg(selected.size()));
                m_report.Destino = 1;
                m_report.FormulaSelecao = reportSelectionFormula(body, codeFromKey(rowKey(row)));
                m_report.ExecutaRelatorio();
            }
        }
    } catch (const ReportError &e) {
        // An empty printFailure shows the report error's code and description, for example "<code>
        // - <description>".
        const QString text = m_kind.printFailure.isEmpty()
                                 ? QString::number(e.code()) + QStringLiteral(" - ") + e.description()
                                 : m_kind.printFailure;
        showMessage(text, {}, Icon::None, Buttons::Ok, 0, this);
    }
}

void WorksheetList::voltar()
{
    // Only kinds with leaveWritesStatusBar write the body's name to the status bar.
    if (m_kind.leaveWritesStatusBar)
        mainwindow::setStatusText(state().NomeOrgaoAtual);
    done(QDialog::Accepted);
}

void WorksheetList::closeBox()
{
    // The close box takes the same path as Voltar, including any override of voltar.
    m_sair->click();
}

// ---------------------------------------------------------------- activation and hints

bool WorksheetList::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate) {
        // Activation recomputes the enabling and selects the current row again, so that
        // selectedRowsInOrder includes the row the list shows.
        applyEnabling();
        // The current row is selected again, so a deletion acts on the row the list shows.
        if (QTreeWidgetItem *row = currentRow())
            row->setSelected(true);
    }
    return VDialog::event(e);
}

void WorksheetList::setHint(const QString &text)
{
    m_hint->setText(text);
}

bool WorksheetList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        // Over the hint panel itself, the text is cleared only when the kind asks for it. Any
        // other watched widget shows its "hint" property, and a widget without one leaves the text
        // unchanged.
        if (watched == m_hint) {
            if (m_kind.hintClearedOverPanel)
                setHint(QString());
        } else {
            const QVariant hint = watched->property("hint");
            if (hint.isValid())
                setHint(hint.toString());
        }
    }
    return VDialog::eventFilter(watched, event);
}

void WorksheetList::mouseMoveEvent(QMouseEvent *e)
{
    // Only the window's own background, outside the frame, empties the hint line.
    if (!childAt(e->position().toPoint()))
        setHint(QString());
    VDialog::mouseMoveEvent(e);
}

}  // namespace velkor
