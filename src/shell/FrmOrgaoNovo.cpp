/*
 * Maintains the table of bodies, listed in insertion order. Incluir, Alterar and Excluir each
 * switch the window into a pending mode: only OK and Voltar show, and the list frame is disabled.
 * OK checks the typed name, then runs the insert, rename or delete for that mode against both the
 * database and the list. The affected body becomes the selected one, or after a delete no body is
 * selected. Voltar restores the idle buttons and reloads the name box from the highlighted row.
 */
#include "FrmOrgaoNovo.h"

#include "common/failuretext.h"
#include "common/schema.h"
#include "common/services.h"
#include "common/state.h"
#include "common/ui/busyprogress.h"
#include "common/ui/commandgate.h"
#include "shell/core/bodies.h"
#include "shell/bodylist.h"
#include "shell/mainaccess.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace velkor {

FrmOrgaoNovo::FrmOrgaoNovo(QWidget *parent) : VDialog(parent)
{
    setObjectName(QStringLiteral("FrmOrgaoNovo"));
    setWindowTitle(QStringLiteral("Órgão/Entidade"));
    setFixedSize(tw(7740), tw(5580));

    m_lista = makeBodyList(this, QStringLiteral(" Cadastre o Órgão/Entidade "), 3300, &m_frame);

    m_pnlDados = new QWidget(this);
    m_pnlDados->setObjectName(QStringLiteral("PnlDados"));
    setTwipsGeometry(m_pnlDados, 120, 3420, 7500, 840);
    auto *label = new QLabel(QStringLiteral("Nome do Órgão/Entidade"), m_pnlDados);
    setTwipsGeometry(label, 120, 60, 4000, 255);
    // Letters, digits, accented Portuguese letters, space and a few marks; the name is also
    // limited to 60 characters.
    static const QString allowed = QStringLiteral(
        "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
        "ÀÁÂÃÇÈÉÊÌÍÒÓÔÕÙÚàáâãçèéêìíòóôõùú ´ªº");
    m_nome = new FieldEdit(m_pnlDados);
    m_nome->setObjectName(QStringLiteral("TxtNome"));
    m_nome->setAllowed(allowed, true);
    m_nome->setMaxLength(60);
    m_nome->setBackKeys(false);
    setTwipsGeometry(m_nome, 120, 360, 7260, 315);
    // The box is read by its label.
    label->setBuddy(m_nome);

    auto button = [this](const QString &caption, const char *name, int left) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        setTwipsGeometry(b, left, 4440, 1335, 435);
        return b;
    };
    m_incluir = button(QStringLiteral("&Incluir"), "CmdIncluir", 480);
    m_alterar = button(QStringLiteral("&Alterar"), "CmdAlterar", 2280);
    m_excluir = button(QStringLiteral("&Excluir"), "CmdExcluir", 4080);
    m_sair = button(QStringLiteral("&Voltar"), "CmdSair", 5880);
    m_ok = button(QStringLiteral("&OK"), "CmdOK", 4080);
    m_cancelar = button(QStringLiteral("&Voltar"), "CmdCancelar", 5880);
    clearAutoDefaults(this);
    m_ok->hide();
    m_cancelar->hide();
    // Escape acts as the idle Voltar here; TrataBotoes hands it to the pending Voltar.
    setEscapeButton(m_sair);
    m_pnlDados->setEnabled(false);

    connect(m_lista, &QListWidget::currentRowChanged, this, &FrmOrgaoNovo::linhaClicada);
    connect(m_lista, &QListWidget::itemClicked, this, &FrmOrgaoNovo::linhaClicada);
    // Double-click renames only while the idle buttons show and Alterar is enabled.
    connect(m_lista, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_alterar->isVisible() && m_alterar->isEnabled())
            runAsCommand(this, [this] { cmdAlterar(); });
    });
    connectCommand(m_incluir, this, [this] { cmdIncluir(); });
    connectCommand(m_alterar, this, [this] { cmdAlterar(); });
    connectCommand(m_excluir, this, [this] { cmdExcluir(); });
    connectCommand(m_cancelar, this, [this] { cmdCancelar(); });
    connectCommand(m_ok, this, [this] { cmdOK(); });
    connectCommand(m_sair, this, [this] { reject(); });

    MontaListaDeOrgaos();
}

