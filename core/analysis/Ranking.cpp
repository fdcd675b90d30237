// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/analysis/Ranking.h"

#include "core/base/ScoreKey.h"

// Ranks by counting calls, so one object serves one list.
int Ranking::next(const QVariant& value)
{
    ++m_seen;
    const std::optional<qint64> key = value.isNull() ? std::nullopt : std::optional<qint64>(ScoreKey(value.toDouble()));
    // Without m_started a leading empty value would equal the initial m_last and get rank 0.
    if (!m_started || key != m_last)
        m_rank = m_seen;
    m_started = true;
    m_last = key;
    return m_rank;
}
