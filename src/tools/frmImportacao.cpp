/*
 * Runs the import window: the user picks a layout file through the file service, has it verified
 * under a progress window, and only a verified file is offered for import. The pass is handed the
 * LayoutFile that the verifier itself filled. Verificar stays disabled until a path is chosen, and
 * that path also sets the starting folder of the next search. Importar, the default pass, runs a
 * LayoutImporter on the working database for the selected body under a BusyProgress, then reports
 * failure or success. The window stays open in both cases.
 */
#include "frmImportacao.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "common/services.h"
#include "common/state.h"
#include "common/ui/busyprogress.h"
#include "common/ui/commandgate.h"
#include "tools/core/importpass.h"
#include "tools/core/layoutcheck.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace velkor {
namespace {

// A pass's progress on the window of a long command: it shows at once and nothing ends it but the pass.
LayoutProgress progressOn(BusyProgress &busy)
{
    // The maximum is kept at 1 or more, so a pass that reports a total of 0 does not set a maximum
    // of 0. A report of (0, 0) gives maximum 1 and value 0.
    return [&busy](int done, int total) {
        busy.setMaximum(std::max(total, 1));
        busy.setValue(done);
    };
}

}  // namespace

void Importar(const LayoutFile &file, QWidget *window)
{
    // Declared outside the block so that the BusyProgress and its Watch are destroyed, and the
    // progress window is gone, before any message below is shown.
    ImportOutcome outcome;
    {
        const QString writing = QStringLiteral("Importando os dados...");
        BusyProgress busy(window, writing, QStringLiteral("PrgImportacao"));
        BusyProgress::Watch watch(busy, state().db());
        ImportHooks hooks;
        hooks.progress = progressOn(busy);
        // An empty step text puts back the general caption "Importando os dados...". The captured
        // caption lives in the same block as the progress window.
        hooks.step = [&busy, &writing](const QString &step) { busy.setStep(step.isEmpty() ? writing : step); };
        // Imports into the body currently selected in the program state, CodigoOrgaoAtual.
        LayoutImporter importer(state().db(), state().CodigoOrgaoAtual);
        outcome = importer.run(file, hooks);
    }
    // On failure the importer's own message, title and icon are shown. There is no beep and no
    // success message.
    if (!outcome.ok) {
        showMessage(outcome.message, outcome.title, outcome.icon, Buttons::Ok, 0, window);
        return;
    }
    QApplication::beep();
    showMessage(QStringLiteral("Importação efetuada com sucesso!"), QString(), Icon::Exclamation, Buttons::Ok, 0, window);
}

QString importNotice()
{
    return QStringList{
        QStringLiteral("Atenção:"),
        QStringLiteral("As informações já cadastradas serão substituídas pelas informações da Importação, caso sejam do mesmo:"),
        QStringLiteral("- Exercício (para Aposentadorias); "),
        QStringLiteral("- Exercício, Cargo/Função e Número de Concurso/Seleção (para Baixas); e"),
        QStringLiteral("- Exercício, Cargo/Função e Número de Concurso/Seleção (para Admissões)")}
        .join(u'\n');
}

