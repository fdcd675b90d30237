/*
 * Asks for a file to save to or a printer to print on, through an installed function if there is
 * one and through a dialog otherwise. The askers and the last folder are static, so the whole
 * program shares them, and a chosen path moves the folder proposed next time. A print job calls
 * AskPrinter, paints, and then calls PrintingDone.
 */
#include "ReportDialogs.h"

#include "PdfFile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

SaveFileAsker& saveAsker()
{
    static SaveFileAsker a;
    return a;
}

PrinterAsker& printerAsker()
{
    static PrinterAsker a;
    return a;
}

QString& lastFolder()
{
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder;
}

} // namespace

QString AskSaveFileName(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filter)
{
    const QString suggested = QDir(lastFolder()).filePath(suggestedName);
    const QString path
        = saveAsker() ? saveAsker()(title, suggested) : QFileDialog::getSaveFileName(parent, title, suggested, filter);
    // Cancelling leaves the remembered folder as it was.
    if (!path.isEmpty())
        lastFolder() = QFileInfo(path).absolutePath();
    return path;
}

void SetSaveFileAsker(SaveFileAsker asker)
{
    saveAsker() = std::move(asker);
}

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

QString FileNameOf(const QString& words)
{
    // Control characters are replaced too, and before trimming: "a/b: c " becomes "a_b_ c", but a
    // tab at the end becomes "_" and stays.
    static const QRegularExpression refused(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString name = words;
    return name.replace(refused, QStringLiteral("_")).trimmed();
}
