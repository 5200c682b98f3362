#pragma once

#include "common/codederror.h"
#include "common/ui/formkit.h"
#include "common/ui/notreadnote.h"
#include "common/ui/readagain.h"
#include "common/ui/reportcontrol.h"
#include "worksheets/core/terminationstore.h"
#include "worksheets/termination/terminationkind.h"
#include "worksheets/termination/terminationmodel.h"

#include <QHash>

class QAbstractButton;
class QFrame;
class QGroupBox;
class QTreeView;

namespace velkor {

// The termination window of a kind: every termination of the selected body and kind, listed
// with its worksheet's data, and an entry panel that files a new termination under the
// worksheet of its exercise, post and number, or changes the one shown. Browsing (Incluir,
// Alterar, Excluir, Imprimir, Sair) or editing (OK, Voltar).
class TerminationWindow final : public VDialog {
    Q_OBJECT
public:
    explicit TerminationWindow(const TerminationKind &kind, QWidget *parent = nullptr);
    ~TerminationWindow() override;

    const TerminationKind &kind() const { return m_kind; }
    bool isEditing() const { return m_editing; }
    // "I" after Incluir, "A" after Alterar; empty before either.
    const QString &modo() const { return m_modo; }
    TerminationModel *model() const { return m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeBox() override;

private:
    void buildLayout();
    void buildFields();
    void buildButtons();
    void opening();
    void opened();

    void MontaListaDeBaixas();
    void refill();
    void LvwItens_Click();
    void sortByColumn(int column);
    int currentRow() const;
    void selectOnly(int row);

    void CmdIncluir_Click();
    void CmdAlterar_Click();
    void CmdVoltar_Click();
    void CmdSair_Click();
    void CmdOK_Click();
    void CmdExcluir_Click();
    // After a deletion: the first row current and shown, or an empty list's commands.
    void showFirstRow();
    void CmdImprimir_Click();

    void enterEditing();
    void enterBrowsing();
    void clearFields(const QStringList &names);
    bool consiste();
    terminations::Entry entry() const;
    TerminationModel::Cells cellsOf(const terminations::Entry &e) const;
    void include(const terminations::Entry &e);
    void change(const terminations::Entry &e);
    void showFailure(const CodedError &error);
    bool refuse(const QString &text, Icon icon, const QString &focus);
    void leaveField(QWidget *field);
    void focusList();

    FieldEdit *edit(const QString &name) const;
    DateEdit *date(const QString &name) const;
    QString text(const QString &name) const;

    const TerminationKind &m_kind;
    ReportControl m_report;
    ReadAgainOnActivation m_readAgain;
    QGroupBox *m_frame = nullptr;
    // Over the list while its terminations were never read.
    NotReadNote *m_notRead = nullptr;
    QTreeView *m_list = nullptr;
    TerminationModel *m_model = nullptr;
    QFrame *m_panel = nullptr;
    QHash<QString, QWidget *> m_fields;
    QAbstractButton *m_incluir = nullptr;
    QAbstractButton *m_alterar = nullptr;
    QAbstractButton *m_excluir = nullptr;
    QAbstractButton *m_imprimir = nullptr;
    QAbstractButton *m_sair = nullptr;
    QAbstractButton *m_ok = nullptr;
    QAbstractButton *m_voltar = nullptr;

    QString m_body;
    QString m_modo;
    bool m_editing = false;
    bool m_quiet = false;     // programmatic moves of the current row show nothing
    int m_sortColumn = -1;    // -1: query order
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    terminations::Ref m_changing;  // the termination Alterar was pressed on
};

// Opens the termination window of a kind ("9" or "8", or its window name) modally over parent
// and waits until it closes; the window beneath gets the focus back.
void openTerminationWindow(const QString &kind, QWidget *parent);

}  // namespace velkor
