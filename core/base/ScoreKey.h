// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// How scores are compared: after rounding to a millionth. No stored mark has more decimals, and
// a sum of decimal marks carries binary noise (85.3 + 12.7 is not 98 in a double). Equal keys
// are equal scores everywhere: in ranks, in 等级, in the class places, in bands.

// Above any mark or total a school has (a full mark is at most 1000, a total adds some ten of
// them): a higher one, which only a file changed by hand holds, counts as this, so that no table
// grows past what its marks can fill and no key overflows.
constexpr double HighestScore = 1e6;

// `score` is taken within ±HighestScore; NaN is 0.
qint64 ScoreKey(double score);
bool SameScore(double a, double b);
// `score` rounded to a millionth, as it compares.
double RoundedScore(double score);
