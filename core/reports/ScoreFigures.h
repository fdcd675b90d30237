// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/marks/MarkLines.h"

#include <QList>

#include <optional>

namespace Reports {

// The figures of one group of marks (a class or the grade, in a subject or the total). Only
// students with a mark count; every figure but the count is empty when nobody has one.
struct ScoreFigures
{
    int sat = 0; // 参考人数
    std::optional<double> average;
    std::optional<double> highest;
    std::optional<double> lowest;
    // The middle mark; of an even count the mean of the middle two.
    std::optional<double> median;
    // The population standard deviation.
    std::optional<double> deviation;
    // In percent: the shares at or above 及格线 and 优秀线, and below 低分线.
    std::optional<double> passRate;
    std::optional<double> excellentRate;
    std::optional<double> lowRate;

    static ScoreFigures Of(QList<double> marks, const MarkLines& lines);
};

} // namespace Reports
