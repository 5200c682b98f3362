#include "startup.h"

#include "common/codederror.h"
#include "common/dbcopy.h"
#include "common/dbcheck.h"
#include "common/programfolder.h"
#include "common/services.h"
#include "common/state.h"
#include "common/ui/accessibilitybus.h"
#include "common/ui/busyprogress.h"
#include "common/ui/desktopservices.h"
#include "common/ui/formkit.h"
#include "delivery/core/deliveryfile.h"
#include "delivery/frmEnviar1.h"
#include "delivery/searchregistration.h"
#include "shell/MDIPrincipal.h"
#include "shell/frmApresentacao.h"
#include "shell/mainload.h"
#include "tools/core/restoremerge.h"
#include "tools/registration.h"
#include "worksheets/admission/registration.h"
#include "worksheets/pension/pensionkinds.h"
#include "worksheets/reform/reformkinds.h"
#include "worksheets/retirement/registration.h"
#include "worksheets/termination/registration.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QTimer>
#include <QTranslator>

#include <exception>

namespace velkor {

SingleInstance::SingleInstance()
    : m_path(ProgramFolder::path(QStringLiteral("velkor.lck"))), m_lock(std::make_unique<QLockFile>(m_path))
{
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    // A folder in the lock's place would read as a lock that is always held.
    m_obstacle = ProgramFolder::obstacle(
        m_path, QStringLiteral("o Velkor grava o arquivo que impede que ele seja executado duas vezes ao mesmo tempo"));
    if (!m_obstacle.isEmpty())
        return false;
    if (m_lock->tryLock(0))
        return true;
    // A folder where no lock can be written is not a second instance; the load reports it.
    return m_lock->error() != QLockFile::LockFailedError;
}

namespace {

// The last guard of the event loop: a failure no window caught is shown, and the program ends
// cleanly instead of aborting.
class GuardedApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const CodedError &e) {
            fail(QStringLiteral("Falha no Sistema - ") + QString::number(e.code()) + QStringLiteral(" - ")
                 + e.description());
        } catch (const std::exception &e) {
            fail(QStringLiteral("Falha no Sistema - ") + QString::fromLocal8Bit(e.what()));
        } catch (...) {
            fail(QStringLiteral("Falha no Sistema."));
        }
        return false;
    }

private:
    void fail(const QString &text)
    {
        if (m_failing)
            return;
        m_failing = true;
        showMessage(text, QStringLiteral("RUR - ERRO"), Icon::Critical);
        endProgram(1);
    }
    bool m_failing = false;
};

}  // namespace

bool claimSingleInstance(SingleInstance &instance)
{
    if (instance.acquire())
        return true;
    if (!instance.obstacle().isEmpty()) {
        showMessage(QStringLiteral("O Velkor não pode ser iniciado. ") + instance.obstacle()
                        + QStringLiteral(" e execute novamente o sistema."),
                    QStringLiteral("RUR"), Icon::Critical);
        return false;
    }
    showMessage(QStringLiteral("O programa 'Velkor' já está sendo executado !"), QStringLiteral("RUR"), Icon::Exclamation);
    return false;
}

void removeLeftoverWorkFiles()
{
    QStringList names;
    // Database work copies, each with what the engine keeps beside it (a copy of a file in WAL
    // mode has its -wal until it stands alone), the first bytes a copy reads apart and the safe
    // copy's temporary names; the compacted copy is first written under the export's temporary
    // name.
    for (const char16_t *work : {RestoreCopyName, CompactedName, delivery::DeliveryWorkName, ProbeCopyName,
                                 OriginalCopyName, UpgradeSourceName, UpgradeTargetName})
        names << databaseCopyNames(QString::fromUtf16(work));
    const QString exported = QString::fromUtf16(CompactedName) + QStringLiteral(".tmp");
    names << exported << exported + QStringLiteral("-journal");
    // Files on their way to a kept name: the backup's copy and the first working file. The kept
    // files themselves, and the working file's journal, which undoes a cut-off write, stay.
    names << QStringLiteral("Rur.Bkp.part") << QStringLiteral("Rur.mdb.novo") << QStringLiteral("Rur.mdb.novo.part");
    // The copy that keeps a damaged working file aside, where the folder takes no link, on its
    // way to its name (rur_danificado.mdb, rur_danificado_2.mdb, …); the kept files stay.
    names << QDir(ProgramFolder::root()).entryList({QStringLiteral("rur_danificado*.mdb*.part")}, QDir::Files | QDir::Hidden);
    ProgramFolder::removeFiles(names);
}

bool installQtTranslation(QCoreApplication &app)
{
    auto *qt = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!qt->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete qt;
        return false;
    }
    return QCoreApplication::installTranslator(qt);
}

void registerWindows()
{
    registerRetirementWindows();
    registerAdmissionWindows();
    registerToolWindows();
    registerPensionWindows();
    registerReformWindows();
    registerTerminationWindows();
    registerDeliveryWindow();
    registerSearchWindows();
}

int runProgram(int argc, char **argv)
{
    GuardedApplication app(argc, argv);
    // Before any window: the bridge to a screen reader may appear from the first one on.
    installAccessibilityGate();
    QApplication::setApplicationName(QStringLiteral("Velkor"));
    installPortugueseLocale();
    installQtTranslation(app);
    installDesktopServices();
    installFontSubstitutions();
    installLockWaitServing();

    SingleInstance instance;
    if (!claimSingleInstance(instance))
        return 0;
    removeLeftoverWorkFiles();
    registerWindows();

    std::unique_ptr<MDIPrincipal> main;
    auto *splash = new frmApresentacao([&main] {
        main = std::make_unique<MDIPrincipal>();
        switch (MDIForm_Load(main.get())) {
        case LoadResult::EndProgram:
            endProgram(1);
            return;
        case LoadResult::Stopped:
            main->setDatabaseAvailable(false);
            break;
        case LoadResult::Damaged:  // the main window offers the restore alone
        case LoadResult::Completed:
            break;
        }
        main->show();
        // The first dialog is centred on the main window where the window manager put it.
        waitUntilPlaced(main.get());
        QTimer::singleShot(0, main.get(), [m = main.get()] { m->MDIForm_Activate(); });
    });
    splash->show();
    const int rc = app.exec();
    Finalizar();
    main.reset();
    return rc;
}

}  // namespace velkor
