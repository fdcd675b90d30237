// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/Engine.h"

#include <QString>

#include <functional>

namespace Schema {

// A new database with the schema at CurrentVersion(): a file where none exists yet, or the
// tables in an empty database on a server (DatabaseLocation::fromText(location)). `fill`, when
// given, runs in the same transaction (the first rows of a new school), so a failure anywhere
// leaves no file and no table behind; a new file is made under a temporary name beside it and
// takes its name once it is whole, so a run killed part way leaves no file at the name either.
// Refuses to overwrite a file or a database with tables.
void createDatabase(const QString& location, const std::function<void(Engine&)>& fill = {});
// The same at an older version of the schema (the copy of a school keeps its version): the
// base statements and the steps up to `version`.
void createDatabaseAt(const QString& location, int version, const std::function<void(Engine&)>& fill = {});

} // namespace Schema
