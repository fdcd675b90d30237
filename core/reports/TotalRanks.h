// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>

#include <optional>

class Database;

namespace Reports {

// The ranks of students' totals in one exam, as the analysis windows give them: a student's
// grade rank among the grade's rows of that exam in qryStudent汇总 (total highest first), the
// class rank among the rows of the student's class; equal totals share a rank (1, 2, 2, 4).
// qryStudent汇总 reads the working table tblStudentHz, which must be current
// (WorkTables::Refresh).
class TotalRanks
{
public:
    struct Rank
    {
        int inClass = 0;
        int inGrade = 0;
        double total = 0;
    };

    // Throws DbError.
    static TotalRanks Load(Database& db, const QString& grade, const QString& exam);

    // Nothing for a student without a total in that exam.
    std::optional<Rank> of(qint64 studentId) const;
    int size() const { return int(m_ranks.size()); }

private:
    QHash<qint64, Rank> m_ranks;
};

} // namespace Reports
