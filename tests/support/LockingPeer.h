#pragma once

#include <QProcess>
#include <QString>

// Another computer holding the exclusive lock of a database file, in a process of its own
// (veltrane-lockholder): while it holds it nobody else may read or write the file. It keeps
// the lock until release() or until this object goes.
class LockingPeer
{
public:
    // Starts the process and waits until it holds the lock.
    explicit LockingPeer(const QString& databasePath);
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
