// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/BusyRetry.h"

#include <QRandomGenerator>
#include <QThread>

namespace BusyRetry {

bool pauseBeforeRetry(const QElapsedTimer& since, int attempt)
{
    if (since.elapsed() >= kDeadlineMs)
        return false;
    // A pause that grows a little with each attempt and is never the same on two computers,
    // so that two that met once do not meet again at the same moment.
    const int ceiling = qMin(50 + 50 * attempt, 400);
    QThread::msleep(10 + QRandomGenerator::global()->bounded(ceiling));
    return true;
}

} // namespace BusyRetry
