#pragma once

#include "gui/controls/FileDialogs.h"

#include <functional>

class QPrinter;
class QWidget;

// The dialogs the report windows ask through: where to save a file (FileDialogs.h), and which
// printer to print on, asked of the program's outside world (OutsideWorld.h): the system's
// print dialog, or a test's answer.

// Lets the user choose and set up the printer; false when the user cancels.
bool AskPrinter(QPrinter& printer, QWidget* parent);
// Shows what `paint` paints before it is printed (the system's print preview, where the printer is
// chosen); false when the user closed it without printing.
bool PreviewAndPrint(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter* printer)>& paint);

// After painting: a printer that printed into a PDF file ("打印到文件") gets the file's text
// repaired for readers, as the PDF files the windows save.
void PrintingDone(QPrinter& printer);
