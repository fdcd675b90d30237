#pragma once

#include <QString>

class DbError;

// Message-box styles (icon and buttons) and answers, in the numbering the windows were made
// with. A style's low four bits are its buttons, 0x70 its icon, 0x300 which button is the default.
enum class MessageStyle {
    Plain = 0, // no icon, OK
    Information = 64, // information icon, OK
    QuestionOkCancel = 33,
    QuestionYesNo = 36,
    QuestionYesNoSecondDefault = 36 + 256, // No is the default button
    QuestionYesNoCancel = 35,
    WarningAbortRetryIgnore = 50,
    RetryCancel = 5, // no icon
};
enum class MessageAnswer {
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
};

// The parts of a style: its buttons, its icon and which of its buttons is the default.
enum class MessageButtons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class MessageIcon { None = 0, Critical = 16, Question = 32, Warning = 48, Information = 64 };
MessageButtons ButtonsOf(MessageStyle style);
MessageIcon IconOf(MessageStyle style);
// 0 for the first button, 1 for the second, 2 for the third.
int DefaultButtonOf(MessageStyle style);

// The answer that does nothing a user could regret, for the buttons of `style`: Cancel where
// there is one, else No, Abort for Abort/Retry/Ignore, else OK. A box closed without a button,
// a box nobody can see and an unscripted box in a test all give it.
MessageAnswer SafeAnswer(MessageStyle style);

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
