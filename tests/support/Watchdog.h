// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Ends the test process with a message when what it watches is not over within `bound`: a
// test of something that must not hang then fails instead of waiting for ctest's timeout. The
// bound is generous; it is no measure of speed. What it watches is over when it goes.
class Watchdog
{
public:
    Watchdog(const char* what, std::chrono::milliseconds bound)
        : m_thread([this, what, bound] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_done.wait_for(lock, bound, [this] { return m_over; }))
                qFatal("%s did not return within %lld ms", what, static_cast<long long>(bound.count()));
        })
    {
    }
    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_over = true;
        }
        m_done.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_over = false;
    std::thread m_thread;
};
