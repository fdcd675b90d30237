#pragma once

#include <QtGlobal>

// How reports compare scores. Marks are compared after rounding to a millionth: no stored mark
// has more decimals, and a sum of decimal marks carries binary noise (85.3 + 12.7 is not 98 in
// a double). Equal keys are equal scores everywhere: in 等级, in the class places, in bands.
namespace Reports {

// Above any mark or total a school has (a full mark is at most 1000, a total adds some ten of
// them): the reports count a higher one, which only a file changed by hand holds, as this, so that
// no table grows past what its marks can fill and no key overflows.
constexpr double HighestScore = 1e6;

// `score` is taken within ±HighestScore.
qint64 ScoreKey(double score);
bool SameScore(double a, double b);
// The whole score a mark counts under in 一分一段表: 97.5 → 97, 98 → 98.
qint64 WholeScore(double score);

} // namespace Reports
