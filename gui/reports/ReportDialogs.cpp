#include "gui/reports/ReportDialogs.h"

#include "gui/controls/OutsideWorld.h"
#include "printing/PdfFile.h"

#include <QPrinter>

bool AskPrinter(QPrinter& printer, QWidget* parent)
{
    return outsideWorld().choosePrinter(printer, parent);
}

bool PreviewAndPrint(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter* printer)>& paint)
{
    return outsideWorld().previewPrint(printer, parent, paint);
}

void PrintingDone(QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        RepairReportPdf(printer.outputFileName());
}
