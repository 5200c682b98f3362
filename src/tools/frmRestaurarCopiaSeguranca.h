#pragma once

#include "common/services.h"
#include "common/ui/formkit.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace velkor {

// "Restaura Cópia de Segurança": merges a backup, a database copy or a delivery file into the
// working database.
class frmRestaurarCopiaSeguranca final : public VDialog {
    Q_OBJECT
public:
    explicit frmRestaurarCopiaSeguranca(QWidget *parent = nullptr);
    // The notice the window gives as it opens.
    void Form_Load();
    // Opens the window modally with its notice.
    static void open(QWidget *parent);

    // Patterns of the files offered, matched without regard to case.
    static QString fileFilter();

private:
    void CmdProcurar_Click();
    void CmdLayout_Click();
    void CmdRestaura_Click();
    // Opens the working database again when it is closed (not one found damaged at start-up);
    // false when it could not be, and the program then ends.
    bool keepWorkingDatabase();
    void tell(const Message &m);
    // The notice before the copy while the working file is damaged: the new working file will
    // hold only the copy's worksheets, and the damaged one will be kept aside, named.
    Answer tellWhatADamagedFileGets(Buttons buttons);

    QGroupBox *m_frame;
    QGroupBox *m_fraArquivo;
    QLineEdit *m_file1;
    QPushButton *m_procurar, *m_restaura, *m_layout, *m_cancelar;
    QString m_chosen;
    // The notice of the damaged state has been shown: what the restore will do is known.
    bool m_damagedNoticeShown = false;
};

}  // namespace velkor
