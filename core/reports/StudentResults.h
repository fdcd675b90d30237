// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/reports/ScoreSlips.h"
#include "core/reports/TotalRanks.h"

#include <QHash>
#include <QString>

#include <optional>

class Database;

namespace Reports {

// One exam of one grade as parents see it: each student's slip with every subject's mark and
// 等级, the total and its 等级 (the slips' rule, over the grade), and the ranks of the total in
// class and grade (the analysis windows' ranks), which a page shows only where the school allows.
// Made once for the whole grade, so that every parent's page of it is a look-up.
class GradeResults
{
public:
    // Brings the working table of totals up to date, then loads; throws DbError.
    static GradeResults Load(Database& db, const QString& grade, const QString& exam);

    const QStringList& subjects() const { return m_slips.subjects; }
    // Nothing for a student without a mark in the exam.
    const ScoreSlip* slipOf(qint64 student) const;
    std::optional<TotalRanks::Rank> rankOf(qint64 student) const { return m_ranks.of(student); }
    // How many of the student's class and of the grade have a total.
    int classSize(const QString& klass) const { return m_classSizes.value(klass); }
    int gradeSize() const { return m_ranks.size(); }

private:
    ScoreSlips m_slips;
    TotalRanks m_ranks;
    QHash<qint64, int> m_slipOf;
    QHash<QString, int> m_classSizes;
};

} // namespace Reports

namespace Reports {

// A student as a parent's page names them; nothing for a student not in the database.
struct StudentCard
{
    qint64 id = 0;
    QString number; // 学号
    QString name;
    QString grade;
    QString klass;
    // Throws DbError.
    static std::optional<StudentCard> Load(Database& db, qint64 student);
};

} // namespace Reports
