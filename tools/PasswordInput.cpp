// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/PasswordInput.h"

#include "core/school/AdminAccount.h"
#include "tools/ToolIo.h"

#include <QFile>

namespace PasswordInput {

using AdminAccount::kUserName;

// Turns a file's first line, or two matching answers at the terminal, into one password; each
// failure returns nullopt before a later step runs. The reasons in `error` have no closing full
// stop, since runInit adds its own ending to the sentence.
std::optional<QString> readPasswordFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取密码文件 %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray line = file.readLine(64 * 1024);
    // Takes off CR as well as LF, so "abc\r\n" gives "abc"; spaces stay part of the password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty()) {
        *error = QStringLiteral("密码文件 %1 的第一行是空的: 密码不能为空").arg(path);
        return std::nullopt;
    }
    return QString::fromUtf8(line);
}

std::optional<QString> askPassword(ToolIo& io, QString* error)
{
    const auto first = io.readSecret(QStringLiteral("请输入用户 %1 的新密码: ").arg(kUserName));
    if (!first) {
        *error = QStringLiteral("没有输入密码");
        return std::nullopt;
    }
    // Refused at once, so that nobody has to repeat an empty answer.
    if (first->isEmpty()) {
        *error = QStringLiteral("密码不能为空");
        return std::nullopt;
    }
    const auto second = io.readSecret(QStringLiteral("请再输入一次: "));
    if (!second) {
        *error = QStringLiteral("没有输入密码");
        return std::nullopt;
    }
    if (*first != *second) {
        *error = QStringLiteral("两次输入的密码不一致");
        return std::nullopt;
    }
    return first;
}

} // namespace PasswordInput
