// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/AdminTool.h"

#include "core/app/Settings.h"
#include "core/base/AppPaths.h"
#include "core/base/Version.h"
#include "core/db/DbError.h"
#include "core/db/ServerPassword.h"
#include "tools/AnalyseVerb.h"
#include "tools/BackupVerb.h"
#include "tools/CheckVerb.h"
#include "tools/CopyVerb.h"
#include "tools/DemoVerb.h"
#include "tools/ImportVerb.h"
#include "tools/InitVerb.h"
#include "tools/LogVerb.h"
#include "tools/ReportVerb.h"
#include "tools/RestoreVerb.h"
#include "tools/UpgradeVerb.h"

#include <exception>

namespace AdminTool {

// Turns a command line into an exit code by matching its first word against one static table of
// verbs, from which the usage text is built too. run answers help and version requests itself. For
// a verb it installs a password asker, puts the verb's synopsis on io, applies the process
// settings and only then calls the verb with the remaining arguments. A DbError or standard
// exception from the verb becomes a message and ExitFailed, after which the asker and synopsis are
// taken away again.
const QList<AdminVerb>& verbs()
{
    // One more verb is one more entry here and a file of its own.
    static const QList<AdminVerb> table { initVerb(),   demoVerb(),   checkVerb(),   upgradeVerb(),
                                          copyVerb(),   backupVerb(), restoreVerb(), analyseVerb(),
                                          reportVerb(), importVerb(), logVerb() };
    return table;
}

// The match is exact, including case. The pointer leads into the static table, so it stays valid
// after the call; an unknown name gives null.
const AdminVerb* find(const QString& name)
{
    for (const AdminVerb& v : verbs()) {
        if (v.name == name)
            return &v;
    }
    return nullptr;
}

QString usage()
{
    QString text = QStringLiteral("veltrane-admin: 管理 Veltrane 的数据库文件\n\n用法:\n");
    for (const AdminVerb& v : verbs())
        text += QStringLiteral("  veltrane-admin %1\n      %2\n").arg(v.synopsis, v.summary);
    text += QStringLiteral("  veltrane-admin --help\n      显示这段说明\n"
                           "  veltrane-admin --version\n      显示版本\n\n"
                           "退出码: 0 成功, 1 没有完成(文件已存在、数据库出错或有问题), 2 命令行有误\n");
    const QString folder = DataFolder();
    // Both values go in with one arg call, so a percent sign in the folder's path is not taken for
    // a marker. The demo line joins %1 directly to Data.mdb and so counts on the folder ending in
    // a separator.
    text += QStringLiteral("\n文件位置：\n"
                           "  数据库 Data.mdb 和设置文件 UserDefault.ini：%1\n"
                           "  （%2）\n"
                           "  数据库备份：数据库所在的文件夹；每天第一次启动时的自动备份和 backup 命令的备份：它旁边的 "
                           "backups 文件夹\n"
                           "  新建一所示范学校：veltrane-admin demo %1Data.mdb\n")
                .arg(folder,
                     RunsInstalled() ? QStringLiteral("安装的程序把文件放在每个用户自己的数据文件夹里")
                                     : QStringLiteral("这个程序没有安装，文件放在程序所在的文件夹里"));
    text += QStringLiteral("\n说明文档：日常使用见 docs/user.md，数据库服务器见 docs/server.md，程序的结构见 "
                           "docs/architecture.md；安装的程序把前两份放在 /usr/share/doc/veltrane/docs/。\n");
    return text;
}

int run(ToolIo& io, const QStringList& args)
{
    int code = ExitFailed;
    // The empty test has to come first, because front() may not be called on an empty list.
    if (args.isEmpty() || args.front() == QLatin1String("--help") || args.front() == QLatin1String("-h")
        || args.front() == QLatin1String("help")) {
        *io.out << usage();
        code = ExitOk;
    } else if (args.front() == QLatin1String("--version")) {
        *io.out << QStringLiteral("veltrane-admin %1\n").arg(ProgramVersion());
        code = ExitOk;
    } else if (const AdminVerb* verb = find(args.front())) {
        const QStringList rest = args.mid(1);
        // Help is recognised at any position after the verb, and before the asker and settings are
        // touched, so asking for it never starts the verb's work.
        if (rest.contains(QLatin1String("--help")) || rest.contains(QLatin1String("-h"))) {
            *io.out << QStringLiteral("用法: veltrane-admin %1\n    %2\n").arg(verb->synopsis, verb->summary);
            code = ExitOk;
        } else {
            // A server that wants a password the password file does not hold: asked at the
            // terminal, never on the command line.
            ServerPassword::SetAsker([&io](const QString& location, bool again) -> std::optional<QString> {
                if (!io.hasTerminal())
                    return std::nullopt;
                return io.readSecret(again ? QStringLiteral("密码不对。数据库服务器 %1 的密码: ").arg(location)
                                           : QStringLiteral("数据库服务器 %1 的密码: ").arg(location));
            });
            io.synopsis = verb->synopsis;
            ApplyProcessSettings();
            try {
                code = verb->run(io, rest);
            } catch (const DbError& e) {
                *io.err << QStringLiteral("数据库出错：\n") << DescribeDbError(e) << Qt::endl;
                code = ExitFailed;
            } catch (const std::exception& e) {
                *io.err << QStringLiteral("出错: ") << QString::fromLocal8Bit(e.what()) << Qt::endl;
                code = ExitFailed;
            }
            // The asker holds a reference to the caller's io and must not outlive this call. Both
            // handlers above fall through to here, so it is removed after a failure too.
            ServerPassword::SetAsker({});
            io.synopsis.clear();
        }
    } else {
        *io.err << QStringLiteral("不认识的命令: %1\n\n").arg(args.front()) << usage();
        code = ExitUsage;
    }
    // The usage and version texts are written without Qt::endl, so they may still be in the
    // stream's buffer.
    io.out->flush();
    io.err->flush();
    return code;
}

} // namespace AdminTool
