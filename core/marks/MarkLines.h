// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a subject is marked out of, and the lines the statistics count against: 及格线 (a mark
// at or above it passes), 优秀线 (at or above it is excellent) and 低分线 (below it is a low
// mark). The total of an exam has the sums of the lines of the subjects a grade sat.
struct MarkLines
{
    double full = 100;
    double pass = 60;
    double excellent = 85;
    double low = 40;

    // 60 %, 85 % and 40 % of the full mark.
    static MarkLines Defaults(double full);

    MarkLines& operator+=(const MarkLines& other);
    bool operator==(const MarkLines& other) const = default;
};
