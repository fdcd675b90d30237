/*
 * Refills three summary tables from the marks: totals per student and exam, sums and averages per
 * class, exam and subject, and totals per class and exam. Each rebuild empties its table and fills
 * it in one transaction, either row by row through views and the look-up helpers or with a single
 * INSERT from a SELECT. For the class tables that statement has two forms: one groups joined rows,
 * the other sums ranges of consecutive student IDs. ChosenPlan() picks between them from how the
 * IDs are spread. SetBasedStatements() hands out the same SQL without running it.
 */
#include "WorkTables.h"

#include "Helpers.h"
#include "clsCurrentDb.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace WorkTables {

namespace {

// A mark counts while its student, the student's grade and class, its exam name and its
// subject all exist: the rows that qryExam returns. Groups are formed by exam and subject
// *names* (compared as the database compares them), as the per-row form looks them up by
// name; the inner sums go by keys, which is what the covering indexes deliver in order.

// Per student and exam key, over existing subjects: streamed from ixExamStudent without a sort.
const char* const kStudentExamSums = R"SQL(
    SELECT e.StudentID AS StudentID, e.ExamID AS ExamID, SUM(e.Mark) AS total
    FROM tblExam AS e
    WHERE e.SubjectID IN (SELECT ID FROM tblSubject)
    GROUP BY e.StudentID, e.ExamID)SQL";

// Needs a subquery named t with ExamID and StudentID. Being inner joins, these drop sums whose
// exam, student, grade or class does not exist.
const char* const kStudentJoins = R"SQL(
    JOIN tblExamInfo AS i ON i.ID = t.ExamID
    JOIN tblStudent AS s ON s.ID = t.StudentID
    JOIN tblYear AS y ON y.ID = s.YearID
    JOIN tblClass AS c ON c.ID = s.ClassID)SQL";

// Runs of consecutive student IDs in one grade and class: within a run the ID minus its
// position in the class is constant. Each run is one range of ixExamExamSubject per exam and
// subject.
const char* const kRuns = R"SQL(
    runs AS MATERIALIZED (
        SELECT YearID, ClassID, MIN(ID) AS lo, MAX(ID) AS hi
        FROM (SELECT ID, YearID, ClassID,
                     ID - ROW_NUMBER() OVER (PARTITION BY YearID, ClassID ORDER BY ID) AS run
              FROM tblStudent) AS r
        WHERE YearID IN (SELECT ID FROM tblYear) AND ClassID IN (SELECT ID FROM tblClass)
        GROUP BY YearID, ClassID, run))SQL";

// Expects the aliases e, i, j and k. Student IDs 5, 6, 7 and 10 of one class have positions 1 to
// 4, so ID minus position is 4, 4, 4 and 6, and the ranges are 5 to 7 and 10 to 10. No range can
// take in a student of another class.
const char* const kRunRange = "e.ExamID = i.ID AND e.SubjectID = j.ID AND e.StudentID BETWEEN k.lo AND k.hi";

QString studentTotalsSql(bool examNamesUnique)
{
    // With unique exam names a key group is a name group, and the outer grouping (a sort of
    // every student and exam) can be left out.
    if (examNamesUnique)
        return QStringLiteral("INSERT INTO tblStudentHz (考试名称, Mark, ID)\n"
                              "SELECT i.考试名称, t.total, t.StudentID FROM (%1) AS t %2")
            .arg(QLatin1String(kStudentExamSums), QLatin1String(kStudentJoins));
    // Two exams of one name give each student a single row: totals of 300 and 250 are stored as
    // 550. Exams without a name are left out.
    return QStringLiteral("INSERT INTO tblStudentHz (考试名称, Mark, ID)\n"
                          "SELECT i.考试名称, SUM(t.total), t.StudentID FROM (%1) AS t %2\n"
                          "WHERE i.考试名称 IS NOT NULL\n"
                          "GROUP BY t.StudentID, i.考试名称")
        .arg(QLatin1String(kStudentExamSums), QLatin1String(kStudentJoins));
}

