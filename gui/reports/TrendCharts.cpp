// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/reports/TrendCharts.h"

#include "core/reports/ExamStatistics.h"
#include "printing/ReportFont.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace TrendCharts {

namespace {

// The chart has no parent, so it belongs to the caller until a view takes it over. Without
// animation its lines are complete at once, also for a picture or a print taken straight away.
QChart* newChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setTitleFont(ReportFont(12, true));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

// A long exam name on two lines, so that the axis shows it whole: after "学期" where it has
// one ("2024学年上学期" / "期中考试"), else in the middle.
QString twoLines(const QString& exam)
{
    if (exam.size() <= 6)
        return exam;
    qsizetype at = exam.indexOf(QStringLiteral("学期"));
    // In "2024学年上学期期中考试" the term is found at 7, so the name breaks at 9. A name that starts or
    // ends with "学期", or lacks it, breaks at half its length: "高一第一次月考" has 7 characters and
    // breaks after 3.
    at = at > 0 && at + 2 < exam.size() ? at + 2 : exam.size() / 2;
    // The chart draws its labels as rich text, so a tag makes the line break.
    return exam.left(at) + QStringLiteral("<br>") + exam.mid(at);
}

// Category i is centred on the value i, which is where line() puts its i-th point. The names have
// to differ: the axis drops a category it already has, and later points would then stand above the
// wrong exam.
QBarCategoryAxis* examAxis(QChart* chart, const QStringList& exams)
{
    auto* axis = new QBarCategoryAxis(chart);
    for (const QString& e : exams)
        axis->append(twoLines(e));
    chart->addAxis(axis, Qt::AlignBottom);
    return axis;
}

QLineSeries* line(QChart* chart, const QString& name, const QList<double>& values)
{
    auto* series = new QLineSeries(chart);
    series->setName(name);
    series->setPointsVisible(true);
    for (qsizetype i = 0; i < values.size(); ++i)
        series->append(double(i), values[i]);
    // The chart takes over the series here. This has to come before attach(), which links only a
    // series and an axis of the same chart.
    chart->addSeries(series);
    return series;
}

// An axis from a little below the lowest value to a little above the highest.
QValueAxis* valueAxis(QChart* chart, const QString& title, double low, double high, Qt::Alignment side)
{
    auto* axis = new QValueAxis(chart);
    axis->setTitleText(title);
    // Values from 480 to 520 get a margin of 4 and the range 476 to 524. Equal values, or a single
    // one, get a margin of 1, so the range is never empty. The lower end does not go below 0.
    const double margin = std::max((high - low) * 0.1, 1.0);
    axis->setRange(std::max(0.0, std::floor(low - margin)), std::ceil(high + margin));
    // Widens the range set above to round tick values, so it has to come after it.
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(axis, side);
    return axis;
}

void attach(QLineSeries* series, QAbstractAxis* x, QAbstractAxis* y)
{
    series->attachAxis(x);
    series->attachAxis(y);
}

} // namespace

QChart* StudentChart(const Reports::StudentTrend& trend)
{
    // A student without marks has an empty chart that says so.
    QChart* chart = newChart(
        QStringLiteral("%1（%2）成绩走势%3")
            .arg(trend.name, trend.number, trend.points.isEmpty() ? QStringLiteral("（还没有成绩）") : QString()));
    // The four lists run in step: the same index is the same exam in each.
    QStringList exams;
    QList<double> totals;
    QList<double> classRanks;
    QList<double> gradeRanks;
    int largest = 1;
    for (const auto& p : trend.points) {
        exams << p.exam;
        totals << p.total;
        classRanks << p.classRank;
        gradeRanks << p.gradeRank;
        largest = std::max(largest, p.gradeSize);
    }
    QBarCategoryAxis* x = examAxis(chart, exams);
    // Without points there is no minimum to dereference, so the axis takes 0 to 100.
    const auto [low, high] = totals.isEmpty()
        ? std::pair(0.0, 100.0)
        : std::pair(*std::min_element(totals.begin(), totals.end()), *std::max_element(totals.begin(), totals.end()));
    QValueAxis* score = valueAxis(chart, Reports::ExamStatistics::TotalName(), low, high, Qt::AlignLeft);
    attach(line(chart, QStringLiteral("总分"), totals), x, score);

    auto* rank = new QValueAxis(chart);
    rank->setTitleText(QStringLiteral("名次"));
    rank->setReverse(true);
    // Whole ranks only, from 1, in at most five steps: a grade of one student still gets an
    // axis of 1 and 2 rather than a row of equal labels.
    const int top = std::max(largest, 2);
    rank->setRange(1, top);
    rank->setTickType(QValueAxis::TicksDynamic);
    rank->setTickAnchor(1);
    // Ticks count from the anchor 1. With 45 students the step is ceil(44 / 4) = 11 and the labels
    // are 1, 12, 23, 34 and 45; with one student, top is 2 and the step 1.
    rank->setTickInterval(std::max(1, int(std::ceil((top - 1) / 4.0))));
    rank->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(rank, Qt::AlignRight);
    attach(line(chart, QStringLiteral("班级名次"), classRanks), x, rank);
    attach(line(chart, QStringLiteral("年级名次"), gradeRanks), x, rank);
    return chart;
}

QChart* ClassChart(const Reports::ClassTrend& trend)
{
    // An empty subject in the trend stands for the total.
    const QString subject = trend.subject.isEmpty() ? Reports::ExamStatistics::TotalName() : trend.subject;
    QChart* chart = newChart(QStringLiteral("%1 %2 %3 平均分走势").arg(trend.grade, trend.klass, subject));
    QStringList exams;
    QList<double> own;
    QList<double> grade;
    for (const auto& p : trend.points) {
        exams << p.exam;
        own << p.classAverage;
        grade << p.gradeAverage;
    }
    QBarCategoryAxis* x = examAxis(chart, exams);
    // Both lines share one axis, so its range has to cover the values of both.
    QList<double> all = own + grade;
    const auto [low, high] = all.isEmpty()
        ? std::pair(0.0, 100.0)
        : std::pair(*std::min_element(all.begin(), all.end()), *std::max_element(all.begin(), all.end()));
    QValueAxis* y = valueAxis(chart, QStringLiteral("平均分"), low, high, Qt::AlignLeft);
    attach(line(chart, trend.klass + QStringLiteral("平均分"), own), x, y);
    attach(line(chart, QStringLiteral("年级平均分"), grade), x, y);
    return chart;
}

} // namespace TrendCharts