// An empty pass falls back to Importar.
frmImportacao::frmImportacao(QWidget *parent, ImportPass pass)
    : VDialog(parent), m_pass(pass ? std::move(pass) : ImportPass(&Importar))
{
    setObjectName(QStringLiteral("frmImportacao"));
    setWindowTitle(QStringLiteral("Importação"));
    setFixedSize(tw(6480), tw(3120));

    auto *frame = new QGroupBox(QStringLiteral(" Importação de arquivo "), this);
    frame->setObjectName(QStringLiteral("fraImportacao"));
    setTwipsGeometry(frame, 120, 60, 6240, 2220);

    auto *fileFrame = new QGroupBox(QStringLiteral(" Arquivo a ser importado "), frame);
    fileFrame->setObjectName(QStringLiteral("fraArquivo"));
    setTwipsGeometry(fileFrame, 120, 300, 6000, 1680);
    m_file = new QLineEdit(fileFrame);
    m_file->setObjectName(QStringLiteral("File1"));
    m_file->setReadOnly(true);
    setTwipsGeometry(m_file, 120, 360, 5760, 360);
    auto *procurar = new QPushButton(QStringLiteral("&Procurar..."), fileFrame);
    procurar->setObjectName(QStringLiteral("CmdProcurar"));
    setTwipsGeometry(procurar, 4320, 900, 1560, 480);

    m_verificar = new QPushButton(QStringLiteral("&Verificar Arquivo..."), this);
    m_verificar->setObjectName(QStringLiteral("SSCverificar"));
    setTwipsGeometry(m_verificar, 120, 2460, 2160, 480);
    // Enabled only by CmdProcurar_Click, once a file has been chosen.
    m_verificar->setEnabled(false);
    auto *layout = new QPushButton(QStringLiteral("&Layout"), this);
    layout->setObjectName(QStringLiteral("CmdLayout"));
    setTwipsGeometry(layout, 2760, 2460, 1560, 480);
    auto *voltar = new QPushButton(QStringLiteral("&Voltar"), this);
    voltar->setObjectName(QStringLiteral("CmdCancelar"));
    setTwipsGeometry(voltar, 4800, 2460, 1560, 480);

    clearAutoDefaults(this);
    // Esc acts as Voltar, which closes the window through reject.
    setEscapeButton(voltar);
    connectCommand(procurar, this, [this] { CmdProcurar_Click(); });
    connectCommand(m_verificar, this, [this] { SSCverificar_Click(); });
    // Opens the layout manual from the program folder when a document opener service exists;
    // without one the click does nothing.
    connectCommand(layout, this, [this] {
        if (DocumentOpener *d = services().documents)
            d->open(ProgramFolder::path(QStringLiteral("RUR-Imp.pdf")), this);
    });
    connectCommand(voltar, this, [this] { reject(); });
    procurar->setFocus();
}

void frmImportacao::open(QWidget *parent, ImportPass pass)
{
    // The notice is shown on every call, before the window exists. The window lives on the stack
    // and is destroyed when runModal returns.
    showMessage(importNotice(), QString(), Icon::None, Buttons::Ok, 0, parent);
    frmImportacao window(parent, std::move(pass));
    window.runModal();
}

void frmImportacao::CmdProcurar_Click()
{
    // Without a file chooser service the click does nothing.
    FileChooser *files = services().files;
    if (!files)
        return;
    // The first search starts in the home folder; later ones start in the folder of the last file
    // chosen.
    const QString folder = m_path.isEmpty() ? QDir::homePath() : QFileInfo(m_path).absolutePath();
    const QString chosen = files->openFile(this, QStringLiteral("Arquivo a ser importado"), folder,
                                           QStringLiteral("Arquivos de layout (*.txt)"));
    // Cancelling the chooser leaves the previous path, text and button state unchanged.
    if (chosen.isEmpty())
        return;
    m_path = chosen;
    m_file->setText(QDir::toNativeSeparators(chosen));
    m_verificar->setEnabled(true);
    // The next step: Enter verifies the file instead of choosing it again.
    m_verificar->setFocus(Qt::OtherFocusReason);
}

void frmImportacao::SSCverificar_Click()
{
    if (m_path.isEmpty())
        return;
    // verifyPath fills this object, and the same object is later handed to the pass, so the path
    // is not read again for the import.
    LayoutFile file;
    VerifyOutcome outcome;
    {
        BusyProgress busy(this, QStringLiteral("Verificando o arquivo..."), QStringLiteral("PrgVerificacao"));
        LayoutVerifier verifier;
        outcome = verifier.verifyPath(m_path, &file, progressOn(busy));
    }
    // Every message is shown in order, after the progress window is closed, whether or not the
    // verification succeeded.
    for (const Message &m : std::as_const(outcome.messages))
        showMessage(m.text, m.title, m.icon, m.buttons, 0, this);
    if (outcome.result != VerifyOutcome::Result::Verified)
        return;
    const Answer a = showMessage(QStringLiteral("Verificação concluida. Deseja Importar os dados agora ?"), QString(),
                                 Icon::Question, Buttons::YesNo, 0, this);
    // After the pass returns, the window stays open for another file.
    if (a == Answer::Yes && m_pass)
        m_pass(file, this);
}

}  // namespace velkor
