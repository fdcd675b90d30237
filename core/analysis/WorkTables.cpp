// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/analysis/WorkTables.h"

#include "core/analysis/DataStamp.h"
#include "core/analysis/PerRowSums.h"
#include "core/data/Database.h"
#include "core/db/Engine.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace WorkTables {

namespace {

// A mark counts while its student, the student's grade and class, its exam name and its
// subject all exist: the rows that qryExam returns. Groups are formed by exam and subject
// *names* (compared as the database compares them), as the per-row form looks them up by
// name; the inner sums go by keys, which is what the covering indexes deliver in order.

// The rows of one exam name (the statements that rebuild only those take the name as their
// one parameter): the marks of its exam keys, or the exam rows of that name.
const char* const kMarksOfTheExam = " AND e.ExamID IN (SELECT ID FROM tblExamInfo WHERE 考试名称 = ?)";
const char* const kWhereMarksOfTheExam = "\n      WHERE e.ExamID IN (SELECT ID FROM tblExamInfo WHERE 考试名称 = ?)";
const char* const kTheExam = " AND i.考试名称 = ?";

QString onlyIf(bool oneExam, const char* condition)
{
    return oneExam ? QString::fromUtf8(condition) : QString();
}

// Per student and exam key, over existing subjects: streamed from ixExamStudent without a sort
// (one exam's marks come from ixExamExamSubject, sorted).
QString studentExamSums(bool oneExam)
{
    return QStringLiteral(R"SQL(
    SELECT e.StudentID AS StudentID, e.ExamID AS ExamID, SUM(e.Mark) AS total
    FROM tblExam AS e
    WHERE e.SubjectID IN (SELECT ID FROM tblSubject)%1
    GROUP BY e.StudentID, e.ExamID)SQL")
        .arg(onlyIf(oneExam, kMarksOfTheExam));
}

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

const char* const kRunRange = "e.ExamID = i.ID AND e.SubjectID = j.ID AND e.StudentID BETWEEN k.lo AND k.hi";

QString studentTotalsSql(bool examNamesUnique, bool oneExam)
{
    // With unique exam names a key group is a name group, and the outer grouping (a sort of
    // every student and exam) can be left out. The whole table is written exam by exam: the
    // rows of one exam then lie together, and a refresh of that exam (a delete of its rows,
    // which are a thirtieth of the table or less) rewrites their pages alone rather than every
    // page of the table; its new rows are appended together again.
    if (examNamesUnique)
        return QStringLiteral("INSERT INTO tblStudentHz (考试名称, Mark, ID)\n"
                              "SELECT i.考试名称, t.total, t.StudentID FROM (%1) AS t %2%3")
            .arg(studentExamSums(oneExam), QLatin1String(kStudentJoins),
                 oneExam ? QString() : QStringLiteral("\nORDER BY t.ExamID"));
    return QStringLiteral("INSERT INTO tblStudentHz (考试名称, Mark, ID)\n"
                          "SELECT i.考试名称, SUM(t.total), t.StudentID FROM (%1) AS t %2\n"
                          "WHERE i.考试名称 IS NOT NULL\n"
                          "GROUP BY t.StudentID, i.考试名称")
        .arg(studentExamSums(oneExam), QLatin1String(kStudentJoins));
}

QString classSubjectsSql(ClassPlan plan, bool oneExam)
{
    const QString insert = QStringLiteral("INSERT INTO tblBjHz (考试名称, 科目, 平均分, Mark, ClassID, YearID)\n");
    if (plan == ClassPlan::Sort)
        return insert
            + QStringLiteral(R"SQL(
SELECT i.考试名称, j.科目, CAST(SUM(t.total) AS DOUBLE PRECISION) / SUM(t.n), SUM(t.total), t.ClassID, t.YearID
FROM (SELECT e.ExamID AS ExamID, e.SubjectID AS SubjectID, s.YearID AS YearID, s.ClassID AS ClassID,
             SUM(e.Mark) AS total, COUNT(*) AS n
      FROM tblExam AS e JOIN tblStudent AS s ON s.ID = e.StudentID%1
      GROUP BY e.ExamID, e.SubjectID, s.YearID, s.ClassID) AS t
JOIN tblExamInfo AS i ON i.ID = t.ExamID
JOIN tblSubject AS j ON j.ID = t.SubjectID
JOIN tblYear AS y ON y.ID = t.YearID
JOIN tblClass AS c ON c.ID = t.ClassID
WHERE i.考试名称 IS NOT NULL AND j.科目 IS NOT NULL
GROUP BY i.考试名称, j.科目, t.YearID, t.ClassID)SQL")
                  .arg(onlyIf(oneExam, kWhereMarksOfTheExam));
    return QStringLiteral("WITH %1,\n"
                          "part AS MATERIALIZED (\n"
                          "    SELECT i.ID AS ExamID, j.ID AS SubjectID, k.YearID AS YearID, k.ClassID AS ClassID,\n"
                          "           (SELECT SUM(e.Mark) FROM tblExam AS e WHERE %2) AS total,\n"
                          "           (SELECT COUNT(*) FROM tblExam AS e WHERE %2) AS n\n"
                          "    FROM tblExamInfo AS i CROSS JOIN tblSubject AS j CROSS JOIN runs AS k\n"
                          "    WHERE i.考试名称 IS NOT NULL AND j.科目 IS NOT NULL%3)\n")
               .arg(QLatin1String(kRuns), QLatin1String(kRunRange), onlyIf(oneExam, kTheExam))
        + insert + QStringLiteral(R"SQL(
SELECT i.考试名称, j.科目, CAST(SUM(p.total) AS DOUBLE PRECISION) / SUM(p.n), SUM(p.total), p.ClassID, p.YearID
FROM part AS p
JOIN tblExamInfo AS i ON i.ID = p.ExamID
JOIN tblSubject AS j ON j.ID = p.SubjectID
WHERE p.n > 0
GROUP BY i.考试名称, j.科目, p.YearID, p.ClassID)SQL");
}

QString classTotalsSql(ClassPlan plan, bool oneExam)
{
    const QString insert = QStringLiteral("INSERT INTO tblBjZCJ (考试名称, Mark, ClassID, YearID)\n");
    if (plan == ClassPlan::Sort)
        return insert
            + QStringLiteral("SELECT i.考试名称, SUM(t.total), s.ClassID, s.YearID FROM (%1) AS t %2\n"
                             "WHERE i.考试名称 IS NOT NULL\n"
                             "GROUP BY i.考试名称, s.YearID, s.ClassID")
                  .arg(studentExamSums(oneExam), QLatin1String(kStudentJoins));
    // Only the sum per range: a range whose marks are all empty still makes its class count,
    // which the EXISTS finds without a second sum over every range.
    return QStringLiteral("WITH %1,\n"
                          "part AS MATERIALIZED (\n"
                          "    SELECT i.ID AS ExamID, j.ID AS SubjectID, k.lo AS lo, k.hi AS hi,\n"
                          "           k.YearID AS YearID, k.ClassID AS ClassID,\n"
                          "           (SELECT SUM(e.Mark) FROM tblExam AS e WHERE %2) AS total\n"
                          "    FROM tblExamInfo AS i CROSS JOIN tblSubject AS j CROSS JOIN runs AS k\n"
                          "    WHERE i.考试名称 IS NOT NULL%3)\n")
               .arg(QLatin1String(kRuns), QLatin1String(kRunRange), onlyIf(oneExam, kTheExam))
        + insert + QStringLiteral(R"SQL(
SELECT i.考试名称, SUM(p.total), p.ClassID, p.YearID
FROM part AS p
JOIN tblExamInfo AS i ON i.ID = p.ExamID
WHERE p.total IS NOT NULL
   OR EXISTS (SELECT 1 FROM tblExam AS e
              WHERE e.ExamID = p.ExamID AND e.SubjectID = p.SubjectID AND e.StudentID BETWEEN p.lo AND p.hi)
GROUP BY i.考试名称, p.YearID, p.ClassID)SQL");
}

ClassPlan resolve(Database& db, ClassPlan plan)
{
    return plan == ClassPlan::Auto ? ChosenPlan(db) : plan;
}

qint64 toKey(const QVariant& v)
{
    return v.toLongLong();
}

void perRowStudentTotals(Database& db)
{
    const auto rs
        = db.openRecordSet(QStringLiteral("SELECT * FROM qry学生参加过的考试"), {}, Database::Access::ReadOnly);
    const int examCol = rs->FieldIndex(QStringLiteral("考试名称"));
    const int idCol = rs->FieldIndex(QStringLiteral("ID"));
    for (int r = 0; r < rs->RecordCount(); ++r) {
        const QString exam = rs->valueAt(r, examCol).toString();
        const QVariant id = rs->valueAt(r, idCol);
        db.execute(QStringLiteral("INSERT INTO tblStudentHz (考试名称, Mark, ID) VALUES (?, ?, ?)"),
                   { exam, StudentExamTotal(db, toKey(id), exam), id });
    }
}

void perRowClassSubjects(Database& db)
{
    const auto rs
        = db.openRecordSet(QStringLiteral("SELECT * FROM qr班级参加过的考试"), {}, Database::Access::ReadOnly);
    const int examCol = rs->FieldIndex(QStringLiteral("考试名称"));
    const int subjectCol = rs->FieldIndex(QStringLiteral("科目"));
    const int classCol = rs->FieldIndex(QStringLiteral("ClassID"));
    const int yearCol = rs->FieldIndex(QStringLiteral("YearID"));
    for (int r = 0; r < rs->RecordCount(); ++r) {
        const QString exam = rs->valueAt(r, examCol).toString();
        const QString subject = rs->valueAt(r, subjectCol).toString();
        const QVariant classId = rs->valueAt(r, classCol);
        const QVariant yearId = rs->valueAt(r, yearCol);
        const QVariant total = ClassSubjectTotal(db, toKey(classId), toKey(yearId), exam, subject);
        const QVariant average = ClassSubjectAverage(db, toKey(classId), toKey(yearId), exam, subject);
        db.execute(QStringLiteral("INSERT INTO tblBjHz (考试名称, 科目, 平均分, Mark, ClassID, YearID) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   { exam, subject, average, total, classId, yearId });
    }
}

void perRowClassTotals(Database& db)
{
    const auto rs
        = db.openRecordSet(QStringLiteral("SELECT * FROM qr班级参加过的考试"), {}, Database::Access::ReadOnly);
    const int examCol = rs->FieldIndex(QStringLiteral("考试名称"));
    const int classCol = rs->FieldIndex(QStringLiteral("ClassID"));
    const int yearCol = rs->FieldIndex(QStringLiteral("YearID"));
    for (int r = 0; r < rs->RecordCount(); ++r) {
        const QString exam = rs->valueAt(r, examCol).toString();
        const QVariant classId = rs->valueAt(r, classCol);
        const QVariant yearId = rs->valueAt(r, yearCol);
        db.execute(QStringLiteral("INSERT INTO tblBjZCJ (考试名称, Mark, ClassID, YearID) VALUES (?, ?, ?, ?)"),
                   { exam, ClassExamTotal(db, toKey(classId), toKey(yearId), exam), classId, yearId });
    }
}

} // namespace

ClassPlan ChosenPlan(Database& db)
{
    const auto rs = db.openRecordSet(QStringLiteral(R"SQL(
        SELECT COUNT(*),
               SUM(CASE WHEN EXISTS (SELECT 1 FROM tblStudent AS p
                                     WHERE p.ID = s.ID - 1 AND p.YearID IS NOT DISTINCT FROM s.YearID
                                       AND p.ClassID IS NOT DISTINCT FROM s.ClassID) THEN 0 ELSE 1 END)
        FROM tblStudent AS s)SQL"),
                                     {}, Database::Access::ReadOnly);
    const double students = rs->valueAt(0, 0).toDouble();
    const double runs = rs->valueAt(0, 1).toDouble();
    return runs > 0 && students >= 16 * runs ? ClassPlan::StudentRuns : ClassPlan::Sort;
}

namespace {

// Whether the exam names (or the one name given) stand each for one exam key.
bool examNamesUnique(Database& db, const std::optional<QString>& exam)
{
    if (exam)
        return db.queryValue(QStringLiteral("SELECT COUNT(*) FROM tblExamInfo WHERE 考试名称 = ?"), { *exam })
                   .toLongLong()
            <= 1;
    return db.queryValue(QStringLiteral("SELECT COUNT(*) = COUNT(DISTINCT 考试名称) FROM tblExamInfo")).toBool();
}

// One working table: its name, the per-row algorithm and the set-based INSERT, for all its
// rows or for one exam name's (then the statement takes the name as its one parameter).
struct Builder
{
    QString name;
    void (*perRow)(Database& db);
    std::function<QString(Database& db, const std::optional<QString>& exam, ClassPlan plan)> insert;
};

const Builder& builder(Table table)
{
    static const Builder students { QStringLiteral("tblStudentHz"), perRowStudentTotals,
                                    [](Database& db, const std::optional<QString>& exam, ClassPlan) {
                                        return studentTotalsSql(examNamesUnique(db, exam), exam.has_value());
                                    } };
    static const Builder subjects { QStringLiteral("tblBjHz"), perRowClassSubjects,
                                    [](Database& db, const std::optional<QString>& exam, ClassPlan plan) {
                                        return classSubjectsSql(resolve(db, plan), exam.has_value());
                                    } };
    static const Builder totals { QStringLiteral("tblBjZCJ"), perRowClassTotals,
                                  [](Database& db, const std::optional<QString>& exam, ClassPlan plan) {
                                      return classTotalsSql(resolve(db, plan), exam.has_value());
                                  } };
    switch (table) {
    case Table::StudentTotals:
        return students;
    case Table::ClassSubjects:
        return subjects;
    case Table::ClassTotals:
        break;
    }
    return totals;
}

// Empties the table and fills it again; on the caller's transaction.
void rebuildEverything(Database& db, const Builder& b, Method method, ClassPlan plan)
{
    DataStamp::RecordEverything(db, b.name);
    db.execute(QStringLiteral("DELETE FROM ") + b.name);
    if (method == Method::PerRow)
        b.perRow(db);
    else
        db.execute(b.insert(db, std::nullopt, plan));
}

// The rows of these exams' names again; on the caller's transaction.
void rebuildExams(Database& db, const Builder& b, const QList<qint64>& exams)
{
    DataStamp::RecordExams(db, b.name, exams);
    QStringList names;
    for (const qint64 exam : exams) {
        const QVariant name = db.queryValue(QStringLiteral("SELECT 考试名称 FROM tblExamInfo WHERE ID = ?"), { exam });
        // An exam without a name (any more) has no rows: its marks count nowhere.
        if (!name.isNull() && !names.contains(name.toString()))
            names << name.toString();
    }
    for (const QString& name : names) {
        db.execute(QStringLiteral("DELETE FROM %1 WHERE 考试名称 = ?").arg(b.name), { name });
        db.execute(b.insert(db, name, ClassPlan::Auto), { name });
    }
}

void rebuild(Database& db, Table table, Method method, ClassPlan plan)
{
    db.transaction([&] {
        db.engine().serializeWrites(builder(table).name);
        rebuildEverything(db, builder(table), method, plan);
    });
}

} // namespace

void RebuildStudentTotals(Database& db, Method method)
{
    rebuild(db, Table::StudentTotals, method, ClassPlan::Auto);
}

void RebuildClassSubjects(Database& db, Method method, ClassPlan plan)
{
    rebuild(db, Table::ClassSubjects, method, plan);
}

void RebuildClassTotals(Database& db, Method method, ClassPlan plan)
{
    rebuild(db, Table::ClassTotals, method, plan);
}

void Rebuild(Database& db, Table table, Method method)
{
    rebuild(db, table, method, ClassPlan::Auto);
}

Refreshed Refresh(Database& db, Table table)
{
    const Builder& b = builder(table);
    // The look that finds the table current writes nothing: a file that may only be read still
    // serves the analyses.
    if (DataStamp::Compare(db, b.name).current())
        return Refreshed::Current;
    Refreshed done = Refreshed::Current;
    db.transaction([&] {
        // One rebuild of a table at a time across all computers; one that waited finds the
        // table as the other left it.
        db.engine().serializeWrites(b.name);
        // Another computer may have rebuilt the table, or written more, since that look.
        const DataStamp::Status now = DataStamp::Compare(db, b.name);
        if (now.current()) {
            done = Refreshed::Current;
        } else if (now.everything || now.exams.size() * 2 > now.examCount) {
            // Past half of the exams the one statement for all is the quicker.
            rebuildEverything(db, b, Method::SetBased, ClassPlan::Auto);
            done = Refreshed::Everything;
        } else {
            rebuildExams(db, b, now.exams);
            done = Refreshed::Exams;
        }
    });
    return done;
}

QString TableName(Table table)
{
    return builder(table).name;
}

QStringList SetBasedStatements(Database& db)
{
    const ClassPlan plan = ChosenPlan(db);
    return { QStringLiteral("DELETE FROM tblStudentHz"), builder(Table::StudentTotals).insert(db, std::nullopt, plan),
             QStringLiteral("DELETE FROM tblBjHz"),      builder(Table::ClassSubjects).insert(db, std::nullopt, plan),
             QStringLiteral("DELETE FROM tblBjZCJ"),     builder(Table::ClassTotals).insert(db, std::nullopt, plan) };
}

} // namespace WorkTables
