#include "core/reports/ScoreMath.h"

#include <algorithm>
#include <cmath>

namespace Reports {

namespace {
constexpr double kScale = 1e6;
}

qint64 ScoreKey(double score)
{
    if (std::isnan(score))
        return 0;
    return std::llround(std::clamp(score, -HighestScore, HighestScore) * kScale);
}

bool SameScore(double a, double b)
{
    return ScoreKey(a) == ScoreKey(b);
}

qint64 WholeScore(double score)
{
    const qint64 key = ScoreKey(score);
    const auto scale = static_cast<qint64>(kScale);
    // Floor division, also for a negative key.
    return key >= 0 ? key / scale : -((-key + scale - 1) / scale);
}

} // namespace Reports
