/*
 * Builds the exit dialog and runs it modally through confirm(), which reports whether leaving was
 * chosen. Leaving calls Finalizar() before accepting; Esc and Voltar reject.
 */
#include "frmSair.h"

#include "common/state.h"
#include "common/ui/commandgate.h"

#include <QGroupBox>
#include <QPushButton>

namespace velkor {

frmSair::frmSair(QWidget *parent) : VDialog(parent)
{
    setObjectName(QStringLiteral("frmSair"));
    setWindowTitle(QStringLiteral("RUR"));
    setFixedSize(tw(4200), tw(1500));
    auto *frame = new QGroupBox(QStringLiteral("Finalizar"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    setTwipsGeometry(frame, 120, 90, 3960, 1290);
    m_sair = new QPushButton(QStringLiteral("&Sair do Sistema"), frame);
    m_sair->setObjectName(QStringLiteral("CmdSair"));
    setTwipsGeometry(m_sair, 240, 420, 1680, 600);
    m_cancelar = new QPushButton(QStringLiteral("&Voltar ao Sistema"), frame);
    m_cancelar->setObjectName(QStringLiteral("CmdCancelar"));
    setTwipsGeometry(m_cancelar, 2040, 420, 1680, 600);
    clearAutoDefaults(this);
    setEscapeButton(m_cancelar);
    // Reset each time the dialog is built, before either button can be pressed.
    state().SaidaConfirmada = false;
    connectCommand(m_sair, this, [this] {
        Finalizar();
        accept();
    });
    connectCommand(m_cancelar, this, [this] { reject(); });
    m_sair->setFocus();
}

bool frmSair::confirm(QWidget *parent)
{
    frmSair dialog(parent);
    // Focus starts on Sair, as in the constructor.
    dialog.m_sair->setFocus();
    return dialog.runModal() == QDialog::Accepted;
}

}  // namespace velkor
