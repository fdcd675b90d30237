// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/CheckVerb.h"

#include "core/data/EngineFactory.h"
#include "core/data/ProgramVersionRecord.h"
#include "core/data/SchemaCheck.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "tools/ToolMessages.h"
#include "tools/VerbArguments.h"

#include <QFileInfo>

namespace {

// What the engine and the schema say about the open file; empty when it is sound.
QStringList findProblems(Engine& engine)
{
    QStringList problems;
    const QString integrity = engine.integrityCheck();
    if (!integrity.isEmpty()) {
        // The engine names every damaged cell; the first few say enough.
        constexpr int kShown = 10;
        const QStringList lines = integrity.split(QLatin1Char('\n'));
        problems << QStringLiteral("数据库引擎的完整性检查没有通过:");
        for (const QString& line : lines.mid(0, kShown))
            problems << QStringLiteral("  ") + line;
        if (lines.size() > kShown)
            problems << QStringLiteral("  ……还有 %1 条").arg(lines.size() - kShown);
    }
    problems << Schema::problems(engine) << Schema::differences(engine, engine.schemaVersion());
    problems.removeDuplicates();
    if (const QStringList rights = engine.rightsProblems(); !rights.isEmpty())
        problems << rights
                 << QStringLiteral("以所有者的身份运行 veltrane-admin upgrade %1 可恢复应有的权限").arg(engine.path());
    // Nobody could manage users (or, with no user at all, log in) without one. A tblUser
    // without its columns is already named above.
    try {
        const auto admins = engine.query(QStringLiteral("SELECT count(*) FROM tblUser WHERE UserLevel = 1"), {});
        if (admins->intAt(0, 0) == 0)
            problems << QStringLiteral("tblUser 里没有超级管理员(级别 1 的用户)");
    } catch (const DbError&) {
    }
    return problems;
}

int runCheck(ToolIo& io, const QStringList& args)
{
    const VerbArguments a(args, {});
    if (!a.ok() || a.positional().size() != 1)
        return ToolMessages::usageError(io, a.ok() ? QStringLiteral("需要一个数据库文件路径") : a.error());
    const DatabaseLocation location = DatabaseLocation::fromText(a.positional().front());
    const QString path = location.displayText();

    // A file that is empty, or a database of some other program, is named for what it is: an
    // upgrade would not make it ours.
    if (location.isFile() && QFileInfo(location.filePath()).isFile() && QFileInfo(location.filePath()).size() == 0) {
        *io.out << QStringLiteral("数据库有问题: %1").arg(path) << Qt::endl
                << QStringLiteral("  这是一个空文件（0 字节），不是数据库") << Qt::endl;
        return ExitFailed;
    }
    QStringList problems;
    int version = 0;
    std::optional<ProgramVersionRecord::Entry> lastProgram;
    try {
        auto engine = openEngine(location);
        version = engine->schemaVersion();
        if (version == 0 && Schema::missingObjects(*engine).size() == Schema::expectedObjects().size()) {
            *io.out << QStringLiteral("数据库有问题: %1").arg(path) << Qt::endl
                    << QStringLiteral("  这不是本程序的数据库：其中没有本程序的任何表和查询") << Qt::endl;
            return ExitFailed;
        }
        lastProgram = ProgramVersionRecord::last(*engine);
        problems = findProblems(*engine);
        if (version != Schema::CurrentVersion())
            problems.prepend(
                version > Schema::CurrentVersion()
                    ? QStringLiteral("由较新版本的程序建立，本程序只认识到版本 %1").arg(Schema::CurrentVersion())
                    : QStringLiteral("需要升级到版本 %1：veltrane-admin upgrade %2")
                          .arg(Schema::CurrentVersion())
                          .arg(path));
    } catch (const DbError& e) {
        // A file the engine cannot read at all (not a database, damaged beyond reading).
        return ToolMessages::dbFailure(io, QStringLiteral("无法检查 %1").arg(path), e);
    }
    *io.out << QStringLiteral("数据库版本: %1").arg(version) << Qt::endl;
    if (lastProgram)
        *io.out << QStringLiteral("最后建立或升级它的程序: ") << ProgramVersionRecord::describe(*lastProgram)
                << Qt::endl;
    if (problems.isEmpty()) {
        *io.out << QStringLiteral("数据库完好: %1").arg(path) << Qt::endl;
        return ExitOk;
    }
    *io.out << QStringLiteral("数据库有问题: %1").arg(path) << Qt::endl;
    for (const QString& p : problems)
        *io.out << QStringLiteral("  ") << p << Qt::endl;
    return ExitFailed;
}

} // namespace

AdminVerb checkVerb()
{
    return { QStringLiteral("check"), QStringLiteral("check 路径"),
             QStringLiteral("检查数据库文件: 版本, 引擎的完整性检查, 以及所有的表、列、索引、查询和触发器是否和本程序的"
                            "完全一样(多的、少的、不同的都列出)"),
             runCheck };
}
