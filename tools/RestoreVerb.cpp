// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/RestoreVerb.h"

#include "core/backup/DatabaseRestore.h"
#include "core/db/DbError.h"
#include "tools/ToolMessages.h"
#include "tools/VerbArguments.h"

namespace {

// Passes a backup and a database location to DatabaseRestore and prints its report, or turns a
// DbError into a message and an exit code.
int runRestore(ToolIo& io, const QStringList& args)
{
    const VerbArguments a(args, {});
    if (!a.ok() || a.positional().size() != 2)
        return ToolMessages::usageError(io,
                                        a.ok() ? QStringLiteral("需要一个备份文件和一个数据库文件路径") : a.error());
    // The order matters: the first argument is the backup that is read, the second the database it
    // replaces.
    const QString backup = a.positional()[0];
    const DatabaseLocation database = DatabaseLocation::fromText(a.positional()[1]);
    try {
        // Run throws on failure, so the description is printed only for a restore that has
        // finished.
        const DatabaseRestore::Report report = DatabaseRestore::Run(backup, database);
        *io.out << DatabaseRestore::Describe(report, backup, database) << Qt::endl;
    } catch (const DbError& e) {
        return ToolMessages::dbFailure(io, QStringLiteral("无法恢复 %1").arg(database.displayText()), e);
    }
    return ExitOk;
}

} // namespace

AdminVerb restoreVerb()
{
    return { QStringLiteral("restore"), QStringLiteral("restore 备份文件 数据库"),
             QStringLiteral("先检查备份, 再用它替换数据库文件(原来的另存为 .replaced-日期时间); 其他电脑正在用时拒绝; "
                            "旧版本的备份恢复后升级; 服务器的备份恢复到服务器上新建的空数据库"),
             runRestore };
}
