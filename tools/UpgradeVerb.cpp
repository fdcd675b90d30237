#include "tools/UpgradeVerb.h"

#include "core/data/SchemaUpgrade.h"
#include "core/db/DbError.h"
#include "tools/ToolMessages.h"
#include "tools/VerbArguments.h"

namespace {

int runUpgrade(ToolIo& io, const QStringList& args)
{
    const VerbArguments a(args, {});
    if (!a.ok() || a.positional().size() != 1)
        return ToolMessages::usageError(io, a.ok() ? QStringLiteral("需要一个数据库文件路径") : a.error());
    const DatabaseLocation location = DatabaseLocation::fromText(a.positional().front());
    try {
        *io.out << SchemaUpgrade::describe(SchemaUpgrade::run(location)) << Qt::endl;
    } catch (const DbError& e) {
        return ToolMessages::dbFailure(io, QStringLiteral("无法升级 %1").arg(location.displayText()), e);
    }
    return ExitOk;
}

} // namespace

AdminVerb upgradeVerb()
{
    return { QStringLiteral("upgrade"), QStringLiteral("upgrade 路径"),
             QStringLiteral("把旧版本的数据库升级到本程序的版本; 升级前在它旁边留一份备份, 已是最新版本时什么也不改"),
             runUpgrade };
}