void FrmOrgaoNovo::MontaListaDeOrgaos()
{
    const ResultSet bodies = state().db().query(u"SELECT * FROM Orgao ORDER BY rowid");
    // Signals are off while the list is rebuilt, so linhaClicada does not run once per row; it is
    // called once afterwards for the first row.
    m_lista->blockSignals(true);
    m_lista->clear();
    for (const Record r : bodies)
        m_lista->addItem(linhaOrgao(r.text(u"NomeOrgao"), r.text(u"CodigoOrgao")));
    m_lista->blockSignals(false);
    if (m_lista->count() > 0) {
        m_lista->setCurrentRow(0);
        m_lista->item(0)->setSelected(true);
        linhaClicada();
    } else {
        m_incluir->setEnabled(true);
        m_alterar->setEnabled(false);
        m_excluir->setEnabled(false);
        mainwindow::setStatusText(QString());
    }
}

void FrmOrgaoNovo::linhaClicada()
{
    const QListWidgetItem *row = m_lista->currentItem();
    if (!row)
        return;
    // Copies the highlighted body's name into the box, where Alterar then edits it.
    m_nome->setStoredText(nomeDaLinha(row->text()));
    m_incluir->setEnabled(true);
    m_alterar->setEnabled(true);
}

void FrmOrgaoNovo::TrataBotoes()
{
    m_incluir->hide();
    m_alterar->hide();
    m_excluir->hide();
    m_sair->hide();
    m_ok->show();
    m_cancelar->show();
    setEscapeButton(m_cancelar);
    // The frame from makeBodyList is disabled while an operation is pending, so OK acts on the row
    // that was highlighted when the operation began.
    m_frame->setEnabled(false);
}

void FrmOrgaoNovo::cmdIncluir()
{
    m_nome->clear();
    m_pnlDados->setEnabled(true);
    m_modo = Incluir;
    TrataBotoes();
    m_nome->setFocus();
}

void FrmOrgaoNovo::cmdAlterar()
{
    m_pnlDados->setEnabled(true);
    m_nome->setEnabled(true);
    m_frame->setEnabled(false);
    m_modo = Alterar;
    TrataBotoes();
    m_nome->setFocus();
}

void FrmOrgaoNovo::cmdExcluir()
{
    // Delete needs no typed name. The box keeps the highlighted row's name from linhaClicada, so
    // the empty-name check in cmdOK passes.
    m_modo = Excluir;
    TrataBotoes();
    m_ok->setFocus();
}

void FrmOrgaoNovo::cmdCancelar()
{
    m_incluir->show();
    m_alterar->show();
    m_excluir->show();
    m_sair->show();
    setEscapeButton(m_sair);
    m_pnlDados->setEnabled(false);
    m_modo = Ocioso;
    m_ok->hide();
    m_cancelar->hide();
    // With no rows left, Alterar, Excluir and the list frame are disabled.
    const bool rows = m_lista->count() > 0;
    m_alterar->setEnabled(rows);
    m_excluir->setEnabled(rows);
    m_frame->setEnabled(rows);
    if (!rows) {
        m_nome->clear();
        mainwindow::setStatusText(QString());
        return;
    }
    // The name box shows the highlighted row again, so Alterar and Excluir act on what is shown.
    if (!m_lista->currentItem())
        m_lista->setCurrentRow(0);
    m_lista->currentItem()->setSelected(true);
    linhaClicada();
    m_lista->setFocus();
}

void FrmOrgaoNovo::cmdOK()
{
    // The name as it is looked up, stored and shown: within its column, without blanks around.
    const QString nome = fittedText(tableOrgao(), u"NomeOrgao", m_nome->text().trimmed()).trimmed();
    if (nome.isEmpty()) {
        showMessage(QStringLiteral("Nome Orgão/Entidade precisa ser informado."), QStringLiteral("Aviso"),
                    Icon::Exclamation, Buttons::Ok, 0, this);
        m_nome->setFocus();
        return;
    }
    // The mode is read once, so the operation and the error prefix name the same mode even when
    // the operation resets m_modo.
    const int modo = m_modo;
    try {
        switch (modo) {
        case Incluir: okIncluir(nome); break;
        case Alterar: okAlterar(nome); break;
        case Excluir: okExcluir(); break;
        default: break;
        }
    } catch (const DbError &e) {
        const QString prefix = modo == Incluir   ? QStringLiteral("Erro no módulo de Inclusão - ")
                               : modo == Alterar ? QStringLiteral("Erro no módulo de Alteração - ")
                                                 : QStringLiteral("Erro no módulo de Exclusão - ");
        // A database failure names the operation, shows its cause and closes the window.
        showMessage(prefix + workingFailureCause(e), QString(), Icon::None, Buttons::Ok, 0, this);
        reject();
    }
}

