#pragma once

#include "worksheets/kinddescriptor.h"

namespace velkor {

// The three retirement kinds: "1" Aposentadoria, "0" Aposentadoria Emenda 70 and
// "4" Aposentadoria/Comprev Estadual.
const WorksheetKind &aposentadoriaKind();
const WorksheetKind &emenda70Kind();
const WorksheetKind &aposComprevKind();

}  // namespace velkor
