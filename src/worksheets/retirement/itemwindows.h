#pragma once

#include <QChar>

class QWidget;

namespace velkor {

struct ItemKind;

// The item windows of the retirement kinds: FrmAposentadoria ("1"), FrmEmenda70 ("0") and
// frmAposComprev ("4"). nullptr for any other kind.
const ItemKind *retirementItemKind(QChar kindCode);

// Opens the kind's item window modally over parent on CodigoPlanilhaAtual of the selected body,
// as Operacao says ("I" a new, empty worksheet; "L" or "A" the stored one), and discards it.
// True exactly when the window deleted its worksheet for having no item (TagCancelar).
bool runItemWindow(QChar kindCode, QWidget *parent);

}  // namespace velkor
