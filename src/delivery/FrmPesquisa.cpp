/*
 * A non-modal search window with only one instance, reused by open. A selector chooses the
 * parameter; each choice shows one frame with its field, and mode() reads the search mode back
 * from whichever frame is visible. cmdPesquisa_Click runs search::find and keeps the rows in
 * m_rows in the order the search returns them. The model holds their texts, and the TextOrder
 * proxy sorts only what is displayed. Printing maps each displayed row back to m_rows through the
 * proxy. When the choice lists cannot be read, a NotReadNote covers the result list and
 * applyEnabling turns off what needs those lists.
 */
#include "FrmPesquisa.h"

#include "common/collation.h"
#include "common/kinds.h"
#include "common/services.h"
#include "common/state.h"
#include "common/ui/commandgate.h"
#include "common/ui/formkit.h"
#include "delivery/lineprinter.h"
#include "delivery/textrowsmodel.h"
#include "worksheets/kinddescriptor.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QSortFilterProxyModel>
#include <QTreeView>

#include <algorithm>

namespace velkor {
namespace {

// The leading space belongs to the message as shown.
const QString NoResult = QStringLiteral(" Nenhuma informação encontrada com esse parâmetro");

struct ColumnDef {
    const char16_t *head;
    int width;  // twips
};
// Indexed by the search:: column constants (search::Documento and others) and filled from
// search::Row cells in order, so all three must agree.
const ColumnDef Columns[search::ColumnCount] = {
    {u"Planilha", 2500},           {u"Exercício", 1100},         {u"Nº Concurso/Seleção", 3500},
    {u"Nome", 4000},               {u"Documento", 1000},         {u"Cargo e Função", 4000},
    {u"Inicio da Validade", 1500}, {u"Final da Validade", 1500}, {u"Processo Interno", 2000},
    {u"Departamento", 2000},
};

// Rows sort by the text of the sort column as a reader orders it, case ignored; rows of equal
// text keep their order.
class TextOrder final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // comparePtBr returns a negative value when a sorts before b; its result decides both
    // ascending and descending order.
    bool lessThan(const QModelIndex &a, const QModelIndex &b) const override
    {
        return comparePtBr(a.data().toString(), b.data().toString()) < 0;
    }
};

// The pointer is the hourglass while a search runs, back to normal on every way out.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { release(); }
    // m_on makes release run once: override cursors stack, so a second restore would remove a
    // cursor set by someone else. A message box can therefore release early and the destructor
    // adds nothing.
    void release()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on = true;
};

// A function-local QPointer: it becomes null when the window deletes itself on close, so the next
// open builds a fresh window.
QPointer<FrmPesquisa> &openWindow()
{
    static QPointer<FrmPesquisa> w;
    return w;
}

QGroupBox *parameterFrame(QWidget *parent, const char *name, const QString &caption)
{
    auto *f = new QGroupBox(caption, parent);
    f->setObjectName(QLatin1String(name));
    // All four parameter frames share this one rectangle; cboPesquisa_Click shows at most one of
    // them at a time.
    setTwipsGeometry(f, 3240, 240, 5280, 1080);
    return f;
}

QComboBox *choiceList(QGroupBox *frame, const char *name)
{
    auto *c = new QComboBox(frame);
    c->setObjectName(QLatin1String(name));
    c->setEditable(false);
    setTwipsGeometry(c, 150, 480, 4980, 315);
    return c;
}

void fill(QComboBox *box, const QList<search::Choice> &choices)
{
    box->clear();
    for (const search::Choice &c : choices)
        box->addItem(c.text, c.value);
    // With no choices the index is -1, so currentData is invalid and the search value is empty.
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

}  // namespace

