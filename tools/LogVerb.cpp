// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/LogVerb.h"

#include "core/base/Format.h"
#include "core/data/Database.h"
#include "core/marks/MarkLog.h"
#include "tools/ToolMessages.h"
#include "tools/VerbArguments.h"

namespace {

const QString kVerb = QStringLiteral("log");

// A value on one line of the output: a tab or a line break inside it would split the line; a
// text that a spreadsheet would run as a formula is marked as text.
QString field(const RecordSet& rs, int row, int column)
{
    QString text = SpreadsheetCell(rs.valueAt(row, column));
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

int runLog(ToolIo& io, const QStringList& args)
{
    const VerbArguments a(args, { QStringLiteral("since"), QStringLiteral("student"), QStringLiteral("exam") });
    if (!a.ok())
        return ToolMessages::usageError(io, a.error());
    if (a.positional().size() != 1)
        return ToolMessages::usageError(io, QStringLiteral("需要一个数据库。"));
    MarkLog::Filter filter;
    if (a.has(QStringLiteral("since"))) {
        filter.since = QDate::fromString(a.value(QStringLiteral("since")), Qt::ISODate);
        if (!filter.since.isValid())
            return ToolMessages::usageError(io, QStringLiteral("--since 需要一个日期，例如 2024-11-05。"));
    }
    filter.studentNo = a.value(QStringLiteral("student"));
    filter.exam = a.value(QStringLiteral("exam"));
    const auto opened = ToolMessages::openDatabase(io, a.positional().front());
    if (!opened)
        return ExitFailed;
    Database& db = *opened;
    const RecordSetPtr rs = MarkLog::Read(db, filter);

    // The columns printed, by their names in MarkLog::Read; 题号 came later and goes last, so that
    // a script keeps finding the others where they were.
    const QStringList printed { QStringLiteral("时间"),   QStringLiteral("用户"),   QStringLiteral("计算机"),
                                QStringLiteral("学号"),   QStringLiteral("考试"),   QStringLiteral("科目"),
                                QStringLiteral("原成绩"), QStringLiteral("新成绩"), QStringLiteral("来源"),
                                QStringLiteral("题号") };
    QList<int> columns;
    for (const QString& name : printed)
        columns << rs->FieldIndex(name);
    *io.out << printed.join(u'\t') << '\n';
    for (int r = 0; r < rs->RecordCount(); ++r) {
        QStringList cells;
        for (int c : std::as_const(columns))
            cells << field(*rs, r, c);
        *io.out << cells.join(u'\t') << '\n';
    }
    return ExitOk;
}

} // namespace

AdminVerb logVerb()
{
    return { kVerb, QStringLiteral("log 数据库 [--since YYYY-MM-DD] [--student 学号] [--exam 考试]"),
             QStringLiteral("列出成绩修改记录（最新的在前）: "
                            "时间、用户、计算机、学号、考试、科目、原成绩、新成绩、来源、题号（小题成绩的）, "
                            "用制表符分开"),
             runLog };
}
