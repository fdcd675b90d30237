// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/ClassTrend.h"

#include "core/data/Database.h"
#include "core/reports/ExamOrder.h"

#include <QHash>

namespace Reports {

namespace {

// Sets a class's average in each exam beside its grade's, for one subject or, with an empty
// subject, for the students' totals. query supplies the rows, Load adds them up per exam in one
// pass and then makes the points in the order of the exams. The grade fills the first placeholder
// here and the subject the one query appends, so the parameters must keep that order.
const QString kJoins = QStringLiteral(R"SQL(
FROM tblExam AS e
JOIN tblStudent AS s ON s.ID = e.StudentID
JOIN tblYear AS y ON y.ID = s.YearID
JOIN tblClass AS c ON c.ID = s.ClassID
JOIN tblExamInfo AS i ON i.ID = e.ExamID
JOIN tblSubject AS j ON j.ID = e.SubjectID
WHERE y.年级名称 = ? AND e.Mark IS NOT NULL)SQL");

// One row per student and exam: the mark in the subject, or the total of the marks.
QString query(bool total)
{
    // Grouping by the student's key keeps two students of one name apart.
    if (total)
        return QStringLiteral("SELECT i.考试名称, c.班级名称, SUM(e.Mark)") + kJoins
            + QStringLiteral("\nGROUP BY i.考试名称, s.ID, c.班级名称");
    return QStringLiteral("SELECT i.考试名称, c.班级名称, e.Mark") + kJoins + QStringLiteral(" AND j.科目 = ?");
}

struct Sums
{
    double classSum = 0;
    int classSat = 0;
    double gradeSum = 0;
    int gradeSat = 0;
};

} // namespace

ClassTrend ClassTrend::Load(Database& db, const QString& grade, const QString& klass, const QString& subject)
{
    ClassTrend t;
    t.grade = grade;
    t.klass = klass;
    t.subject = subject;
    const bool total = subject.isEmpty();
    const QVariantList params = total ? QVariantList { grade } : QVariantList { grade, subject };
    const RecordSetPtr rs = db.openRecordSet(query(total), params, Database::Access::ReadOnly);
    QHash<QString, Sums> byExam;
    QStringList exams;
    for (int r = 0; r < rs->RecordCount(); ++r) {
        const QString exam = rs->textAt(r, 0);
        const double mark = rs->valueAt(r, 2).toDouble();
        Sums& s = byExam[exam];
        s.gradeSum += mark;
        ++s.gradeSat;
        if (rs->textAt(r, 1) == klass) {
            s.classSum += mark;
            ++s.classSat;
            // An exam is listed only once the class has a mark in it. Both counts are then at
            // least 1, so the divisions below never meet a zero, and exams that only other classes
            // sat give no point.
            if (!exams.contains(exam))
                exams << exam;
        }
    }
    for (const QString& e : SortedExams(exams, ExamsInOrder(db))) {
        const Sums& s = byExam[e];
        t.points << Point { e, s.classSum / s.classSat, s.classSat, s.gradeSum / s.gradeSat, s.gradeSat };
    }
    return t;
}

} // namespace Reports
