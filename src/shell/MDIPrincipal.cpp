/*
 * Builds the main window and sends every menu entry and toolbar button through runCommand, which
 * looks the entry up in Commands, may show a notice first, and opens the named window. Menu
 * actions are kept in m_entries by object name and toolbar actions in m_buttons by key;
 * ToolButtons maps each key back to an entry name, so a button and its menu item run the same
 * command. After a modal command, and when the window is activated, MDIForm_Activate asks for a
 * body on the first run and then PreparaMDI sets which commands are enabled from the database.
 * m_commandDepth and m_activating keep these paths from re-entering one another.
 */
#include "MDIPrincipal.h"

#include "common/database.h"
#include "common/failuretext.h"
#include "common/programfolder.h"
#include "common/services.h"
#include "common/state.h"
#include "common/ui/activation.h"
#include "common/ui/commandgate.h"
#include "common/ui/formkit.h"
#include "common/version.h"
#include "shell/FrmOrgaoAbrir.h"
#include "shell/FrmOrgaoNovo.h"
#include "shell/frmSair.h"
#include "shell/mainload.h"
#include "shell/toolicons.h"
#include "shell/windowregistry.h"
#include "worksheets/kinddescriptor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

namespace velkor {
namespace {

// Holds the last constructed main window. QPointer clears itself when that window is destroyed,
// and the destructor also clears it, but only while it still points at that window.
QPointer<MDIPrincipal> g_instance;

// The commands of the menu entries: the window each opens, and the notice some show first.
struct Command {
    // The object name of the menu action, compared exactly by commandOf and applyRegistry.
    const char *entry;
    // The window name passed to openWindow, or matched against the two body dialogs and frmSair.
    const char *window;
    // When set, runCommand shows this text in an OK/Cancel box and opens the window only on OK;
    // noticeTitle is appended to appTitle() to make the box's title.
    const char16_t *notice = nullptr;
    const char16_t *noticeTitle = nullptr;
    bool modal = true;  // the main window waits for the window to close
};

// Entries missing from this table make commandOf return nullptr. runCommand handles MnuOrdemalf
// and MnuAjuda before the lookup. The designated-initializer row leaves the notice fields null and
// turns modal off.
const Command Commands[] = {
    {"MnuCadastrar", "FrmOrgaoNovo"},
    {"MnuAbrir", "FrmOrgaoAbrir"},
    {"MnuAposentadoria", "FrmConsAposentadoria"},
    {"MnuReforma", "FrmConsReforma", u"Essa Planilha é de uso exclusivo da ZEZAVAD ERORERI.",
     u" - Planilha de REFORMA/TRANSFERÊNCIA PARA A RESERVA"},
    {"MnuPensao", "FrmConsPensao"},
    {"mnuAposComprev", "frmConsAposComprev", u"Essa Planilha é de uso exclusivo da ALDORA.",
     u" - Planilha de APOSENTADORIA/COMPREV ESTADUAL"},
    {"MnuComplementacao", "FrmConsComplementacao"},
    {"mnuemenda70", "FrmConsEmenda70"},
    {"mnuemenda70Pensao", "FrmConsEmenda70Pensao"},
    {"MnuTempo", "FrmConsTempo"},
    {"MnuConcurso", "FrmConsConcurso"},
    {"mnuBaixasConcurso", "FrmBaixaConc"},
    {"mnuBaixasTempodeterminado", "FrmBaixaTempo"},
    {.entry = "mnuPesquisa", .window = "FrmPesquisa", .modal = false},
    {"MnuGravar", "frmEnviar1"},
    {"MnuCopiaseguranca", "frmCopiaSeguranca"},
    {"MnuRestaurar", "frmRestaurarCopiaSeguranca"},
    {"MnuPendencias", "FrmPendencias"},
    {"MnuImportar", "frmImportacao"},
    {"MnuSair", "frmSair"},
};

// Searches the table in order by exact, case-sensitive name, so "mnuPesquisa" and "MnuPesquisa" do
// not match. Returns nullptr when no row matches.
const Command *commandOf(const QString &entry)
{
    for (const Command &c : Commands) {
        if (entry == QLatin1String(c.entry))
            return &c;
    }
    return nullptr;
}

// key gives the picture, the object name and the m_buttons slot; tip becomes the tool tip and the
// accessible name; entry is the menu entry the button runs.
struct ToolButton {
    const char *key;
    const char16_t *tip;
    const char *entry;
};

// nullptr keys mark separators.
const ToolButton ToolButtons[] = {
    {"Cadastrar", u"Cadastrar", "MnuCadastrar"},
    {"Abrir", u"Selecionar", "MnuAbrir"},
    {nullptr, nullptr, nullptr},
    {"Aposentadoria", u"Aposentadoria", "MnuAposentadoria"},
    {"Reforma", u"Reforma/Transferência para a Reserva", "MnuReforma"},
    {"Pensao", u"Pensão Mensal", "MnuPensao"},
    {"AposComprev", u"Aposentadoria/Comprev Estadual", "mnuAposComprev"},
    {"Complementacao", u"Complementação de Aposentadoria/Pensão", "MnuComplementacao"},
    {"Emenda70", u"Aposentadoria Emenda 70", "mnuemenda70"},
    {"Emenda70Pensao", u"Pensão Emenda 70", "mnuemenda70Pensao"},
    {"Tempo", u"Tempo Determinado", "MnuTempo"},
    {"Concurso", u"Concurso Público/Processo Seletivo", "MnuConcurso"},
    {"BaixaTempo", u"Baixa de Tempo Determinado (Demissão, Exoneração, Rescisão e Outros)", "mnuBaixasTempodeterminado"},
    {"BaixaConcurso", u"Baixa de Concurso Público (Demissão, Exoneração, Rescisão e Outros)", "mnuBaixasConcurso"},
    {nullptr, nullptr, nullptr},
    {"Gravar", u"Gravar arquivo para o VRD", "MnuGravar"},
    {"Pendencia", u"Verificar pendências", "MnuPendencias"},
    {nullptr, nullptr, nullptr},
    {"Copiaseguranca", u"Gravar cópia de segurança", "MnuCopiaseguranca"},
    {"Restaurarcopia", u"Restaurar cópia de segurança", "MnuRestaurar"},
    {nullptr, nullptr, nullptr},
    {"Sair", u"Sair do sistema", "MnuSair"},
};

// These buttons are switched on and off together by withoutBody and PreparaMDI. Each must be a key
// in ToolButtons, since the result of m_buttons.value is used without a null check.
const char *const WorksheetButtons[] = {"Aposentadoria", "Reforma", "Pensao", "AposComprev", "Complementacao",
                                        "Emenda70", "Emenda70Pensao", "Tempo", "Concurso", "BaixaTempo",
                                        "BaixaConcurso"};

// The client area: a background of our own; a double click shows the version.
class Background final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Paints a vertical gradient, then the emblem at 18% opacity, centred 30 pixels above the
    // middle, then the caption in a 50-pixel band starting 70 pixels below the middle. For a
    // height of 600 the band covers y 370 to 420.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xdf, 0xe7, 0xef));
        g.setColorAt(1, QColor(0xb9, 0xc9, 0xd8));
        p.fillRect(rect(), g);
        p.setRenderHint(QPainter::Antialiasing);
        const QPixmap emblem = toolPicture(QStringLiteral("Emblema"), 160);
        p.setOpacity(0.18);
        p.drawPixmap((width() - emblem.width()) / 2, (height() - emblem.height()) / 2 - 30, emblem);
        p.setOpacity(0.45);
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(34);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x12, 0x3a, 0x63));
        p.drawText(QRect(0, height() / 2 + 70, width(), 50), Qt::AlignCenter, QStringLiteral("Sistema de Orvandel"));
    }
    void mouseDoubleClickEvent(QMouseEvent *) override
    {
        // The version box.
        showMessage(fullVersion(), QString(), Icon::None, Buttons::Ok, 0, window());
    }
};

}  // namespace

