// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/ToolIo.h"

#include <QString>

#include <memory>
#include <optional>

class Database;
class DbError;

// The messages that several verbs print the same way. Each returns the exit code to end with.
namespace ToolMessages {

// The mistake, then how the verb is called (io.synopsis); ExitUsage.
int usageError(ToolIo& io, const QString& message);
// ExitFailed.
int fileExists(ToolIo& io, const QString& path);
// What could not be done, then DescribeDbError (the meaning, the engine's own words); ExitFailed.
int dbFailure(ToolIo& io, const QString& what, const DbError& error);

// Removes what earlier runs killed while they wrote `target` left beside it (AtomicFile) and
// says so, before the verb writes it again.
void removeStaleTemporaries(ToolIo& io, const QString& target);

// A connection of the verb's own to the database at `path`. Nothing when it cannot be opened:
// the failure was told (dbFailure), and the verb ends with ExitFailed.
std::shared_ptr<Database> openDatabase(ToolIo& io, const QString& path);

} // namespace ToolMessages
