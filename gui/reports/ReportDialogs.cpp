#include "gui/reports/ReportDialogs.h"

#include "printing/PdfFile.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {

PrinterAsker& printerAsker()
{
    static PrinterAsker a;
    return a;
}

} // namespace

bool AskPrinter(QPrinter& printer, QWidget* parent)
{
    if (printerAsker())
        return printerAsker()(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    return dialog.exec() == QDialog::Accepted;
}

void SetPrinterAsker(PrinterAsker asker)
{
    printerAsker() = std::move(asker);
}

void PrintingDone(QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        RepairReportPdf(printer.outputFileName());
}
