#pragma once

#include "common/services.h"
#include "common/ui/formkit.h"
#include "common/ui/notreadnote.h"
#include "common/ui/readagain.h"
#include "worksheets/itemkind.h"
#include "worksheets/kinddescriptor.h"

#include <QHash>
#include <QPointer>

class QAbstractButton;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeView;

namespace velkor {

class ItemRowsModel;

// The item window of a worksheet: the list of its items (one per person) above an entry
// panel, browsing (Incluir, Alterar, Excluir, Voltar) or editing (OK, Voltar).
class ItemWindow final : public VDialog {
    Q_OBJECT
public:
    explicit ItemWindow(const ItemKind &kind, QWidget *parent = nullptr, const ItemHandOver &handOver = {});
    ~ItemWindow() override;

    const ItemKind &kind() const { return m_kind; }
    // What the header that created the worksheet handed over (nothing when opened from the list).
    const ItemHandOver &handOver() const { return m_handOver; }
    // True once the window has deleted its worksheet for having no item.
    bool tagCancelar() const { return m_tagCancelar; }
    bool isEditing() const { return m_editing; }
    // The worksheet the window edits, and the item a change writes: the one whose stored values
    // the fields showed when Alterar began (0: none).
    const QString &body() const { return m_body; }
    qint32 worksheet() const { return m_worksheet; }
    qint32 changedItemCode() const { return m_changing; }
    // "I" after Incluir, "A" after Alterar; empty before either.
    const QString &modo() const { return m_modo; }

    // For the kind's checks.
    FieldEdit *textField(const QString &name) const;
    DateEdit *dateField(const QString &name) const;
    // A field's text as it stands (a date field's with its prompts).
    QString value(const QString &name) const;
    bool isDateBlank(const QString &name) const;
    QListWidget *amendmentList() const { return m_lstApostilas; }
    QStringList amendmentTexts() const;
    DateEdit *amendmentBox() const { return m_mskApostila; }
    QString avisoRegistro() const { return m_avisoRegistro; }
    void setAvisoRegistro(const QString &value) { m_avisoRegistro = value; }
    // Shows a message (OK only), gives the named control the focus (none: unchanged), returns false.
    bool refuse(const QString &text, const QString &title, Icon icon, const QString &focus);
    void focusControl(const QString &name);

    // For the kind's extra controls.
    QGroupBox *frame() const { return m_frame; }
    QFrame *panel() const { return m_panel; }
    QLabel *fieldLabel(const QString &name) const { return m_labels.value(name); }
    ItemRowsModel *rows() const { return m_rows; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeBox() override;

private:
    void buildLayout();
    void buildAmendmentFrame();
    void buildButtons();
    void applyTabOrder();
    // Reads the worksheet's items into the list; throws, the list as it was, when it cannot.
    void loadItems();
    // The list read and a row of it shown: the row current before (keepCurrent) while it is still
    // listed, else the first. Throws DbError when either read is refused.
    void readList(bool keepCurrent);
    // The list as it now stands: the row of keep current (the first when keep is not listed),
    // nothing shown yet.
    void listed(qint32 keep = 0);
    // Shows the current row as stored, its amendment dates included, and lets Alterar and
    // Excluir act on it. Throws DbError when it cannot be read, nothing shown then.
    void showRow();
    // The fields show no stored item: empty, and Alterar and Excluir off.
    void nothingShown();
    // The window says what it could not read: its rows when it lists none (nothing is included
    // then either, as into a worksheet that looked empty), else the current row; until what it
    // shows was all read.
    void notRead(const DbError &e);
    void allRead();
    // Another program deleted the item being changed: the list is read again.
    void changedItemGone(qint32 code);
    // The list read again after rows left it; when it cannot be, those rows are taken out of it
    // and the others stay as read until the window is next active.
    void readListWithout(const QList<qint32> &codes);
    // A row's texts as the list shows them, from its cells in the order of the list's columns.
    QStringList rowTexts(QStringList cells) const;
    // Adds a row and sorts as the list stands; returns the row's place.
    int addRow(qint32 code, const std::function<QString(const QString &)> &cell);
    void selectOnly(int row);
    int currentRow() const;
    qint32 currentCode() const;

    void LvwItens_Click();
    void CmdIncluir_Click();
    void CmdAlterar_Click();
    void CmdExcluir_Click();
    void CmdOK_Click();
    void CmdVoltar_Click();
    // The browsing state's controls, the row shown left as it is.
    void backToBrowsing();
    void CmdSair_Click();
    void enterEditing();
    void clearFields();
    void include();
    void change();

    bool CmdIncluirApostila_Click(bool fromButton);
    void CmdExcluirApostila_Click();
    void addAmendmentText(const QString &date);
    void setDefaultButton(QPushButton *button);
    bool leaveField(QWidget *field);
    void enterField(QWidget *field);
    bool commitFocusedField();

    const ItemKind &m_kind;
    const ItemHandOver m_handOver;
    QGroupBox *m_frame = nullptr;
    QTreeView *m_list = nullptr;
    ItemRowsModel *m_rows = nullptr;
    QFrame *m_panel = nullptr;
    QHash<QString, QWidget *> m_fields;
    QHash<QString, QLabel *> m_labels;
    QGroupBox *m_fraApostilas = nullptr;
    QListWidget *m_lstApostilas = nullptr;
    DateEdit *m_mskApostila = nullptr;
    QPushButton *m_cmdIncluirApostila = nullptr;
    QPushButton *m_cmdExcluirApostila = nullptr;
    QAbstractButton *m_incluir = nullptr;
    QAbstractButton *m_alterar = nullptr;
    QAbstractButton *m_excluir = nullptr;
    QAbstractButton *m_sair = nullptr;
    QAbstractButton *m_ok = nullptr;
    QAbstractButton *m_voltar = nullptr;
    NotReadNote *m_notRead = nullptr;
    QPointer<QPushButton> m_default;
    // The field left for a button's access key: the button's command takes it as left.
    QPointer<QWidget> m_leftForShortcut;
    bool m_enterClick = false;  // the default button is being clicked by Enter

    QString m_body;
    qint32 m_worksheet = 0;
    QString m_modo;
    QString m_avisoRegistro;
    bool m_editing = false;
    bool m_tagCancelar = false;
    // The item whose stored values the fields show (0: none, or none could be read), and the one
    // the open change writes.
    qint32 m_shown = 0;
    qint32 m_changing = 0;
    ColumnSort m_sort;
    // Rows another program kept from being read are read again when the window is next active,
    // not while an edit is open: the edit ends on the rows and fields it began with.
    ReadAgainOnActivation m_readAgain{this, [this] { return m_editing; }};
    // While a command runs, the focus moves it makes run no field's leaving rules.
    bool m_quiet = false;
};

}  // namespace velkor
