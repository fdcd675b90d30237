#include "core/services/LoginCheck.h"

#include "core/app/Passwords.h"
#include "core/data/Database.h"
#include "core/db/DbError.h"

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
        db.execute(QStringLiteral("UPDATE tblUser SET PassWord = ? WHERE UserKey = ? AND PassWord = ?"),
                   { Passwords::hash(password), key, stored });
    } catch (const DbError&) {
        // A read-only database file: the user still logs in; the next login tries again.
    } catch (const std::runtime_error&) {
        // Out of memory for the hash: the same.
    }
}

} // namespace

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
    return { true, levelText(level) };
}
