// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/ScoreBands.h"

#include "core/base/Format.h"
#include "core/reports/ScoreMath.h"

#include <algorithm>

namespace Reports {

QList<ScoreBand> CountBands(const QList<double>& marks, double full, double width)
{
    if (!(width >= kNarrowestBand && width <= kWidestBand))
        return {};
    double top = std::max(full, 0.0);
    for (const double m : marks)
        top = std::max(top, m);
    top = std::min(top, HighestScore);
    const qint64 widthKey = ScoreKey(width);
    const qint64 topKey = ScoreKey(top);
    // The band that holds the top as its upper end (or inside it).
    const qint64 topIndex = topKey == 0 ? 0 : (topKey - 1) / widthKey;
    QList<int> counts(topIndex + 1, 0);
    for (const double m : marks) {
        const qint64 key = std::max<qint64>(ScoreKey(m), 0);
        counts[std::min(key / widthKey, topIndex)]++;
    }
    QList<ScoreBand> bands;
    for (qint64 i = topIndex; i >= 0; --i) {
        ScoreBand b;
        b.from = double(i) * width;
        b.includesTo = i == topIndex;
        // The top band ends at the top itself: [140,150] for a full mark of 150 in bands of 20.
        b.to = b.includesTo && top > b.from ? top : b.from + width;
        b.count = counts[i];
        bands << b;
    }
    return bands;
}

QString BandText(const ScoreBand& band)
{
    return QStringLiteral("[%1,%2%3").arg(NumberText(band.from), NumberText(band.to), band.includesTo ? "]" : ")");
}

} // namespace Reports
