// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/UpgradeVerb.h"

#include "core/data/SchemaUpgrade.h"
#include "core/db/DbError.h"
#include "tools/ToolMessages.h"
#include "tools/VerbArguments.h"

namespace {

// Upgrades one database through SchemaUpgrade and prints its report; upgradeVerb() hands
// runUpgrade to the tool together with the verb's name, synopsis and help text.
int runUpgrade(ToolIo& io, const QStringList& args)
{
    const VerbArguments a(args, {});
    // A parse error takes precedence over the count, so the path message appears only when the
    // options were understood but no path or more than one was given.
    if (!a.ok() || a.positional().size() != 1)
        return ToolMessages::usageError(io, a.ok() ? QStringLiteral("需要一个数据库文件路径") : a.error());
    const DatabaseLocation location = DatabaseLocation::fromText(a.positional().front());
    try {
        const UpgradeReport report = SchemaUpgrade::run(location);
        *io.out << SchemaUpgrade::describe(report) << Qt::endl;
        // Up to date already: the rights of its roles are made the intended ones again.
        if (!report.upgraded()) {
            const QStringList given = SchemaUpgrade::GiveIntendedRights(location);
            if (!given.isEmpty())
                *io.out << QStringLiteral("各角色的权限已恢复为本程序应有的（原来：%1）。")
                               .arg(given.join(QStringLiteral("；")))
                        << Qt::endl;
        }
    } catch (const DbError& e) {
        // GiveIntendedRights() lies in the same try block, so its DbError ends here too, after the
        // report was already printed.
        return ToolMessages::dbFailure(io, QStringLiteral("无法升级 %1").arg(location.displayText()), e);
    }
    return ExitOk;
}

} // namespace

AdminVerb upgradeVerb()
{
    return { QStringLiteral("upgrade"), QStringLiteral("upgrade 路径"),
             QStringLiteral("把旧版本的数据库升级到本程序的版本; 升级前在它旁边留一份备份, 已是最新版本时"
                            "只把服务器上各角色的权限恢复为应有的"),
             runUpgrade };
}