// Both forms sum by keys first and by names after, and divide only at the end, so the average is
// not a mean of partial averages: 2400 over 30 marks and 900 over 10 give 3300 / 40 = 82.5, not
// 85. The cast keeps decimals when the sums are whole numbers. n counts rows, so a row with an
// empty mark enlarges the divisor.
QString classSubjectsSql(ClassPlan plan)
{
    const QString insert = QStringLiteral("INSERT INTO tblBjHz (考试名称, 科目, 平均分, Mark, ClassID, YearID)\n");
    if (plan == ClassPlan::Sort)
        return insert + QStringLiteral(R"SQL(
SELECT i.考试名称, j.科目, CAST(SUM(t.total) AS DOUBLE PRECISION) / SUM(t.n), SUM(t.total), t.ClassID, t.YearID
FROM (SELECT e.ExamID AS ExamID, e.SubjectID AS SubjectID, s.YearID AS YearID, s.ClassID AS ClassID,
             SUM(e.Mark) AS total, COUNT(*) AS n
      FROM tblExam AS e JOIN tblStudent AS s ON s.ID = e.StudentID
      GROUP BY e.ExamID, e.SubjectID, s.YearID, s.ClassID) AS t
JOIN tblExamInfo AS i ON i.ID = t.ExamID
JOIN tblSubject AS j ON j.ID = t.SubjectID
JOIN tblYear AS y ON y.ID = t.YearID
JOIN tblClass AS c ON c.ID = t.ClassID
WHERE i.考试名称 IS NOT NULL AND j.科目 IS NOT NULL
GROUP BY i.考试名称, j.科目, t.YearID, t.ClassID)SQL");
    // part has one row per exam, subject and run, including combinations without marks; p.n > 0
    // drops those, which also rules out a division by zero. The INSERT has to follow the WITH
    // clause, so it is joined on after it.
    return QStringLiteral("WITH %1,\n"
                          "part AS MATERIALIZED (\n"
                          "    SELECT i.ID AS ExamID, j.ID AS SubjectID, k.YearID AS YearID, k.ClassID AS ClassID,\n"
                          "           (SELECT SUM(e.Mark) FROM tblExam AS e WHERE %2) AS total,\n"
                          "           (SELECT COUNT(*) FROM tblExam AS e WHERE %2) AS n\n"
                          "    FROM tblExamInfo AS i CROSS JOIN tblSubject AS j CROSS JOIN runs AS k\n"
                          "    WHERE i.考试名称 IS NOT NULL AND j.科目 IS NOT NULL)\n")
               .arg(QLatin1String(kRuns), QLatin1String(kRunRange))
        + insert + QStringLiteral(R"SQL(
SELECT i.考试名称, j.科目, CAST(SUM(p.total) AS DOUBLE PRECISION) / SUM(p.n), SUM(p.total), p.ClassID, p.YearID
FROM part AS p
JOIN tblExamInfo AS i ON i.ID = p.ExamID
JOIN tblSubject AS j ON j.ID = p.SubjectID
WHERE p.n > 0
GROUP BY i.考试名称, j.科目, p.YearID, p.ClassID)SQL");
}

// The Sort plan adds up the per-student sums, which already cover all subjects; the other plan
// sums each ID range per subject and adds those.
QString classTotalsSql(ClassPlan plan)
{
    const QString insert = QStringLiteral("INSERT INTO tblBjZCJ (考试名称, Mark, ClassID, YearID)\n");
    if (plan == ClassPlan::Sort)
        return insert
            + QStringLiteral("SELECT i.考试名称, SUM(t.total), s.ClassID, s.YearID FROM (%1) AS t %2\n"
                             "WHERE i.考试名称 IS NOT NULL\n"
                             "GROUP BY i.考试名称, s.YearID, s.ClassID")
                  .arg(QLatin1String(kStudentExamSums), QLatin1String(kStudentJoins));
    // Only the sum per range: a range whose marks are all empty still makes its class count,
    // which the EXISTS finds without a second sum over every range.
    return QStringLiteral("WITH %1,\n"
                          "part AS MATERIALIZED (\n"
                          "    SELECT i.ID AS ExamID, j.ID AS SubjectID, k.lo AS lo, k.hi AS hi,\n"
                          "           k.YearID AS YearID, k.ClassID AS ClassID,\n"
                          "           (SELECT SUM(e.Mark) FROM tblExam AS e WHERE %2) AS total\n"
                          "    FROM tblExamInfo AS i CROSS JOIN tblSubject AS j CROSS JOIN runs AS k\n"
                          "    WHERE i.考试名称 IS NOT NULL)\n")
               .arg(QLatin1String(kRuns), QLatin1String(kRunRange))
        + insert + QStringLiteral(R"SQL(
SELECT i.考试名称, SUM(p.total), p.ClassID, p.YearID
FROM part AS p
JOIN tblExamInfo AS i ON i.ID = p.ExamID
WHERE p.total IS NOT NULL
   OR EXISTS (SELECT 1 FROM tblExam AS e
              WHERE e.ExamID = p.ExamID AND e.SubjectID = p.SubjectID AND e.StudentID BETWEEN p.lo AND p.hi)
GROUP BY i.考试名称, p.YearID, p.ClassID)SQL");
}

