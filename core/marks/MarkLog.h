// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/data/RecordSet.h"

#include <QDate>
#include <QString>
#include <QStringList>

class Database;

// Reading the record of mark changes (tblMarkLog, written by MarkWriter). Nothing here changes
// or deletes a row of it: the record is only ever added to.
namespace MarkLog {

// What to list; an empty field does not narrow the list. Names compare as the database compares
// names (without regard to A-Z case).
struct Filter
{
    QString studentNo; // 学号 as it was at the change
    QString grade; // the student's grade and class now (both, or only one of them)
    QString className;
    QString exam; // 考试名称 as it was at the change
    QString subject;
    QString user;
    QDate since; // from this day on, the day itself included
    QDate until; // up to this day, the day itself included
};

// The columns of Read(), in order.
QStringList Headings();
// 时间 as people write it: "2027-01-02 17:18:18" for "2027-01-02T17:18:18+08:00"; a text that
// is no such time as it is.
QString TimeText(const QString& stored);
// The changes that pass the filter, newest first: 时间 (ISO 8601, local time with offset), 用户,
// 计算机, 学号, 名字, 年级, 班级, 考试, 科目, 原成绩, 新成绩, 来源, 题号 (of a question's mark; empty
// for a subject's, and last, where it came later). 原成绩 and 新成绩 hold the state (缺考, 免考)
// where the change was one of a state. 名字, 年级 and 班级 are the student's now (empty for a
// student who is gone). Read-only. Throws DbError.
RecordSetPtr Read(Database& db, const Filter& filter);

// The users who have changed marks, for a filter's list.
QStringList Users(Database& db);

} // namespace MarkLog
