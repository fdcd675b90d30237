// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/controls/FileDialogs.h"

#include <functional>
#include <memory>

class AtomicFile;
class QPrinter;
class QWidget;

// The dialogs the report windows ask through: where to save a file (FileDialogs.h), and the print
// preview with the printer to print on, asked of the program's outside world (OutsideWorld.h): the
// system's dialogs, or a test's answer.

// Lets the user choose and set up the printer; false when the user cancels.
bool AskPrinter(QPrinter& printer, QWidget* parent);
// Shows what `paint` paints before it is printed (the print preview), then, when the user asks to
// print, the printer dialog, and prints: into a file whole or not at all (PrintFileOutput).
// `paint` returns false when the printer could not be painted on. Every failure is told the user;
// true only when the pages were printed.
bool PreviewAndPrint(QPrinter& printer, QWidget* parent, const std::function<bool(QPrinter& printer)>& paint);

// A printer that prints into a PDF file ("打印到文件") writes it under a temporary name beside
// it, made after the print dialog and before the painting; finish() gives the file its text
// repaired for readers (as the PDF files the windows save) and its name. Without finish() (the
// painting failed) the temporary goes. A printer that prints on paper is left alone.
class PrintFileOutput
{
public:
    explicit PrintFileOutput(QPrinter& printer);
    ~PrintFileOutput();
    PrintFileOutput(const PrintFileOutput&) = delete;
    PrintFileOutput& operator=(const PrintFileOutput&) = delete;

    // Why the file cannot be written at all (nothing is to be painted then); empty when it can.
    QString problem() const;
    // An empty text, or why the file could not be written.
    QString finish();

private:
    std::unique_ptr<AtomicFile> m_file;
};
