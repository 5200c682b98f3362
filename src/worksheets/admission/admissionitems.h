#pragma once

namespace velkor {

struct ItemKind;

// The item windows of the admission kinds: FrmConcurso ("7") and FrmTempo ("6").
const ItemKind &concursoItemKind();
const ItemKind &tempoItemKind();

}  // namespace velkor
