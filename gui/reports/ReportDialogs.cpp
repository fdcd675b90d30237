#include "gui/reports/ReportDialogs.h"

#include "gui/controls/Messages.h"
#include "gui/controls/OutsideWorld.h"
#include "printing/PdfFile.h"

#include <QPrinter>

bool PrintWithPreview(QPrinter& printer, QWidget* parent, const std::function<bool(QPrinter&)>& paint)
{
    bool failed = false;
    const bool printed = outsideWorld().previewAndPrint(printer, parent, [&](QPrinter& target) {
        failed = !paint(target);
        return !failed;
    });
    if (failed) {
        ShowMessage(QStringLiteral("无法打印：打印机不能使用。"), MessageStyle::Information);
        return false;
    }
    if (printed)
        PrintingDone(printer);
    return printed;
}

void PrintingDone(QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        RepairReportPdf(printer.outputFileName());
}
