// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/GradeLevels.h"

#include "core/reports/ScoreMath.h"

#include <algorithm>
#include <cmath>

namespace Reports {

// Gives a mark its letter by the share of all marks that are higher. LevelShares holds the
// percents and problem() tells whether they fit; GradeLevels does not call it, so that is left to
// the caller. The constructor sorts the marks and adds up the shares once, and levelOf() then only
// has to search.
QStringList LevelShares::Names()
{
    return { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E") };
}

QString LevelShares::problem() const
{
    if (percents.size() != Names().size())
        return QStringLiteral("等级需要 A 到 E 五个比例。");
    double sum = 0;
    for (const double p : percents) {
        // Written this way round so that NaN is refused too; p < 0 would let it through.
        if (!(p >= 0))
            return QStringLiteral("等级的比例不能小于 0。");
        sum += p;
    }
    // The tolerance allows for rounding when fractional percents are added.
    if (std::abs(sum - 100) > 1e-9)
        return QStringLiteral("A 到 E 的比例合计为 %1%，应为 100%。").arg(sum);
    return {};
}

GradeLevels::GradeLevels(QList<double> marks, const LevelShares& shares)
{
    m_keys.reserve(marks.size());
    for (const double m : marks)
        m_keys << ScoreKey(m);
    std::sort(m_keys.begin(), m_keys.end(), std::greater<>());
    double sum = 0;
    for (qsizetype i = 0; i + 1 < shares.percents.size(); ++i) {
        // The default shares give 15, 50, 85 and 95. The last share is not added, as the last
        // letter takes whatever is under none of the limits.
        sum += shares.percents[i];
        m_upTo << sum;
    }
}

QString GradeLevels::levelOf(double mark) const
{
    if (m_keys.isEmpty())
        return {};
    const qint64 key = ScoreKey(mark);
    // In descending keys this finds the first one not above the mark, so its index is the number
    // of higher marks: 1 for a mark of 80 among 90, 80, 80, 70.
    const auto higher = std::lower_bound(m_keys.begin(), m_keys.end(), key, std::greater<>()) - m_keys.begin();
    const double n = double(m_keys.size());
    const QStringList names = LevelShares::Names();
    // share < limit, compared as higher × 100 < limit × n, so 3 of 20 (15 %) is not under 15 %.
    for (qsizetype i = 0; i < m_upTo.size(); ++i) {
        if (double(higher) * 100 < m_upTo[i] * n)
            return names[i];
    }
    return names.value(m_upTo.size());
}

} // namespace Reports
