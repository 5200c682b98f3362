#include "mainaccess.h"

// Stand-in until the main window exists: keeps the values the main window will hold.
namespace velkor::mainwindow {
namespace {
QString g_status;
bool g_ordem = true;
}  // namespace

QWidget *widget() { return nullptr; }
QString statusText() { return g_status; }
void setStatusText(const QString &text) { g_status = text; }
bool ordemAlfabetica() { return g_ordem; }
bool pensaoBeneficiarios() { return false; }

}  // namespace velkor::mainwindow
