/*
 * Registers the list windows of both admission kinds in one call.
 */
#include "registration.h"

#include "worksheets/admission/admissionkinds.h"

namespace velkor {

void registerAdmissionWindows()
{
    registerWorksheetLists({&concursoKind(), &tempoKind()});
}

}  // namespace velkor
