// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/marks/MarkLog.h"

#include "core/data/Database.h"

#include <memory>

namespace MarkLog {

QStringList Headings()
{
    // Read() copies cells by position, so this order must match the first thirteen columns of its
    // SELECT; it also finds 原成绩 and 新成绩 here by name.
    return { QStringLiteral("时间"), QStringLiteral("用户"),   QStringLiteral("计算机"), QStringLiteral("学号"),
             QStringLiteral("名字"), QStringLiteral("年级"),   QStringLiteral("班级"),   QStringLiteral("考试"),
             QStringLiteral("科目"), QStringLiteral("原成绩"), QStringLiteral("新成绩"), QStringLiteral("来源"),
             QStringLiteral("题号") };
}

QString TimeText(const QString& stored)
{
    // The stored text is the writing computer's clock with its offset: shown as that clock read.
    if (stored.size() >= 19 && stored.at(10) == u'T')
        return stored.left(10) + QLatin1Char(' ') + stored.mid(11, 8);
    // Reached by a text under 19 characters, an empty one included, or one without a T at index
    // 10.
    return stored;
}

RecordSetPtr Read(Database& db, const Filter& f)
{
    QStringList where;
    QVariantList params;
    // Adds a condition and its value together, so the placeholders and `params` stay in the same
    // order. The column goes into the SQL as text, the value is bound.
    const auto equal = [&](const QString& column, const QString& value) {
        if (value.isEmpty())
            return;
        where << column + QStringLiteral(" = ?");
        params << value;
    };
    equal(QStringLiteral("l.学号"), f.studentNo);
    // Grade and class come from the joined tables, so either filter also drops changes whose
    // student is gone: their joined names are NULL and equal nothing.
    equal(QStringLiteral("y.年级名称"), f.grade);
    equal(QStringLiteral("c.班级名称"), f.className);
    equal(QStringLiteral("l.考试名称"), f.exam);
    equal(QStringLiteral("l.科目"), f.subject);
    equal(QStringLiteral("l.用户"), f.user);
    // 时间 begins with the local day, so a day's rows are the texts from that day up to the next.
    if (f.since.isValid()) {
        where << QStringLiteral("l.时间 >= ?");
        // A bare date sorts before the longer texts it begins, so "2027-01-02" lets in
        // "2027-01-02T00:00:00+08:00".
        params << f.since.toString(Qt::ISODate);
    }
    if (f.until.isValid()) {
        where << QStringLiteral("l.时间 < ?");
        // Until 2027-01-02 compares with "2027-01-03", which still lets in
        // "2027-01-02T23:59:59+08:00".
        params << f.until.addDays(1).toString(Qt::ISODate);
    }
    // The left joins keep a change whose student, grade or class has no row. The two state columns
    // must stay last, just past the headings, where the copy below looks for them.
    const QString sql
        = QStringLiteral("SELECT l.时间 AS 时间, l.用户 AS 用户, l.计算机 AS 计算机, l.学号 AS 学号, s.名字 AS 名字, "
                         "y.年级名称 AS 年级, c.班级名称 AS 班级, l.考试名称 AS 考试, l.科目 AS 科目, "
                         "l.原成绩 AS 原成绩, l.新成绩 AS 新成绩, l.来源 AS 来源, l.题号 AS 题号, "
                         "l.原状态 AS 原状态, l.新状态 AS 新状态 "
                         "FROM tblMarkLog AS l "
                         "LEFT JOIN tblStudent AS s ON s.ID = l.StudentID "
                         "LEFT JOIN tblYear AS y ON y.ID = s.YearID "
                         "LEFT JOIN tblClass AS c ON c.ID = s.ClassID%1 "
                         "ORDER BY l.ID DESC")
              .arg(where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
    // A state stands where its mark would: 原成绩 and 新成绩 hold a mark or 缺考 / 免考.
    const RecordSetPtr read = db.openRecordSet(sql, params, Database::Access::ReadOnly);
    const QStringList headings = Headings();
    QVector<ResultTable::Column> columns;
    for (const QString& h : headings)
        columns << ResultTable::Column { h, {}, {}, {} };
    auto table = std::make_unique<ResultTable>(columns);
    const int n = read->RecordCount();
    table->appendRows(n);
    const int before = int(headings.indexOf(QStringLiteral("原成绩")));
    const int after = int(headings.indexOf(QStringLiteral("新成绩")));
    // These index `read` alone: with thirteen headings the states are its columns 13 and 14, which
    // the result table does not have.
    const int beforeState = int(headings.size());
    const int afterState = beforeState + 1;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < headings.size(); ++c) {
            // Column 9 (原成绩) looks to 13 and column 10 (新成绩) to 14; -1 marks a column without a
            // state.
            const int state = c == before ? beforeState : c == after ? afterState : -1;
            const bool stated = state >= 0 && !read->valueAt(r, state).isNull();
            table->setValue(r, c, read->valueAt(r, stated ? state : c));
        }
    }
    return RecordSet::ReadOnly(std::move(table));
}

QStringList Users(Database& db)
{
    // A NULL user is left out, as the equality test in Read() could not match it.
    const RecordSetPtr rs
        = db.openRecordSet(QStringLiteral("SELECT DISTINCT 用户 FROM tblMarkLog WHERE 用户 IS NOT NULL ORDER BY 用户"),
                           {}, Database::Access::ReadOnly);
    QStringList users;
    for (int i = 0; i < rs->RecordCount(); ++i)
        users << rs->textAt(i, 0);
    return users;
}

} // namespace MarkLog
