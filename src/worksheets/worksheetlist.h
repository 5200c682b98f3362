#pragma once

#include "common/ui/formkit.h"
#include "common/ui/notreadnote.h"
#include "common/ui/readagain.h"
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

    // Refill from the database; the enabling rule follows. The worksheet of the current row (or
    // the given worksheet) stays the current and only selected row while it is still listed;
    // else the first row becomes current.
    void refill(qint32 current = 0);
    // Row commands follow the row count; while the rows were never read, none but Voltar acts.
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
    void fill(bool padExercise, qint32 current = 0);
    void setHint(const QString &text);
    // inserted: the code of the worksheet the header inserted, 0 when none.
    int runHeader(const QString &operacao, qint32 *inserted = nullptr);
    // The worksheet of the current row when current is 0.
    qint32 workedOn(qint32 current) const;
    // A refill whose failure is shown, not thrown: the list keeps its rows and current row, and is
    // read again at its next activation.
    void refillShowingFailure(qint32 current = 0);
    // The same with the worksheet to keep current given (FirstRow: none), its failure shown by tell.
    static constexpr qint32 FirstRow = -1;
    void refillShowingFailure(qint32 current, const std::function<void(const DbError &)> &tell);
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
    ReadAgainOnActivation m_readAgain;
    // Over the list while its rows were never read.
    NotReadNote *m_notRead = nullptr;
};

}  // namespace velkor
