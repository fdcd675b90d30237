#pragma once

#include "tools/ToolIo.h"

#include <QString>

#include <optional>

class DbError;

// The messages that several verbs print the same way. Each returns the exit code to end with.
namespace ToolMessages {

// The mistake, then how the verb is called (io.synopsis); ExitUsage.
int usageError(ToolIo& io, const QString& message);
// ExitFailed.
int fileExists(ToolIo& io, const QString& path);
// What could not be done, then DescribeDbError (the meaning, the engine's own words); ExitFailed.
int dbFailure(ToolIo& io, const QString& what, const DbError& error);

// Points CurrentDb at the database file and connects. Nothing when that worked; otherwise the
// failure was told (dbFailure) and the exit code to end with comes back.
std::optional<int> openDatabase(ToolIo& io, const QString& path);

} // namespace ToolMessages
