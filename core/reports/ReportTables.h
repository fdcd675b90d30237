// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/reports/ClassTrend.h"
#include "core/reports/ExamStatistics.h"
#include "core/reports/ReportTable.h"
#include "core/reports/ScoreSegments.h"
#include "core/reports/ScoreSlips.h"
#include "core/reports/StudentTrend.h"

#include <QList>
#include <QString>

// The report tables built from the computations, the same for the windows, their exports and
// printouts, and veltrane-admin.
namespace Reports {

// 班级, 科目, 参考人数, 缺考人数, 平均分, 最高分, 最低分, 中位数, 标准差, 及格率, 优秀率, 低分率, 超均率, 名次:
// one row per row of the statistics, in their order.
ReportTable StatisticsTable(const ExamStatistics& statistics);

// StatisticsTable's rows of one class and of the whole grade: a teacher's view of their class.
ReportTable ClassStatisticsTable(const ExamStatistics& statistics, const QString& klass);
// 一分一段表 of one class (or, for -1, the grade) in one subject (or, for -1, the total).
ReportTable ClassSegmentTable(const ExamStatistics& statistics, int subjectIndex, int classIndex);
// A class's workbook: its statistics, and 一分一段表 of every subject and of the total.
QList<ReportSheet> ClassSheets(const ExamStatistics& statistics, const QString& klass);
// The counts in score bands of one subject (-1: the total): one row per band, highest first;
// a column per class, then 全年级.
ReportTable BandTable(const ExamStatistics& statistics, int subjectIndex, double width);

// 分数, 人数, 累计人数, highest score first. `what` names the subject or 总分 in the title.
ReportTable SegmentTable(const QString& grade, const QString& exam, const QString& what,
                         const QList<ScoreSegment>& segments);

// Both pages of the statistics window: the statistics, and the bands of every subject and of
// the total.
QList<ReportSheet> StatisticsSheets(const ExamStatistics& statistics, double width);

// The figures below a trend chart: 考试, 总分, 班级名次 and 年级名次 ("3/45": of 45 with a total).
ReportTable StudentTrendTable(const StudentTrend& trend);
// 考试, 班级平均分, 年级平均分 and 差 (class minus grade).
ReportTable ClassTrendTable(const ClassTrend& trend);

// The slips as a list: 姓名, 学号, 班级, every subject, 总分, then the ranks and places moved or
// the 等级.
ReportTable SlipTable(const ScoreSlips& slips);

} // namespace Reports
