// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/ScoreKey.h"

#include <algorithm>
#include <cmath>

qint64 ScoreKey(double score)
{
    if (std::isnan(score))
        return 0;
    // 85.3 + 12.7 and 98 both give 98000000. Clamping first keeps the key within ±10^12, well
    // inside qint64.
    return std::llround(std::clamp(score, -HighestScore, HighestScore) * 1e6);
}

bool SameScore(double a, double b)
{
    return ScoreKey(a) == ScoreKey(b);
}

double RoundedScore(double score)
{
    return double(ScoreKey(score)) / 1e6;
}
