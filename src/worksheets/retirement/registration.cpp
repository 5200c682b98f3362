#include "registration.h"

#include "shell/windowregistry.h"
#include "worksheets/retirement/retirementkinds.h"

namespace velkor {

void registerRetirementWindows()
{
    for (const WorksheetKind *kind : {&aposentadoriaKind(), &emenda70Kind(), &aposComprevKind()})
        registerWindow(kind->listWindow, [kind](QWidget *mainWindow) { openWorksheetList(*kind, mainWindow); });
}

}  // namespace velkor
