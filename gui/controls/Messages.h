// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/controls/MessageStyle.h"

#include <QString>

class DbError;

// Every message box, input box and end of the program passes through these, which ask the
// program's outside world (OutsideWorld.h): the real boxes, or a test's script.

// Shows a modal box with the prompt, the icon and buttons of `style`, titled AppBanner().
MessageAnswer ShowMessage(const QString& prompt, MessageStyle style = MessageStyle::Information);
// Same with another title (the plain boxes titled with the product name).
MessageAnswer ShowMessageTitled(const QString& prompt, MessageStyle style, const QString& title);

// Tells the user about a database failure: a box titled AppBanner() with what the program was
// doing and DescribeDbError's explanation with the engine's own words. The program goes on.
void ShowDbError(const DbError& error, const QString& doing = {});

// The input box: returns the text entered, or an empty text when the user cancels.
QString InputBox(const QString& prompt, const QString& title, const QString& text);

// Ends the program at once. Tests replace the end to see that it was asked for.
[[noreturn]] void EndProgram(int code = 0);
// Thrown by EndProgram when the end returns (as a test's does), so that the code after the call
// never runs.
struct ProgramEnded
{
    int code;
};
