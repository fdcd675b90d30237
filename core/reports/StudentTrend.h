// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

class Database;

namespace Reports {

// A student's total and ranks in every exam the student sat, exams in their order
// (ExamsInOrder). The ranks are those of the analysis windows (TotalRanks), equal totals
// sharing one, from qryStudent汇总, whose working table must be current.
struct StudentTrend
{
    struct Point
    {
        QString exam;
        double total = 0;
        int classRank = 0;
        int classSize = 0; // students of the class with a total in that exam
        int gradeRank = 0;
        int gradeSize = 0;
    };

    qint64 id = 0;
    QString number; // 学号
    QString name;
    QString grade;
    QString klass;
    QList<Point> points;

    // Nothing found (no such student) leaves id 0. Throws DbError.
    static StudentTrend Load(Database& db, qint64 studentId);
};

} // namespace Reports
