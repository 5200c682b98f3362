/*
 * Hands all three retirement kinds to registerWorksheetLists in a single call.
 */
#include "registration.h"

#include "worksheets/retirement/retirementkinds.h"

namespace velkor {

void registerRetirementWindows()
{
    registerWorksheetLists({&aposentadoriaKind(), &emenda70Kind(), &aposComprevKind()});
}

}  // namespace velkor
