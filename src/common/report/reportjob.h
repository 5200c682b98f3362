#pragma once

#include "common/codederror.h"

#include <QString>

class QObject;

namespace velkor {

// Numbers of the report failures; the windows that show them print the number with the text.
namespace reporterr {
inline constexpr int Unavailable = 20500;      // no report output installed
inline constexpr int TemplateMissing = 20504;  // template file absent or unreadable
inline constexpr int FormulaInvalid = 20515;   // selection formula not understood
inline constexpr int SortInvalid = 20516;      // sort field not understood
inline constexpr int UnknownField = 20517;     // {Table.Column} that names no column
inline constexpr int TemplateInvalid = 20525;  // template text that does not follow the format
inline constexpr int NoPrinter = 20530;        // no printer installed
inline constexpr int PrintFailed = 20531;      // the printer or file refused the pages
inline constexpr int BadDestination = 20532;   // Destino other than 0 or 1
inline constexpr int DataUnreadable = 20599;   // data file missing, not a database, wrong password
}  // namespace reporterr

// A failed report run: template missing, formula not evaluable, data file unreadable, no printer.
class ReportError : public CodedError {
public:
    using CodedError::CodedError;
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
