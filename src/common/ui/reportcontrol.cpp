/*
 * Keeps a sort field and hands it with the public settings, as one ReportJob, to the registered
 * report output.
 */
#include "reportcontrol.h"

#include "common/services.h"

#include <QWidget>

namespace velkor {

void ReportControl::setCampoOrdenacao(int position, const QString &field)
{
    // Only position 0 is accepted; any other throws error 9 and leaves the field unchanged.
    if (position != 0)
        throw ReportError(9, QStringLiteral("Posição de ordenação inválida."));
    m_sortField = field;
}

void ReportControl::ExecutaRelatorio()
{
    ReportOutput *out = services().reports;
    if (!out)
        throw ReportError(reporterr::Unavailable, QStringLiteral("O gerador de relatórios não está disponível."));
    out->run(ReportJob{ArquivoDados, ArquivoRelatorio, m_sortField, FormulaSelecao, Destino, TituloJanela}, m_owner);
}

}  // namespace velkor
