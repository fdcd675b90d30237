#include "core/reports/StudentTrend.h"

#include "core/base/ScoreKey.h"
#include "core/data/Database.h"
#include "core/reports/ExamOrder.h"

#include <QHash>

#include <map>
#include <optional>
#include <vector>

namespace Reports {

namespace {

const QString kStudent
    = QStringLiteral("SELECT 学号, 名字, 年级名称, 班级名称, YearID, ClassID FROM qryStudent WHERE ID = ?");
// The totals of the grade's students in every exam, with each student's class: the rows of
// qryStudent汇总 (a total whose student, grade and class exist) that have a total, read from its
// working table first so that the large table is walked once rather than once per student, and
// in no order: sorting a grade's rows of every exam costs several times the walk, and a rank is
// only the number of better totals. Exams the student did not sit are left out afterwards.
const QString kGradeTotals
    = QStringLiteral("SELECT h.考试名称, h.ID, s.ClassID, h.Mark FROM tblStudentHz AS h CROSS JOIN tblStudent AS s "
                     "JOIN tblYear AS y ON y.ID = s.YearID JOIN tblClass AS c ON c.ID = s.ClassID "
                     "WHERE h.ID IN (SELECT ID FROM tblStudent WHERE YearID = ?) AND s.ID = h.ID "
                     "AND h.Mark IS NOT NULL");

// An exam's name as the database compares it: A-Z without regard to case, everything else as it is.
QByteArray examKey(const QString& name)
{
    QByteArray key = name.toUtf8();
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return key;
}

// One exam's totals in the grade, as the ranks of an analysis need them.
struct ExamTotals
{
    QString name; // as the best total's row spells it (the first row of the exam in rank order)
    double best = 0;
    qint64 bestId = 0;
    int gradeSize = 0;
    int classSize = 0;
    std::optional<double> own; // the student's total
    int gradeAbove = 0; // totals better than the student's (equal after rounding: no better)
    int classAbove = 0;
};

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
    const qint64 klass = student->valueAt(0, 5).toLongLong();
    const RecordSetPtr rs = db.openRecordSet(kGradeTotals, { grade }, Database::Access::ReadOnly);
    std::map<QByteArray, ExamTotals> byExam; // in the order of the names, as the database orders them
    std::vector<ExamTotals*> rowExam(size_t(rs->RecordCount()));
    for (int r = 0; r < rs->RecordCount(); ++r) {
        const QString name = rs->textAt(r, 0);
        ExamTotals& e = byExam[examKey(name)];
        rowExam[size_t(r)] = &e;
        const double total = rs->valueAt(r, 3).toDouble();
        const qint64 id = rs->valueAt(r, 1).toLongLong();
        if (e.gradeSize == 0 || total > e.best || (total == e.best && id < e.bestId)) {
            e.name = name;
            e.best = total;
            e.bestId = id;
        }
        ++e.gradeSize;
        e.classSize += rs->valueAt(r, 2).toLongLong() == klass;
        if (id == studentId)
            e.own = total;
    }
    for (int r = 0; r < rs->RecordCount(); ++r) {
        ExamTotals& e = *rowExam[size_t(r)];
        if (e.own && ScoreKey(rs->valueAt(r, 3).toDouble()) > ScoreKey(*e.own)) {
            ++e.gradeAbove;
            e.classAbove += rs->valueAt(r, 2).toLongLong() == klass;
        }
    }
    QHash<QString, Point> points;
    QStringList exams;
    for (const auto& [key, e] : byExam) {
        if (!e.own)
            continue;
        exams << e.name;
        points.insert(e.name, Point { e.name, *e.own, e.classAbove + 1, e.classSize, e.gradeAbove + 1, e.gradeSize });
    }
    for (const QString& e : SortedExams(exams, ExamsInOrder(db)))
        t.points << points.value(e);
    return t;
}

} // namespace Reports
