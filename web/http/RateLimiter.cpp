// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/http/RateLimiter.h"

// Keeps a list of times for each key under one mutex, in the order they were counted. count
// appends a time, while waitSeconds only works out the answer, so asking uses up nothing. Both
// first trim what has left the window, by the time the caller passes in.
RateLimiter::RateLimiter(int limit, qint64 windowSeconds, int capacity)
    : m_limit(limit)
    , m_window(windowSeconds)
    , m_capacity(capacity)
{
}

void RateLimiter::trim(QList<QDateTime>& times, const QDateTime& now) const
{
    // A time exactly m_window old no longer counts. The caller holds m_mutex.
    while (!times.isEmpty() && times.first().secsTo(now) >= m_window)
        times.removeFirst();
}

qint64 RateLimiter::waitSeconds(const QString& key, const QDateTime& now) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_times.find(key);
    if (it == m_times.end())
        return 0;
    trim(*it, now);
    // With a limit of 5 and a window of 900, five times of which the oldest is 300 seconds old
    // give 900 - 300 = 600.
    if (it->size() < m_limit)
        return 0;
    // Until the oldest that counts leaves the window.
    return qMax<qint64>(1, m_window - it->at(it->size() - m_limit).secsTo(now));
}

void RateLimiter::count(const QString& key, const QDateTime& now)
{
    QMutexLocker lock(&m_mutex);
    if (!m_times.contains(key) && m_times.size() >= m_capacity) {
        for (auto it = m_times.begin(); it != m_times.end();) {
            trim(*it, now);
            it = it->isEmpty() ? m_times.erase(it) : std::next(it);
        }
        if (m_times.size() >= m_capacity)
            m_times.erase(m_times.begin());
    }
    QList<QDateTime>& times = m_times[key];
    trim(times, now);
    times << now;
    // Only the last `limit` times decide anything.
    while (times.size() > m_limit)
        times.removeFirst();
}

void RateLimiter::forget(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    m_times.remove(key);
}
