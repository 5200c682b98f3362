/*
 * Runs the restore window. When the window opens it shows a notice; when the working database was
 * found damaged, that notice instead explains what a restore will then do. The user picks a
 * backup, and Restaurar checks that the file is free and usable, runs p1000_Restaurar under a
 * progress window and acts on the MergeOutcome. Ended closes the program, while WorkingDamaged and
 * Refused keep the window open. Failed and Completed clear the selected body, reopen the working
 * database and close the window. keepWorkingDatabase is the shared step that reopens the working
 * database and ends the program when it cannot.
 */
#include "frmRestaurarCopiaSeguranca.h"

#include "common/database.h"
#include "common/dbcheck.h"
#include "common/failuretext.h"
#include "common/programfolder.h"
#include "common/services.h"
#include "common/state.h"
#include "common/ui/busyprogress.h"
#include "common/ui/commandgate.h"
#include "shell/mainaccess.h"
#include "tools/core/maintenance.h"
#include "tools/core/restoremerge.h"

#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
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

    // All three bottom buttons share one row at top 2220 and one size; only their left edge
    // differs.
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
    // Enabled only once CmdProcurar_Click has stored a chosen file.
    m_restaura->setEnabled(false);
    clearAutoDefaults(this);
    setEscapeButton(m_cancelar);
    setTabOrder(m_procurar, m_restaura);
    setTabOrder(m_restaura, m_layout);
    setTabOrder(m_layout, m_cancelar);

    connectCommand(m_procurar, this, [this] { CmdProcurar_Click(); });
    connectCommand(m_layout, this, [this] { CmdLayout_Click(); });
    connectCommand(m_restaura, this, [this] { CmdRestaura_Click(); });
    connectCommand(m_cancelar, this, [this] { reject(); });
    m_procurar->setFocus();
}

void frmRestaurarCopiaSeguranca::Form_Load()
{
    // The damaged notice replaces the usual one and sets m_damagedNoticeShown, so the first
    // Restaurar click does not ask again.
    if (state().BancoDanificado) {
        tellWhatADamagedFileGets(Buttons::Ok);
        return;
    }
    showMessage(QStringList{QStringLiteral("Atenção:"),
                            QStringLiteral("As informações já cadastradas serão substituídas pelas informações da "
                                           "Restauração, caso sejam do mesmo:"),
                            QStringLiteral("- Exercício (para Aposentadorias); "),
                            QStringLiteral("- Exercício, Cargo/Função e Número de Concurso/Seleção (para Baixas); e"),
                            QStringLiteral("- Exercício, Cargo/Função e Número de Concurso/Seleção (para Admissões)")}
                    .join(QLatin1Char('\n')),
                QString(), Icon::None, Buttons::Ok, 0, this);
}

Answer frmRestaurarCopiaSeguranca::tellWhatADamagedFileGets(Buttons buttons)
{
    // The flag is set before the answer is known. If the user cancels at the first click, the next
    // click goes ahead without the notice.
    m_damagedNoticeShown = true;
    return showMessage(
        QStringList{QStringLiteral("Atenção:"),
                    QStringLiteral("O banco de dados \"")
                        + QDir::toNativeSeparators(ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName)))
                        + QStringLiteral("\" está danificado."),
                    QStringLiteral("A restauração criará um novo banco de dados somente com as planilhas da cópia "
                                   "escolhida; o que foi cadastrado depois dessa cópia não estará nele."),
                    QStringLiteral("O banco de dados danificado será guardado, sem alteração, como \"")
                        + QDir::toNativeSeparators(damagedFileKeptName()) + QStringLiteral("\".")}
            .join(QLatin1Char('\n')),
        QString(), Icon::Exclamation, buttons, 0, this);
}

void frmRestaurarCopiaSeguranca::open(QWidget *parent)
{
    frmRestaurarCopiaSeguranca window(parent);
    // Form_Load runs before runModal, so its notice appears before the window does.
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
    // Every search starts at the program folder root, whatever file was chosen before.
    const QString chosen = files->openFile(this, QStringLiteral("Cópia a ser restaurada"), ProgramFolder::root(),
                                           fileFilter());
    if (chosen.isEmpty())
        return;
    m_chosen = chosen;
    m_file1->setText(QDir::toNativeSeparators(chosen));
    m_restaura->setEnabled(true);
    // The next step: Enter restores the file instead of choosing it again.
    m_restaura->setFocus(Qt::OtherFocusReason);
}

void frmRestaurarCopiaSeguranca::CmdLayout_Click()
{
    if (DocumentOpener *d = services().documents)
        d->open(ProgramFolder::path(QStringLiteral("RURManOpRestaura.pdf")), this);
}

