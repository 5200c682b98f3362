#pragma once

#include "common/ui/formkit.h"
#include "worksheets/kinddescriptor.h"

#include <QHash>
#include <QString>

class QGroupBox;
class QLineEdit;
class QAbstractButton;

namespace velkor {

// The header dialog of a worksheet kind: creates a worksheet ("I") and hands it to the item
// window, or changes the header of the list's current worksheet ("A").
class WorksheetHeader : public VDialog {
    Q_OBJECT
public:
    WorksheetHeader(const WorksheetKind &kind, WorksheetList &list);
    ~WorksheetHeader() override;

    // What run() gives when the dialog could not open (its worksheet is gone): it has ended as
    // Voltar does, and the list should be filled again.
    static constexpr int NotLoaded = 2;

    // Loads the dialog for Operacao and runs it modally until it ends through Voltar.
    int run();

    // The text of the field that edits a Planilhas column ("" when the dialog has none); a
    // masked date's text with its prompts ("__/__/____" when empty).
    QString value(const QString &column) const;
    QLineEdit *field(const QString &column) const;
    // The code of the worksheet OK inserted; 0 when none.
    qint32 insertedWorksheet() const { return m_inserted; }

protected:
    void closeBox() override;

    // Fills the fields for Operacao "A", by default from the list's current row; false when
    // the dialog cannot open.
    virtual bool load();
    // The change's load from the database (WorksheetKind::headerNotFound).
    bool loadStored();
    // Builds the editor of one field; a kind with other field types overrides it.
    virtual QLineEdit *createEditor(const HeaderField &f, QWidget *parent);
    // The values written, by column.
    virtual QList<worksheets::ColumnValue> values() const;

    virtual bool validate();
    void incluir();       // OK
    void voltar();        // Voltar, Esc, the close box and the end of every successful OK

    const WorksheetKind &m_kind;
    WorksheetList &m_list;

private:
    void buildLayout();
    bool saveNew();
    bool saveChange();
    QList<worksheets::ColumnValue> duplicateKeys() const;

    QGroupBox *m_frame = nullptr;
    QHash<QString, QLineEdit *> m_fields;  // by column
    QAbstractButton *m_ok = nullptr;
    QAbstractButton *m_sair = nullptr;
    QString m_operacao;
    qint32 m_inserted = 0;
};

}  // namespace velkor
