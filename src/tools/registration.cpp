/*
 * Registers the three tool windows under their names. Each registered function opens its window
 * modally over the main window: the backup window directly, the restore and import windows through
 * their open functions so their notices come first.
 */
#include "registration.h"

#include "shell/windowregistry.h"
#include "tools/frmCopiaSeguranca.h"
#include "tools/frmImportacao.h"
#include "tools/frmRestaurarCopiaSeguranca.h"

namespace velkor {

void registerToolWindows()
{
    registerWindow(QStringLiteral("frmCopiaSeguranca"), [](QWidget *mainWindow) {
        frmCopiaSeguranca window(mainWindow);
        window.runModal();
    });
    registerWindow(QStringLiteral("frmRestaurarCopiaSeguranca"),
                   [](QWidget *mainWindow) { frmRestaurarCopiaSeguranca::open(mainWindow); });
    registerWindow(QStringLiteral("frmImportacao"), [](QWidget *mainWindow) { frmImportacao::open(mainWindow); });
}

}  // namespace velkor
