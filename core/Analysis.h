#pragma once

#include "RecordSet.h"

#include <QString>
#include <QVariant>

// The four analyses of the score windows, as plain functions over result sets: one selection
// with bound values from a saved query whose rows come best first, then one pass over its
// rows. The windows and `veltrane-admin analyse` call these and nothing else, so both show
// the same notes for the same inputs.
//
// The scope of an analysis is the caption of the window's class label: grade name, one blank,
// class name. Database failures are thrown as DbError.
namespace Analysis {

struct Scope
{
    QString grade; // text before the first blank
    QString klass; // text between the first and the second blank
};
Scope ScopeOf(const QString& classCaption);

struct Result
{
    // False when no student or class was chosen yet (empty class caption): nothing was
    // selected, and the window's note, rank and current result stay as they were.
    bool ran = false;
    // The note, lines joined by CR LF; empty when the selection has no rows.
    QString note;
    // 1-based position of the student's or class's row; null when it has no row.
    QVariant rank;
    // The selection in rank order: the window's current result.
    RecordSetPtr rows;
};

// A student in one subject of one exam (qryExam), against the class or, with `wholeGrade`,
// the whole grade. `studentTag` is the selected student's ID as text.
Result StudentSubject(const QString& classCaption, const QString& studentTag, const QString& exam,
                      const QString& subject, bool wholeGrade);
// A student's total over all subjects of one exam (qryStudent汇总, rebuilt beforehand).
Result StudentTotal(const QString& classCaption, const QString& studentTag, const QString& exam, bool wholeGrade);
// A class in one subject of one exam among the classes of its grade (qryBjHz).
Result ClassSubject(const QString& classCaption, const QString& exam, const QString& subject);
// A class's total over all subjects of one exam among the classes of its grade (qryBj总成绩).
Result ClassTotal(const QString& classCaption, const QString& exam);

// The label before the rank in the student notes: "年级排名:" for a grade analysis, else
// "班级排名:". The class notes use ClassRankLabel().
QString StudentRankLabel(bool wholeGrade);
QString ClassRankLabel();

// The places moved between two notes: "前进" or "后退" + places + "名". Each rank is the text
// after the first `label` of its note (up to a second one); a missing or non-numeric rank
// counts as no change.
QString RankChange(const QString& firstNote, const QString& secondNote, const QString& label);
// The same for two ranks read already: "前进" + (first − second) + "名", or "后退" when the
// second rank is the larger.
QString PlacesMoved(qint64 firstRank, qint64 secondRank);

} // namespace Analysis
