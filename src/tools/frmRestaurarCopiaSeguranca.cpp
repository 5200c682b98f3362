#include "frmRestaurarCopiaSeguranca.h"

#include "common/database.h"
#include "common/dbcheck.h"
#include "common/programfolder.h"
#include "common/services.h"
#include "common/state.h"
#include "shell/mainaccess.h"
#include "tools/core/restoremerge.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>

namespace velkor {

frmRestaurarCopiaSeguranca::frmRestaurarCopiaSeguranca(QWidget *parent) : VDialog(parent)
{
    setObjectName(QStringLiteral("frmRestaurarCopiaSeguranca"));
    setWindowTitle(QStringLiteral("Restaura Cópia de Segurança"));
    setFixedSize(tw(7200), tw(2940));

    m_frame = new QGroupBox(QStringLiteral("Restaurar Cópia de Segurança"), this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    setTwipsGeometry(m_frame, 120, 60, 6960, 1980);
    m_fraArquivo = new QGroupBox(QStringLiteral("Cópia a ser restaurada"), m_frame);
    m_fraArquivo->setObjectName(QStringLiteral("fraArquivo"));
    setTwipsGeometry(m_fraArquivo, 120, 300, 6720, 1500);
    m_file1 = new QLineEdit(m_fraArquivo);
    m_file1->setObjectName(QStringLiteral("File1"));
    m_file1->setReadOnly(true);
    setTwipsGeometry(m_file1, 120, 360, 6480, 315);
    m_procurar = new QPushButton(QStringLiteral("&Procurar..."), m_fraArquivo);
    m_procurar->setObjectName(QStringLiteral("CmdProcurar"));
    setTwipsGeometry(m_procurar, 5160, 840, 1455, 435);

    auto button = [this](const QString &caption, const char *name, int left) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        setTwipsGeometry(b, left, 2220, 1455, 495);
        return b;
    };
    m_restaura = button(QStringLiteral("&Restaurar"), "CmdRestaura", 600);
    m_restaura->setToolTip(QStringLiteral("Restaurar Cópia de Segurança."));
    m_layout = button(QStringLiteral("&Orientações"), "CmdLayout", 2880);
    m_cancelar = button(QStringLiteral("&Voltar"), "CmdCancelar", 5160);
    m_restaura->setEnabled(false);
    clearAutoDefaults(this);
    setEscapeButton(m_cancelar);
    setTabOrder(m_procurar, m_restaura);
    setTabOrder(m_restaura, m_layout);
    setTabOrder(m_layout, m_cancelar);

    connect(m_procurar, &QPushButton::clicked, this, &frmRestaurarCopiaSeguranca::CmdProcurar_Click);
    connect(m_layout, &QPushButton::clicked, this, &frmRestaurarCopiaSeguranca::CmdLayout_Click);
    connect(m_restaura, &QPushButton::clicked, this, &frmRestaurarCopiaSeguranca::CmdRestaura_Click);
    connect(m_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    m_procurar->setFocus();
}

void frmRestaurarCopiaSeguranca::Form_Load()
{
    showMessage(QStringList{QStringLiteral("Atenção:"),
                            QStringLiteral("As informações já cadastradas serão substituídas pelas informações da "
                                           "Restauração, caso sejam do mesmo:"),
                            QStringLiteral("- Exercício (para Aposentadorias); "),
                            QStringLiteral("- Exercício e Cargo/Função (para Baixas); e"),
                            QStringLiteral("- Exercício, Cargo/Função e Número de Concurso/Seleção (para Admissões)")}
                    .join(QLatin1Char('\n')),
                QString(), Icon::None, Buttons::Ok, 0, this);
}

void frmRestaurarCopiaSeguranca::open(QWidget *parent)
{
    frmRestaurarCopiaSeguranca window(parent);
    window.Form_Load();
    window.runModal();
}

QString frmRestaurarCopiaSeguranca::fileFilter()
{
    // The delivery file is offered beside the backups and copies.
    return QStringLiteral("Cópias de segurança (rur*.bkp rur*.mdb rur*.vrd RevEzeda.vrd)");
}

void frmRestaurarCopiaSeguranca::CmdProcurar_Click()
{
    FileChooser *files = services().files;
    if (!files)
        return;
    const QString chosen = files->openFile(this, QStringLiteral("Cópia a ser restaurada"), ProgramFolder::root(),
                                           fileFilter());
    if (chosen.isEmpty())
        return;
    m_chosen = chosen;
    m_file1->setText(QDir::toNativeSeparators(chosen));
    m_restaura->setEnabled(true);
}

void frmRestaurarCopiaSeguranca::CmdLayout_Click()
{
    if (DocumentOpener *d = services().documents)
        d->open(ProgramFolder::path(QStringLiteral("RURManOpRestaura.pdf")), this);
}

void frmRestaurarCopiaSeguranca::reopenOrReport()
{
    try {
        openWorkingDatabase();
    } catch (const DbError &e) {
        showMessage(QString::number(e.code()) + u'-' + e.description(), QString(), Icon::None, Buttons::Ok, 0, this);
    }
}

void frmRestaurarCopiaSeguranca::CmdRestaura_Click()
{
    if (m_chosen.isEmpty())
        return;
    Module1 &s = state();
    if (isFileInUse(m_chosen)) {
        showMessage(QStringLiteral("O arquivo indicado está em uso."), QString(), Icon::Critical, Buttons::Ok, 0, this);
        return;
    }
    try {
        VerificaBanco(QStringLiteral("Rest"), m_chosen);
    } catch (const DbError &e) {
        showMessage(QString::number(e.code()) + u'-' + e.description(), QString(), Icon::None, Buttons::Ok, 0, this);
        reopenOrReport();
        return;
    }
    // Worksheets without items are files the program makes itself; items without any
    // worksheet are not.
    if (s.ItensComDados && !s.PlanilhasComDados) {
        showMessage(QStringLiteral("O Banco de dados não está completo. Por favor, providencie outra cópia do "
                                   "banco de dados. O Velkor será finalizado."),
                    QString(), Icon::Critical, Buttons::Ok, 0, this);
        reject();
        endProgram(1);
        return;
    }
    if (s.TabelasComDados == 9) {
        reopenOrReport();
        return;
    }

    QProgressDialog progress(QStringLiteral("Restaurando a cópia de segurança..."), QString(), 0, 0, this);
    progress.setObjectName(QStringLiteral("PrgRestaura"));
    progress.setWindowTitle(appTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(400);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const MergeOutcome outcome =
        p1000_Restaurar(m_chosen, SourceShape{s.TemDemissao, s.TemDepartamento}, [&progress](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
        });
    QApplication::restoreOverrideCursor();
    progress.reset();
    if (outcome == MergeOutcome::Ended) {
        reject();
        endProgram(1);
        return;
    }

    s.MDIAtivado = false;
    s.clearBody();
    mainwindow::setStatusText(QString());
    try {
        openWorkingDatabase();
    } catch (const DbError &e) {
        showMessage(QString::number(e.code()) + u'-' + e.description(), QString(), Icon::None, Buttons::Ok, 0, this);
        return;
    }
    if (outcome == MergeOutcome::Completed) {
        showMessage(QStringLiteral("Cópia de Segurança restaurada com sucesso!"), QString(), Icon::Information,
                    Buttons::Ok, 0, this);
    }
    accept();
}

}  // namespace velkor
