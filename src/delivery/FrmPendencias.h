#pragma once

#include "common/ui/formkit.h"
#include "common/ui/notreadnote.h"
#include "common/ui/readagain.h"
#include "delivery/core/duplicates.h"

#include <vector>

class QGroupBox;
class QPushButton;
class QTreeView;

namespace velkor {

class TextRowsModel;

// The PIS/PASEP numbers recorded on more than one item, over every body, with each item's body,
// person and worksheet; printed line by line.
class FrmPendencias final : public VDialog {
    Q_OBJECT
public:
    explicit FrmPendencias(QWidget *parent = nullptr);
    ~FrmPendencias() override;

    void CmdImprimir_Click();

private:
    void buildLayout();
    void Form_Load();
    void listRows();

    QGroupBox *m_frame = nullptr;
    QTreeView *m_list = nullptr;
    TextRowsModel *m_model = nullptr;
    QPushButton *m_imprimir = nullptr;
    QPushButton *m_fechar = nullptr;
    std::vector<duplicates::Row> m_rows;
    ReadAgainOnActivation m_readAgain{this};
    NotReadNote *m_notRead = nullptr;
};

// Opens the report modally over the main window and waits until it closes.
void openDuplicateReport(QWidget *mainWindow);

}  // namespace velkor
