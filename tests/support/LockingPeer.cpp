// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/LockingPeer.h"

#include <QDeadlineTimer>

namespace {

// In milliseconds. Each wait below gets this limit afresh, so a constructor or release() call can
// last several times as long.
constexpr int kStartMs = 30000;

} // namespace

LockingPeer::LockingPeer(const QString& databasePath, Hold hold, int forMs)
{
    m_process.setProgram(QStringLiteral(VELTRANE_LOCK_HOLDER));
    QStringList args { databasePath, hold == Hold::Exclusive ? QStringLiteral("exclusive") : QStringLiteral("write") };
    if (forMs > 0)
        args << QString::number(forMs);
    m_process.setArguments(args);
    m_process.start();
    if (!m_process.waitForStarted(kStartMs)) {
        m_error = m_process.errorString();
        return;
    }
    const QDeadlineTimer deadline(kStartMs);
    // Ends at a whole line, at the holder's exit (on failure it writes only to stderr) or at the
    // deadline.
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !deadline.hasExpired())
        m_process.waitForReadyRead(int(deadline.remainingTime()));
    m_locked = m_process.readLine().trimmed() == "locked";
    if (!m_locked) {
        m_process.waitForFinished(kStartMs);
        m_error = QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed();
    }
}

LockingPeer::~LockingPeer()
{
    release();
}

bool LockingPeer::holds() const
{
    // A holder started with forMs exits by itself while m_locked stays true, hence the second
    // test.
    return m_locked && m_process.state() == QProcess::Running;
}

void LockingPeer::release()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // End of input makes the holder roll back and exit; one given forMs never reads it and sleeps
    // out its time.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kStartMs)) {
        m_process.kill();
        m_process.waitForFinished(kStartMs);
    }
    m_locked = false;
}
