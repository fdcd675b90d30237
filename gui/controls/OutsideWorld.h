// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/controls/MessageStyle.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class QPrinter;
class QWidget;

// What the windows ask of the world outside the program: the person at the screen (message
// boxes, the input box, the file and print dialogs), the desktop (opening a workbook or a folder,
// starting a program), the clock, the end of the process and the file that keeps the users'
// window state. Every member starts as the program's real one; a test replaces the members it
// answers itself and puts them back afterwards (tests/support/OutsideWorldScope.h).
//
// The windows reach it only through outsideWorld(), and the helpers in front of it (ShowMessage,
// InputBox, EndProgram, AskSaveFileName, ExportGrid...) are what they call. The core's one hook
// of this kind, the box that asks for a database server's password, is the core's own
// (ServerPassword::SetAsker).
struct OutsideWorld
{
    // The real ones.
    OutsideWorld();

    // A message box; the button the user chose. Left empty, the prompt goes to stderr and the
    // style's safe answer comes back.
    std::function<MessageAnswer(const QString& prompt, MessageStyle style, const QString& title)> message;
    // The input box: the text entered, nothing when the user cancels. Left empty: nothing.
    std::function<std::optional<QString>(const QString& prompt, const QString& title, const QString& text)> input;
    // Ends the process with `code`; the real one closes the database and stops at once. Left
    // empty: std::exit. When it returns, EndProgram throws ProgramEnded.
    std::function<void(int code)> endProgram;

    // Where to save a file, starting from `suggestedPath`; an empty text when the user cancels.
    std::function<QString(QWidget* parent, const QString& title, const QString& suggestedPath, const QString& filter)>
        saveFileName;
    // Which file to open, starting in `folder`; an empty text when the user cancels.
    std::function<QString(QWidget* parent, const QString& title, const QString& folder, const QString& filter)>
        openFileName;
    // Lets the user choose and set up `printer`; false when the user cancels.
    std::function<bool(QPrinter& printer, QWidget* parent)> choosePrinter;
    // Shows the pages `paint` paints onto `printer` before they are printed; true when the user
    // asks to print them (the caller then asks for the printer and prints), false when the user
    // closes it.
    std::function<bool(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter* printer)>& paint)>
        previewPrint;

    // Hands a written workbook to the desktop's spreadsheet program; false when none took it.
    std::function<bool(const QString& path)> openWorkbook;
    // Shows a folder in the desktop's file manager; false when it could not.
    std::function<bool(const QString& folder)> openFolder;
    // Starts a program beside this one; false when it did not start.
    std::function<bool(const QString& program)> startProgram;

    // The time now, as the backups name their files.
    std::function<QDateTime()> now;

    // The settings file of the users' window sizes and grid columns (WindowStateStore): windows.ini
    // under $XDG_CONFIG_HOME/Veltrane, usually ~/.config.
    QString windowStateFile;
};

// The program's one outside world.
OutsideWorld& outsideWorld();
