#pragma once

#include <QString>

class QWidget;

namespace velkor {

// What the other windows read and write on the main window.
namespace mainwindow {
QWidget *widget();                 // the main window, or nullptr before it exists
QString statusText();              // StatusBar1's text: the selected body's name
void setStatusText(const QString &text);
bool ordemAlfabetica();            // check mark of MnuOrdemalf (print by name)
void setOrdemAlfabetica(bool on);
bool pensaoBeneficiarios();        // check mark of MnuRelPensaoBeneficiarios (never set)
}  // namespace mainwindow

}  // namespace velkor
