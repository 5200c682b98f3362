#pragma once

#include "common/ui/formkit.h"

class QListWidget;
class QPushButton;

namespace velkor {

// "Selecionar Órgão/Entidade": chooses the body to work on.
class FrmOrgaoAbrir final : public VDialog {
    Q_OBJECT
public:
    explicit FrmOrgaoAbrir(QWidget *parent = nullptr);

protected:
    void closeBox() override;

private:
    void ok();
    void voltar();
    QListWidget *m_lista;
};

}  // namespace velkor
