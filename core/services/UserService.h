// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/data/RecordSet.h"
#include "core/services/ServiceResult.h"

#include <QString>

class Database;

// The users of tblUser: adding one, changing a password, deleting one, never the last super
// administrator. Each call checks and writes in one write transaction of `db`, so two
// computers cannot break a rule together. Names are compared as the database compares them
// (without regard to letter case for A-Z); passwords are stored hashed. On a server that keeps
// the logins (Engine::keepsLogins) the server's own functions make the change and check the
// caller's level and the last super administrator themselves: a person's password is the
// password of their login role there.
class UserService
{
public:
    // A teacher (任课教师) logs in to the web service only, and enters marks there for the
    // classes and subjects given to them (TeacherService).
    enum Level { SuperAdministrator = 1, Administrator = 2, OrdinaryUser = 3, Teacher = 4 };

    // Every row of tblUser, for the user grid.
    static RecordSetPtr all(Database& db);
    // Whether a user of that name exists.
    static bool nameTaken(Database& db, const QString& name);

    // The rule of every password, for a new user, a changed password and veltrane-admin init:
    // given, at least MinPasswordLength characters, at most FieldLimits::Password.
    static constexpr int MinPasswordLength = 8;
    static ServiceResult checkPassword(const QString& password);

    // A new user; done() carries its UserKey. Refused: empty or too long name, a password
    // checkPassword refuses, a level other than 1-4, a name already taken. A teacher never gets a
    // login of a server's own (its group's rights would let them change any mark there): their
    // password is the program's hash, which the web service checks.
    static ServiceResult add(Database& db, const QString& name, const QString& password, int level);

    // What remove() would refuse now, without deleting: for asking only about a user that
    // may be deleted.
    static ServiceResult checkRemove(Database& db, qint64 userKey);
    // Refused: the last super administrator, a user no longer in the database. A teacher's
    // classes go with them.
    static ServiceResult remove(Database& db, qint64 userKey);

    // Refused: a password checkPassword refuses, a user no longer in the database.
    static ServiceResult changePassword(Database& db, qint64 userKey, const QString& password);
};
