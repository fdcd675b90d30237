// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/DemoVerb.h"

#include "core/app/Passwords.h"
#include "core/db/DatabaseLocation.h"
#include "core/db/DbError.h"
#include "core/school/AdminAccount.h"
#include "core/school/DemoSchool.h"
#include "tools/ToolMessages.h"
#include "tools/VerbArguments.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace {

// Creates a database with a demo school and prints its figures and the admin login. The options
// and the target are checked first, so a wrong value stops the run before anything is created. The
// generated password goes to DemoSchool::create only as a hash and in clear only to the output, so
// this printout is the one chance to note it down. The seed is printed as well, so that the same
// data can be made again.
int runDemo(ToolIo& io, const QStringList& args)
{
    const VerbArguments a(args, { QStringLiteral("scale"), QStringLiteral("seed"), QStringLiteral("papers") });
    if (!a.ok() || a.positional().size() != 1)
        return ToolMessages::usageError(io, a.ok() ? QStringLiteral("需要一个数据库文件路径") : a.error());
    // Without --scale the school is small; a name that is not known gives no value and is refused
    // next.
    const auto scale = DemoSchool::scaleFromName(a.has(QStringLiteral("scale")) ? a.value(QStringLiteral("scale"))
                                                                                : QStringLiteral("small"));
    if (!scale)
        return ToolMessages::usageError(io, QStringLiteral("--scale 只能是 small、medium、large 或 district"));
    quint64 seed = DemoSchool::kDefaultSeed;
    if (a.has(QStringLiteral("seed"))) {
        // A seed that is not an unsigned 64-bit number is refused and not replaced by the default,
        // which would quietly build another school than the one asked for.
        bool ok = false;
        seed = a.value(QStringLiteral("seed")).toULongLong(&ok);
        if (!ok)
            return ToolMessages::usageError(io, QStringLiteral("--seed 要是一个不带符号的整数"));
    }
    int papers = 0;
    if (a.has(QStringLiteral("papers"))) {
        bool ok = false;
        papers = a.value(QStringLiteral("papers")).toInt(&ok);
        // Both ends are allowed: 0 and 36 pass, -1 and 37 do not. 0 is also the value without the
        // option and means no papers.
        if (!ok || papers < 0 || papers > 36)
            return ToolMessages::usageError(io,
                                            QStringLiteral("--papers 要是 0 到 36 之间的整数（有试卷的最近几次考试）"));
    }
    const DatabaseLocation location = DatabaseLocation::fromText(a.positional().front());
    // create takes one string for both cases: the plain path for a file, the location's own text
    // for a server.
    const QString path = location.isFile() ? location.filePath() : location.text();
    // exists() follows symbolic links and is false for one whose target is gone, so links are
    // tested separately and a dangling one is refused too.
    if (location.isFile() && (QFileInfo::exists(path) || QFileInfo(path).isSymLink()))
        return ToolMessages::fileExists(io, path);
    if (location.isFile())
        ToolMessages::removeStaleTemporaries(io, path);

    // The measured time covers generating and hashing the password as well as creating the
    // database.
    QElapsedTimer timer;
    timer.start();
    const QString password = AdminAccount::generatePassword();
    DemoSchool::Counts counts;
    try {
        counts = DemoSchool::create(path, *scale, seed, Passwords::hash(password), papers);
    } catch (const DbError& e) {
        return ToolMessages::dbFailure(io, QStringLiteral("无法建立演示数据库 %1").arg(location.displayText()), e);
    }
    const double seconds = double(timer.elapsed()) / 1000.0;

    // The papers line carries its own newline, so nothing, not even an empty line, appears when
    // there are none. The file size is in units of 1024 * 1024 bytes: 5242880 bytes print as 5.0.
    // A server database has no file to measure and shows only the time.
    QTextStream& out = *io.out;
    out << QStringLiteral("已建立演示学校: %1").arg(location.displayText()) << Qt::endl
        << QStringLiteral("  年级 %1 个, 班级 %2 个, 科目 %3 门, 考试 %4 次")
               .arg(counts.grades)
               .arg(counts.classes)
               .arg(counts.subjects)
               .arg(counts.exams)
        << Qt::endl
        << QStringLiteral("  学生 %1 名, 成绩 %2 条 (种子 %3)").arg(counts.students).arg(counts.marks).arg(seed)
        << Qt::endl
        << (papers > 0
                ? QStringLiteral("  最近 %1 次考试有试卷, 小题成绩 %2 个\n").arg(papers).arg(counts.questionMarks)
                : QString())
        << (location.isFile() ? QStringLiteral("  用时 %1 秒, 文件 %2 MB")
                                    .arg(seconds, 0, 'f', 2)
                                    .arg(double(QFileInfo(path).size()) / (1024.0 * 1024.0), 0, 'f', 1)
                              : QStringLiteral("  用时 %1 秒").arg(seconds, 0, 'f', 2))
        << Qt::endl
        << Qt::endl
        << QStringLiteral("登录 veltrane 时请用下面的用户名和密码. 密码只显示这一次, 请记下来:") << Qt::endl
        << QStringLiteral("  用户名: %1").arg(AdminAccount::kUserName) << Qt::endl
        << QStringLiteral("  密码: %1").arg(password) << Qt::endl;
    return ExitOk;
}

} // namespace

AdminVerb demoVerb()
{
    return { QStringLiteral("demo"),
             QStringLiteral("demo 路径 [--scale small|medium|large|district] [--seed 数字] [--papers 次数]"),
             QStringLiteral(
                 "建立一个有演示学校的新数据库(同一种子总是同样的数据; --papers: 最近几次考试每科有 25 道题的试卷和"
                 "小题成绩), 并显示一次 admin 的随机密码"),
             runDemo };
}