// Sets g_instance first, so instance() already works during the rest of construction. m_status
// must exist before statusText or setStatusText is called.
MDIPrincipal::MDIPrincipal(QWidget *parent) : QMainWindow(parent)
{
    g_instance = this;
    followActivations();
    setObjectName(QStringLiteral("MDIPrincipal"));
    setWindowIcon(QIcon(toolPicture(QStringLiteral("Emblema"), 64)));
    auto *bg = new Background(this);
    bg->setObjectName(QStringLiteral("Fundo"));
    setCentralWidget(bg);
    buildMenus();
    buildToolbar();
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    m_status = new QLabel(bar);
    m_status->setObjectName(QStringLiteral("StatusBar1Texto"));
    bar->addWidget(m_status, 1);
    setStatusBar(bar);
    resize(1000, 680);
}

MDIPrincipal::~MDIPrincipal()
{
    if (g_instance == this)
        g_instance = nullptr;
}

// Returns null before the first construction and after the window is destroyed.
MDIPrincipal *MDIPrincipal::instance()
{
    return g_instance;
}

// Stores every item and menu in m_entries under its object name. Only leaf items made by item are
// connected to runCommand, so a menu's own action triggers nothing.
void MDIPrincipal::buildMenus()
{
    QMenuBar *bar = menuBar();
    // Gives a menu and its menu action the same name, so entry() and setEnabled can switch a whole
    // menu, such as "MnuPlanilhas", with one call.
    auto named = [this](QMenu *m, const QString &name) {
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        m_entries.insert(name, m->menuAction());
        return m;
    };
    // owner may be a menu or the menu bar itself. An action added straight to the bar becomes a
    // top-level entry with no dropdown, as Pesquisa, Gravar and Sair are.
    auto item = [this](QWidget *owner, const QString &name, const QString &caption) {
        auto *a = new QAction(caption, this);
        a->setObjectName(name);
        owner->addAction(a);
        m_entries.insert(name, a);
        // The name is captured by value, so each action runs its own entry.
        connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
        return a;
    };

    auto menu = [&](QMenuBar *owner, const QString &name, const QString &caption) {
        return named(owner->addMenu(caption), name);
    };
    QMenu *org = menu(bar, QStringLiteral("MnuOrgEnt"), QStringLiteral("&Órgãos/Entidades"));
    item(org, QStringLiteral("MnuCadastrar"), QStringLiteral("&Cadastrar..."));
    item(org, QStringLiteral("MnuAbrir"), QStringLiteral("&Selecionar..."));

    QMenu *pla = menu(bar, QStringLiteral("MnuPlanilhas"), QStringLiteral("&Planilhas"));
    item(pla, QStringLiteral("MnuAposentadoria"), QStringLiteral("&Aposentadoria"));
    item(pla, QStringLiteral("MnuReforma"), QStringLiteral("&Reforma/Transferência para a Reserva"));
    item(pla, QStringLiteral("MnuPensao"), QStringLiteral("&Pensão Mensal"));
    item(pla, QStringLiteral("mnuAposComprev"), QStringLiteral("Aposentadoria/Comprev Estadual"));
    item(pla, QStringLiteral("MnuComplementacao"), QStringLiteral("&Complementação de Aposentadoria/Pensão"));
    item(pla, QStringLiteral("mnuemenda70"), QStringLiteral("&Aposentadoria Emenda 70"));
    item(pla, QStringLiteral("mnuemenda70Pensao"), QStringLiteral("Pensão Mensal Emenda 70"));
    item(pla, QStringLiteral("MnuTempo"), QStringLiteral("&Tempo Determinado"));
    item(pla, QStringLiteral("MnuConcurso"), QStringLiteral("C&oncurso Público/Processo Seletivo"));
    // A submenu of Planilhas, so disabling MnuPlanilhas also covers both baixas entries.
    QMenu *baixas = named(pla->addMenu(QStringLiteral("&Baixas (Demissão, Exoneração, Rescisão e Outros) ")),
                          QStringLiteral("mnuBaixas"));
    item(baixas, QStringLiteral("mnuBaixasConcurso"), QStringLiteral("De admissão por Concurso Público/Processo Seletivo"));
    item(baixas, QStringLiteral("mnuBaixasTempodeterminado"), QStringLiteral("De admissão por Tempo Determinado"));

    item(bar, QStringLiteral("mnuPesquisa"), QStringLiteral("&Pesquisa"));
    item(bar, QStringLiteral("MnuGravar"), QStringLiteral("Gravar &arquivo para o VORDA"));

    QMenu *fer = menu(bar, QStringLiteral("MnuFerram"), QStringLiteral("&Ferramentas"));
    item(fer, QStringLiteral("MnuCopiaseguranca"), QStringLiteral("&Gravar cópia de segurança"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    item(fer, QStringLiteral("MnuRestaurar"), QStringLiteral("&Restaurar cópia de segurança"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    fer->addSeparator()->setObjectName(QStringLiteral("MnuSep1"));
    item(fer, QStringLiteral("MnuPendencias"), QStringLiteral("&Verificar Duplicidade de PIS/PASEP"));
    item(fer, QStringLiteral("MnuImportar"), QStringLiteral("&Importar Dados..."));
    item(fer, QStringLiteral("MnuAjuda"), QStringLiteral("&Manual de Operação"));
    fer->addSeparator()->setObjectName(QStringLiteral("MnuSep2"));
    // Starts checked. runCommand returns early for this name, so toggling it only changes the mark
    // that ordemAlfabetica() reads.
    QAction *ordem = item(fer, QStringLiteral("MnuOrdemalf"), QStringLiteral("Imprimir Relatórios por ordem Alfabética"));
    ordem->setCheckable(true);
    ordem->setChecked(true);
    fer->addSeparator()->setObjectName(QStringLiteral("MnuSep3"));
    // Created unchecked, disabled and hidden, so pensaoBeneficiarios() reads false until something
    // checks it. The re-enable loop in MDIForm_Activate switches it off again by name.
    QAction *benef = item(fer, QStringLiteral("MnuRelPensaoBeneficiarios"),
                          QStringLiteral("Imprimir Relatórios de Pensão com Beneficiários"));
    benef->setCheckable(true);
    benef->setChecked(false);
    benef->setEnabled(false);
    benef->setVisible(false);

    item(bar, QStringLiteral("MnuSair"), QStringLiteral("&Sair"));
}

void MDIPrincipal::buildToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("Toolbar1"));
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setIconSize(QSize(32, 32));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // A null key becomes a separator. Only real buttons reach m_buttons.
    for (const ToolButton &b : ToolButtons) {
        if (!b.key) {
            m_toolbar->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(b.key);
        // Dark pictures fade too when their command is off.
        auto *a = new QAction(fadedWhenDisabled(QIcon(toolPicture(key, 32)), QSize(32, 32)), QString(), this);
        a->setObjectName(key);
        // The key is stored both as object name and as data on the action.
        a->setData(key);
        a->setToolTip(QString::fromUtf16(b.tip));
        m_toolbar->addAction(a);
        // A button without text is named to a screen reader by its tool tip.
        m_toolbar->widgetForAction(a)->setAccessibleName(a->toolTip());
        m_buttons.insert(key, a);
        connect(a, &QAction::triggered, this, [this, key] { toolbarClicked(key); });
    }
}

// Returns nullptr for an unknown name.
QAction *MDIPrincipal::entry(const QString &name) const
{
    return m_entries.value(name);
}

// Returns nullptr for an unknown key or a separator.
QAction *MDIPrincipal::button(const QString &key) const
{
    return m_buttons.value(key);
}

QString MDIPrincipal::statusText() const
{
    return m_status->text();
}

void MDIPrincipal::setStatusText(const QString &text)
{
    m_status->setText(text);
}

// Reads the check mark of MnuOrdemalf, so buildMenus must have run first.
bool MDIPrincipal::ordemAlfabetica() const
{
    return m_entries.value(QStringLiteral("MnuOrdemalf"))->isChecked();
}

void MDIPrincipal::setOrdemAlfabetica(bool on)
{
    m_entries.value(QStringLiteral("MnuOrdemalf"))->setChecked(on);
}

bool MDIPrincipal::pensaoBeneficiarios() const
{
    return m_entries.value(QStringLiteral("MnuRelPensaoBeneficiarios"))->isChecked();
}

// Maps a button key back to its menu entry and runs that, so buttons pass the same guards as menu
// items. An unknown key does nothing.
void MDIPrincipal::toolbarClicked(const QString &key)
{
    for (const ToolButton &b : ToolButtons) {
        if (b.key && key == QLatin1String(b.key)) {
            runCommand(QString::fromLatin1(b.entry));
            return;
        }
    }
}

void MDIPrincipal::runCommand(const QString &entryName)
{
    // A menu entry or toolbar button, however pressed, starts nothing while another command runs
    // or a window of one of this window's commands is open.
    const CommandScope command(this);
    // Returns when the scope refuses to start or a window opened by an earlier command here is
    // still running, which m_commandDepth counts.
    if (!command.started() || m_commandDepth > 0)
        return;
    if (entryName == QLatin1String("MnuOrdemalf"))
        return;  // a checkable item: the mark toggled itself
    if (entryName == QLatin1String("MnuAjuda")) {
        // Without a document opener the manual entry does nothing.
        if (DocumentOpener *d = services().documents)
            d->open(ProgramFolder::path(QStringLiteral("RURManOp.pdf")), this);
        return;
    }
    // MnuSair is looked up before its own test, so it must stay in Commands to reach close().
    // close() then goes through the confirmation in closeEvent.
    const Command *c = commandOf(entryName);
    if (!c)
        return;
    if (entryName == QLatin1String("MnuSair")) {
        close();
        return;
    }
    // Cancel, or closing the box, opens nothing, and m_commandDepth is left untouched.
    if (c->notice) {
        const Answer a = showMessage(QString::fromUtf16(c->notice), appTitle() + QString::fromUtf16(c->noticeTitle),
                                     Icon::Information, Buttons::OkCancel, 0, this);
        if (a != Answer::Ok)
            return;
    }
    // Raised before the window opens and lowered after it returns or a DbError is caught. This
    // makes event() and a second runCommand ignore activations delivered by the window's own event
    // loop.
    ++m_commandDepth;
    const QString window = QString::fromLatin1(c->window);
    // Only a modal window's closing makes the main window active again. A window that could not
    // open said so in a box, whose closing is no new activation, and a modeless one stays in front:
    // neither runs the enabling rules, which would tell the same failure a second time.
    bool activated = c->modal;
    // A window that cannot read the database (locked by another program, damaged) is reported,
    // and the program goes on.
    try {
        // The two body dialogs are built here and run modally; any other window name is passed to
        // openWindow.
        if (window == QLatin1String("FrmOrgaoNovo")) {
            FrmOrgaoNovo dialog(this);
            dialog.runModal();
        } else if (window == QLatin1String("FrmOrgaoAbrir")) {
            FrmOrgaoAbrir dialog(this);
            dialog.runModal();
        } else {
            openWindow(window, this);
        }
    } catch (const DbError &e) {
        // Under the program's title, as the main window's own failures.
        showDbFailure(e, this, QString());
        activated = false;
    }
    // For example, MnuCadastrar is modal and has no notice. After FrmOrgaoNovo closes without
    // error, activated stays true and MDIForm_Activate applies the enabling rules again. For
    // mnuPesquisa, activated is false and nothing runs here.
    --m_commandDepth;
    if (activated)
        MDIForm_Activate();
}

void MDIPrincipal::MDIForm_Activate()
{
    // m_activating stops re-entry and is cleared on every return path past this test. Nothing is
    // done once quitting has begun.
    if (m_activating || m_quitting)
        return;
    m_activating = true;
    Module1 &s = state();
    try {
        // Any one of the four tests failing disables everything below. BancoDados is checked for
        // null before isOpen is called.
        if (!m_hasDatabase || s.BancoDanificado || !s.BancoDados || !s.BancoDados->isOpen()) {
            // Without a working database only the exit and the manual are of use, and, when it was
            // found damaged, the restore, which puts a sound one in its place.
            for (QAction *a : std::as_const(m_entries))
                a->setEnabled(false);
            for (QAction *a : std::as_const(m_buttons))
                a->setEnabled(false);
            // MnuFerram stays on so its submenu opens, but inside it only the entries switched on
            // here work.
            for (const char *keep : {"MnuSair", "MnuFerram", "MnuAjuda"})
                setEnabled(QString::fromLatin1(keep), true);
            m_buttons.value(QStringLiteral("Sair"))->setEnabled(true);
            if (s.BancoDanificado) {
                setEnabled(QStringLiteral("MnuRestaurar"), true);
                m_buttons.value(QStringLiteral("Restaurarcopia"))->setEnabled(true);
                // applyRegistry can switch MnuRestaurar off again when its window is not
                // registered.
                applyRegistry();
            }
            // Remembered, so the next activation with a working database re-enables everything
            // first.
            m_withoutDatabase = true;
            m_activating = false;
            return;
        }
        if (m_withoutDatabase) {
            // A restore has put a sound working file in the place of a damaged one: every command
            // is back as at a start, and the rules below apply.
            for (QAction *a : std::as_const(m_entries))
                a->setEnabled(true);
            for (QAction *a : std::as_const(m_buttons))
                a->setEnabled(true);
            // The blanket enable would otherwise turn on the hidden pensão item, which buildMenus
            // created disabled.
            setEnabled(QStringLiteral("MnuRelPensaoBeneficiarios"), false);
            m_withoutDatabase = false;
        }
        // A body chosen since a first activation failed (Selecionar, Cadastrar) answers its question.
        if (!s.MDIAtivado && !s.hasBody()) {
            // Only an activation before the first success, with no body, asks. It shows the
            // selection dialog when any Orgao row exists, and the registration dialog when the
            // table is empty.
            const bool bodies = !s.db().query(u"SELECT 1 FROM Orgao LIMIT 1").isEmpty();
            if (bodies) {
                FrmOrgaoAbrir dialog(this);
                dialog.runModal();
            } else {
                FrmOrgaoNovo dialog(this);
                dialog.runModal();
            }
        }
        // Set even when the dialog was cancelled; PreparaMDI then finds no body and calls
        // withoutBody.
        s.MDIAtivado = true;
        m_askBodyAgain = false;
    } catch (const DbError &e) {
        m_activating = false;
        // A missing database file ends the program: the message is shown and endProgram(1) is
        // called.
        if (e.code() == err::FileNotFound) {
            showMessage(localIndevido(), QString(), Icon::Critical, Buttons::Ok, 0, this);
            endProgram(1);
            return;
        }
        // No body was chosen: until one is, nothing is offered that files rows under a body, and
        // the next activation asks again.
        if (!s.MDIAtivado) {
            m_askBodyAgain = true;
            withoutBody();
        }
        // Every other failure shows this message. PreparaMDI is skipped, so the enabling state
        // stays as it was.
        showMessage(QStringLiteral("Falha ao ativar o Módulo Principal. - ") + workingFailureCause(e), QString(),
                    Icon::None, Buttons::Ok, 0, this);
        return;
    }
    PreparaMDI();
    m_activating = false;
}

// Ignores names that are not in m_entries, unlike the direct m_buttons lookups elsewhere.
void MDIPrincipal::setEnabled(const QString &entryName, bool on)
{
    if (QAction *a = m_entries.value(entryName))
        a->setEnabled(on);
}

void MDIPrincipal::withoutBody()
{
    // Disabling MnuPlanilhas switches off the whole worksheet menu through its menu action.
    for (const char *e : {"MnuGravar", "MnuPlanilhas", "MnuImportar", "mnuPesquisa"})
        setEnabled(QString::fromLatin1(e), false);
    for (const char *b : WorksheetButtons)
        m_buttons.value(QString::fromLatin1(b))->setEnabled(false);
    m_buttons.value(QStringLiteral("Gravar"))->setEnabled(false);
    setStatusText(QString());
}

// With a body, worksheets, search and import are turned on, and Gravar only when Planilhas has a
// row for CodigoOrgaoAtual. In every case Abrir follows whether Orgao has any row, and
// applyRegistry has the last word.
void MDIPrincipal::PreparaMDI()
{
    Module1 &s = state();
    try {
        if (!s.hasBody()) {
            withoutBody();
        } else {
            for (const char *e : {"MnuPlanilhas", "mnuPesquisa", "MnuImportar"})
                setEnabled(QString::fromLatin1(e), true);
            for (const char *b : WorksheetButtons)
                m_buttons.value(QString::fromLatin1(b))->setEnabled(true);
            const bool sheets =
                !s.db().query(u"SELECT 1 FROM Planilhas WHERE CodigoOrgao = ? LIMIT 1", {s.CodigoOrgaoAtual}).isEmpty();
            setEnabled(QStringLiteral("MnuGravar"), sheets);
            m_buttons.value(QStringLiteral("Gravar"))->setEnabled(sheets);
        }
        const bool bodies = !s.db().query(u"SELECT 1 FROM Orgao LIMIT 1").isEmpty();
        setEnabled(QStringLiteral("MnuAbrir"), bodies);
        m_buttons.value(QStringLiteral("Abrir"))->setEnabled(bodies);
        // Runs last, so a command whose window is not registered stays off whatever was enabled
        // above.
        applyRegistry();
    } catch (const DbError &e) {
        if (e.code() == err::FileNotFound) {
            showMessage(localIndevido(), QString(), Icon::Critical, Buttons::Ok, 0, this);
            endProgram(1);
            return;
        }
        // The machine's cause, which names the file, follows the system's words.
        const QString cause = causeOf(e, ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName)));
        // The message reads the numeric code, then the fixed text, then a space and the cause,
        // added only when causeOf returned text.
        showMessage(QString::number(e.code()) + QStringLiteral("- Erro no módulo Prepara MDI.")
                        + (cause.isEmpty() ? QString() : u' ' + cause),
                    QString(), Icon::None, Buttons::Ok, 0, this);
    }
}

void MDIPrincipal::applyRegistry()
{
    // A command whose window is not part of the program yet stays disabled.
    for (const Command &c : Commands) {
        const QString window = QString::fromLatin1(c.window);
        // The two body dialogs and frmSair are opened by runCommand and closeEvent without
        // openWindow, so they never need registering.
        if (window == QLatin1String("FrmOrgaoNovo") || window == QLatin1String("FrmOrgaoAbrir")
            || window == QLatin1String("frmSair") || hasWindow(window))
            continue;
        setEnabled(QString::fromLatin1(c.entry), false);
        // Scans every ToolButtons row for the same entry, skipping separator rows, whose entry is
        // null. An entry without a button, such as MnuImportar, disables only its menu item.
        for (const ToolButton &b : ToolButtons) {
            if (b.entry && QLatin1String(b.entry) == QLatin1String(c.entry))
                m_buttons.value(QString::fromLatin1(b.key))->setEnabled(false);
        }
    }
}

// Every close, from MnuSair or the window frame, is refused until frmSair::confirm agrees.
// m_quitting, set before endProgram(0), lets any later close through without asking again.
void MDIPrincipal::closeEvent(QCloseEvent *e)
{
    if (m_quitting) {
        e->accept();
        return;
    }
    e->ignore();
    // Counted as a command, so activations during the confirmation are ignored by event() and
    // runCommand.
    ++m_commandDepth;
    const bool leave = frmSair::confirm(this);
    --m_commandDepth;
    if (leave) {
        m_quitting = true;
        endProgram(0);
        return;
    }
    // Staying in the program applies the enabling rules again, as after a modal command.
    MDIForm_Activate();
}

bool MDIPrincipal::event(QEvent *e)
{
    // Turning back to the main window (from the search window, or after a dialog) activates it;
    // not while a command runs, whose event loop may deliver the activation, nor as a message box
    // closes: one activation, one run of the enabling rules, one message when they fail. Before
    // the first activation has run nothing is done; once it has failed, the user turning back
    // asks for the body again.
    if (e->type() == QEvent::WindowActivate && m_commandDepth == 0 && (state().MDIAtivado || m_askBodyAgain)
        && mayStartCommand(this) && !activatedAsAMessageClosed(this))
        MDIForm_Activate();
    // The event is always passed on, whether or not the activation ran.
    return QMainWindow::event(e);
}

}  // namespace velkor
