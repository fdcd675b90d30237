// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ToolMessages.h"

#include "core/base/AtomicFile.h"
#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "tools/AdminVerb.h"

namespace ToolMessages {

// Writes the outcomes that several verbs share and pairs each failure with the exit code to
// return, while openDatabase() reports through dbFailure() and signals failure with a null
// pointer.
int usageError(ToolIo& io, const QString& message)
{
    *io.err << message << Qt::endl;
    if (!io.synopsis.isEmpty())
        *io.err << QStringLiteral("用法: veltrane-admin %1").arg(io.synopsis) << Qt::endl;
    return ExitUsage;
}

int fileExists(ToolIo& io, const QString& path)
{
    *io.err << QStringLiteral("文件已经存在, 不会覆盖: %1").arg(path) << Qt::endl;
    return ExitFailed;
}

int dbFailure(ToolIo& io, const QString& what, const DbError& error)
{
    *io.err << what << QStringLiteral("：\n") << DescribeDbError(error) << Qt::endl;
    return ExitFailed;
}

void removeStaleTemporaries(ToolIo& io, const QString& target)
{
    // The message is empty when nothing was removed, and then no blank line is printed.
    if (const QString removed = AtomicFile::describeRemoved(AtomicFile::removeStaleOf(target)); !removed.isEmpty())
        *io.out << removed << Qt::endl;
}

std::shared_ptr<Database> openDatabase(ToolIo& io, const QString& path)
{
    const DatabaseLocation location = DatabaseLocation::fromText(path);
    auto db = std::make_shared<Database>(location);
    try {
        // Connecting here brings a failure out before the verb starts its work; only DbError is
        // caught, so other exceptions pass to the caller.
        db->Connect();
    } catch (const DbError& e) {
        dbFailure(io, QStringLiteral("无法打开数据库 %1").arg(location.displayText()), e);
        return nullptr;
    }
    return db;
}

} // namespace ToolMessages
