#pragma once

#include "common/ui/formkit.h"
#include "common/ui/notreadnote.h"
#include "common/ui/readagain.h"
#include "delivery/core/deliveryinterview.h"

#include <QHash>
#include <QList>

class QAbstractButton;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace velkor {

// The delivery window: every worksheet of the selected body with a tick box; "Gravar" runs the
// termination interview and writes the delivery file for the court.
class frmEnviar1 final : public VDialog, private delivery::InterviewHost {
    Q_OBJECT
public:
    explicit frmEnviar1(QWidget *parent = nullptr);
    ~frmEnviar1() override;

    QTreeWidget *list() const { return m_list; }

    // Fills the list from the database, unticked, the first row current. A list that cannot be
    // read says so in its place and offers nothing but Voltar until it is read again.
    void CarregaLoad();
    // Reloads the list keeping the ticks by key; worksheets that appeared come in ticked.
    void ProcessaSelecionados();

    // The item data of a row.
    static QString rowKey(const QTreeWidgetItem *row);
    static QString rowKind(const QTreeWidgetItem *row);
    static qint32 rowCode(const QTreeWidgetItem *row);

private:
    void buildLayout();
    // Fills the list; each worksheet's tick from ticks by key, else `ticked`.
    void load(const QHash<QString, bool> &ticks, bool ticked);
    // Gravar and the ticks act only on rows that were read.
    void applyEnabling();
    QTreeWidgetItem *addRow(qint32 code, const QString &kind, const QString &exercise, const QString &post,
                            const QString &number, bool ticked);
    void setAllTicks(bool on);
    void sortByColumn(int column);
    void CmdEnviar_Click();
    // The interview has let the delivery go on: the file is written.
    void gravar();
    QList<QTreeWidgetItem *> rows() const;

    Declared declare(const QString &exercise, const QString &kind) override;
    void openTerminationWindow(const QString &name) override;

    QTreeWidget *m_list = nullptr;
    QLabel *m_aguarde = nullptr;
    QAbstractButton *m_enviar = nullptr;
    QAbstractButton *m_cancelar = nullptr;
    QAbstractButton *m_marcar = nullptr;
    QAbstractButton *m_desmarcar = nullptr;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    ReadAgainOnActivation m_readAgain{this};
    NotReadNote *m_notRead = nullptr;
};

// Makes MnuGravar and the toolbar's "Gravar" open the delivery window.
void registerDeliveryWindow();

}  // namespace velkor
