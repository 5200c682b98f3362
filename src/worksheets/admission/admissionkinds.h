#pragma once

#include "worksheets/kinddescriptor.h"

namespace velkor {

// The two admission kinds: "7" Concurso Público/Processo Seletivo and "6" Tempo Determinado.
const WorksheetKind &concursoKind();
const WorksheetKind &tempoKind();

}  // namespace velkor
