#pragma once

#include "common/ui/formkit.h"

class QLabel;
class QPushButton;

namespace velkor {

// "Cópia de Segurança": writes Rur.Bkp from the compacted working database.
class frmCopiaSeguranca final : public VDialog {
    Q_OBJECT
public:
    explicit frmCopiaSeguranca(QWidget *parent = nullptr);

private:
    void showNotice();
    void cmdgravar_Click();

    QLabel *m_panel;
    QPushButton *m_gravar;
    QPushButton *m_cancelar;
};

}  // namespace velkor
