#include "TotalRanks.h"

#include "clsCurrentDb.h"

namespace Reports {

namespace {

// The selection of a grade analysis of student totals, in its order.
const QString kGradeTotals = QStringLiteral("SELECT ID, 班级名称, Mark FROM qryStudent汇总 WHERE 年级名称 = ? "
                                            "AND 考试名称 = ? ORDER BY Mark DESC, ID, 考试名称");

} // namespace

TotalRanks TotalRanks::Load(const QString& grade, const QString& exam)
{
    const RecordSetPtr rs = CurrentDb().OpenRecordset(kGradeTotals, { grade, exam }, 1, 1);
    TotalRanks out;
    QHash<QString, int> inClass;
    for (int r = 0; r < rs->RecordCount(); ++r) {
        // A total made of empty marks is no total; such rows come last and move nobody.
        if (rs->valueAt(r, 2).isNull())
            continue;
        // Like the analysis, a later row of the same student replaces an earlier one.
        const qint64 id = rs->valueAt(r, 0).toLongLong();
        Rank rank;
        rank.inGrade = r + 1;
        rank.inClass = ++inClass[rs->textAt(r, 1)];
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