bool frmRestaurarCopiaSeguranca::keepWorkingDatabase()
{
    Module1 &s = state();
    // A working file found damaged at start-up stays closed until a restore has replaced it.
    if ((s.BancoDados && s.BancoDados->isOpen()) || s.BancoDanificado)
        return true;
    // Reached only when the working database is closed and not marked damaged; a successful open
    // returns true.
    try {
        openWorkingDatabase();
        return true;
    } catch (const DbError &e) {
        // Nothing of the program works without it: better to end than to go on without one.
        showMessage(failureCause(e, ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName)))
                        + QStringLiteral("\nO banco de dados não pôde ser aberto novamente. O Velkor será finalizado."),
                    QString(), Icon::Critical, Buttons::Ok, 0, this);
        // The window closes first, then the program ends with code 1. The false result tells the
        // caller to stop.
        reject();
        endProgram(1);
        return false;
    }
}

void frmRestaurarCopiaSeguranca::tell(const Message &m)
{
    showMessage(m, this);
}

void frmRestaurarCopiaSeguranca::CmdRestaura_Click()
{
    if (m_chosen.isEmpty())
        return;
    Module1 &s = state();
    // Found damaged since the window opened: before anything is done, the user learns what the
    // restore will do now.
    if (s.BancoDanificado && !m_damagedNoticeShown && tellWhatADamagedFileGets(Buttons::OkCancel) != Answer::Ok)
        return;
    // A file in use is refused before any other check or copy.
    if (isFileInUse(m_chosen)) {
        showMessage(QStringLiteral("O arquivo indicado está em uso."), QString(), Icon::Critical, Buttons::Ok, 0, this);
        return;
    }
    try {
        // If the file cannot be used, its failure cause is shown and the working database is
        // reopened if it is closed, as on every path that keeps the window open.
        requireFile(m_chosen);
    } catch (const DbError &e) {
        showMessage(failureCause(e, m_chosen), QString(), Icon::None, Buttons::Ok, 0, this);
        keepWorkingDatabase();
        return;
    }

    // The chosen file is copied once, under the progress window, and that copy alone is probed,
    // checked and merged.
    MergeResult result;
    {
        // Nothing else of the program takes input until the merge has ended; its messages wait
        // until this window is gone.
        BusyProgress busy(this, QStringLiteral("Restaurando a cópia de segurança..."), QStringLiteral("PrgRestaura"));
        MergeHooks hooks;
        // Each progress report sets the range from the merge's own total.
        hooks.progress = [&busy](int done, int total) {
            busy.setMaximum(total);
            busy.setValue(done);
        };
        // A step text sets the maximum back to 0 until the next progress report gives a total.
        hooks.step = [&busy](const QString &text) {
            busy.setMaximum(0);
            busy.setStep(text);
        };
        // Repaints the progress window on each tick and always returns true.
        hooks.tick = [&busy] {
            busy.paintNow();
            return true;
        };
        // The result is kept outside the block, so the progress window is destroyed before any
        // message below is shown.
        result = p1000_Restaurar(m_chosen, hooks);
    }
    // The merge's preliminary message, when there is one, comes before the outcome message,
    // whatever the outcome.
    if (!result.before.text.isEmpty())
        tell(result.before);
    // Ended: after its message the window closes and the program ends with code 1.
    if (result.outcome == MergeOutcome::Ended) {
        tell(result.message);
        reject();
        endProgram(1);
        return;
    }
    if (result.outcome == MergeOutcome::WorkingDamaged) {
        // Nothing was written; the window stays for the restore into a new working file.
        tell(result.message);
        return;
    }
    if (result.outcome == MergeOutcome::Refused) {
        // Nothing was written: the window stays for another choice, the body stays selected.
        tell(result.message);
        keepWorkingDatabase();
        return;
    }
    // Failed shows its message, then continues through the same cleanup as Completed, without the
    // success message.
    if (result.outcome == MergeOutcome::Failed)
        tell(result.message);

    // After a Failed or Completed merge the selected body is dropped and the status line is
    // emptied before the working database is reopened.
    s.MDIAtivado = false;
    s.clearBody();
    mainwindow::setStatusText(QString());
    // When the reopen fails the program is already ending, so nothing more is shown.
    if (!keepWorkingDatabase())
        return;
    // Only Completed reports success, built from the merge notes and the note on any file kept
    // aside.
    if (result.outcome == MergeOutcome::Completed)
        tell(restoredMessage(result.notes, keptAsideNote(result.keptAside)));
    // Both Failed and Completed close the window as accepted.
    accept();
}

}  // namespace velkor
