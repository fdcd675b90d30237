// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/ExamStatistics.h"

#include "core/reports/ScoreMath.h"

#include <algorithm>

namespace Reports {

namespace {

// Turns the marks of one exam into a flat list of rows, one per class and subject, with the grade
// and the total as further rows. Compute() first fills the rows through makeRow() in a fixed
// order, then goes over them subject by subject to add what needs the grade's average or the other
// classes: the deviation and the place. Load() does the same on marks read from the database. A
// negative class or subject index means the grade or the total throughout.
ExamStatistics::Row makeRow(const GradeExamMarks& m, int klass, int subject)
{
    ExamStatistics::Row r;
    r.classIndex = klass;
    r.klass = klass < 0 ? ExamStatistics::WholeGradeName() : m.classes[klass];
    r.subjectIndex = subject;
    r.subject = subject < 0 ? ExamStatistics::TotalName() : m.subjects[subject].name;
    r.lines = subject < 0 ? m.totalLines() : m.subjects[subject].lines;
    r.marks = m.marksOf(subject, klass);
    r.figures = ScoreFigures::Of(r.marks, r.lines);
    r.absent = m.absentOf(subject, klass);
    return r;
}

// Places by average among the rows of one subject: 1 + the number of classes with a higher
// average, so that equal averages share a place.
void placeClasses(QList<ExamStatistics::Row*>& classes)
{
    for (ExamStatistics::Row* r : classes) {
        if (!r->figures.average)
            continue;
        // Averages are compared by their integer ScoreKey, not as doubles. If the keys rank as 80,
        // 75, 75, 70, the places are 1, 2, 2, 4.
        const qint64 own = ScoreKey(*r->figures.average);
        int higher = 0;
        for (const ExamStatistics::Row* other : classes)
            higher += other->figures.average && ScoreKey(*other->figures.average) > own;
        r->place = higher + 1;
    }
}

} // namespace

QString ExamStatistics::WholeGradeName()
{
    return QStringLiteral("全年级");
}

QString ExamStatistics::TotalName()
{
    return QStringLiteral("总分");
}

ExamStatistics ExamStatistics::Compute(const GradeExamMarks& marks)
{
    ExamStatistics s;
    s.m_marks = marks;
    const int subjects = int(marks.subjects.size());
    const int classes = int(marks.classes.size());
    // Class by class, then the grade; within each, the subjects and then the total.
    for (int k = 0; k < classes + 1; ++k) {
        const int klass = k < classes ? k : -1;
        for (int j = 0; j < subjects + 1; ++j)
            s.m_rows << makeRow(marks, klass, j < subjects ? j : -1);
    }
    for (int j = 0; j < subjects + 1; ++j) {
        // The grade's rows follow those of all classes. With 3 classes and 2 subjects each block
        // has 3 rows, so the grade's total is row 3 × 3 + 2 = 11.
        Row& grade = s.m_rows[classes * (subjects + 1) + j];
        if (grade.figures.average)
            grade.aboveAverage = 0;
        QList<Row*> ofSubject;
        for (int k = 0; k < classes; ++k) {
            Row& r = s.m_rows[k * (subjects + 1) + j];
            // The list holds pointers into m_rows, so no row may be added to m_rows from here on.
            ofSubject << &r;
            if (!r.figures.average || !grade.figures.average)
                continue;
            const double g = *grade.figures.average;
            // A class average of 84 against a grade average of 80 gives 5. The test for 0 avoids a
            // division by zero.
            r.aboveAverage = g == 0 ? 0 : (*r.figures.average - g) / g * 100;
        }
        placeClasses(ofSubject);
    }
    return s;
}

ExamStatistics ExamStatistics::Load(Database& db, const QString& grade, const QString& exam)
{
    return Compute(GradeExamMarks::Load(db, grade, exam));
}

const ExamStatistics::Row* ExamStatistics::row(int classIndex, int subjectIndex) const
{
    for (const Row& r : m_rows) {
        if (r.classIndex == classIndex && r.subjectIndex == subjectIndex)
            return &r;
    }
    // No such class or subject. A pointer returned above points into m_rows and is valid only as
    // long as this object keeps its rows.
    return nullptr;
}

} // namespace Reports
