// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/school/NewSchool.h"

#include "core/app/Passwords.h"
#include "core/data/NewDatabase.h"
#include "core/db/Engine.h"
#include "core/school/AdminAccount.h"
#include "core/school/DemoSchool.h"
#include "core/services/UserService.h"

namespace NewSchool {

// Checks the admin password for a new database and creates that database, either empty or holding
// the demo school. passwordProblem reports only the first problem it meets: nothing typed, then
// the password rule, then two entries that differ. createEmpty does not call it, so a caller that
// wants the check runs it beforehand.
QString passwordProblem(const QString& password, const QString& again)
{
    if (password.isEmpty())
        return QStringLiteral("请输入管理员的密码，至少要 %1 个字符。").arg(UserService::MinPasswordLength);
    if (const ServiceResult r = UserService::checkPassword(password); !r.ok())
        return r.message();
    if (password != again)
        return QStringLiteral("两次输入的密码不一致。");
    return {};
}

void createEmpty(const QString& location, const QString& password)
{
    const QString stored = Passwords::hash(password);
    Schema::createDatabase(location, [&](Engine& engine) { AdminAccount::add(engine, stored, password); });
}

QString createDemo(const QString& path)
{
    const QString password = AdminAccount::generatePassword();
    // If this throws, the password is not returned. No papers are made, as paperExams keeps its
    // default of 0.
    DemoSchool::create(path, DemoSchool::Scale::Small, DemoSchool::kDefaultSeed, Passwords::hash(password));
    return password;
}

} // namespace NewSchool
