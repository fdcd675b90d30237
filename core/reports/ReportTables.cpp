#include "ReportTables.h"

#include "Format.h"
#include "ScoreBands.h"

#include <algorithm>

namespace Reports {

namespace {

using Kind = ReportColumn::Kind;

QVariant cell(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant();
}

QString subjectTitle(const ExamStatistics& s, int subjectIndex)
{
    return subjectIndex < 0 ? ExamStatistics::TotalName() : s.marks().subjects.value(subjectIndex).name;
}

} // namespace

ReportTable StatisticsTable(const ExamStatistics& statistics)
{
    ReportTable t;
    t.title = QStringLiteral("%1 %2 成绩统计").arg(statistics.marks().exam, statistics.marks().grade);
    t.columns = { { QStringLiteral("班级"), Kind::Text },      { QStringLiteral("科目"), Kind::Text },
                  { QStringLiteral("参考人数"), Kind::Whole }, { QStringLiteral("平均分"), Kind::Figure },
                  { QStringLiteral("最高分"), Kind::Figure },  { QStringLiteral("最低分"), Kind::Figure },
                  { QStringLiteral("中位数"), Kind::Figure },  { QStringLiteral("标准差"), Kind::Figure },
                  { QStringLiteral("及格率"), Kind::Percent }, { QStringLiteral("优秀率"), Kind::Percent },
                  { QStringLiteral("低分率"), Kind::Percent }, { QStringLiteral("超均率"), Kind::Percent },
                  { QStringLiteral("名次"), Kind::Whole } };
    for (const ExamStatistics::Row& r : statistics.rows()) {
        const ScoreFigures& f = r.figures;
        t.rows << QVariantList { r.klass,
                                 r.subject,
                                 f.sat,
                                 cell(f.average),
                                 cell(f.highest),
                                 cell(f.lowest),
                                 cell(f.median),
                                 cell(f.deviation),
                                 cell(f.passRate),
                                 cell(f.excellentRate),
                                 cell(f.lowRate),
                                 cell(r.aboveAverage),
                                 r.place ? QVariant(*r.place) : QVariant() };
    }
    return t;
}

ReportTable BandTable(const ExamStatistics& statistics, int subjectIndex, double width)
{
    const GradeExamMarks& m = statistics.marks();
    const ExamStatistics::Row* grade = statistics.row(-1, subjectIndex);
    ReportTable t;
    if (!grade)
        return t;
    t.title = QStringLiteral("%1 %2 %3 分数段（满分 %4，每段 %5 分）")
                  .arg(m.exam, m.grade, subjectTitle(statistics, subjectIndex), NumberText(grade->lines.full),
                       NumberText(width));
    t.columns << ReportColumn { QStringLiteral("分数段"), Kind::Text };
    // Every class gets the grade's bands, also where a mark lies above the full mark.
    const double top = std::max(grade->lines.full, grade->figures.highest.value_or(0));
    QList<QList<ScoreBand>> columns;
    for (int k = 0; k < m.classes.size(); ++k) {
        t.columns << ReportColumn { m.classes[k], Kind::Whole };
        columns << CountBands(statistics.row(k, subjectIndex)->marks, top, width);
    }
    t.columns << ReportColumn { ExamStatistics::WholeGradeName(), Kind::Whole };
    columns << CountBands(grade->marks, top, width);
    for (qsizetype b = 0; b < columns.last().size(); ++b) {
        QVariantList row { BandText(columns.last()[b]) };
        for (const QList<ScoreBand>& bands : columns)
            row << bands[b].count;
        t.rows << row;
    }
    return t;
}

ReportTable SegmentTable(const QString& grade, const QString& exam, const QString& what,
                         const QList<ScoreSegment>& segments)
{
    ReportTable t;
    t.title = QStringLiteral("%1 %2 %3 一分一段表").arg(exam, grade, what);
    t.columns = { { QStringLiteral("分数"), Kind::Whole },
                  { QStringLiteral("人数"), Kind::Whole },
                  { QStringLiteral("累计人数"), Kind::Whole } };
    for (const ScoreSegment& s : segments)
        t.rows << QVariantList { s.score, s.count, s.cumulative };
    return t;
}

QList<ReportSheet> StatisticsSheets(const ExamStatistics& statistics, double width)
{
    ReportSheet bands { QStringLiteral("分数段"), {} };
    for (int j = 0; j < statistics.marks().subjects.size(); ++j)
        bands.tables << BandTable(statistics, j, width);
    bands.tables << BandTable(statistics, -1, width);
    return { ReportSheet { QStringLiteral("成绩统计"), { StatisticsTable(statistics) } }, bands };
}

} // namespace Reports
