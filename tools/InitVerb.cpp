// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/InitVerb.h"

#include "core/data/EngineFactory.h"
#include "core/db/DatabaseLocation.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/school/AdminAccount.h"
#include "core/school/NewSchool.h"
#include "core/services/FieldLimits.h"
#include "core/services/UserService.h"
#include "tools/PasswordInput.h"
#include "tools/ToolMessages.h"
#include "tools/VerbArguments.h"

#include <QFileInfo>

namespace {

int runInit(ToolIo& io, const QStringList& args)
{
    const VerbArguments a(args, { QStringLiteral("password-file") });
    if (!a.ok() || a.positional().size() != 1)
        return ToolMessages::usageError(io, a.ok() ? QStringLiteral("需要一个数据库的位置") : a.error());
    const DatabaseLocation location = DatabaseLocation::fromText(a.positional().front());
    const QString where = location.displayText();
    // Before the password is asked for: nobody should type it only to be refused.
    if (location.isFile()) {
        const QString path = location.filePath();
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            return ToolMessages::fileExists(io, path);
    } else {
        // The server's database must be there, empty, and compare texts as the file does.
        try {
            createEngine(location)->createNew(location.text());
        } catch (const DbError& e) {
            return ToolMessages::dbFailure(io, QStringLiteral("无法在 %1 建立数据库").arg(where), e);
        }
    }

    QString error;
    std::optional<QString> password;
    if (a.has(QStringLiteral("password-file"))) {
        password = PasswordInput::readPasswordFile(a.value(QStringLiteral("password-file")), &error);
    } else if (io.hasTerminal()) {
        password = PasswordInput::askPassword(io, &error);
    } else {
        *io.err << QStringLiteral(
            "没有终端可以输入密码: 请在终端里运行, 或用 --password-file 文件 给出密码(文件的第一行).")
                << Qt::endl;
        return ExitUsage;
    }
    if (!password) {
        *io.err << error << QStringLiteral(", 没有建立数据库.") << Qt::endl;
        return ExitFailed;
    }
    // The rule of every user's password (as in the user window), before anything is made; then
    // the schema and the account in one transaction, so that a failure leaves no file and no
    // table behind.
    if (const ServiceResult r = UserService::checkPassword(*password); !r.ok()) {
        *io.err << r.message() << QStringLiteral(" 没有建立数据库.") << Qt::endl;
        return ExitFailed;
    }
    try {
        NewSchool::createEmpty(location.text(), *password);
    } catch (const DbError& e) {
        return ToolMessages::dbFailure(io, QStringLiteral("无法建立数据库 %1").arg(where), e);
    }
    *io.out << QStringLiteral("已建立数据库: %1").arg(where) << Qt::endl
            << QStringLiteral("登录 veltrane 时用户名是 %1 (超级管理员), 密码是刚才设定的密码.")
                   .arg(AdminAccount::kUserName)
            << Qt::endl;
    return ExitOk;
}

} // namespace

AdminVerb initVerb()
{
    return { QStringLiteral("init"), QStringLiteral("init 数据库 [--password-file 文件]"),
             QStringLiteral("建立一个新的空数据库(一个新文件, 或服务器上一个空的数据库)和超级管理员 admin; "
                            "密码在终端输入两次, 或取自文件的第一行"),
             runInit };
}
