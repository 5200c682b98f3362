#pragma once

#include "common/ui/formkit.h"
#include "common/ui/reportcontrol.h"
#include "worksheets/kinddescriptor.h"

#include <QString>

class QGroupBox;
class QLabel;
class QAbstractButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velkor {

// The list of the selected body's worksheets of one kind: the entry to the kind's header
// dialog and item window, deletion and printing.
class WorksheetList : public VDialog {
    Q_OBJECT
public:
    WorksheetList(const WorksheetKind &kind, QWidget *parent = nullptr);
    ~WorksheetList() override;

    const WorksheetKind &kind() const { return m_kind; }
    QTreeWidget *list() const { return m_list; }

    // The row the list reports as current (it may be current without being selected).
    QTreeWidgetItem *currentRow() const;
    QString rowKey(const QTreeWidgetItem *row) const;
    // The cell of a row that shows the given Planilhas column.
    QString cell(const QTreeWidgetItem *row, const QString &column) const;
    // Writes a changed header into a row; the exercise is formatted as on a refill.
    void rewriteRow(QTreeWidgetItem *row, const QList<worksheets::ColumnValue> &values);

    // Refill from the database; the enabling rule follows and the first row becomes current.
    void refill();
    // Row commands follow the row count.
    void applyEnabling();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    bool event(QEvent *e) override;
    void closeBox() override;

    // Routes and commands; a later kind may take over one of them.
    virtual void novaPlanilha();
    virtual void alterarPlanilha();
    virtual void abrirPlanilha();
    virtual void excluirPlanilhas();
    virtual void imprimirPlanilhas();
    virtual void voltar();

private:
    void buildLayout();
    void fill(bool padExercise);
    void setHint(const QString &text);
    int runHeader(const QString &operacao);
    // A refill whose failure is shown, not thrown.
    void refillShowingFailure();
    QList<QTreeWidgetItem *> selectedRowsInOrder() const;

    const WorksheetKind &m_kind;
    ReportControl m_report;
    QGroupBox *m_frame = nullptr;
    QTreeWidget *m_list = nullptr;
    QLabel *m_hint = nullptr;
    QAbstractButton *m_incluir = nullptr;
    QAbstractButton *m_alterar = nullptr;
    QAbstractButton *m_excluir = nullptr;
    QAbstractButton *m_lancamentos = nullptr;
    QAbstractButton *m_imprimir = nullptr;
    QAbstractButton *m_sair = nullptr;

    ColumnSort m_sort;
};

}  // namespace velkor
