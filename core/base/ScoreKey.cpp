#include "core/base/ScoreKey.h"

#include <cmath>

qint64 ScoreKey(double score)
{
    return std::llround(score * 1e6);
}

bool SameScore(double a, double b)
{
    return ScoreKey(a) == ScoreKey(b);
}
