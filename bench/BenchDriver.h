// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// The benchmark's driver: makes the schools, runs every figure the planned number of times,
// each run in a child process of its own, and prints one table of medians, minima, maxima,
// peak memory, targets and ratios.
namespace BenchDriver {

// Options: --quick (no per-row rebuild of the large school), --runs N (runs of every repeated
// figure), --only JOB,JOB (only these jobs), --list (the jobs), --seed N (other schools),
// --record-window-marks N (fewer presses of "成绩录入", to look at a slow build).
int run(const QStringList& args);

} // namespace BenchDriver
