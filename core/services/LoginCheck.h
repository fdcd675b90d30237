#pragma once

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
    };

    // Exactly one row with that name and a matching password succeeds; no row, several rows
    // or another password fail. After a success, a password stored as entered (or hashed with
    // weaker parameters than today's) is replaced by a fresh hash, so that no secret stays in
    // the clear; a database that refuses that write does not stop the login.
    static Result Verify(Database& db, const QString& userName, const QString& password);
};
