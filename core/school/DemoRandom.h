// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// A small random generator for the demo school (SplitMix64). Its output is fixed by the seed
// on every platform and library: only integer arithmetic and the basic IEEE operations are
// used, never std:: distributions or libm.
class DemoRandom
{
public:
    // `stream` separates independent sequences drawn from one seed (students, marks, gaps),
    // so that a change to one does not shift the others.
    explicit DemoRandom(quint64 seed, quint64 stream = 0);

    quint64 next();
    // 0 <= n < bound; bound > 0.
    int below(int bound);
    // [0, 1)
    double real();
    bool chance(double probability) { return real() < probability; }
    // Roughly normal with mean 0 and deviation 1 (sum of twelve uniforms).
    double normal();

    template <typename List> const auto& pick(const List& list) { return list[below(int(list.size()))]; }

private:
    quint64 m_state;
};
