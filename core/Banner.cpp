/*
 * Routes message boxes, the input box and the end of the program through replaceable handlers.
 * Each handler sits in a function-local static, created on first use and empty until its setter is
 * called; without one, the calls fall back to behaviour that needs no window. ShowMessage() and
 * ShowDbError() both end in ShowMessageTitled().
 */
#include "Banner.h"

#include "DbError.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

#ifndef VELTRANE_VERSION
#define VELTRANE_VERSION "0.0.0"
#endif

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

// The remainder by 16 keeps the buttons and drops the icon: 33 leaves 1 (Cancel), 36 leaves 4
// (No), 64 leaves 0 (Ok).
int safeAnswer(int style)
{
    switch (style % 16) {
    case 1: // OK and Cancel
        return MsgAnswer::Cancel;
    case 4: // Yes and No
        return MsgAnswer::No;
    default:
        return MsgAnswer::Ok;
    }
}
} // namespace

QString AppBanner()
{
    return QStringLiteral("Veltrane 学生成绩管理系统");
}

QString AppTitle()
{
    return QStringLiteral("Veltrane");
}

QString AppVersion()
{
    return QStringLiteral(VELTRANE_VERSION);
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
    return safeAnswer(style);
}

void SetInputHandler(InputHandler handler)
{
    inputHandler() = std::move(handler);
}

QString InputBox(const QString& prompt, const QString& title, const QString& text)
{
    if (!inputHandler())
        return {};
    // A cancelled box and an empty entry both come back as empty text, so callers cannot tell them
    // apart.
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
    // Reached when an installed handler returns; a [[noreturn]] function must not return to its
    // caller.
    throw ProgramEnded { code };
}

void ShowDbError(const DbError& error, const QString& doing)
{
    QString text = doing.isEmpty() ? QStringLiteral("数据库操作失败") : doing + QStringLiteral("失败");
    text += QStringLiteral(":\n") + error.message();
    ShowMessage(text, MsgStyle::Information);
}
