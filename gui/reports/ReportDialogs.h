#pragma once

#include "gui/controls/FileDialogs.h"

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// The dialogs the report windows ask through: where to save a file (FileDialogs.h), and which
// printer to print on. The program shows the system's print dialog; tests install answers of
// their own.

// Lets the user choose and set up the printer; false when the user cancels.
bool AskPrinter(QPrinter& printer, QWidget* parent);
using PrinterAsker = std::function<bool(QPrinter& printer)>;
// An empty asker restores the print dialog.
void SetPrinterAsker(PrinterAsker asker);

// After painting: a printer that printed into a PDF file ("打印到文件") gets the file's text
// repaired for readers, as the PDF files the windows save.
void PrintingDone(QPrinter& printer);
