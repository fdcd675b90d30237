// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/LoginCheck.h"

#include "core/app/Passwords.h"
#include "core/data/Database.h"
#include "core/data/EngineFactory.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/ServerPassword.h"

#include <stdexcept>

namespace {

QString levelText(const QVariant& level)
{
    if (level.isNull())
        return {};
    bool number = false;
    const qlonglong n = level.toLongLong(&number);
    return number ? QString::number(n) : level.toString();
}

// Replaces the stored value by a fresh hash. Bound by the row's key and by the value just
// checked, so a password that another computer changed meanwhile is not overwritten.
void storeHashed(Database& db, const QVariant& key, const QString& stored, const QString& password)
{
    try {
        if (db.engine().keepsLogins())
            db.transaction(
                [&] { db.engine().replaceProgramHash(key.toLongLong(), stored, Passwords::hash(password)); });
        else
            db.execute(QStringLiteral("UPDATE tblUser SET PassWord = ? WHERE UserKey = ? AND PassWord = ?"),
                       { Passwords::hash(password), key, stored });
    } catch (const DbError&) {
        // A read-only database file: the user still logs in; the next login tries again.
    } catch (const std::runtime_error&) {
        // Out of memory for the hash: the same.
    }
}

} // namespace

bool LoginCheck::PersonalLogins(const DatabaseLocation& location)
{
    return location.isServer() && !location.namesUser();
}

LoginCheck::Result LoginCheck::LogInAsPerson(const DatabaseLocation& location, const QString& userName,
                                             const QString& password, DatabaseLocation* personal)
{
    const QString own = createEngine(location)->personLocation(location.text(), userName);
    if (own.isEmpty() || password.isEmpty())
        return {};
    // The password is the login role's, checked by the server; a wrong one is no reason to ask
    // for another in a box: the login window says so itself.
    ServerPassword::Keep(own, password);
    std::unique_ptr<Engine> engine;
    Engine::Caller who;
    try {
        const ServerPassword::NoAskingHere quiet;
        engine = openEngine(DatabaseLocation::fromText(own));
        who = engine->caller();
    } catch (const DbError& e) {
        ServerPassword::Forget(own);
        if (e.kind() == DbError::Kind::LoginRefused)
            return {};
        throw;
    }
    // A login of the server that is not one of this school's people is no login here.
    if (who.kind != Engine::Caller::Kind::Person) {
        ServerPassword::Forget(own);
        return {};
    }
    *personal = DatabaseLocation::fromText(own);
    return { true, QString::number(who.level), who.userName };
}

LoginCheck::Result LoginCheck::Verify(Database& db, const QString& userName, const QString& password)
{
    auto rs = db.openRecordSet(QStringLiteral("SELECT UserKey, PassWord, UserLevel FROM tblUser WHERE UserName = ?"),
                               { userName });
    if (rs->RecordCount() != 1) {
        rs->Close();
        return {};
    }
    const QVariant stored = rs->Fields(QStringLiteral("PassWord"));
    const QVariant key = rs->Fields(QStringLiteral("UserKey"));
    const QVariant level = rs->Fields(QStringLiteral("UserLevel"));
    rs->Close();
    if (!Passwords::matches(password, stored))
        return {};
    if (Passwords::needsRehash(stored.toString()))
        storeHashed(db, key, stored.toString(), password);
    return { true, levelText(level), userName };
}
