// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVariant>

#include <optional>

// Competition ranking (1, 2, 2, 4) of values that come best first, as every rank of the program
// is given: a value equal to the one before it shares that one's rank, the next other value is
// ranked by how many came before it. Numbers are equal when their ScoreKey is (after rounding
// to a millionth); empty values equal one another and follow every number.
class Ranking
{
public:
    // The rank of the next value in order.
    int next(const QVariant& value);

private:
    int m_seen = 0;
    int m_rank = 0;
    bool m_started = false;
    std::optional<qint64> m_last; // nothing: the last value was empty
};
