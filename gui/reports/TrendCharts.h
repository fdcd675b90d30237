// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/reports/ClassTrend.h"
#include "core/reports/StudentTrend.h"

class QChart;

// The trend charts, one point per exam in the exams' order along the bottom.
namespace TrendCharts {

// The student's total on the left axis; 班级名次 and 年级名次 on the right axis, upside down so
// that rank 1 is at the top.
QChart* StudentChart(const Reports::StudentTrend& trend);
// The class's average and the grade's average on one axis.
QChart* ClassChart(const Reports::ClassTrend& trend);

} // namespace TrendCharts
