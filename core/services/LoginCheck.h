// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/DatabaseLocation.h"

#include <QString>

class Database;

// The check behind the login window, without a window: the user row whose name equals the
// typed one (the database compares names without regard to letter case) and the password
// against its stored form. Throws DbError when the database cannot answer.
class LoginCheck
{
public:
    struct Result
    {
        bool succeeded = false;
        QString userLevel; // the row's UserLevel as text ("1", "2", "3") when succeeded
        QString userName; // as the database spells it, when succeeded
    };

    // Exactly one row with that name and a matching password succeeds; no row, several rows
    // or another password fail. After a success, a password stored as entered (or hashed with
    // weaker parameters than today's) is replaced by a fresh hash, so that no secret stays in
    // the clear; a database that refuses that write does not stop the login.
    static Result Verify(Database& db, const QString& userName, const QString& password);

    // Whether the people of the database at `location` log in with logins of their own: a server
    // location that names no role (docs/server.md); the name and password are then the login
    // role's, checked by the server itself (LogInAsPerson), not a row's of tblUser.
    static bool PersonalLogins(const DatabaseLocation& location);
    // Connects as the person's own login role with `password`. It succeeds when the server takes
    // the login and knows it as a person of this school; `personal` is then the location with that
    // login, for UseDatabase, and the password is kept in memory for its other connections. A
    // refused login fails without asking for another password; DbError when the server cannot
    // be reached.
    static Result LogInAsPerson(const DatabaseLocation& location, const QString& userName, const QString& password,
                                DatabaseLocation* personal);
};
