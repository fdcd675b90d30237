// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/DbError.h"

#include <QElapsedTimer>

// The program's one answer to a database that another computer is using: the whole unit of
// work (a transaction, a read) runs again after a random pause while the engine reports Busy,
// until a deadline; then the Busy failure reaches the caller. The engine itself waits a short
// while for the lock within each attempt. Every writer (CurrentDb's transactions and reads)
// and the background loader run through it.
namespace BusyRetry {

// How long attempts are started for, in all: the last one may add the engine's own wait for the
// lock (2 s), so a unit of work gives up after about 8 s at most. A computer that saves a mark
// holds the lock for milliseconds; one that holds it longer than this is stuck, and the user
// had better hear so than wait (a trial once saw 26 s).
constexpr int kDeadlineMs = 6000;

// Sleeps a random pause before the next attempt; false when the deadline has passed and the
// failure should go to the caller. `attempt` counts from 1.
bool pauseBeforeRetry(const QElapsedTimer& since, int attempt);

// Runs `work` until it returns or fails with something other than Busy, or the deadline passed.
// `work` may run more than once, so it must only talk to the database.
template <typename F> auto run(F&& work) -> decltype(work())
{
    QElapsedTimer since;
    since.start();
    for (int attempt = 1;; ++attempt) {
        try {
            return work();
        } catch (const DbError& e) {
            if (e.kind() != DbError::Kind::Busy || !pauseBeforeRetry(since, attempt))
                throw;
        }
    }
}

} // namespace BusyRetry
