#include "core/reports/StudentTrend.h"

#include "core/analysis/Ranking.h"
#include "core/data/Database.h"
#include "core/reports/ExamOrder.h"

#include <QHash>

#include <optional>

namespace Reports {

namespace {

const QString kStudent
    = QStringLiteral("SELECT 学号, 名字, 年级名称, 班级名称, YearID, ClassID FROM qryStudent WHERE ID = ?");
// The totals of the grade's students in every exam, each exam's rows in the order of a grade
// analysis, with each student's class: the rows of qryStudent汇总 (a total whose student, grade
// and class exist), read from its working table first so that the large table is walked once
// rather than once per student. Exams the student did not sit are left out afterwards.
const QString kGradeTotals
    = QStringLiteral("SELECT h.考试名称, h.ID, s.ClassID, h.Mark FROM tblStudentHz AS h CROSS JOIN tblStudent AS s "
                     "JOIN tblYear AS y ON y.ID = s.YearID JOIN tblClass AS c ON c.ID = s.ClassID "
                     "WHERE h.ID IN (SELECT ID FROM tblStudent WHERE YearID = ?) AND s.ID = h.ID "
                     "ORDER BY h.考试名称, h.Mark DESC, h.ID");

} // namespace

StudentTrend StudentTrend::Load(Database& db, qint64 studentId)
{
    StudentTrend t;
    const RecordSetPtr student = db.openRecordSet(kStudent, { studentId }, Database::Access::ReadOnly);
    if (student->RecordCount() == 0)
        return t;
    t.id = studentId;
    t.number = student->textAt(0, 0);
    t.name = student->textAt(0, 1);
    t.grade = student->textAt(0, 2);
    t.klass = student->textAt(0, 3);

    const QVariant grade = student->valueAt(0, 4);
    const QVariant klass = student->valueAt(0, 5);
    const RecordSetPtr rs = db.openRecordSet(kGradeTotals, { grade }, Database::Access::ReadOnly);
    QHash<QString, Point> byExam;
    QStringList exams;
    std::optional<QString> exam; // of the rows being counted
    int inGrade = 0;
    int inClass = 0;
    Ranking gradeRanks;
    Ranking classRanks;
    for (int r = 0; r < rs->RecordCount(); ++r) {
        // A total made of empty marks is no total.
        if (rs->valueAt(r, 3).isNull())
            continue;
        if (!exam || rs->textAt(r, 0).compare(*exam, Qt::CaseInsensitive) != 0) {
            exam = rs->textAt(r, 0);
            inGrade = 0;
            inClass = 0;
            gradeRanks = {};
            classRanks = {};
        }
        ++inGrade;
        const bool ownClass = rs->valueAt(r, 2) == klass;
        inClass += ownClass;
        const int gradeRank = gradeRanks.next(rs->valueAt(r, 3));
        const int classRank = ownClass ? classRanks.next(rs->valueAt(r, 3)) : 0;
        Point& p = byExam[*exam];
        p.gradeSize = inGrade;
        if (ownClass)
            p.classSize = inClass;
        if (rs->valueAt(r, 1).toLongLong() == studentId) {
            if (!exams.contains(*exam))
                exams << *exam;
            p.exam = *exam;
            p.total = rs->valueAt(r, 3).toDouble();
            p.gradeRank = gradeRank;
            p.classRank = classRank;
        }
    }
    for (const QString& e : SortedExams(exams, ExamsInOrder(db)))
        t.points << byExam.value(e);
    return t;
}

} // namespace Reports
