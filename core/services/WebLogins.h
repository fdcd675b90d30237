// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class Database;

// The record of logins to the web service (tblLoginLog): every login of a user of the school,
// each wrong password, each refusal while too many wrong ones wait out their time, and each
// logout. It keeps the user's name as the database spells it and no address: nothing personal
// beyond who logged in when.
namespace WebLogins {

enum class Outcome { LoggedIn, WrongPassword, Paused, LoggedOut };
// 登录, 密码错误, 暂停, 退出.
QString OutcomeText(Outcome outcome);

// Adds a row in a write transaction of its own. Throws DbError.
void record(Database& db, const QString& user, Outcome outcome, const QDateTime& at);

struct Entry
{
    QString time;
    QString user;
    QString outcome;
};
// The latest `limit` rows, newest first. Throws DbError.
QList<Entry> latest(Database& db, int limit);

} // namespace WebLogins
