#pragma once

namespace velkor {

// Registers the termination windows with the main window: "FrmBaixaConc" and "FrmBaixaTempo".
void registerTerminationWindows();

}  // namespace velkor
