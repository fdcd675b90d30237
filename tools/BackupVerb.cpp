#include "BackupVerb.h"

#include "DbError.h"
#include "Engine.h"
#include "ToolMessages.h"
#include "VerbArguments.h"

#include <QFileInfo>

namespace {

int runBackup(ToolIo& io, const QStringList& args)
{
    const VerbArguments a(args, {});
    if (!a.ok() || a.positional().size() != 2)
        return ToolMessages::usageError(io, QStringLiteral("backup"),
                                        a.ok() ? QStringLiteral("需要数据库的位置和备份文件") : a.error());
    const DatabaseLocation location = DatabaseLocation::fromText(a.positional().at(0));
    const QString target = QFileInfo(a.positional().at(1)).absoluteFilePath();
    try {
        openEngine(location)->backupTo(target);
    } catch (const DbError& e) {
        return ToolMessages::dbFailure(io, QStringLiteral("无法备份 %1").arg(location.displayText()), e);
    }
    *io.out << QStringLiteral("已备份 %1 到 %2").arg(location.displayText(), target) << Qt::endl;
    return ExitOk;
}

} // namespace

AdminVerb backupVerb()
{
    return { QStringLiteral("backup"), QStringLiteral("backup 数据库 备份文件"),
             QStringLiteral("备份数据库(其他电脑可以同时写入): 数据库文件备份为一个数据库文件, "
                            "服务器上的数据库用 pg_dump 备份为它的 custom 格式(用 pg_restore 恢复)"),
             runBackup };
}
