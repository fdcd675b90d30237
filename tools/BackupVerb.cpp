// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/BackupVerb.h"

#include "core/backup/DailyBackup.h"
#include "core/base/AtomicFile.h"
#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "tools/ToolMessages.h"
#include "tools/VerbArguments.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// Decides where the backup goes, refuses a target that exists, clears stale temporaries and then
// makes the copy. A path given by the user is made absolute; without one, a database file gets a
// timed name in its backup folder, while a server database is refused because it has no folder to
// derive one from.
int runBackup(ToolIo& io, const QStringList& args)
{
    const VerbArguments a(args, {});
    if (!a.ok() || a.positional().isEmpty() || a.positional().size() > 2)
        return ToolMessages::usageError(io, a.ok() ? QStringLiteral("需要一个数据库和可选的备份文件路径") : a.error());
    const DatabaseLocation location = DatabaseLocation::fromText(a.positional().front());
    QString target;
    if (a.positional().size() == 2) {
        target = QFileInfo(a.positional()[1]).absoluteFilePath();
    } else if (location.isFile()) {
        const QDir folder(DailyBackup::FolderOf(location.filePath()));
        // mkpath also succeeds when the folder is already there, so only a real failure ends the
        // run.
        if (!QDir().mkpath(folder.path())) {
            *io.err << QStringLiteral("无法建立备份文件夹 %1").arg(QDir::toNativeSeparators(folder.path())) << Qt::endl;
            return ExitFailed;
        }
        // Data.mdb gives Data.mdb, fourteen digits of date and time, then the fixed ending. Two
        // backups within one second get the same name, and the later one stops at the existence
        // check below.
        target = folder.filePath(QFileInfo(location.filePath()).fileName()
                                 + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))
                                 + QStringLiteral("数据库备份.mdb"));
    } else {
        return ToolMessages::usageError(io, QStringLiteral("服务器上的数据库需要给出备份文件的路径"));
    }
    if (QFileInfo::exists(target))
        return ToolMessages::fileExists(io, QDir::toNativeSeparators(target));
    // A given target has a known name to clean up after. Names made here differ with each second,
    // so leftovers of earlier runs are found by the ending, which must stay the same as in the
    // name built above.
    if (a.positional().size() == 2)
        ToolMessages::removeStaleTemporaries(io, target);
    else if (const QString removed = AtomicFile::describeRemoved(
                 AtomicFile::removeStale(QFileInfo(target).absolutePath(), QStringLiteral("*数据库备份.mdb")));
             !removed.isEmpty())
        *io.out << removed << Qt::endl;
    try {
        BackupDatabase(location, target);
    } catch (const DbError& e) {
        return ToolMessages::dbFailure(io, QStringLiteral("无法备份 %1").arg(location.displayText()), e);
    }
    *io.out << QStringLiteral("数据库已备份到：%1").arg(QDir::toNativeSeparators(target)) << Qt::endl;
    return ExitOk;
}

} // namespace

AdminVerb backupVerb()
{
    return { QStringLiteral("backup"), QStringLiteral("backup 数据库 [备份文件]"),
             QStringLiteral(
                 "复制一份一致的数据库(其他电脑在用时也可以); 不给备份文件时放进数据库旁边的 backups 文件夹, "
                 "以日期和时间命名"),
             runBackup };
}
