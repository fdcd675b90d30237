#pragma once

#include <QString>

#include <functional>
#include <optional>

class DbError;

// Message-box styles (icon + buttons) and answers, in the numbering the windows test. The low
// four bits are the buttons, 0x70 the icon, 0x300 which button is the default.
namespace MsgStyle {
constexpr int Plain = 0; // no icon, OK
constexpr int Information = 64; // information icon, OK
constexpr int QuestionOkCancel = 33;
constexpr int QuestionYesNo = 36;
} // namespace MsgStyle
namespace MsgAnswer {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Abort = 3;
constexpr int Retry = 4;
constexpr int Ignore = 5;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace MsgAnswer

// The answer that does nothing a user could regret, for the buttons of `style`: Cancel where
// there is one, else No, Abort for Abort/Retry/Ignore, else OK. A box closed without a button,
// a box nobody can see and an unscripted box in a test all give it.
int SafeAnswer(int style);

// Every message box of the program passes through this one seam. The program installs a
// handler that shows a real box (InstallDialogHandlers); tests install one that answers from a
// script. Without a handler the prompt goes to stderr and SafeAnswer comes back.
using MessageHandler = std::function<int(const QString& prompt, int style, const QString& title)>;
void SetMessageHandler(MessageHandler handler);

// Shows a modal box with the prompt, the icon and buttons of `style`, titled AppBanner().
int ShowMessage(const QString& prompt, int style = MsgStyle::Information);
// Same with another title (the plain boxes titled with the product name).
int ShowMessageTitled(const QString& prompt, int style, const QString& title);

// Tells the user about a database failure: a box titled AppBanner() with what the program was
// doing and DescribeDbError's explanation with the engine's own words. The program goes on.
void ShowDbError(const DbError& error, const QString& doing = {});

// The input box: returns the text entered, or an empty text when the user cancels.
using InputHandler
    = std::function<std::optional<QString>(const QString& prompt, const QString& title, const QString& text)>;
void SetInputHandler(InputHandler handler);
QString InputBox(const QString& prompt, const QString& title, const QString& text);

// Ends the program at once. Tests replace the handler to see that it was asked for.
using EndProgramHandler = std::function<void(int code)>;
void SetEndProgramHandler(EndProgramHandler handler);
[[noreturn]] void EndProgram(int code = 0);
// Thrown by EndProgram when the handler returns (as a test's handler does), so that the code
// after the call never runs.
struct ProgramEnded
{
    int code;
};
