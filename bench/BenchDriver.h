#pragma once

#include <QStringList>

// The benchmark's driver: makes the schools, runs every figure the planned number of times,
// each run in a child process of its own, and prints one table of medians, minima, maxima,
// peak memory, targets and ratios.
namespace BenchDriver {

// Options: --quick (the per-row rebuild on the medium school instead of the large one),
// --runs N (runs of every repeated figure), --only ID,ID (only these jobs; see --list),
// --list, --seed N.
int run(const QStringList& args);

} // namespace BenchDriver
