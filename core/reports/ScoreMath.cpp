// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/ScoreMath.h"

namespace Reports {

qint64 WholeScore(double score)
{
    const qint64 key = ScoreKey(score);
    constexpr qint64 scale = 1000000;
    // Floor division, also for a negative key.
    return key >= 0 ? key / scale : -((-key + scale - 1) / scale);
}

} // namespace Reports
