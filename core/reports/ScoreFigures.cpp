// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/ScoreFigures.h"

#include "core/reports/ScoreMath.h"

#include <algorithm>
#include <cmath>

namespace Reports {

// Works out the figures of one group of marks in two passes. The list is taken by value so that it
// can be sorted here, after which its ends and middle give the lowest, highest and median marks.
// The first pass sums and counts against the three lines; the second needs the mean that the first
// yields.
ScoreFigures ScoreFigures::Of(QList<double> marks, const MarkLines& lines)
{
    ScoreFigures f;
    f.sat = int(marks.size());
    // With no marks n would be 0 and front() and back() would have nothing to return, so only the
    // count is set.
    if (marks.isEmpty())
        return f;
    std::sort(marks.begin(), marks.end());
    const double n = marks.size();
    double sum = 0;
    int pass = 0;
    int excellent = 0;
    int low = 0;
    // A mark on a line counts as on it, whatever noise the line's own arithmetic carries.
    const qint64 passKey = ScoreKey(lines.pass);
    const qint64 excellentKey = ScoreKey(lines.excellent);
    const qint64 lowKey = ScoreKey(lines.low);
    for (const double m : marks) {
        sum += m;
        const qint64 key = ScoreKey(m);
        pass += key >= passKey;
        excellent += key >= excellentKey;
        low += key < lowKey;
    }
    const double mean = sum / n;
    double squares = 0;
    for (const double m : marks)
        squares += (m - mean) * (m - mean);
    const qsizetype mid = marks.size() / 2;
    f.average = mean;
    f.lowest = marks.front();
    f.highest = marks.back();
    // Of four marks mid is 2 and the marks at 1 and 2 are averaged; of five the mark at 2 is
    // taken.
    f.median = marks.size() % 2 ? marks[mid] : (marks[mid - 1] + marks[mid]) / 2;
    f.deviation = std::sqrt(squares / n);
    f.passRate = 100.0 * pass / n;
    f.excellentRate = 100.0 * excellent / n;
    f.lowRate = 100.0 * low / n;
    return f;
}

} // namespace Reports
