#include "gui/controls/Messages.h"

#include "core/app/Banner.h"
#include "core/db/DbError.h"

#include <cstdio>
#include <cstdlib>

namespace {

MessageHandler& messageHandler()
{
    static MessageHandler h;
    return h;
}
InputHandler& inputHandler()
{
    static InputHandler h;
    return h;
}
EndProgramHandler& endHandler()
{
    static EndProgramHandler h;
    return h;
}

} // namespace

int SafeAnswer(int style)
{
    switch (style & 0x0f) {
    case 1: // OK, Cancel
    case 3: // Yes, No, Cancel
    case 5: // Retry, Cancel
        return MsgAnswer::Cancel;
    case 2: // Abort, Retry, Ignore
        return MsgAnswer::Abort;
    case 4: // Yes, No
        return MsgAnswer::No;
    default:
        return MsgAnswer::Ok;
    }
}

void SetMessageHandler(MessageHandler handler)
{
    messageHandler() = std::move(handler);
}

int ShowMessage(const QString& prompt, int style)
{
    return ShowMessageTitled(prompt, style, AppBanner());
}

int ShowMessageTitled(const QString& prompt, int style, const QString& title)
{
    if (messageHandler())
        return messageHandler()(prompt, style, title);
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(prompt));
    return SafeAnswer(style);
}

void ShowDbError(const DbError& error, const QString& doing)
{
    const QString what = doing.isEmpty() ? QStringLiteral("数据库操作失败") : doing + QStringLiteral("失败");
    ShowMessage(what + QStringLiteral("：\n") + DescribeDbError(error), MsgStyle::Information);
}

void SetInputHandler(InputHandler handler)
{
    inputHandler() = std::move(handler);
}

QString InputBox(const QString& prompt, const QString& title, const QString& text)
{
    if (!inputHandler())
        return {};
    return inputHandler()(prompt, title, text).value_or(QString());
}

void SetEndProgramHandler(EndProgramHandler handler)
{
    endHandler() = std::move(handler);
}

void EndProgram(int code)
{
    if (endHandler())
        endHandler()(code);
    else
        std::exit(code);
    throw ProgramEnded { code };
}
