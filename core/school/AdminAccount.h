// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class Engine;

// The first user of a new database: "admin", level 1 (super administrator).
namespace AdminAccount {

inline const QString kUserName = QStringLiteral("admin");

// Adds the user with the password in its stored (hashed) form, inside the transaction that
// makes a new database (init, demo, the first-start window). The password has passed the rules
// of every user's. On a server that keeps its people's logins, `password` also makes the user's
// own login role there.
void add(Engine& engine, const QString& storedPassword, const QString& password = {});

// A random password that is easy to read and type: no 0/O, 1/l/I look-alikes.
QString generatePassword(int length = 12);

} // namespace AdminAccount
