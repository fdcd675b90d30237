// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/ScoreSegments.h"

#include "core/reports/ScoreMath.h"

#include <algorithm>

namespace Reports {

// Turns the marks into whole scores, sorts them highest first and walks down score by score with
// one cursor over the sorted list, so that each mark is counted once.
QList<ScoreSegment> CountSegments(const QList<double>& marks)
{
    if (marks.isEmpty())
        return {};
    QList<qint64> scores;
    scores.reserve(marks.size());
    for (const double m : marks)
        scores << WholeScore(m);
    std::sort(scores.begin(), scores.end(), std::greater<>());
    QList<ScoreSegment> out;
    out.reserve(scores.front() - scores.back() + 1);
    qsizetype next = 0;
    int cumulative = 0;
    // Marks 98, 97.5 and 95 give 98 (1, 1), 97 (1, 2), 96 (0, 2) and 95 (1, 3).
    for (qint64 score = scores.front(); score >= scores.back(); --score) {
        int count = 0;
        for (; next < scores.size() && scores[next] == score; ++next)
            ++count;
        cumulative += count;
        out << ScoreSegment { score, count, cumulative };
    }
    return out;
}

} // namespace Reports
