#pragma once

#include "common/ui/formkit.h"

class QPushButton;

namespace velkor {

// The exit dialog: "Sair do Sistema" (Enter) or "Voltar ao Sistema" (Esc).
class frmSair final : public VDialog {
    Q_OBJECT
public:
    explicit frmSair(QWidget *parent = nullptr);
    // Runs the dialog; true when the user chose to leave (every database is closed then).
    static bool confirm(QWidget *parent);

private:
    QPushButton *m_sair;
    QPushButton *m_cancelar;
};

}  // namespace velkor
