// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A school's first database, as the first-start window and `veltrane-admin init` make it.
namespace NewSchool {

// What is wrong with a new admin password typed twice, for the user; empty when nothing is. The
// password is held to the rule of every user's (UserService::checkPassword).
QString passwordProblem(const QString& password, const QString& again);

// A new, empty database at `location` (a file that does not exist yet, or an empty database on
// a server) with the schema and the user admin (level 1) with `password`, hashed, all in one
// transaction: on failure nothing is left behind. Throws DbError.
void createEmpty(const QString& location, const QString& password);

// A new file at `path` holding the small demo school (DemoSchool) and the user admin with a
// generated password, which comes back to be shown once. Throws DbError; never overwrites.
QString createDemo(const QString& path);

} // namespace NewSchool
