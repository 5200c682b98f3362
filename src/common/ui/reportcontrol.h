#pragma once

#include <QString>

#include <stdexcept>

class QWidget;

namespace velkor {

// A failed report run: template missing, formula not evaluable, data file unreadable, no printer.
class ReportError : public std::runtime_error {
public:
    ReportError(int code, const QString &description)
        : std::runtime_error(description.toStdString()), m_code(code), m_description(description) {}
    int code() const noexcept { return m_code; }
    const QString &description() const noexcept { return m_description; }

private:
    int m_code;
    QString m_description;
};

// The report control of a window: settings stay until set again; ExecutaRelatorio runs the
// template over the data file with the current settings, to a preview window modal over the
// owner (Destino 0) or as one job to the default printer (Destino 1).
class ReportControl {
public:
    explicit ReportControl(QWidget *owner);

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
