// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/Progress.h"

// No lock is needed while constructing: another thread can't have this object yet.
Progress::Progress(const QString& what, bool stoppable)
{
    m_state.what = what;
    m_state.stoppable = stoppable;
}

void Progress::setStep(const QString& what, qint64 steps)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_state.what = what;
    m_state.steps = steps;
    // The count belongs to the step, so it starts again from zero; a stop already requested stays
    // in force.
    m_state.done = 0;
}

void Progress::setDone(qint64 done)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_state.done = done;
}

void Progress::finish()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_state.finished = true;
    m_onStop = {};
}

void Progress::requestStop()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_state.stoppable || m_state.finished)
        return;
    m_state.stopRequested = true;
    // Runs with m_mutex held, so setStopHandler({}) waits for a running handler, and what the
    // handler reaches may be destroyed once that call returns. The handler must not call this
    // Progress itself: std::mutex is not recursive.
    if (m_onStop)
        m_onStop();
}

bool Progress::stopRequested() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.stopRequested;
}

void Progress::setStopHandler(std::function<void()> handler)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_onStop = std::move(handler);
    if (m_onStop && m_state.stopRequested)
        m_onStop();
}

Progress::State Progress::state() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}
