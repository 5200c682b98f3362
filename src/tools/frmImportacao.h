#pragma once

#include "common/ui/formkit.h"
#include "tools/core/layoutfile.h"

#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace velkor {

// The import window "Importação": the user chooses a layout file, has it verified and, when
// it passes, imported into the selected body. The window stays open after every outcome.
class frmImportacao final : public VDialog {
    Q_OBJECT
public:
    // The import pass, given the very bytes that were verified.
    using ImportPass = std::function<void(const LayoutFile &file, QWidget *window)>;

    // Without a pass of its own the window imports into the selected body (Importar).
    explicit frmImportacao(QWidget *parent = nullptr, ImportPass pass = {});
    // Shows the notice on what an import replaces, then the window, modally.
    static void open(QWidget *parent, ImportPass pass = {});

    QString chosenFile() const { return m_path; }

private:
    void CmdProcurar_Click();
    void SSCverificar_Click();

    ImportPass m_pass;
    QString m_path;
    QLineEdit *m_file;
    QPushButton *m_verificar;
};

// The notice shown every time the import window opens.
QString importNotice();

// The import pass of the window: writes the verified file into the selected body of the working
// database under the window of a long command, then tells how it ended.
void Importar(const LayoutFile &file, QWidget *window);

}  // namespace velkor
