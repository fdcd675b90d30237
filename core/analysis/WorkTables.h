// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class Database;

// The three working tables of the analysis windows, brought up to date when a window opens:
// tblStudentHz (a student's total per exam), tblBjHz (a class's total and average per exam and
// subject) and tblBjZCJ (a class's total per exam). Each records the data stamp it was built
// from (DataStamp.h).
//
// Each rebuild runs in one transaction, so another computer reading the table sees either the
// old rows or the new ones, never a half-filled table. Failures throw DbError and leave the
// table as it was.
namespace WorkTables {

enum class Method {
    // A few INSERT ... SELECT ... GROUP BY statements over the marks.
    SetBased,
    // One sum and one insert per row of qry学生参加过的考试 / qr班级参加过的考试, with the
    // sums of Helpers.h: the reference the set-based statements are tested against, and the
    // benchmark's baseline. Slow on a large school.
    PerRow,
};

// How the class rebuilds find each mark's class. A mark row knows its student, not the class,
// and sorting a million marks by class is the dominant cost of the plain statement. Students
// are usually added class by class, so runs of consecutive student IDs share one class; summing
// each run as one index range avoids the sort. When runs are short, the sort is cheaper.
enum class ClassPlan {
    Auto, // StudentRuns when the average run holds at least 16 students, else Sort
    StudentRuns,
    Sort,
};

// The working tables by what they hold.
enum class Table {
    StudentTotals, // tblStudentHz
    ClassSubjects, // tblBjHz
    ClassTotals, // tblBjZCJ
};

void RebuildStudentTotals(Database& db, Method method = Method::SetBased);
void RebuildClassSubjects(Database& db, Method method = Method::SetBased, ClassPlan plan = ClassPlan::Auto);
// The set-based form stores one row per class and exam; the per-row form one per subject
// the class has marks in (all with the same total). qryBj总成绩 lists each class once either
// way.
void RebuildClassTotals(Database& db, Method method = Method::SetBased, ClassPlan plan = ClassPlan::Auto);

void Rebuild(Database& db, Table table, Method method = Method::SetBased);

// Brings a working table up to date with the data: nothing when it was built from the data as
// it stands (and then nothing is written, so a read-only file serves); only the rows of the
// exams whose marks alone changed; otherwise everything. All in one transaction; the result is
// the same as a full rebuild's.
enum class Refreshed { Current, Exams, Everything };
Refreshed Refresh(Database& db, Table table);

// tblStudentHz, tblBjHz, tblBjZCJ.
QString TableName(Table table);

// The plan Auto takes for the database's current students.
ClassPlan ChosenPlan(Database& db);

// The statements the set-based rebuilds of the three tables run on the current database, in
// order: each table's DELETE, then its INSERT ... SELECT. Without the transactions around them;
// the benchmark runs them in the sqlite3 shell as the floor the rebuilds are measured against.
QStringList SetBasedStatements(Database& db);

} // namespace WorkTables
