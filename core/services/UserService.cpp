// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/UserService.h"

#include "core/app/Passwords.h"
#include "core/data/Database.h"
#include "core/db/Engine.h"
#include "core/services/CheckAndWrite.h"
#include "core/services/FieldLimits.h"

namespace {

using Refusal = ServiceResult::Refusal;

const QString kNameColumn = QStringLiteral("UserName");
const QString kPasswordColumn = QStringLiteral("PassWord");

ServiceResult required(const QString& field)
{
    return ServiceResult::refused(Refusal::Required, QStringLiteral("必填项,不允许为空!"), field);
}

ServiceResult duplicateName()
{
    return ServiceResult::refused(Refusal::Duplicate, QStringLiteral("库里已经有该用户名,请输入新的用户名称!"),
                                  kNameColumn);
}

ServiceResult userGone()
{
    return ServiceResult::refused(Refusal::RowGone,
                                  QStringLiteral("这个用户已经不在库中，可能已在另一台电脑上被删除。"));
}

// The refusal a delete meets in the database as it is now; done() when the user may go.
ServiceResult removeRefusal(Database& db, qint64 userKey)
{
    const RecordSetPtr row
        = db.openRecordSet(QStringLiteral("SELECT UserLevel FROM tblUser WHERE UserKey = ?"), { userKey });
    if (row->RecordCount() == 0)
        return userGone();
    if (row->Fields(0).toInt() == UserService::SuperAdministrator
        && db.queryValue(QStringLiteral("SELECT COUNT(*) FROM tblUser WHERE UserLevel = 1")).toInt() <= 1)
        return ServiceResult::refused(Refusal::LastSuperAdministrator, QStringLiteral("不能删除唯一一个超级管理员!"));
    return ServiceResult::done();
}

} // namespace

ServiceResult UserService::checkPassword(const QString& password)
{
    if (password.isEmpty())
        return required(kPasswordColumn);
    if (password.size() < MinPasswordLength)
        return ServiceResult::refused(Refusal::TooShort,
                                      QStringLiteral("密码至少要 %1 个字符，您输入了 %2 个，请输入长一些的密码。")
                                          .arg(MinPasswordLength)
                                          .arg(password.size()),
                                      kPasswordColumn);
    return FieldLimits::check(password, FieldLimits::Password, QStringLiteral("密码"), kPasswordColumn);
}

RecordSetPtr UserService::all(Database& db)
{
    // The stored password is never shown, and on a server no login may read it.
    return db.openRecordSet(
        QStringLiteral("SELECT UserID, UserName, NULL AS PassWord, UserLevel, UserKey FROM tblUser ORDER BY UserKey"));
}

bool UserService::nameTaken(Database& db, const QString& name)
{
    return db.queryValue(QStringLiteral("SELECT COUNT(*) FROM tblUser WHERE UserName = ?"), { name }).toInt() > 0;
}

ServiceResult UserService::add(Database& db, const QString& name, const QString& password, int level)
{
    if (name.isEmpty())
        return required(kNameColumn);
    if (ServiceResult r = FieldLimits::check(name, FieldLimits::Name, QStringLiteral("用户名"), kNameColumn); !r.ok())
        return r;
    if (ServiceResult r = checkPassword(password); !r.ok())
        return r;
    if (level < SuperAdministrator || level > Teacher)
        return ServiceResult::refused(Refusal::InvalidLevel, QStringLiteral("请选择合法的职位!"));
    // Hashing takes a good part of a second: done before the write lock is taken.
    const QString stored = Passwords::hash(password);
    return CheckAndWrite(
        db,
        [&] {
            if (nameTaken(db, name))
                return duplicateName();
            // A server makes the user itself, checking the caller's level (a login of the user's
            // own, or only the hash for a shared login). A person makes people with logins of
            // their own; whoever else adds users (a shared login, the owner) adds them for a shared login.
            if (db.engine().keepsLogins()) {
                const bool person = db.engine().caller().kind == Engine::Caller::Kind::Person && level != Teacher;
                return ServiceResult::done(db.engine().addLogin(name, level, person ? password : QString(), stored));
            }
            // UserID holds the level number, as for every user the program adds.
            return ServiceResult::done(InsertRow(
                db, QStringLiteral("INSERT INTO tblUser (UserID, UserName, PassWord, UserLevel) VALUES (?, ?, ?, ?)"),
                { level, name, stored, level }));
        },
        duplicateName());
}

ServiceResult UserService::checkRemove(Database& db, qint64 userKey)
{
    return removeRefusal(db, userKey);
}

ServiceResult UserService::remove(Database& db, qint64 userKey)
{
    return CheckAndWrite(db, [&] {
        if (ServiceResult r = removeRefusal(db, userKey); !r.ok())
            return r;
        if (db.engine().keepsLogins()) {
            // The server checks the caller's level and the last super administrator again.
            if (!db.engine().removeLogin(userKey))
                return userGone();
        } else {
            db.execute(QStringLiteral("DELETE FROM tblUser WHERE UserKey = ?"), { userKey });
        }
        db.execute(QStringLiteral("DELETE FROM tblTeacherClass WHERE UserKey = ?"), { userKey });
        return ServiceResult::done(userKey);
    });
}

ServiceResult UserService::changePassword(Database& db, qint64 userKey, const QString& password)
{
    if (ServiceResult r = checkPassword(password); !r.ok())
        return r;
    const QString stored = Passwords::hash(password);
    return CheckAndWrite(db, [&] {
        if (db.engine().keepsLogins()) {
            if (!db.engine().changeLoginPassword(userKey, password, stored))
                return userGone();
        } else if (db.execute(QStringLiteral("UPDATE tblUser SET PassWord = ? WHERE UserKey = ?"), { stored, userKey })
                   == 0) {
            return userGone();
        }
        return ServiceResult::done(userKey);
    });
}
