#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// The two dialogs the report windows ask through: where to save a file, and which printer to
// print on. The program shows Qt's file dialog and the system's print dialog; tests install
// answers of their own.

// The path to save to, or an empty text when the user cancels. `suggestedName` is proposed in
// the folder saved to last (at first, the user's documents folder).
QString AskSaveFileName(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filter);
using SaveFileAsker = std::function<QString(const QString& title, const QString& suggestedPath)>;
// An empty asker restores the file dialog.
void SetSaveFileAsker(SaveFileAsker asker);

// Lets the user choose and set up the printer; false when the user cancels.
bool AskPrinter(QPrinter& printer, QWidget* parent);
using PrinterAsker = std::function<bool(QPrinter& printer)>;
// An empty asker restores the print dialog.
void SetPrinterAsker(PrinterAsker asker);

// After painting: a printer that printed into a PDF file ("打印到文件") gets the file's text
// repaired for readers, as the PDF files the windows save.
void PrintingDone(QPrinter& printer);

// A file name made of report words: characters a file system refuses become "_".
QString FileNameOf(const QString& words);