ClassPlan resolve(ClassPlan plan)
{
    return plan == ClassPlan::Auto ? ChosenPlan() : plan;
}

qint64 toKey(const QVariant& v)
{
    return v.toLongLong();
}

// Runs one sum query and one insert for each row of the view. A null total, when no mark matches,
// is stored as null.
void perRowStudentTotals()
{
    const auto rs = CurrentDb().OpenRecordset(QStringLiteral("SELECT * FROM qry学生参加过的考试"), {}, 1, 1);
    const int examCol = rs->FieldIndex(QStringLiteral("考试名称"));
    const int idCol = rs->FieldIndex(QStringLiteral("ID"));
    for (int r = 0; r < rs->RecordCount(); ++r) {
        const QString exam = rs->valueAt(r, examCol).toString();
        const QVariant id = rs->valueAt(r, idCol);
        CurrentDb().ExeSql(QStringLiteral("INSERT INTO tblStudentHz (考试名称, Mark, ID) VALUES (?, ?, ?)"),
                           { exam, StudentExamTotal(toKey(id), exam), id });
    }
}

void perRowClassSubjects()
{
    const auto rs = CurrentDb().OpenRecordset(QStringLiteral("SELECT * FROM qr班级参加过的考试"), {}, 1, 1);
    const int examCol = rs->FieldIndex(QStringLiteral("考试名称"));
    const int subjectCol = rs->FieldIndex(QStringLiteral("科目"));
    const int classCol = rs->FieldIndex(QStringLiteral("ClassID"));
    const int yearCol = rs->FieldIndex(QStringLiteral("YearID"));
    for (int r = 0; r < rs->RecordCount(); ++r) {
        const QString exam = rs->valueAt(r, examCol).toString();
        const QString subject = rs->valueAt(r, subjectCol).toString();
        const QVariant classId = rs->valueAt(r, classCol);
        const QVariant yearId = rs->valueAt(r, yearCol);
        // The helpers take the class before the grade. Both are plain integers, so swapping them
        // would compile and sum the wrong marks.
        const QVariant total = ClassSubjectTotal(toKey(classId), toKey(yearId), exam, subject);
        const QVariant average = ClassSubjectAverage(toKey(classId), toKey(yearId), exam, subject);
        CurrentDb().ExeSql(QStringLiteral("INSERT INTO tblBjHz (考试名称, 科目, 平均分, Mark, ClassID, YearID) "
                                          "VALUES (?, ?, ?, ?, ?, ?)"),
                           { exam, subject, average, total, classId, yearId });
    }
}

void perRowClassTotals()
{
    const auto rs = CurrentDb().OpenRecordset(QStringLiteral("SELECT * FROM qr班级参加过的考试"), {}, 1, 1);
    const int examCol = rs->FieldIndex(QStringLiteral("考试名称"));
    const int classCol = rs->FieldIndex(QStringLiteral("ClassID"));
    const int yearCol = rs->FieldIndex(QStringLiteral("YearID"));
    for (int r = 0; r < rs->RecordCount(); ++r) {
        const QString exam = rs->valueAt(r, examCol).toString();
        const QVariant classId = rs->valueAt(r, classCol);
        const QVariant yearId = rs->valueAt(r, yearCol);
        CurrentDb().ExeSql(QStringLiteral("INSERT INTO tblBjZCJ (考试名称, Mark, ClassID, YearID) VALUES (?, ?, ?, ?)"),
                           { exam, ClassExamTotal(toKey(classId), toKey(yearId), exam), classId, yearId });
    }
}

