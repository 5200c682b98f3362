#pragma once

#include "delivery/core/lineprint.h"

#include <QFont>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QWidget;

namespace velkor {

// Line printouts on paper: one job to the default printer, without a dialog; given a file
// name, the same pages go to a PDF file instead (to look at them by eye).
class PrinterPageSink final : public PageSink {
public:
    explicit PrinterPageSink(const QString &pdfPath = {});
    ~PrinterPageSink() override;

    void begin(const PageSetup &setup) override;
    int linesPerPage() const override { return m_linesPerPage; }
    void printLine(const QString &text, bool bold) override;
    void newPage() override;
    void end() override;
    void abort() override;

private:
    [[noreturn]] void fail(const QString &why);
    QString m_pdfPath;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    QFont m_font;
    qreal m_lineHeight = 0;
    qreal m_ascent = 0;
    int m_linesPerPage = 0;
    int m_line = 0;
};

// Makes the printer the sink of every line printout of the program.
void installPrinterPageSink();

// Runs a line printout, given the progress it reports, under the busy pointer; once it has taken
// more than a moment, the window of a long command shows its progress until it ends. Throws what
// the printout throws.
void printWithProgress(QWidget *owner, const std::function<void(const PrintProgress &)> &print);

}  // namespace velkor
