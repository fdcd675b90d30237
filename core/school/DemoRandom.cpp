// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/school/DemoRandom.h"

DemoRandom::DemoRandom(quint64 seed, quint64 stream)
    : m_state(seed ^ (stream * 0xD1B54A32D192ED03ULL))
{
    next(); // the first output of nearby seeds would otherwise be close
}

quint64 DemoRandom::next()
{
    quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int DemoRandom::below(int bound)
{
    // Multiply-shift: the bias for bounds this small is far below anything a demo can show.
    return int(((next() >> 32) * quint64(bound)) >> 32);
}

double DemoRandom::real()
{
    return double(next() >> 11) * (1.0 / 9007199254740992.0);
}

double DemoRandom::normal()
{
    double sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += real();
    return sum - 6.0;
}