// Empties `table` and fills it again, all in one transaction.
void rebuild(const QString& table, Method method, void (*perRow)(), const std::function<QString()>& statement)
{
    CurrentDb().Transaction([&] {
        CurrentDb().ExeSql(QStringLiteral("DELETE FROM ") + table);
        // The statement is built only here, so its own queries (the plan, the check for unique
        // names) run inside the transaction, and not at all for PerRow.
        if (method == Method::PerRow)
            perRow();
        else
            CurrentDb().ExeSql(statement());
    });
}

} // namespace

// A run starts at a student whose ID - 1 is not in the same grade and class, and the second column
// counts these starts; IS NOT DISTINCT FROM treats two nulls as equal. StudentRuns needs a range
// look-up per exam, subject and run, which pays only for long runs, hence at least 16 students per
// run on average: 480 students in 12 runs pass (16 * 12 = 192), in 40 runs they do not (640).
ClassPlan ChosenPlan()
{
    const auto rs = CurrentDb().OpenRecordset(QStringLiteral(R"SQL(
        SELECT COUNT(*),
               SUM(CASE WHEN EXISTS (SELECT 1 FROM tblStudent AS p
                                     WHERE p.ID = s.ID - 1 AND p.YearID IS NOT DISTINCT FROM s.YearID
                                       AND p.ClassID IS NOT DISTINCT FROM s.ClassID) THEN 0 ELSE 1 END)
        FROM tblStudent AS s)SQL"),
                                              {}, 1, 1);
    const double students = rs->valueAt(0, 0).toDouble();
    const double runs = rs->valueAt(0, 1).toDouble();
    // Without students SUM gives null, which reads as 0, and Sort is chosen.
    return runs > 0 && students >= 16 * runs ? ClassPlan::StudentRuns : ClassPlan::Sort;
}

namespace {

QString studentTotalsStatement()
{
    // COUNT(DISTINCT) skips nulls, so a single unnamed exam makes the counts differ. The short
    // statement, which has no test for a null name, is thus used only when each exam has a name of
    // its own; an empty table compares 0 = 0 and also passes.
    const bool unique
        = CurrentDb().Scalar(QStringLiteral("SELECT COUNT(*) = COUNT(DISTINCT 考试名称) FROM tblExamInfo")).toBool();
    return studentTotalsSql(unique);
}

} // namespace

void RebuildStudentTotals(Method method)
{
    rebuild(QStringLiteral("tblStudentHz"), method, perRowStudentTotals, studentTotalsStatement);
}

void RebuildClassSubjects(Method method, ClassPlan plan)
{
    rebuild(QStringLiteral("tblBjHz"), method, perRowClassSubjects, [plan] { return classSubjectsSql(resolve(plan)); });
}

void RebuildClassTotals(Method method, ClassPlan plan)
{
    rebuild(QStringLiteral("tblBjZCJ"), method, perRowClassTotals, [plan] { return classTotalsSql(resolve(plan)); });
}

void Rebuild(Table table, Method method)
{
    switch (table) {
    case Table::StudentTotals:
        return RebuildStudentTotals(method);
    case Table::ClassSubjects:
        return RebuildClassSubjects(method);
    case Table::ClassTotals:
        return RebuildClassTotals(method);
    }
}

// Gives a delete and then a fill for each table, so the order matters. The plan and the name check
// reflect the data at the time of the call, and both class statements share one plan.
QStringList SetBasedStatements()
{
    const ClassPlan plan = ChosenPlan();
    return { QStringLiteral("DELETE FROM tblStudentHz"), studentTotalsStatement(),
             QStringLiteral("DELETE FROM tblBjHz"),      classSubjectsSql(plan),
             QStringLiteral("DELETE FROM tblBjZCJ"),     classTotalsSql(plan) };
}

} // namespace WorkTables
