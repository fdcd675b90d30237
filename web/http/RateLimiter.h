// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

// Counts what may happen only so often per key in a sliding window (failed logins per account
// and per address, codes tried per address) and says how long a key must wait. Keys whose window
// is over are forgotten; the store keeps at most `capacity` keys, dropping the quietest. Safe
// from any thread.
class RateLimiter
{
public:
    RateLimiter(int limit, qint64 windowSeconds, int capacity = 100000);

    // Seconds until `key` may try again (0: it may now).
    qint64 waitSeconds(const QString& key, const QDateTime& now) const;
    // Counts one more for `key`.
    void count(const QString& key, const QDateTime& now);
    void forget(const QString& key);

private:
    void trim(QList<QDateTime>& times, const QDateTime& now) const;

    const int m_limit;
    const qint64 m_window;
    const int m_capacity;
    mutable QMutex m_mutex;
    mutable QHash<QString, QList<QDateTime>> m_times;
};
