#pragma once

#include "common/ui/formkit.h"

#include <QStringList>

#include <optional>

class QListWidget;
class QPushButton;

namespace velkor {

// Asks which exercises of the given ones to print; any number can be marked.
class frmSelExercicio final : public VDialog {
    Q_OBJECT
public:
    frmSelExercicio(const QStringList &exercises, QWidget *parent = nullptr);

    // Runs the dialog modally: the marked exercises in the list's order, or nothing when the
    // user left without "&Imprimir".
    std::optional<QStringList> choose();

private:
    void CmdImprimir_Click();

    QListWidget *m_list = nullptr;
    QPushButton *m_imprimir = nullptr;
    QPushButton *m_voltar = nullptr;
    QStringList m_marked;
};

}  // namespace velkor
