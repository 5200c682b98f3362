/*
 * Lists PIS/PASEP numbers found on more than one item and prints them. The constructor builds the
 * widgets, then Form_Load reads the rows through a NotReadNote, which calls listRows when the read
 * succeeds and reports a DbError otherwise. listRows keeps the rows in m_rows, gives their texts
 * to the model and turns Imprimir on only when rows exist. Printing sends the same m_rows to a
 * page sink under a progress window.
 */
#include "FrmPendencias.h"

#include "common/services.h"
#include "common/state.h"
#include "common/ui/commandgate.h"
#include "delivery/lineprinter.h"
#include "delivery/textrowsmodel.h"
#include "worksheets/kinddescriptor.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>

namespace velkor {
namespace {

// One list column: its header, its width in twips for makeReportList, and how its cells align.
struct PendingColumn {
    const char16_t *head;
    int width;  // twips
    Qt::Alignment alignment = Qt::AlignLeft;
};
// Sized by duplicates::ColumnCount. listRows copies each row's cells in order, so this order has
// to match the order of the cells in duplicates::Row.
const PendingColumn PendingColumns[duplicates::ColumnCount] = {
    {u"Documento", 1300},
    {u"Orgão", 4500},
    {u"Nome", 4000},
    {u"Planilha", 2500},
    {u"Exercício", 1100, Qt::AlignHCenter},
    {u"Cargo/Função", 4000},
    {u" Nº Concurso/Seleção", 3500},
};

}  // namespace

FrmPendencias::FrmPendencias(QWidget *parent) : VDialog(parent)
{
    setObjectName(QStringLiteral("FrmPendencias"));
    setWindowTitle(QStringLiteral("Duplicidades de PIS/PASEP"));
    buildLayout();
    Form_Load();
}

FrmPendencias::~FrmPendencias() = default;

void FrmPendencias::buildLayout()
{
    setFont(windowFont());
    setFixedSize(tw(12000), tw(6600));

    m_frame = new QGroupBox(QStringLiteral("Duplicidades de PIS/PASEP"), this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    setTwipsGeometry(m_frame, 120, 60, 11760, 5700);

    QList<TextRowsModel::Head> heads;
    for (const PendingColumn &c : PendingColumns)
        heads.append({QString::fromUtf16(c.head), c.alignment});
    m_model = new TextRowsModel(heads, this);

    QList<int> widths;
    for (const PendingColumn &c : PendingColumns)
        widths << c.width;
    m_list = makeReportList(m_frame, QStringLiteral("lvwPendencias"), m_model, widths);
    setTwipsGeometry(m_list, 120, 300, 11520, 5280);
    // Rows stay in the order they were added: a click on a head does nothing.
    m_list->header()->setSectionsClickable(false);

    m_imprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    m_imprimir->setObjectName(QStringLiteral("CmdImprimir"));
    m_imprimir->setToolTip(QStringLiteral("Imprimir as informações que estão sendo recebidas para conferência."));
    setTwipsGeometry(m_imprimir, 120, 5880, 1500, 495);
    m_fechar = new QPushButton(QStringLiteral("&Voltar"), this);
    m_fechar->setObjectName(QStringLiteral("CmdFechar"));
    m_fechar->setToolTip(QStringLiteral("Sair desse módulo"));
    setTwipsGeometry(m_fechar, 1740, 5880, 1500, 495);
    clearAutoDefaults(this);
    m_imprimir->setDefault(true);
    // Off until listRows finds at least one row.
    m_imprimir->setEnabled(false);
    setTabOrder(m_imprimir, m_fechar);
    setEscapeButton(m_fechar);

    // The note stands inside the frame when the read fails, and m_readAgain retries the read on
    // later activations.
    m_notRead = new NotReadNote(m_frame, m_readAgain);
    connectCommand(m_imprimir, this, [this] { CmdImprimir_Click(); });
    connectCommand(m_fechar, this, [this] { done(QDialog::Rejected); });
}

void FrmPendencias::Form_Load()
{
    // A list another program kept from being read is no list without duplicates: it says so in
    // its place, where the focus is, and Imprimir stays off until a read at one of the window's
    // next activations (or F5) succeeds.
    m_notRead->read(m_list, QStringLiteral("Não foi possível ler os PIS/PASEP dos lançamentos."),
                    [this] { listRows(); },
                    [this](const DbError &e) {
                        // Focus goes to the list, where the note stands, before the failure
                        // message.
                        m_list->setFocus();
                        showDbFailure(e, this);
                    });
}

void FrmPendencias::listRows()
{
    // The rows are kept, so printing sends exactly the rows on screen.
    m_rows = duplicates::find(state().db());
    std::vector<QStringList> texts;
    texts.reserve(m_rows.size());
    for (const duplicates::Row &r : m_rows)
        texts.push_back(QStringList(r.cells.begin(), r.cells.end()));
    m_model->setRows(std::move(texts));
    // An empty result leaves Imprimir off, so printing never starts with nothing to print.
    m_imprimir->setEnabled(!m_rows.empty());
}

void FrmPendencias::CmdImprimir_Click()
{
    // A PrintFailure raised by the sink or by printing shows one generic message and skips the
    // success message.
    try {
        auto sink = makePageSink();
        printWithProgress(this, [&](const PrintProgress &progress) {
            duplicates::print(*sink, m_rows, today(), progress);
        });
    } catch (const PrintFailure &) {
        showMessage(QStringLiteral("Problema(s) com a impressora."), QString(), Icon::None, Buttons::Ok, 0, this);
        return;
    }
    showMessage(QStringLiteral("O documento foi enviado à impressora"), QString(), Icon::None, Buttons::Ok, 0, this);
}

void openDuplicateReport(QWidget *mainWindow)
{
    // The window lives on the stack; runModal returns when it closes and the window is then
    // destroyed.
    FrmPendencias window(mainWindow);
    window.runModal();
}

}  // namespace velkor
