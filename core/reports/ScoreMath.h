// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/ScoreKey.h"

#include <QtGlobal>

// How reports compare scores: as every rank does (core/base/ScoreKey.h), after rounding to a
// millionth.
namespace Reports {

using ::HighestScore;
using ::SameScore;
using ::ScoreKey;
// The whole score a mark counts under in 一分一段表: 97.5 → 97, 98 → 98.
qint64 WholeScore(double score);

} // namespace Reports
