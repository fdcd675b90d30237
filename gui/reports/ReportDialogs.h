#pragma once

#include "gui/controls/FileDialogs.h"

#include <functional>

class QPrinter;
class QWidget;

// The dialogs the report windows ask through: where to save a file (FileDialogs.h), and the print
// preview with the printer to print on, asked of the program's outside world (OutsideWorld.h): the
// system's dialogs, or a test's answer.

// Prints what `paint` puts on `printer`'s pages after the user has seen them in a preview, from
// which the printer is chosen and set up; false when nothing was printed (the user closed the
// preview, or the printer could not be used, which is said).
bool PrintWithPreview(QPrinter& printer, QWidget* parent, const std::function<bool(QPrinter&)>& paint);

// After painting: a printer that printed into a PDF file ("打印到文件") gets the file's text
// repaired for readers, as the PDF files the windows save.
void PrintingDone(QPrinter& printer);
