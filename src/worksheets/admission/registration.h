#pragma once

namespace velkor {

// Registers the list windows of the two admission kinds with the main window:
// "FrmConsConcurso" and "FrmConsTempo".
void registerAdmissionWindows();

}  // namespace velkor
