// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

namespace Reports {

// One line of 一分一段表: a whole score, the number of marks in its band (97.5 counts under 97)
// and the number at or above it.
struct ScoreSegment
{
    qint64 score = 0;
    int count = 0;
    int cumulative = 0;
};

// Every whole score from the band of the highest mark down to that of the lowest, empty ones
// included; highest first. No marks, no lines.
QList<ScoreSegment> CountSegments(const QList<double>& marks);

} // namespace Reports
