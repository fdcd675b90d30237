// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/Messages.h"

#include "core/app/Banner.h"
#include "core/db/DbError.h"
#include "gui/controls/OutsideWorld.h"

#include <cstdio>
#include <cstdlib>

// Passes boxes, text input and the program's end to the functions set in outsideWorld(), and copes
// when one is not set. A message then goes to stderr and gets its style's SafeAnswer, an input
// gives an empty text, and the end is std::exit. ShowMessage and ShowDbError both end in
// ShowMessageTitled, so the fallback is in one place.
MessageAnswer ShowMessage(const QString& prompt, MessageStyle style)
{
    return ShowMessageTitled(prompt, style, AppBanner());
}

MessageAnswer ShowMessageTitled(const QString& prompt, MessageStyle style, const QString& title)
{
    // A copy: what the box sets off may replace the member while it shows.
    if (const auto message = outsideWorld().message)
        return message(prompt, style, title);
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(prompt));
    return SafeAnswer(style);
}

void ShowDbError(const DbError& error, const QString& doing)
{
    const QString what = doing.isEmpty() ? QStringLiteral("数据库操作失败") : doing + QStringLiteral("失败");
    ShowMessage(what + QStringLiteral("：\n") + DescribeDbError(error), MessageStyle::Information);
}

QString InputBox(const QString& prompt, const QString& title, const QString& text)
{
    // A missing input function and a cancelled box look the same to the caller: an empty text.
    const auto input = outsideWorld().input;
    if (!input)
        return {};
    return input(prompt, title, text).value_or(QString());
}

void EndProgram(int code)
{
    if (const auto end = outsideWorld().endProgram)
        end(code);
    else
        std::exit(code);
    // Reached only when the replaced end returns; a noreturn function must not return to its
    // caller, so it leaves by throwing.
    throw ProgramEnded { code };
}
