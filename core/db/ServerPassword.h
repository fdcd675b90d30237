// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <optional>

// The password of a database server that asks for one that libpq's password file does not hold:
// asked from the user once, when the program (or the tool) first connects, and kept in this
// process's memory for its other connections (the background readers', the backup's). Never
// written to a file, a setting or a message.
namespace ServerPassword {

// Asks the user for the password of `location` (the location's text, which carries no password);
// `again` when the one given before was refused. nullopt: the user gave none.
using Asker = std::function<std::optional<QString>(const QString& location, bool again)>;
// The window layer installs a password box, the tool its terminal; without one nobody is asked.
void SetAsker(Asker asker);

// The password kept for `location`, or the user's answer when none is kept (or, with `again`,
// when the kept one was refused).
std::optional<QString> Get(const QString& location, bool again = false);
// While one lives, nobody is asked on this thread: a login that brings its own password fails
// when the server refuses it, without a box asking for another.
class NoAskingHere
{
public:
    NoAskingHere();
    ~NoAskingHere();
    NoAskingHere(const NoAskingHere&) = delete;
    NoAskingHere& operator=(const NoAskingHere&) = delete;

private:
    bool m_before;
};

// The password kept for `location`, without asking.
std::optional<QString> Kept(const QString& location);
void Keep(const QString& location, const QString& password);
void Forget(const QString& location);

} // namespace ServerPassword
