// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/analysis/AnalysisKinds.h"
#include "core/data/RecordSet.h"

#include <QString>
#include <QVariant>

#include <optional>

class Database;

// The four analyses of the score windows, as plain functions over result sets: one selection
// from a saved query whose rows come best first, then one pass over its rows. The windows and
// `veltrane-admin analyse` call these and nothing else, so both show the same notes for the
// same inputs.
//
// A request carries keys: the selection goes by the keys of the student, grade and class, and
// by the exam and subject keys (the working tables and qryExam group exams and subjects by
// name, so a key stands for every row of its name). Names appear only in the note text.
// Database failures are thrown as DbError.
namespace Analysis {

// A key and the name the note shows for it; no key when nothing of that name exists.
struct Named
{
    std::optional<qint64> key;
    QString name;
};

// What a row of the student grid (qryStudent) picks: a student, the student's grade and class.
struct Selection
{
    std::optional<qint64> student; // tblStudent.ID
    Named grade; // YearID, 年级名称
    Named klass; // ClassID, 班级名称

    // As the class label shows it: grade name, one blank, class name.
    QString classText() const;
};

struct Request
{
    // Nothing until a row of the student grid was picked.
    std::optional<Selection> selection;
    Named exam;
    Named subject; // for the kinds of one subject
    bool wholeGrade = false; // "年级统计", for the student kinds
};

struct Result
{
    // False when no student or class was chosen yet: nothing was selected, and the window's
    // note, rank and current result stay as they were.
    bool ran = false;
    // The note, lines joined by CR LF; empty when the selection has no rows.
    QString note;
    // The rank of the student's or class's row: equal marks, totals or class averages share
    // one (1, 2, 2, 4); null when it has no row.
    QVariant rank;
    // The selection in rank order, each row's rank in front (名次): the window's current result.
    RecordSetPtr rows;
};

// One analysis of a kind. A kind with a working table reads it as it stands: bring it up to
// date first (WorkTables).
Result Run(Database& db, const AnalysisKind& kind, const Request& request);

// The exam or subject a choice names (the first row of that name); no key for a name without
// a row, an empty one included.
Named Exam(Database& db, const QString& name);
Named Subject(Database& db, const QString& name);

// The selection a row of a result over qryStudent makes (columns by name: ID, YearID, ClassID,
// 年级名称, 班级名称); nothing when there is no such row.
std::optional<Selection> SelectionOfRow(const RecordSet& students, int position);
// The student with this 学号 (the first, by key); nothing when there is none.
std::optional<Selection> SelectionOfStudentNo(Database& db, const QString& studentNo);
// The class as its first student's row gives it; nothing when no student is in a grade and a
// class of these names.
std::optional<Selection> SelectionOfClass(Database& db, const QString& grade, const QString& klass);

// The places moved between two notes: "前进" or "后退" + places + "名". Each rank is the text
// after the first `label` of its note (up to a second one); a missing or non-numeric rank
// counts as no change.
QString RankChange(const QString& firstNote, const QString& secondNote, const QString& label);
// The same for two ranks read already: "前进" + (first − second) + "名", or "后退" when the
// second rank is the larger.
QString PlacesMoved(qint64 firstRank, qint64 secondRank);

} // namespace Analysis
