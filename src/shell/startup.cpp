#include "startup.h"

#include "common/programfolder.h"
#include "common/services.h"
#include "common/state.h"
#include "common/ui/desktopservices.h"
#include "delivery/frmEnviar1.h"
#include "delivery/searchregistration.h"
#include "shell/MDIPrincipal.h"
#include "shell/frmApresentacao.h"
#include "shell/mainload.h"
#include "tools/registration.h"
#include "worksheets/pension/pensionkinds.h"
#include "worksheets/retirement/registration.h"
#include "worksheets/termination/registration.h"

#include <QApplication>
#include <QLockFile>
#include <QTimer>

namespace velkor {

SingleInstance::SingleInstance()
    : m_lock(std::make_unique<QLockFile>(ProgramFolder::path(QStringLiteral("velkor.lck"))))
{
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    if (m_lock->tryLock(0))
        return true;
    // A folder where no lock can be written is not a second instance; the load reports it.
    return m_lock->error() != QLockFile::LockFailedError;
}

void registerWindows()
{
    registerRetirementWindows();
    registerToolWindows();
    registerPensionWindows();
    registerTerminationWindows();
    registerDeliveryWindow();
    registerSearchWindows();
}

int runProgram(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkor"));
    installDesktopServices();
    installFontSubstitutions();

    SingleInstance instance;
    if (!instance.acquire()) {
        showMessage(QStringLiteral("O programa 'Velkor' já está sendo executado !"), QStringLiteral("RUR"),
                    Icon::Exclamation);
        return 0;
    }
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
        case LoadResult::Completed:
            break;
        }
        main->show();
        QTimer::singleShot(0, main.get(), [m = main.get()] { m->MDIForm_Activate(); });
    });
    splash->show();
    const int rc = app.exec();
    Finalizar();
    main.reset();
    return rc;
}

}  // namespace velkor
