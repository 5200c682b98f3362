/*
 * Puts each termination kind's window name into the window registry, with an opener that starts
 * the termination window for that kind's code.
 */
#include "registration.h"

#include "shell/windowregistry.h"
#include "worksheets/termination/terminationkind.h"
#include "worksheets/termination/terminationwindow.h"

namespace velkor {

void registerTerminationWindows()
{
    for (const TerminationKind *k : {&baixaConcursoKind(), &baixaTempoKind()}) {
        // The lambda captures a copy of the code; opening looks the kind up again by this code.
        const QString code = k->code;
        registerWindow(k->windowName, [code](QWidget *mainWindow) { openTerminationWindow(code, mainWindow); });
    }
}

}  // namespace velkor
