// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <optional>

class Database;

namespace Reports {

// A class's average in one subject, or in the total, against the grade's average in every
// exam the class has marks in, exams in their order (ExamsInOrder). The averages are those of
// the statistics (ExamStatistics): over the students with a mark, a student's total being the
// sum of the marks the student has.
struct ClassTrend
{
    struct Point
    {
        QString exam;
        double classAverage = 0;
        int classSat = 0;
        double gradeAverage = 0;
        int gradeSat = 0;
    };

    QString grade;
    QString klass;
    QString subject; // empty for the total
    QList<Point> points;

    // Throws DbError.
    static ClassTrend Load(Database& db, const QString& grade, const QString& klass, const QString& subject);
};

} // namespace Reports
