// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/ReportTables.h"

#include "core/base/Format.h"
#include "core/reports/ScoreBands.h"

#include <algorithm>

namespace Reports {

namespace {

using Kind = ReportColumn::Kind;

// An undefined figure becomes a null cell, which is shown empty, and not a 0 that would read as a
// real result.
QVariant cell(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant();
}

// A negative index means the total; an index past the last subject yields the name of a
// default-made subject instead of reading out of range.
QString subjectTitle(const ExamStatistics& s, int subjectIndex)
{
    return subjectIndex < 0 ? ExamStatistics::TotalName() : s.marks().subjects.value(subjectIndex).name;
}

} // namespace

ReportTable StatisticsTable(const ExamStatistics& statistics)
{
    ReportTable t;
    t.title = QStringLiteral("%1 %2 成绩统计").arg(statistics.marks().exam, statistics.marks().grade);
    // Headings and cells are matched by position alone: a column added or moved here needs the
    // same change in the row list below.
    t.columns = { { QStringLiteral("班级"), Kind::Text },      { QStringLiteral("科目"), Kind::Text },
                  { QStringLiteral("参考人数"), Kind::Whole }, { QStringLiteral("缺考人数"), Kind::Whole },
                  { QStringLiteral("平均分"), Kind::Figure },  { QStringLiteral("最高分"), Kind::Figure },
                  { QStringLiteral("最低分"), Kind::Figure },  { QStringLiteral("中位数"), Kind::Figure },
                  { QStringLiteral("标准差"), Kind::Figure },  { QStringLiteral("及格率"), Kind::Percent },
                  { QStringLiteral("优秀率"), Kind::Percent }, { QStringLiteral("低分率"), Kind::Percent },
                  { QStringLiteral("超均率"), Kind::Percent }, { QStringLiteral("名次"), Kind::Whole } };
    // Exactly one table row is added per row of the statistics, in the same order.
    // ClassStatisticsTable pairs the two lists by index, so skipping or sorting rows here would
    // break it.
    for (const ExamStatistics::Row& r : statistics.rows()) {
        const ScoreFigures& f = r.figures;
        t.rows << QVariantList { r.klass,
                                 r.subject,
                                 f.sat,
                                 r.absent,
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
    // Class index -1 asks for the whole grade's row. Without one the table is returned with no
    // title, columns or rows.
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
    // One list of bands per class, then the grade's. The loop below reads all of them with the
    // same index, so they must be equally long. CountBands adds bands for a mark above the top it
    // is given, which is why that top already takes in the grade's highest mark.
    QList<QList<ScoreBand>> columns;
    for (int k = 0; k < m.classes.size(); ++k) {
        t.columns << ReportColumn { m.classes[k], Kind::Whole };
        columns << CountBands(statistics.row(k, subjectIndex)->marks, top, width);
    }
    t.columns << ReportColumn { ExamStatistics::WholeGradeName(), Kind::Whole };
    columns << CountBands(grade->marks, top, width);
    // The grade's list, added last, gives the number of rows and their labels. With a top of 150
    // and a width of 20 there are 8 rows, from [140,150] down to [0,20). A width that CountBands
    // refuses leaves headings without rows.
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
    // Nothing is sorted or summed here: the order of the rows and the running count are those of
    // the segments passed in.
    for (const ScoreSegment& s : segments)
        t.rows << QVariantList { s.score, s.count, s.cumulative };
    return t;
}

ReportTable ClassStatisticsTable(const ExamStatistics& statistics, const QString& klass)
{
    // The full table is built first and then filtered, so the class keeps the place and the 超均率
    // worked out among all classes.
    ReportTable t = StatisticsTable(statistics);
    t.title = QStringLiteral("%1 %2 %3 成绩统计").arg(statistics.marks().exam, statistics.marks().grade, klass);
    QList<QVariantList> rows;
    // Index i names the same row in both lists, since StatisticsTable adds one row for each. Rows
    // of the whole grade stay in whatever class is asked for.
    for (int i = 0; i < statistics.rows().size(); ++i) {
        const ExamStatistics::Row& r = statistics.rows()[i];
        if (r.wholeGrade() || r.klass == klass)
            rows << t.rows[i];
    }
    t.rows = rows;
    return t;
}

ReportTable ClassSegmentTable(const ExamStatistics& statistics, int subjectIndex, int classIndex)
{
    // The same two indexes choose the words of the title and the marks that are counted, so a
    // negative one must keep its meaning in both: the total for the subject, the whole grade for
    // the class.
    const GradeExamMarks& marks = statistics.marks();
    const QString subject = subjectIndex < 0 ? ExamStatistics::TotalName() : marks.subjects.value(subjectIndex).name;
    const QString klass = classIndex < 0 ? ExamStatistics::WholeGradeName() : marks.classes.value(classIndex);
    return SegmentTable(marks.grade, marks.exam, klass + u' ' + subject,
                        CountSegments(marks.marksOf(subjectIndex, classIndex)));
}

QList<ReportSheet> ClassSheets(const ExamStatistics& statistics, const QString& klass)
{
    const int classIndex = int(statistics.marks().classes.indexOf(klass));
    ReportSheet segments { QStringLiteral("一分一段表"), {} };
    // One table per subject in the exam's order; the total, index -1, follows as the last table of
    // the sheet.
    for (int j = 0; j < statistics.marks().subjects.size(); ++j)
        segments.tables << ClassSegmentTable(statistics, j, classIndex);
    segments.tables << ClassSegmentTable(statistics, -1, classIndex);
    return { ReportSheet { QStringLiteral("成绩统计"), { ClassStatisticsTable(statistics, klass) } }, segments };
}

QList<ReportSheet> StatisticsSheets(const ExamStatistics& statistics, double width)
{
    ReportSheet bands { QStringLiteral("分数段"), {} };
    // The same width serves each subject and the total, so a subject with a smaller full mark
    // simply gets fewer bands.
    for (int j = 0; j < statistics.marks().subjects.size(); ++j)
        bands.tables << BandTable(statistics, j, width);
    bands.tables << BandTable(statistics, -1, width);
    return { ReportSheet { QStringLiteral("成绩统计"), { StatisticsTable(statistics) } }, bands };
}

ReportTable StudentTrendTable(const StudentTrend& trend)
{
    ReportTable t;
    t.title = QStringLiteral("%1（%2）%3 %4 成绩走势").arg(trend.name, trend.number, trend.grade, trend.klass);
    t.columns = { { QStringLiteral("考试"), Kind::Text },
                  { QStringLiteral("总分"), Kind::Figure },
                  { QStringLiteral("班级名次"), Kind::Text },
                  { QStringLiteral("年级名次"), Kind::Text } };
    // A place and the number it is out of share one cell, so these two columns are texts and not
    // numbers.
    for (const auto& p : trend.points)
        t.rows << QVariantList { p.exam, p.total, QStringLiteral("%1/%2").arg(p.classRank).arg(p.classSize),
                                 QStringLiteral("%1/%2").arg(p.gradeRank).arg(p.gradeSize) };
    return t;
}

ReportTable ClassTrendTable(const ClassTrend& trend)
{
    ReportTable t;
    // An empty subject stands for the total, as a negative index does in the tables above.
    const QString subject = trend.subject.isEmpty() ? ExamStatistics::TotalName() : trend.subject;
    t.title = QStringLiteral("%1 %2 %3 平均分走势").arg(trend.grade, trend.klass, subject);
    t.columns = { { QStringLiteral("考试"), Kind::Text },
                  { QStringLiteral("班级平均分"), Kind::Figure },
                  { QStringLiteral("年级平均分"), Kind::Figure },
                  { QStringLiteral("差"), Kind::Figure } };
    // The difference is taken before rounding for display, so it can be 0.01 off the two figures
    // beside it: 85.004 and 80.006 are shown as 85.00 and 80.01, their difference 4.998 as 5.00.
    for (const auto& p : trend.points)
        t.rows << QVariantList { p.exam, p.classAverage, p.gradeAverage, p.classAverage - p.gradeAverage };
    return t;
}

ReportTable SlipTable(const ScoreSlips& slips)
{
    ReportTable t;
    const SlipRequest& r = slips.request;
    // The space belongs to the class part, so that a title without a class has no double space.
    t.title = QStringLiteral("%1 %2%3 成绩单")
                  .arg(r.exam, r.grade, r.klass.isEmpty() ? QString() : QLatin1Char(' ') + r.klass);
    t.columns = { { QStringLiteral("姓名"), Kind::Text },
                  { QStringLiteral("学号"), Kind::Text },
                  { QStringLiteral("班级"), Kind::Text } };
    // The columns depend on the request, and the row loop below appends its cells in this same
    // order under the same conditions. Change both together, or cells end up under the wrong
    // headings.
    for (const QString& s : slips.subjects)
        t.columns << ReportColumn { s, Kind::Text };
    t.columns << ReportColumn { QStringLiteral("总分"), Kind::Text };
    // Changes of place go with the ranks: when levels are asked for, an exam to compare with adds
    // no columns.
    const bool compare = !r.levels && !r.compareExam.isEmpty();
    if (r.levels) {
        for (const QString& s : slips.subjects)
            t.columns << ReportColumn { s + QStringLiteral("等级"), Kind::Text };
        t.columns << ReportColumn { QStringLiteral("总分等级"), Kind::Text };
    } else {
        t.columns << ReportColumn { QStringLiteral("班级名次"), Kind::Text }
                  << ReportColumn { QStringLiteral("年级名次"), Kind::Text };
        if (compare)
            t.columns << ReportColumn { QStringLiteral("班级名次变化"), Kind::Text }
                      << ReportColumn { QStringLiteral("年级名次变化"), Kind::Text };
    }
    if (r.lostItems)
        t.columns << ReportColumn { QStringLiteral("失分题"), Kind::Text };
    // Marks and ranks as numbers, so that they sort as numbers; "—" stays a text.
    const auto cell = [](const QString& text) {
        bool ok = false;
        // The whole text must be a number to be converted: "85.5" becomes 85.5, while "—" and an
        // empty text stay as they are. The columns are of kind Text, so the number is shown as
        // "85.5" and not padded to "85.50".
        const double v = text.toDouble(&ok);
        return ok ? QVariant(v) : QVariant(text);
    };
    for (const ScoreSlip& s : slips.slips) {
        QVariantList row { s.name, s.number, s.klass };
        // Cells are appended without an index, so a slip needs one mark per subject, and one level
        // per subject where levels are shown; a shorter list would shift the cells after it to the
        // left.
        for (const QString& m : s.marks)
            row << cell(m);
        row << cell(s.total);
        if (r.levels) {
            for (const QString& l : s.levels)
                row << l;
            row << s.totalLevel;
        } else {
            row << cell(s.classRank) << cell(s.gradeRank);
            if (compare)
                row << s.classChange << s.gradeChange;
        }
        // All lost questions go into a single cell. A slip without any still adds an empty one,
        // which keeps the row as long as the headings.
        if (r.lostItems)
            row << s.lost.join(QStringLiteral("；"));
        t.rows << row;
    }
    return t;
}

} // namespace Reports
