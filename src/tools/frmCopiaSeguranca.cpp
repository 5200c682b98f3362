/*
 * Shows where a backup of the database will be written and, on Gravar, writes it with writeBackup
 * while a busy window shows each step and watches whichever database the backup reports. The
 * notice is laid out once, when the window is built, to fit the path. On failure the error code
 * and description are shown; the program then ends unless the working file is in the damaged
 * state.
 */
#include "frmCopiaSeguranca.h"

#include "common/database.h"
#include "common/services.h"
#include "common/state.h"
#include "common/ui/busyprogress.h"
#include "common/ui/commandgate.h"
#include "tools/core/maintenance.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <optional>

namespace velkor {

frmCopiaSeguranca::frmCopiaSeguranca(QWidget *parent) : VDialog(parent)
{
    setObjectName(QStringLiteral("frmCopiaSeguranca"));
    setWindowTitle(QStringLiteral("Cópia de Segurança"));

    m_panel = new QLabel(this);
    m_panel->setObjectName(QStringLiteral("SSPanel1"));
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_panel->setWordWrap(true);
    m_panel->setAlignment(Qt::AlignCenter);
    m_panel->setMargin(tw(120));
    m_panel->setTextFormat(Qt::RichText);

    m_gravar = new QPushButton(QStringLiteral("&Gravar"), this);
    m_gravar->setObjectName(QStringLiteral("cmdgravar"));
    m_gravar->setToolTip(QStringLiteral("Gravar em disquete Cópia de Segurança."));
    m_cancelar = new QPushButton(QStringLiteral("&Voltar"), this);
    m_cancelar->setObjectName(QStringLiteral("cmdCancelar"));
    showNotice();
    setTabOrder(m_gravar, m_cancelar);
    clearAutoDefaults(this);
    setEscapeButton(m_cancelar);

    connectCommand(m_gravar, this, [this] { cmdgravar_Click(); });
    connectCommand(m_cancelar, this, [this] { reject(); });
    m_gravar->setFocus();
}

void frmCopiaSeguranca::showNotice()
{
    const QString path = QDir::toNativeSeparators(backupPath());
    // The path stands whole on a line of its own: a break after one of its "/" reads as two
    // names. The window widens for a long path, as far as the screen allows.
    const int pathWidth = m_panel->fontMetrics().horizontalAdvance(path) + 2 * m_panel->margin()
                          + 2 * m_panel->frameWidth() + 4;
    const int designed = tw(6360);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen, room equals designed, so only a path that fits the designed width stands
    // whole.
    const int room = screen ? screen->availableGeometry().width() - tw(240) - 40 : designed;
    // Worked example: with designed 424, room 900 and pathWidth 500, the path stands whole and
    // extra is 76. With pathWidth 1000 it does not, and extra is 476, the most the screen allows.
    const bool whole = pathWidth <= std::max(designed, room);
    const int extra = whole ? std::max(0, pathWidth - designed) : std::max(0, room - designed);
    setFixedSize(tw(6600) + extra, tw(3300));
    setTwipsGeometry(m_panel, 120, 120, 6360, 2280);
    // The twips geometry sets the designed width, so the extra width is applied after it.
    m_panel->resize(designed + extra, m_panel->height());
    setTwipsGeometry(m_gravar, 1560, 2580, 1455, 495);
    setTwipsGeometry(m_cancelar, 3600, 2580, 1455, 495);
    // Both buttons move right by half the extra width, keeping them centred in the widened window.
    m_gravar->move(m_gravar->x() + extra / 2, m_gravar->y());
    m_cancelar->move(m_cancelar->x() + extra / 2, m_cancelar->y());
    const QString text = QStringLiteral("Uma cópia de segurança do banco de dados será gravada em: ") + path
                         + QStringLiteral("\n\nRecomendável: Guarde o arquivo em outra pasta.");
    // The panel takes rich text, so a path that cannot stand whole goes in as escaped text with
    // line breaks as <br>.
    m_panel->setText(whole ? textWithPathsOnTheirLines(text) : text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
}

void frmCopiaSeguranca::cmdgravar_Click()
{
    // The failure is kept outside the busy block so the busy window is gone before the message
    // shows.
    std::optional<DbError> failure;
    {
        // Nothing else of the program takes input until the backup ends.
        BusyProgress busy(this, QStringLiteral("Gravando a cópia de segurança…"));
        std::optional<BusyProgress::Watch> watch;
        CompactionProgress progress;
        progress.step = [&busy](const QString &step) { busy.setStep(step); };
        progress.watch = [&](Database *db) {
            // The previous watch is dropped before a new one is made; a null database leaves none.
            watch.reset();
            if (db)
                watch.emplace(busy, *db);
        };
        try {
            writeBackup(progress);
        } catch (const DbError &e) {
            failure = e;
        }
    }
    if (failure) {
        QString cause = failure->description();
        // Trailing dots are removed, so the "." this message adds is not doubled.
        while (cause.endsWith(u'.'))
            cause.chop(1);
        // A working file found damaged leaves the program in the damaged state, where the restore
        // is the way out (the message says so); any other failure ends it.
        const bool damaged = state().BancoDanificado;
        showMessage(QStringLiteral("Falah ao executar cópia de segurança. Erro ") + QString::number(failure->code())
                        + QStringLiteral(" - ") + cause
                        + (damaged ? QStringLiteral(".") : QStringLiteral(". O Sistema será finalizado.")),
                    QString(), Icon::Critical, Buttons::Ok, 0, this);
        // The dialog is closed before the program is ended.
        reject();
        if (!damaged)
            endProgram(1);
        return;
    }
    showMessage(QStringLiteral("Cópia de Segurança concluída."), QString(), Icon::Information, Buttons::Ok, 0, this);
    accept();
}

}  // namespace velkor
