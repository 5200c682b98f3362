/*
 * Sends each read and write of the status text and print-order flag to the live MDIPrincipal when
 * one exists. Otherwise the value goes to a file-local variable, so windows run alone keep what
 * they set. pensaoBeneficiarios has no fallback and reads false then.
 */
#include "mainaccess.h"

#include "MDIPrincipal.h"

namespace velkor::mainwindow {
namespace {
// Kept while no main window exists (windows driven alone, as under test).
QString g_status;
// Print by name is the default while no main window exists.
bool g_ordem = true;
}  // namespace

QWidget *widget()
{
    return MDIPrincipal::instance();
}

QString statusText()
{
    const MDIPrincipal *m = MDIPrincipal::instance();
    return m ? m->statusText() : g_status;
}

void setStatusText(const QString &text)
{
    if (MDIPrincipal *m = MDIPrincipal::instance())
        m->setStatusText(text);
    else
        g_status = text;
}

bool ordemAlfabetica()
{
    const MDIPrincipal *m = MDIPrincipal::instance();
    return m ? m->ordemAlfabetica() : g_ordem;
}

void setOrdemAlfabetica(bool on)
{
    if (MDIPrincipal *m = MDIPrincipal::instance())
        m->setOrdemAlfabetica(on);
    else
        g_ordem = on;
}

bool pensaoBeneficiarios()
{
    const MDIPrincipal *m = MDIPrincipal::instance();
    return m ? m->pensaoBeneficiarios() : false;
}

}  // namespace velkor::mainwindow
