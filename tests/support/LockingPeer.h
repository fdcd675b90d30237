// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>

// Another computer holding a lock of a database file, in a process of its own
// (veltrane-lockholder): the exclusive lock, while which nobody else may read or write the file,
// or the write lock of a transaction in the middle of saving, while which others may read but
// not write. It keeps the lock until release() or until this object goes.
class LockingPeer
{
public:
    enum class Hold { Exclusive, Write };
    // Starts the process and waits until it holds the lock; with `forMs`, the process lets go by
    // itself that long after it took the lock.
    explicit LockingPeer(const QString& databasePath, Hold hold = Hold::Exclusive, int forMs = 0);
    ~LockingPeer();
    LockingPeer(const LockingPeer&) = delete;
    LockingPeer& operator=(const LockingPeer&) = delete;

    // Whether the lock was taken and is still held.
    bool holds() const;
    // Why the lock was not taken (the process's own words).
    QString error() const { return m_error; }
    // Lets go of the lock and waits until the process has ended.
    void release();

private:
    QProcess m_process;
    bool m_locked = false;
    QString m_error;
};
