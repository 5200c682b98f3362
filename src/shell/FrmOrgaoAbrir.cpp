/*
 * Lets the user pick the body to work on from all bodies, sorted by name. OK stores the current
 * row's name and code in the shared state and shows the name in the status bar. Voltar and the
 * close box leave without a choice, and they clear the body when the status bar shows none.
 */
#include "FrmOrgaoAbrir.h"

#include "common/services.h"
#include "common/state.h"
#include "common/ui/commandgate.h"
#include "shell/core/bodies.h"
#include "shell/bodylist.h"
#include "shell/mainaccess.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

namespace velkor {

FrmOrgaoAbrir::FrmOrgaoAbrir(QWidget *parent) : VDialog(parent)
{
    setObjectName(QStringLiteral("FrmOrgaoAbrir"));
    setWindowTitle(QStringLiteral("Selecionar Órgão/Entidade"));
    setFixedSize(tw(7740), tw(4560));
    m_lista = makeBodyList(this, QStringLiteral(" Selecione o Órgão/Entidade "), 3660, nullptr);

    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("CmdOK"));
    setTwipsGeometry(ok, 4800, 3900, 1335, 435);
    auto *voltar = new QPushButton(QStringLiteral("&Voltar"), this);
    voltar->setObjectName(QStringLiteral("CmdCancelar"));
    setTwipsGeometry(voltar, 6240, 3900, 1335, 435);
    clearAutoDefaults(this);
    ok->setDefault(true);

    connectCommand(ok, this, [this] { this->ok(); });
    connectCommand(voltar, this, [this] { this->voltar(); });
    // Double-clicking a row runs the same OK path as a command.
    connect(m_lista, &QListWidget::itemDoubleClicked, this, [this] { runAsCommand(this, [this] { this->ok(); }); });

    // Sorted by name under the PTBR collation; the first row is made current and selected.
    const ResultSet bodies = state().db().query(u"SELECT * FROM Orgao ORDER BY NomeOrgao COLLATE PTBR");
    for (const Record r : bodies)
        m_lista->addItem(linhaOrgao(r.text(u"NomeOrgao"), r.text(u"CodigoOrgao")));
    if (m_lista->count() > 0) {
        m_lista->setCurrentRow(0);
        m_lista->item(0)->setSelected(true);
    }
    m_lista->setFocus();
}

void FrmOrgaoAbrir::ok()
{
    const QListWidgetItem *row = m_lista->currentItem();
    // With no current row the line is empty, and the state gets whatever nomeDaLinha and
    // codigoDaLinha make of an empty line.
    const QString linha = row ? row->text() : QString();
    Module1 &s = state();
    s.NomeOrgaoAtual = nomeDaLinha(linha);
    s.CodigoOrgaoAtual = codigoDaLinha(linha);
    mainwindow::setStatusText(s.NomeOrgaoAtual);
    accept();
}

void FrmOrgaoAbrir::voltar()
{
    // An empty status bar means no body is selected.
    if (mainwindow::statusText().isEmpty())
        state().clearBody();
    reject();
}

void FrmOrgaoAbrir::closeBox()
{
    // The close box behaves like Voltar.
    voltar();
}

}  // namespace velkor
