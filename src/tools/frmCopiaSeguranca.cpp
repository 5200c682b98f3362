#include "frmCopiaSeguranca.h"

#include "common/database.h"
#include "common/services.h"
#include "tools/core/maintenance.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace velkor {

frmCopiaSeguranca::frmCopiaSeguranca(QWidget *parent) : VDialog(parent)
{
    setObjectName(QStringLiteral("frmCopiaSeguranca"));
    setWindowTitle(QStringLiteral("Cópia de Segurança"));
    setFixedSize(tw(6600), tw(3300));

    m_panel = new QLabel(this);
    m_panel->setObjectName(QStringLiteral("SSPanel1"));
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_panel->setWordWrap(true);
    m_panel->setAlignment(Qt::AlignCenter);
    m_panel->setMargin(tw(120));
    setTwipsGeometry(m_panel, 120, 120, 6360, 2280);
    // The path stands whole on a line of its own, never broken after a "/".
    m_panel->setTextFormat(Qt::RichText);
    m_panel->setText(textWithPathsOnTheirLines(QStringLiteral("Uma cópia de segurança do banco de dados será gravada em: ")
                                               + QDir::toNativeSeparators(backupPath()) + QStringLiteral("\n\n")
                                               + QStringLiteral("Recomendável: Guarde o arquivo em outra pasta.")));

    m_gravar = new QPushButton(QStringLiteral("&Gravar"), this);
    m_gravar->setObjectName(QStringLiteral("cmdgravar"));
    m_gravar->setToolTip(QStringLiteral("Gravar em disquete Cópia de Segurança."));
    setTwipsGeometry(m_gravar, 1560, 2580, 1455, 495);
    m_cancelar = new QPushButton(QStringLiteral("&Voltar"), this);
    m_cancelar->setObjectName(QStringLiteral("cmdCancelar"));
    setTwipsGeometry(m_cancelar, 3600, 2580, 1455, 495);
    setTabOrder(m_gravar, m_cancelar);
    clearAutoDefaults(this);
    setEscapeButton(m_cancelar);

    connect(m_gravar, &QPushButton::clicked, this, &frmCopiaSeguranca::cmdgravar_Click);
    connect(m_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    m_gravar->setFocus();
}

void frmCopiaSeguranca::cmdgravar_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        writeBackup();
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        showMessage(QStringLiteral("Falah ao executar cópia de segurança. Erro ") + QString::number(e.code())
                        + QStringLiteral(". O Sistema será finalizado."),
                    QString(), Icon::Critical, Buttons::Ok, 0, this);
        reject();
        endProgram(1);
        return;
    }
    QApplication::restoreOverrideCursor();
    showMessage(QStringLiteral("Cópia de Segurança concluída."), QString(), Icon::Information, Buttons::Ok, 0, this);
    accept();
}

}  // namespace velkor