void FrmOrgaoNovo::selecionaPorNome(const QString &nome)
{
    for (int i = 0; i < m_lista->count(); ++i) {
        // Stops at the first row with that name; the checks in okIncluir and okAlterar keep names
        // unique.
        if (nomeDaLinha(m_lista->item(i)->text()) == nome) {
            m_lista->setCurrentRow(i);
            m_lista->item(i)->setSelected(true);
            return;
        }
    }
}

void FrmOrgaoNovo::tornaSelecionado()
{
    const QListWidgetItem *row = m_lista->currentItem();
    if (!row)
        return;
    Module1 &s = state();
    s.NomeOrgaoAtual = nomeDaLinha(row->text());
    // Makes the row the working body: its name and code go into the shared state, and the name
    // goes into the status bar.
    s.CodigoOrgaoAtual = codigoDaLinha(row->text());
    mainwindow::setStatusText(s.NomeOrgaoAtual);
}

void FrmOrgaoNovo::okIncluir(const QString &nome)
{
    Database &db = state().db();
    // A duplicate name leaves the box open for a correction.
    if (nomeOrgaoCadastrado(db, nome)) {
        showMessage(QStringLiteral("Nome Orgão/Entidade já cadastrado."), QStringLiteral("Aviso"), Icon::Exclamation,
                    Buttons::Ok, 0, this);
        m_nome->setFocus();
        return;
    }
    // The new body gets the next code from proximoCodigoOrgao and is appended to the list, which
    // keeps the insertion order the list is built in.
    const QString codigo = proximoCodigoOrgao(db);
    db.execute(u"INSERT INTO Orgao VALUES (?, ?)", {codigo, nome});
    m_lista->addItem(linhaOrgao(nome, codigo));
    selecionaPorNome(nome);
    tornaSelecionado();
    showMessage(QStringLiteral("Órgão/Entidade incluído com sucesso."), QString(), Icon::None, Buttons::Ok, 0, this);
    // The box is cleared but the mode stays Incluir, so another body can be added at once.
    m_nome->clear();
    m_nome->setFocus();
}

void FrmOrgaoNovo::okAlterar(const QString &nome)
{
    Database &db = state().db();
    QListWidgetItem *row = m_lista->currentItem();
    if (!row)
        return;
    const QString codigo = codigoDaLinha(row->text());
    // The check is given this row's code as well as the new name.
    if (nomeOrgaoCadastrado(db, nome, codigo)) {
        showMessage(QStringLiteral("Nome Orgão/Entidade já cadastrado."), QStringLiteral("Aviso"), Icon::Exclamation,
                    Buttons::Ok, 0, this);
        m_nome->setFocus();
        return;
    }
    db.execute(u"UPDATE Orgao SET NomeOrgao = ? WHERE CodigoOrgao = ?", {nome, codigo});
    // The row is replaced by a new one with the new name, at the end of the list. Signals stay off
    // so that removing the row does not load a neighbouring row's name into the box.
    m_lista->blockSignals(true);
    delete m_lista->takeItem(m_lista->row(row));
    m_lista->addItem(linhaOrgao(nome, codigo));
    m_lista->blockSignals(false);
    selecionaPorNome(nome);
    tornaSelecionado();
    showMessage(QStringLiteral("Órgão/Entidade alterado com sucesso."), QString(), Icon::None, Buttons::Ok, 0, this);
    cmdCancelar();
}

void FrmOrgaoNovo::okExcluir()
{
    // Any answer but OK returns to the idle buttons without deleting anything.
    if (showMessage(QStringLiteral("Planilhas Existentes serão excluídas."), QStringLiteral("Aviso"),
                    Icon::Information, Buttons::OkCancel, 1, this)
        != Answer::Ok) {
        cmdCancelar();
        return;
    }
    const QListWidgetItem *row = m_lista->currentItem();
    if (!row) {
        cmdCancelar();
        return;
    }
    {
        // A body can hold hundreds of thousands of rows: a long command with its progress window.
        BusyProgress busy(this, QStringLiteral("Excluindo o Órgão/Entidade e suas Planilhas…"));
        BusyProgress::Watch watch(busy, state().db());
        excluirOrgao(state().db(), codigoDaLinha(row->text()));
    }
    // No body is selected from here on, also when the list cannot be read again: the body may
    // have been the selected one, and it is gone.
    state().clearBody();
    // The list is rebuilt from the table, with its first row, if any, feeding the name box.
    MontaListaDeOrgaos();
    showMessage(QStringLiteral("Órgão/Entidade e Planilha(s) excluído(s) com sucesso."), QString(), Icon::None,
                Buttons::Ok, 0, this);
    cmdCancelar();
}

}  // namespace velkor
