// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/school/AdminAccount.h"

#include "core/db/Engine.h"

#include <QRandomGenerator>

namespace AdminAccount {

// Creates the first user in one of two ways and draws random passwords. Where the engine keeps
// logins and a plain password is given, addLogin takes both forms of the password; otherwise a row
// with the stored form goes straight into tblUser.
void add(Engine& engine, const QString& storedPassword, const QString& password)
{
    if (engine.keepsLogins() && !password.isEmpty()) {
        engine.addLogin(kUserName, 1, password, storedPassword);
        return;
    }
    // UserID holds the level number, as for every user the program adds.
    engine.execute(QStringLiteral("INSERT INTO tblUser (UserID, UserName, PassWord, UserLevel) VALUES (?, ?, ?, ?)"),
                   { 1, kUserName, storedPassword, 1 });
}

QString generatePassword(int length)
{
    // Each character is drawn on its own from the system's generator, with bounded() keeping the
    // index below the alphabet's size. A length of 0 gives an empty password.
    static const QString alphabet = QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString password;
    for (int i = 0; i < length; ++i)
        password += alphabet[qsizetype(QRandomGenerator::system()->bounded(quint32(alphabet.size())))];
    return password;
}

} // namespace AdminAccount
