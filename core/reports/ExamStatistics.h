// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/reports/GradeExamMarks.h"
#include "core/reports/ScoreFigures.h"

#include <QList>
#include <QString>

#include <optional>

class Database;

namespace Reports {

// The statistics of one exam for one grade: per class and for the whole grade, per subject
// and for the total. Rows come as the window lists them: the classes in their list order,
// then 全年级; within each, the subjects in their list order, then 总分.
class ExamStatistics
{
public:
    struct Row
    {
        QString klass; // the class name, or WholeGradeName()
        int classIndex = -1; // -1 for the grade
        QString subject; // the subject name, or TotalName()
        int subjectIndex = -1; // -1 for the total
        MarkLines lines;
        QList<double> marks; // of the students with a mark, in student order
        ScoreFigures figures;
        // 缺考人数: the students with 缺考 in the subject (for the total, in any subject); like
        // the exempt they are in no other figure.
        int absent = 0;
        // (class average − grade average) ÷ grade average × 100; 0 for the grade itself, empty
        // for a class nobody in which has a mark, and 0 when the grade's average is 0.
        std::optional<double> aboveAverage;
        // The class's place in the grade by average; equal averages share a place. Empty for
        // the grade and for a class without marks.
        std::optional<int> place;

        bool wholeGrade() const { return classIndex < 0; }
        bool total() const { return subjectIndex < 0; }
    };

    static QString WholeGradeName(); // 全年级
    static QString TotalName(); // 总分

    static ExamStatistics Compute(const GradeExamMarks& marks);
    // Loads the marks (GradeExamMarks::Load) and computes; throws DbError.
    static ExamStatistics Load(Database& db, const QString& grade, const QString& exam);

    const GradeExamMarks& marks() const { return m_marks; }
    const QList<Row>& rows() const { return m_rows; }
    // The row of one class (-1: the grade) and subject (-1: the total).
    const Row* row(int classIndex, int subjectIndex) const;

private:
    GradeExamMarks m_marks;
    QList<Row> m_rows;
};

} // namespace Reports
