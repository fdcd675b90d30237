#pragma once

#include "ExamStatistics.h"
#include "ReportTable.h"
#include "ScoreSegments.h"

#include <QList>
#include <QString>

// The report tables built from the computations, the same for the windows, their exports and
// printouts, and veltrane-admin.
namespace Reports {

// 班级, 科目, 参考人数, 平均分, 最高分, 最低分, 中位数, 标准差, 及格率, 优秀率, 低分率, 超均率, 名次:
// one row per row of the statistics, in their order.
ReportTable StatisticsTable(const ExamStatistics& statistics);

// The counts in score bands of one subject (-1: the total): one row per band, highest first;
// a column per class, then 全年级.
ReportTable BandTable(const ExamStatistics& statistics, int subjectIndex, double width);

// 分数, 人数, 累计人数, highest score first. `what` names the subject or 总分 in the title.
ReportTable SegmentTable(const QString& grade, const QString& exam, const QString& what,
                         const QList<ScoreSegment>& segments);

// Both pages of the statistics window: the statistics, and the bands of every subject and of
// the total.
QList<ReportSheet> StatisticsSheets(const ExamStatistics& statistics, double width);

} // namespace Reports
