// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/CopyVerb.h"

#include "core/backup/SchoolCopy.h"
#include "core/db/DbError.h"
#include "tools/ToolMessages.h"
#include "tools/VerbArguments.h"

#include <QElapsedTimer>

namespace {

// Copies a school between two locations, either of which may be a file or a server database, and
// prints the figures for each table. The copying is a single call, so a DbError from it leaves
// only the error message and no figures.
int runCopy(ToolIo& io, const QStringList& args)
{
    const VerbArguments a(args, {});
    if (!a.ok() || a.positional().size() != 2)
        return ToolMessages::usageError(io, a.ok() ? QStringLiteral("需要源数据库和目标两个位置") : a.error());
    const DatabaseLocation source = DatabaseLocation::fromText(a.positional().at(0));
    const DatabaseLocation target = DatabaseLocation::fromText(a.positional().at(1));
    // Only a file target has a path beside which stale temporaries could lie.
    if (target.isFile())
        ToolMessages::removeStaleTemporaries(io, target.filePath());
    QElapsedTimer timer;
    timer.start();
    SchoolCopy::Report report;
    try {
        report = SchoolCopy::Copy(source, target);
    } catch (const DbError& e) {
        return ToolMessages::dbFailure(
            io, QStringLiteral("无法把 %1 复制到 %2").arg(source.displayText(), target.displayText()), e);
    }
    QTextStream& out = *io.out;
    // The time is shown in seconds with one decimal: 1234 ms becomes 1.2.
    out << QStringLiteral("已复制: %1 → %2 (数据库版本 %3, 用时 %4 秒)")
               .arg(source.displayText(), target.displayText())
               .arg(report.version)
               .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1)
        << Qt::endl;
    // The wording that both sides agree is fixed text. Nothing is compared here, so it rests on
    // SchoolCopy::Copy returning only when they do.
    for (const SchoolCopy::TableFigures& t : report.tables)
        out << QStringLiteral("  %1\t%2 行\tSHA-256 %3 两边一致")
                   .arg(t.table)
                   .arg(t.rows)
                   .arg(QString::fromLatin1(t.sha256.toHex()))
            << Qt::endl;
    return ExitOk;
}

} // namespace

AdminVerb copyVerb()
{
    return { QStringLiteral("copy"), QStringLiteral("copy 源数据库 目标"),
             QStringLiteral("把整个学校复制到一个新的数据库文件或一个空的服务器数据库(或者反过来), "
                            "在一个事务里完成, 最后比对每个表的行数和校验和"),
             runCopy };
}
