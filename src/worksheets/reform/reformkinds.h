#pragma once

#include "worksheets/kinddescriptor.h"

namespace velkor {

struct ItemKind;

// The kinds "2" Reforma/Transferência para Reserva and "5" Complementação de
// Aposentadoria/Pensão.
const WorksheetKind &reformaKind();
const WorksheetKind &complementacaoKind();

// Their item windows, FrmReforma and FrmComplementacao; nullptr for any other kind.
const ItemKind *reformItemKind(QChar kindCode);

// Registers the lists "FrmConsReforma" and "FrmConsComplementacao" with the main window.
void registerReformWindows();

}  // namespace velkor
