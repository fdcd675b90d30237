// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/papers/PaperAnalysis.h"
#include "core/reports/GradeExamMarks.h"
#include "core/reports/GradeLevels.h"
#include "core/reports/TotalRanks.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;

namespace Reports {

// What the score slips of one exam show: one slip per student of a class or of the grade who
// has a mark in the exam, with every subject's mark, the total, and either the ranks of the
// total in class and grade (with the places moved since an earlier exam) or 等级 for the total
// and each subject, for schools that may not publish ranks.
struct SlipRequest
{
    QString grade;
    QString exam;
    QString klass; // empty: every class of the grade
    QString compareExam; // empty: no comparison
    bool levels = false; // 等级 instead of ranks (and no places moved)
    LevelShares shares;
    // 失分题: for every subject with a paper of questions, the questions on which the student lost
    // marks, with the class's and the grade's average there.
    bool lostItems = false;
};

struct ScoreSlip
{
    qint64 studentId = 0;
    QString name;
    QString number; // 学号
    QString klass;
    // One per subject of the sheet; 缺考 or 免考 where the student has that, NoMark() where
    // nothing.
    QStringList marks;
    QString total;
    // With ranks: the ranks (equal totals share one), and with a comparison "前进3名",
    // "后退5名" or "名次不变", or NoMark() for a student who did not sit the earlier exam.
    QString classRank;
    QString gradeRank;
    QString classChange;
    QString gradeChange;
    // With 等级: one per subject (缺考, 免考 or NoMark() where the student has no mark) and the
    // total's.
    QStringList levels;
    QString totalLevel;
    // With 失分题: a line per subject with a paper: each question lost, the mark of its full mark and
    // the class's and the grade's average to one decimal, "数学：3 0/5（2.1/2.4）、7 2/6（4.1/4.4）".
    QStringList lost;
    // With 家长查询码: the student's new parent's code as printed (ABCD-EFGH-JKLM).
    QString parentCode;
};

struct ScoreSlips
{
    SlipRequest request;
    QStringList subjects;
    QList<ScoreSlip> slips;

    static QString NoMark(); // —

    // The ranks are those of the analysis windows (TotalRanks); `earlier` may be null.
    static ScoreSlips Build(const SlipRequest& request, const GradeExamMarks& marks, const TotalRanks& ranks,
                            const TotalRanks* earlier);
    // Brings the working table of student totals up to date, then loads and builds; throws
    // DbError.
    static ScoreSlips Load(Database& db, const SlipRequest& request);
    // The questions a student (an index into the analysis's students) lost marks on.
    static QString LostText(const Papers::PaperAnalysis& analysis, int student);
    // Adds to every slip the lines of 失分题 of each subject with a paper; throws DbError.
    void addLostItems(Database& db);
};

} // namespace Reports
