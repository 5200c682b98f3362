#pragma once

#include "worksheets/kinddescriptor.h"

namespace velkor {

struct ItemKind;

// The two pension kinds: "3" Pensão Mensal and "." Pensão Mensal Emenda 70.
const WorksheetKind &pensaoKind();
const WorksheetKind &emenda70PensaoKind();

// Their item windows, FrmPensao and FrmEmenda70Pensao; nullptr for any other kind.
const ItemKind *pensionItemKind(QChar kindCode);

// Registers the lists "FrmConsPensao" and "FrmConsEmenda70Pensao" with the main window.
void registerPensionWindows();

}  // namespace velkor
