#pragma once

#include <QtGlobal>

// How scores are compared: after rounding to a millionth. No stored mark has more decimals, and
// a sum of decimal marks carries binary noise (85.3 + 12.7 is not 98 in a double). Equal keys
// are equal scores everywhere: in ranks, in 等级, in the class places, in bands.
qint64 ScoreKey(double score);
bool SameScore(double a, double b);
