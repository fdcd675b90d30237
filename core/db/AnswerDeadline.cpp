// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/AnswerDeadline.h"

#include <atomic>

namespace AnswerDeadline {

namespace {

// Keeps the limit in one atomic, so threads read and set it without a lock; setting 0 or 3601
// stores 30.
std::atomic<int> g_seconds = kDefaultSeconds;

} // namespace

int seconds()
{
    return g_seconds.load();
}

void setSeconds(int seconds)
{
    g_seconds.store(seconds >= kMinSeconds && seconds <= kMaxSeconds ? seconds : kDefaultSeconds);
}

} // namespace AnswerDeadline
