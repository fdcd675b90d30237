#include "gui/reports/ReportDialogs.h"

#include "gui/controls/OutsideWorld.h"
#include "printing/PdfFile.h"

#include <QPrinter>

bool AskPrinter(QPrinter& printer, QWidget* parent)
{
    return outsideWorld().choosePrinter(printer, parent);
}

void PrintingDone(QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        RepairReportPdf(printer.outputFileName());
}
