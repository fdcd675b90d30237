// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/TotalRanks.h"

#include "core/analysis/Ranking.h"
#include "core/data/Database.h"

namespace Reports {

namespace {

// The rows of a grade analysis of student totals, in its order, with each student's class.
const QString kGradeTotals
    = QStringLiteral("SELECT h.ID, s.ClassID, h.Mark FROM qryStudent汇总 AS h JOIN tblStudent AS s ON s.ID = h.ID "
                     "WHERE s.YearID IN (SELECT ID FROM tblYear WHERE 年级名称 = ?) AND h.考试名称 = ? "
                     "ORDER BY h.Mark DESC, h.ID, h.考试名称");

} // namespace

TotalRanks TotalRanks::Load(Database& db, const QString& grade, const QString& exam)
{
    const RecordSetPtr rs = db.openRecordSet(kGradeTotals, { grade, exam }, Database::Access::ReadOnly);
    TotalRanks out;
    QHash<qint64, Ranking> inClass;
    Ranking inGrade;
    for (int r = 0; r < rs->RecordCount(); ++r) {
        // A total made of empty marks is no total.
        if (rs->valueAt(r, 2).isNull())
            continue;
        // Like the analysis, a later row of the same student replaces an earlier one.
        const qint64 id = rs->valueAt(r, 0).toLongLong();
        Rank rank;
        rank.inGrade = inGrade.next(rs->valueAt(r, 2));
        rank.inClass = inClass[rs->valueAt(r, 1).toLongLong()].next(rs->valueAt(r, 2));
        rank.total = rs->valueAt(r, 2).toDouble();
        out.m_ranks.insert(id, rank);
    }
    return out;
}

std::optional<TotalRanks::Rank> TotalRanks::of(qint64 studentId) const
{
    const auto it = m_ranks.constFind(studentId);
    if (it == m_ranks.cend())
        return std::nullopt;
    return *it;
}

} // namespace Reports
