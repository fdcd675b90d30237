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

MessageButtons ButtonsOf(MessageStyle style)
{
    return MessageButtons(int(style) & 0x0f);
}

MessageIcon IconOf(MessageStyle style)
{
    return MessageIcon(int(style) & 0x70);
}

int DefaultButtonOf(MessageStyle style)
{
    return (int(style) & 0x300) >> 8;
}

MessageAnswer SafeAnswer(MessageStyle style)
{
    switch (ButtonsOf(style)) {
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
    case MessageButtons::RetryCancel:
        return MessageAnswer::Cancel;
    case MessageButtons::AbortRetryIgnore:
        return MessageAnswer::Abort;
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    case MessageButtons::Ok:
        break;
    }
    return MessageAnswer::Ok;
}

void SetMessageHandler(MessageHandler handler)
{
    messageHandler() = std::move(handler);
}

MessageAnswer ShowMessage(const QString& prompt, MessageStyle style)
{
    return ShowMessageTitled(prompt, style, AppBanner());
}

MessageAnswer ShowMessageTitled(const QString& prompt, MessageStyle style, const QString& title)
{
    if (messageHandler())
        return messageHandler()(prompt, style, title);
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(prompt));
    return SafeAnswer(style);
}

void ShowDbError(const DbError& error, const QString& doing)
{
    const QString what = doing.isEmpty() ? QStringLiteral("数据库操作失败") : doing + QStringLiteral("失败");
    ShowMessage(what + QStringLiteral("：\n") + DescribeDbError(error), MessageStyle::Information);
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
