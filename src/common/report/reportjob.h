#pragma once

#include <QString>

#include <stdexcept>

class QObject;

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

// One run of a report template with the settings of that moment.
struct ReportJob {
    QString dataFile;      // database file; empty: the working database
    QString templateFile;  // full path of the .rpt template
    QString sortField;     // "+{Itens.NOME}", "+{Itens.ORDEMCLASSIFICACAO}" or ""
    QString formula;       // record selection formula
    int destination = 0;   // 0 preview, 1 printer
    QString title;         // title of the preview window
};

// Where report runs go: the real engine previews or prints; tests record the jobs.
class ReportOutput {
public:
    virtual ~ReportOutput() = default;
    virtual void run(const ReportJob &job, QObject *owner) = 0;  // throws ReportError
};

}  // namespace velkor
