#pragma once

#include <QString>

#include <functional>
#include <optional>

class DbError;

// The banner that titles every message box and ends every window caption.
QString AppBanner();
// The product name: the About box and the two plain message boxes carry it.
QString AppTitle();
// "major.minor.revision" of this build.
QString AppVersion();

// Message-box styles (icon + buttons) and answers, in the numbering the windows test.
namespace MsgStyle {
constexpr int Plain = 0; // no icon, OK
constexpr int Information = 64; // information icon, OK
constexpr int QuestionOkCancel = 33;
constexpr int QuestionYesNo = 36;
} // namespace MsgStyle
namespace MsgAnswer {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace MsgAnswer

// Every message box of the program passes through this one seam. The window layer installs a
// handler that shows a real box; tests install one that answers from a script. Without a
// handler the prompt goes to stderr and the safe answer (OK, Cancel, No) comes back.
using MessageHandler = std::function<int(const QString& prompt, int style, const QString& title)>;
void SetMessageHandler(MessageHandler handler);

// Shows a modal box with the prompt, the icon and buttons of `style`, titled AppBanner().
int ShowMessage(const QString& prompt, int style = MsgStyle::Information);
// Same with another title (the plain boxes titled with the product name).
int ShowMessageTitled(const QString& prompt, int style, const QString& title);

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

// Tells the user about a database failure: a box with the banner as title, what the program
// was doing and the engine's own words. The program goes on.
void ShowDbError(const DbError& error, const QString& doing = {});
