#pragma once

#include "common/ui/notreadnote.h"
#include "common/ui/readagain.h"
#include "delivery/core/search.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTreeView;

namespace velkor {

class TextRowsModel;

// The search over every body: by exercise, post, kind or PIS/PASEP number, shown in one list
// and printed line by line. The only window of the program shown modeless; it keeps no
// database handle between searches, so the working database may be reopened meanwhile.
class FrmPesquisa final : public QWidget {
    Q_OBJECT
public:
    explicit FrmPesquisa(QWidget *parent = nullptr);
    ~FrmPesquisa() override;

    // Shows the window, loading it when it is not open; an open window is only brought forward.
    static FrmPesquisa *open(QWidget *mainWindow);

    // The parameter the visible frame stands for.
    search::Mode mode() const;
    void cmdPesquisa_Click();
    void CmdImprimir_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void buildLayout();
    void Form_Load();
    void fillChoices();
    void cboPesquisa_Click(int index);
    void resetColumns();
    void sortBy(int column);
    QString shownParameter() const;
    // The exercise and post searches need their choices read.
    void applyEnabling();

    QGroupBox *m_geral = nullptr;
    QComboBox *m_pesquisa = nullptr;
    QGroupBox *m_fraExercicio = nullptr;
    QComboBox *m_exercicio = nullptr;
    QGroupBox *m_fraCargo = nullptr;
    QComboBox *m_cargo = nullptr;
    QGroupBox *m_fraPlanilha = nullptr;
    QComboBox *m_modelo = nullptr;
    QGroupBox *m_fraDocumento = nullptr;
    QLineEdit *m_documento = nullptr;
    QTreeView *m_list = nullptr;
    TextRowsModel *m_model = nullptr;
    QSortFilterProxyModel *m_sorted = nullptr;
    QPushButton *m_pesquisar = nullptr;
    QPushButton *m_imprimir = nullptr;
    QPushButton *m_sair = nullptr;

    std::vector<search::Row> m_rows;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_centred = false;
    ReadAgainOnActivation m_readAgain{this};
    // Over the result list while the exercises and posts to choose from were never read.
    NotReadNote *m_notRead = nullptr;
};

}  // namespace velkor
