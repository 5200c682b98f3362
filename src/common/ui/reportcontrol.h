#pragma once

#include "common/report/reportjob.h"

#include <QString>

class QWidget;

namespace velkor {

// The report control of a window: settings stay until set again; ExecutaRelatorio runs the
// template over the data file with the current settings, to a preview window modal over the
// owner (Destino 0) or as one job to the default printer (Destino 1).
class ReportControl {
public:
    explicit ReportControl(QWidget *owner) : m_owner(owner) {}

    QString ArquivoDados;       // database file
    QString ArquivoRelatorio;   // template file
    int Destino = 0;            // 0 preview, 1 printer
    QString FormulaSelecao;     // record selection formula
    QString TituloJanela = QStringLiteral("RUR-Orvandel");  // title of the preview window

    void setCampoOrdenacao(int position, const QString &field);  // position 0 only
    QString campoOrdenacao() const { return m_sortField; }

    void ExecutaRelatorio();    // throws ReportError

private:
    QWidget *m_owner;
    QString m_sortField;
};

}  // namespace velkor
