#include "InitVerb.h"

#include "AdminAccount.h"
#include "DatabaseLocation.h"
#include "DbError.h"
#include "Schema.h"
#include "ToolMessages.h"
#include "UserService.h"
#include "VerbArguments.h"
#include "clsCurrentDb.h"

#include <QFile>
#include <QFileInfo>

namespace {

int runInit(ToolIo& io, const QStringList& args)
{
    const VerbArguments a(args, { QStringLiteral("password-file") });
    if (!a.ok() || a.positional().size() != 1)
        return ToolMessages::usageError(io, QStringLiteral("init"),
                                        a.ok() ? QStringLiteral("需要一个数据库文件路径") : a.error());
    const QString path = DatabaseLocation::fromText(a.positional().front()).filePath();
    // Before the password is asked for: nobody should type it only to be refused.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return ToolMessages::fileExists(io, path);

    QString error;
    std::optional<QString> password;
    if (a.has(QStringLiteral("password-file"))) {
        password = AdminAccount::readPasswordFile(a.value(QStringLiteral("password-file")), &error);
    } else if (io.hasTerminal()) {
        password = AdminAccount::askPassword(io, &error);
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

    // The admin account goes through the rules of every user (a password too long is refused
    // like in the user window); a file that did not get it is not left behind.
    const auto removeFile = [&path] {
        CloseDatabase();
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
    };
    bool created = false; // only a file made here is removed again
    try {
        Schema::createDatabase(path);
        created = true;
        UseDatabaseFile(path);
        const ServiceResult added
            = UserService::add(AdminAccount::kUserName, *password, UserService::SuperAdministrator);
        if (!added.ok()) {
            removeFile();
            *io.err << added.message() << QStringLiteral(" 没有建立数据库.") << Qt::endl;
            return ExitFailed;
        }
        CloseDatabase();
    } catch (const DbError& e) {
        if (created)
            removeFile();
        return ToolMessages::dbFailure(io, QStringLiteral("无法建立数据库 %1").arg(path), e);
    }
    *io.out << QStringLiteral("已建立数据库: %1").arg(path) << Qt::endl
            << QStringLiteral("登录 veltrane 时用户名是 %1 (超级管理员), 密码是刚才设定的密码.")
                   .arg(AdminAccount::kUserName)
            << Qt::endl;
    return ExitOk;
}

} // namespace

AdminVerb initVerb()
{
    return { QStringLiteral("init"), QStringLiteral("init 路径 [--password-file 文件]"),
             QStringLiteral("建立一个新的空数据库和超级管理员 admin; 密码在终端输入两次, 或取自文件的第一行"),
             runInit };
}
