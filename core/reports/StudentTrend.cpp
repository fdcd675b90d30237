// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/StudentTrend.h"

#include "core/base/ScoreKey.h"
#include "core/data/Database.h"
#include "core/reports/ExamOrder.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace Reports {

namespace {

const QString kStudent
    = QStringLiteral("SELECT 学号, 名字, 年级名称, 班级名称, YearID, ClassID FROM qryStudent WHERE ID = ?");
// The totals of the grade's students in every exam: the rows of qryStudent汇总 (a total whose
// student, grade and class exist) that have a total, read from its working table first so that
// the large table is walked once rather than once per student, and in no order: sorting a grade's
// rows of every exam costs several times the walk, and a rank is only the number of better totals.
// Each student's class comes from kGradeStudents, which a join in the walk would look up for
// every row, and the range of their keys lets most rows of other grades go before they are looked
// up among the grade's students. Exams the student did not sit are left out afterwards.
const char* const kGradeStudents = "SELECT s.ID FROM tblStudent AS s JOIN tblYear AS y ON y.ID = s.YearID "
                                   "JOIN tblClass AS c ON c.ID = s.ClassID WHERE s.YearID = ?";
const QString kGradeTotals
    = QStringLiteral("SELECT h.考试名称, h.ID, h.Mark FROM tblStudentHz AS h WHERE h.ID BETWEEN ? AND ? "
                     "AND h.ID IN (%1) AND h.Mark IS NOT NULL")
          .arg(QLatin1String(kGradeStudents));
const QString kGradeClasses = QString::fromLatin1(kGradeStudents)
                                  .replace(QStringLiteral("SELECT s.ID"), QStringLiteral("SELECT s.ID, s.ClassID"));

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
    const RecordSetPtr students = db.openRecordSet(kGradeClasses, { grade }, Database::Access::ReadOnly);
    QHash<qint64, qint64> classOf;
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = std::numeric_limits<qint64>::min();
    for (int r = 0; r < students->RecordCount(); ++r) {
        const qint64 id = students->valueAt(r, 0).toLongLong();
        classOf.insert(id, students->valueAt(r, 1).toLongLong());
        first = std::min(first, id);
        last = std::max(last, id);
    }
    const RecordSetPtr rs = db.openRecordSet(kGradeTotals, { first, last, grade }, Database::Access::ReadOnly);
    std::map<QByteArray, ExamTotals> byExam; // in the order of the names, as the database orders them
    QHash<QString, ExamTotals*> bySpelling; // the same, by the name as a row spells it
    std::vector<ExamTotals*> rowExam(size_t(rs->RecordCount()));
    for (int r = 0; r < rs->RecordCount(); ++r) {
        const QString name = rs->textAt(r, 0);
        ExamTotals*& spelt = bySpelling[name];
        if (!spelt)
            spelt = &byExam[examKey(name)];
        ExamTotals& e = *spelt;
        rowExam[size_t(r)] = &e;
        const double total = rs->valueAt(r, 2).toDouble();
        const qint64 id = rs->valueAt(r, 1).toLongLong();
        if (e.gradeSize == 0 || total > e.best || (total == e.best && id < e.bestId)) {
            e.name = name;
            e.best = total;
            e.bestId = id;
        }
        ++e.gradeSize;
        e.classSize += classOf.value(id) == klass;
        if (id == studentId)
            e.own = total;
    }
    for (int r = 0; r < rs->RecordCount(); ++r) {
        ExamTotals& e = *rowExam[size_t(r)];
        if (e.own && ScoreKey(rs->valueAt(r, 2).toDouble()) > ScoreKey(*e.own)) {
            ++e.gradeAbove;
            e.classAbove += classOf.value(rs->valueAt(r, 1).toLongLong()) == klass;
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