// Qt::Window makes it a top-level window despite its parent; WA_DeleteOnClose frees it when
// closed.
FrmPesquisa::FrmPesquisa(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmPesquisa"));
    setWindowTitle(QStringLiteral("Pesquisa"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildLayout();
    Form_Load();
}

FrmPesquisa::~FrmPesquisa() = default;

FrmPesquisa *FrmPesquisa::open(QWidget *mainWindow)
{
    QPointer<FrmPesquisa> &w = openWindow();
    // Only the first call, or a call after the window was closed, creates a window; later calls
    // bring the open one forward.
    if (!w)
        w = new FrmPesquisa(mainWindow);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void FrmPesquisa::buildLayout()
{
    setFont(windowFont());
    // The window may be resized and maximised; the result list grows with it.
    setMinimumSize(tw(12000), tw(7950));
    resize(tw(12000), tw(7950));

    m_geral = new QGroupBox(QStringLiteral("Selecione o parâmetro para a Pesquisa"), this);
    m_geral->setObjectName(QStringLiteral("FraGeral"));
    setTwipsGeometry(m_geral, 120, 60, 11760, 1500);

    auto *ss = new QFrame(m_geral);
    ss->setObjectName(QStringLiteral("SSFrame2"));
    ss->setFrameStyle(QFrame::Panel | QFrame::Raised);
    setTwipsGeometry(ss, 120, 360, 2940, 900);
    m_pesquisa = new QComboBox(ss);
    m_pesquisa->setObjectName(QStringLiteral("cboPesquisa"));
    m_pesquisa->setEditable(true);
    m_pesquisa->setInsertPolicy(QComboBox::NoInsert);
    // The entries' positions are the indexes that cboPesquisa_Click switches on: 1 Exercício, 2
    // Cargo, 3 PIS/PASEP, 4 Planilha, and 0 shows no frame.
    m_pesquisa->addItems({QString::fromUtf16(search::Nenhum), QStringLiteral("EXERCÍCIO"), QStringLiteral("CARGO"),
                          QStringLiteral("PIS/PASEP"), QStringLiteral("PLANILHA")});
    // Text typed into the box chooses nothing: no completion, and Enter and leaving the box do
    // not look the text up among the entries.
    m_pesquisa->setCompleter(nullptr);
    // Removes the combo's own handling of Enter and of leaving the line edit, which would match
    // the typed text against the entries.
    QObject::disconnect(m_pesquisa->lineEdit(), &QLineEdit::returnPressed, m_pesquisa, nullptr);
    QObject::disconnect(m_pesquisa->lineEdit(), &QLineEdit::editingFinished, m_pesquisa, nullptr);
    // Both the combo and its line edit are filtered, so Enter is swallowed and a focus-out
    // restores the chosen entry wherever the key or focus lands.
    m_pesquisa->installEventFilter(this);
    m_pesquisa->lineEdit()->installEventFilter(this);
    // The box the parameter is typed into is read by the frame's caption (the combo itself reads
    // as its entry).
    m_pesquisa->lineEdit()->setAccessibleName(captionAsName(m_geral->title()));
    setTwipsGeometry(m_pesquisa, 120, 300, 2700, 315);

    m_fraExercicio = parameterFrame(m_geral, "FraExercicio", QStringLiteral("Favor informar o Exercício"));
    m_exercicio = choiceList(m_fraExercicio, "cboExercicio");
    m_fraCargo = parameterFrame(m_geral, "fraCargo", QStringLiteral("Favor informar o Cargo"));
    m_cargo = choiceList(m_fraCargo, "cbocargo");
    m_fraPlanilha = parameterFrame(m_geral, "fraPlanilha", QStringLiteral("Favor informar a Planilha"));
    m_modelo = choiceList(m_fraPlanilha, "cbomodelo");
    m_modelo->addItems(search::kindChoices());
    // No planilha is preselected.
    m_modelo->setCurrentIndex(-1);
    m_fraDocumento = parameterFrame(m_geral, "FRADOcumento", QStringLiteral("Favor informar o PIS/PASEP"));
    m_documento = new QLineEdit(m_fraDocumento);
    m_documento->setObjectName(QStringLiteral("TxtDocumento"));
    m_documento->setMaxLength(60);
    setTwipsGeometry(m_documento, 150, 480, 4980, 315);

    struct ButtonDef {
        QPushButton **button;
        const char *name;
        QString caption;
        int left;
    };
    // The buttons sit 990 twips apart (8700, 9690, 10680): each button's 930 twips plus a 60-twip
    // gap.
    const ButtonDef buttons[] = {
        {&m_pesquisar, "cmdPesquisa", QStringLiteral("Pesquisar"), 8700},
        {&m_imprimir, "CmdImprimir", QStringLiteral("Imprimir"), 9690},
        {&m_sair, "sscsair", QStringLiteral("Sair"), 10680},
    };
    for (const ButtonDef &b : buttons) {
        *b.button = new QPushButton(b.caption, m_geral);
        (*b.button)->setObjectName(QLatin1String(b.name));
        setTwipsGeometry(*b.button, b.left, 480, 930, 495);
    }
    clearAutoDefaults(this);

    m_model = new TextRowsModel(
        [] {
            QList<TextRowsModel::Head> heads;
            for (const ColumnDef &c : Columns)
                heads.append({QString::fromUtf16(c.head)});
            return heads;
        }(),
        this);
    m_sorted = new TextOrder(this);
    m_sorted->setSourceModel(m_model);
    // With a sort column set, replacing the model's rows re-sorts them at once.
    m_sorted->setDynamicSortFilter(true);

    // Empty widths here; resetColumns sets every width just below.
    m_list = makeReportList(this, QStringLiteral("lvwPesquisa"), m_sorted, {});
    setTwipsGeometry(m_list, 120, 1680, 11760, 6120);
    QHeaderView *head = m_list->header();
    head->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    head->setSectionsClickable(true);
    // The rows stand in the order the search gives them until a header is clicked.
    head->setSortIndicatorShown(false);
    // Sorting is driven by sortBy rather than by the view's built-in sorting, so the first order
    // is the search's own.
    connect(head, &QHeaderView::sectionClicked, this, &FrmPesquisa::sortBy);
    resetColumns();
    // Room the window gains goes to the columns whose texts are cut (names, posts), not to
    // columns that stand empty for the rows shown.
    fitColumns(m_list, {search::Planilha, search::Concurso, search::Nome, search::Cargo, search::Processo,
                        search::Departamento});

    setTabOrder(m_pesquisa, m_exercicio);
    setTabOrder(m_exercicio, m_cargo);
    setTabOrder(m_cargo, m_modelo);
    setTabOrder(m_modelo, m_documento);
    setTabOrder(m_documento, m_pesquisar);
    setTabOrder(m_pesquisar, m_imprimir);
    setTabOrder(m_imprimir, m_sair);
    setTabOrder(m_sair, m_list);

    m_notRead = new NotReadNote(this, m_readAgain);
    // Enabling is recomputed whenever the note appears or goes away.
    m_notRead->onChange([this] { applyEnabling(); });

    connect(m_pesquisa, &QComboBox::activated, this,
            [this](int index) { runAsCommand(this, [this, index] { cboPesquisa_Click(index); }); });
    connectCommand(m_pesquisar, this, [this] { cmdPesquisa_Click(); });
    connectCommand(m_imprimir, this, [this] { CmdImprimir_Click(); });
    connectCommand(m_sair, this, [this] { close(); });
    // These fields are filtered so that Enter in them starts a search.
    for (QWidget *w : std::initializer_list<QWidget *>{m_exercicio, m_cargo, m_modelo, m_documento})
        w->installEventFilter(this);
}

void FrmPesquisa::Form_Load()
{
    // Starts at the first entry, which shows no frame, so mode() is None.
    m_pesquisa->setCurrentIndex(0);
    cboPesquisa_Click(0);
    // The list stays hidden until the first search.
    m_list->hide();
    // Lists another program kept from being read are no file without worksheets: the window says
    // so where the results go, and they stay off until a read at one of the window's next
    // activations (or F5) succeeds.
    m_notRead->read(m_list, QStringLiteral("Não foi possível ler os Exercícios e os Cargos para a Pesquisa."),
                    [this] { fillChoices(); },
                    [this](const DbError &e) {
                        showMessage(QStringLiteral("Falha ") + e.description(), QString(), Icon::None, Buttons::Ok, 0,
                                    this);
                    },
                    m_pesquisa);
    m_pesquisa->setFocus();
}

void FrmPesquisa::applyEnabling()
{
    // told() is true while the note is up, which means the choice lists could not be read.
    const bool read = !m_notRead->told();
    m_cargo->setEnabled(read);
    m_exercicio->setEnabled(read);
    const search::Mode m = mode();
    // Only Exercise and Post searches need the unread lists. For example, in Post mode after a
    // failed read the button is off, while Document mode still searches.
    m_pesquisar->setEnabled(read || (m != search::Mode::Exercise && m != search::Mode::Post));
}

void FrmPesquisa::fillChoices()
{
    Database &db = state().db();
    const QList<search::Choice> posts = search::postChoices(db);
    const QList<search::Choice> exercises = search::exerciseChoices(db);
    fill(m_cargo, posts);
    fill(m_exercicio, exercises);
}

void FrmPesquisa::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Centres the window only on its first show; when open shows it again it stays where the user
    // left it.
    if (m_centred)
        return;
    m_centred = true;
    if (const QScreen *s = screen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    m_pesquisa->setFocus();
}

search::Mode FrmPesquisa::mode() const
{
    // The visible frame is the window's record of the parameter.
    if (!m_fraDocumento->isHidden())
        return search::Mode::Document;
    if (!m_fraExercicio->isHidden())
        return search::Mode::Exercise;
    if (!m_fraCargo->isHidden())
        return search::Mode::Post;
    if (!m_fraPlanilha->isHidden())
        return search::Mode::Kind;
    return search::Mode::None;
}

void FrmPesquisa::cboPesquisa_Click(int index)
{
    for (QGroupBox *f : {m_fraExercicio, m_fraCargo, m_fraDocumento, m_fraPlanilha})
        f->hide();
    // Old results go with the parameter, and m_rows and the model are cleared together, so
    // printing never maps a row past m_rows.
    m_rows.clear();
    m_model->clear();
    QGroupBox *frame = nullptr;
    QWidget *field = nullptr;
    switch (index) {
    case 1: frame = m_fraExercicio; field = m_exercicio; break;
    case 2: frame = m_fraCargo; field = m_cargo; break;
    case 3: frame = m_fraDocumento; field = m_documento; break;
    case 4: frame = m_fraPlanilha; field = m_modelo; break;
    default: break;
    }
    if (frame) {
        frame->show();
        field->setFocus();
    }
    // Runs last, because the enabling depends on the new mode.
    applyEnabling();
}

void FrmPesquisa::resetColumns()
{
    for (int c = 0; c < search::ColumnCount; ++c)
        m_list->setColumnWidth(c, tw(Columns[c].width));
    // An eleven-digit PIS/PASEP number whole in the list's font, beside the cell's margins.
    const int margin = m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1;
    // For example, 11 zeros 77 px wide and a margin of 3 give 77 + 6 + 4 = 87 px. The column gets
    // the larger of this and 1000 twips.
    const int digits = m_list->fontMetrics().horizontalAdvance(QString(11, u'0')) + 2 * margin + 4;
    m_list->setColumnWidth(search::Documento, std::max(tw(Columns[search::Documento].width), digits));
}

void FrmPesquisa::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The list keeps its place and margins and takes the rest of the window.
    const int left = tw(120);
    const int top = tw(1680);
    // Say tw gives 8, 112 and 10 px: a 1000×600 window then gives a list 984 wide and 478 high.
    m_list->setGeometry(left, top, width() - 2 * left, height() - top - tw(150));
    // The note covers exactly the list's area, so it follows every resize.
    if (m_notRead->told())
        m_notRead->setGeometry(m_list->geometry());
}

void FrmPesquisa::cmdPesquisa_Click()
{
    m_list->show();
    // Every search restores the column widths the user may have dragged.
    resetColumns();
    BusyCursor busy;
    const search::Mode m = mode();
    QString value;
    switch (m) {
    case search::Mode::Exercise: value = m_exercicio->currentData().toString(); break;
    case search::Mode::Post: value = m_cargo->currentData().toString(); break;
    case search::Mode::Kind: value = ConverteModelo(m_modelo->currentText()); break;
    case search::Mode::Document: value = m_documento->text(); break;
    // In None mode the search runs with an empty value.
    case search::Mode::None: break;
    }
    try {
        std::vector<search::Row> rows = search::find(state().db(), m, value);
        std::vector<QStringList> texts;
        texts.reserve(rows.size());
        for (const search::Row &r : rows)
            texts.push_back(QStringList(r.cells.begin(), r.cells.end()));
        // m_rows is replaced only after find succeeds; on a DbError the previous results and rows
        // stay as they were.
        m_rows = std::move(rows);
        m_model->setRows(std::move(texts));
        // The file read: the choices that could not be read are read too, the note gone.
        m_readAgain.readNow();
    } catch (const DbError &e) {
        // The pointer is made normal before the message box waits for the user.
        busy.release();
        showMessage(QStringLiteral("Falha ") + e.description(), QString(), Icon::None, Buttons::Ok, 0, this);
        return;
    }
    if (m_rows.empty()) {
        busy.release();
        showMessage(NoResult, QString(), Icon::Exclamation, Buttons::Ok, 0, this);
        // Focus returns to the number so it can be retyped.
        if (m == search::Mode::Document)
            m_documento->setFocus();
    }
}

void FrmPesquisa::sortBy(int column)
{
    // A second click on the same column reverses the order, and a new column starts ascending:
    // Nome, Nome gives descending by name.
    if (column == m_sortColumn) {
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        m_sortColumn = column;
        m_sortOrder = Qt::AscendingOrder;
    }
    m_list->header()->setSortIndicatorShown(true);
    m_list->header()->setSortIndicator(m_sortColumn, m_sortOrder);
    m_sorted->sort(m_sortColumn, m_sortOrder);
}

// The parameter as the user sees it. For Exercício and Cargo this is the entry's text, not the
// data value the search used.
QString FrmPesquisa::shownParameter() const
{
    switch (mode()) {
    case search::Mode::Document: return m_documento->text();
    case search::Mode::Exercise: return m_exercicio->currentText();
    case search::Mode::Post: return m_cargo->currentText();
    case search::Mode::Kind: return m_modelo->currentText();
    case search::Mode::None: break;
    }
    return {};
}

void FrmPesquisa::CmdImprimir_Click()
{
    // What the list shows, in its present order.
    std::vector<search::Row> rows;
    // Builds the rows in displayed order. mapToSource gives each row's model row, and model rows
    // line up with m_rows because both come from the same vector in the same order.
    rows.reserve(size_t(m_sorted->rowCount()));
    for (int r = 0; r < m_sorted->rowCount(); ++r)
        rows.push_back(m_rows[size_t(m_sorted->mapToSource(m_sorted->index(r, 0)).row())]);
    try {
        auto sink = makePageSink();
        printWithProgress(this, [&](const PrintProgress &progress) {
            search::print(*sink, mode(), shownParameter(), rows, today(), progress);
        });
    } catch (const PrintFailure &) {
        showMessage(QStringLiteral("Problema(s) com a impressora."), QString(), Icon::None, Buttons::Ok, 0, this);
        return;
    }
    showMessage(QStringLiteral("Impressão OK"), QString(), Icon::None, Buttons::Ok, 0, this);
}

bool FrmPesquisa::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pesquisa || watched == m_pesquisa->lineEdit()) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Enter in the selector is consumed, so it neither matches the typed text nor triggers
            // a search.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        } else if (event->type() == QEvent::FocusOut) {
            // What was typed gives way to the entry chosen.
            m_pesquisa->lineEdit()->setText(m_pesquisa->itemText(m_pesquisa->currentIndex()));
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter searches and goes on to the field as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            runAsCommand(this, [this] { cmdPesquisa_Click(); });
    }
    // The key is not consumed here, so the field still receives Enter after the search is queued.
    return QWidget::eventFilter(watched, event);
}

}  // namespace velkor
