// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/Database.h"
#include "core/reports/ExamStatistics.h"
#include "core/reports/ReportTables.h"
#include "core/reports/ScoreBands.h"
#include "tests/core/reports/ReportExpectations.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

#include <memory>

using Reports::ExamStatistics;

namespace {

// An empty figure is a failure here, so callers deal with groups nobody of which sat before they
// call it. The tolerance absorbs the different order of summing in the two computations.
void compareFigure(const std::optional<double>& actual, double expected, const char* what, const QString& row)
{
    if (!actual)
        QFAIL(qPrintable(QStringLiteral("%1 %2: empty, expected %3").arg(row, what).arg(expected)));
    if (std::abs(*actual - expected) > 1e-9)
        QFAIL(qPrintable(QStringLiteral("%1 %2: %3, expected %4").arg(row, what).arg(*actual).arg(expected)));
}

} // namespace

// Checks ExamStatistics on the report fixture: Load gathers a grade's marks in one exam into rows
// by class and subject, which are compared with the plain computation in Expect and with figures
// worked by hand. The band and statistics tables built from the same object are tested after that,
// so a wrong row would show there too.
class TestExamStatistics : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    // Runs before each test function and each data row, so the states inserted by
    // absentAreCountedApart() reach no other test.
    void init() { m_db = std::make_unique<TestDatabase>(ReportFixtureSql()); }
    void cleanup() { m_db.reset(); }

    void everyFigureOfEveryRow_data()
    {
        QTest::addColumn<QString>("exam");
        QTest::newRow("期中: a subject nobody sat, an absent student") << "期中";
        QTest::newRow("期末: a class without marks in a subject") << "期末";
    }
    // Each row against the plain computation from the fixture's rows: the classes in list
    // order, then 全年级; within each the subjects sat, then 总分.
    void everyFigureOfEveryRow()
    {
        QFETCH(QString, exam);
        const QString grade = QStringLiteral("初一");
        const ExamStatistics s = ExamStatistics::Load(CurrentDb(), grade, exam);
        const QStringList subjects = Expect::subjectsSat(exam, grade);
        const QStringList classes = ReportFixtureClasses();
        // The extra one on each side is 全年级 and 总分: for 期中, with three classes and two subjects, 4
        // * 3 = 12 rows. The count is checked first because the loops below read the rows by a
        // running index.
        QCOMPARE(s.rows().size(), (classes.size() + 1) * (subjects.size() + 1));

        int i = 0;
        // The empty string added at the end stands for the whole grade, and in the inner loop for
        // the total, which is how Expect::marks() reads it.
        for (const QString& klass : classes + QStringList { QString() }) {
            for (const QString& subject : subjects + QStringList { QString() }) {
                const ExamStatistics::Row& r = s.rows().at(i++);
                const QString name = (klass.isEmpty() ? QStringLiteral("全年级") : klass) + QLatin1Char(' ')
                    + (subject.isEmpty() ? QStringLiteral("总分") : subject);
                QCOMPARE(r.klass + QLatin1Char(' ') + r.subject, name);
                const QList<double> v = Expect::marks(exam, grade, klass, subject);
                QCOMPARE(r.figures.sat, int(v.size()));
                // The full mark of a total counts the subjects the grade sat, not those of the
                // class, so it is checked even for a class without marks.
                const double full = Expect::full(exam, grade, subject);
                QCOMPARE(r.lines.full, full);
                // Without marks there is nothing to average or rank; the figures must be empty,
                // and the plain computation would divide by zero.
                if (v.isEmpty()) {
                    QVERIFY(!r.figures.average && !r.figures.median && !r.figures.passRate);
                    QVERIFY(!r.aboveAverage && !r.place);
                    continue;
                }
                compareFigure(r.figures.average, Expect::mean(v), "average", name);
                compareFigure(r.figures.highest, *std::max_element(v.begin(), v.end()), "highest", name);
                compareFigure(r.figures.lowest, *std::min_element(v.begin(), v.end()), "lowest", name);
                compareFigure(r.figures.median, Expect::median(v), "median", name);
                compareFigure(r.figures.deviation, Expect::deviation(v), "deviation", name);
                // Pass and excellent include their line and low excludes it: out of 100, a 60
                // passes, an 85 is excellent and a 40 is not low.
                compareFigure(r.figures.passRate, Expect::rate(v, [&](double x) { return x >= full * 0.6; }), "pass",
                              name);
                compareFigure(r.figures.excellentRate, Expect::rate(v, [&](double x) { return x >= full * 0.85; }),
                              "excellent", name);
                compareFigure(r.figures.lowRate, Expect::rate(v, [&](double x) { return x < full * 0.4; }), "low",
                              name);

                // The grade's average is taken over its students, not over the class averages, so
                // large classes weigh more. 超均率 is the distance from it in percent, 0 for the
                // grade's own row.
                const double gradeAverage = Expect::mean(Expect::marks(exam, grade, {}, subject));
                compareFigure(r.aboveAverage, (Expect::mean(v) - gradeAverage) / gradeAverage * 100, "超均率", name);
                // The grade is not ranked among its classes.
                if (klass.isEmpty()) {
                    QVERIFY(!r.place);
                    continue;
                }
                // The place is one more than the number of classes with a higher average, so equal
                // classes share a place. Classes nobody of which sat are skipped and take up no
                // place.
                int higher = 0;
                for (const QString& other : classes) {
                    const QList<double> o = Expect::marks(exam, grade, other, subject);
                    higher += !o.isEmpty() && Expect::mean(o) > Expect::mean(v) ? 1 : 0;
                }
                QCOMPARE(r.place, std::optional<int>(higher + 1));
            }
        }
    }

    // A few figures written out, so that a fault shared with the plain computation still shows.
    void workedFigures()
    {
        const ExamStatistics mid = ExamStatistics::Load(CurrentDb(), QStringLiteral("初一"), QStringLiteral("期中"));
        // row() takes the position of the class and of the subject, with -1 for 全年级 and for 总分.
        const auto* yw = mid.row(0, 0); // 一班 语文: 85.5 85 60 39.5
        QCOMPARE(yw->figures.average, std::optional<double>(67.5));
        // The middle pair of 39.5, 60, 85, 85.5: (60 + 85) / 2.
        QCOMPARE(yw->figures.median, std::optional<double>(72.5));
        QCOMPARE(yw->figures.passRate, std::optional<double>(75)); // 60 passes
        QCOMPARE(yw->figures.excellentRate, std::optional<double>(50)); // 85 is excellent
        QCOMPARE(yw->figures.lowRate, std::optional<double>(25)); // 39.5 is low
        QCOMPARE(mid.row(2, 0)->figures.lowRate, std::optional<double>(0)); // 40 is not below 40
        QCOMPARE(mid.row(2, -1)->figures.sat, 1); // the one-student class
        QCOMPARE(mid.row(1, -1)->figures.sat, 2); // 周九 sat nothing
        QCOMPARE(mid.row(0, -1)->figures.sat, 4); // 王五 sat 语文 only, with a total of 60
        QCOMPARE(mid.row(-1, -1)->lines, MarkLines::Defaults(200)); // 语文 + 数学
        // The grade compared with itself gives 0, not an empty value.
        QCOMPARE(mid.row(-1, 0)->aboveAverage, std::optional<double>(0));
        QCOMPARE(mid.marks().subjects.size(), 2); // nobody sat 英语

        const ExamStatistics end = ExamStatistics::Load(CurrentDb(), QStringLiteral("初一"), QStringLiteral("期末"));
        // 语文: 三班 88, 一班 and 二班 75 each: one place shared, no third place.
        QCOMPARE(end.row(2, 0)->place, std::optional<int>(1));
        QCOMPARE(end.row(0, 0)->place, std::optional<int>(2));
        QCOMPARE(end.row(1, 0)->place, std::optional<int>(2));
        QCOMPARE(end.row(2, 1)->figures.sat, 0); // 三班 sat no 数学
        QVERIFY(!end.row(2, 1)->place);
    }

    // A class that did not sit the exam has no rows; the grade's row says nobody sat it.
    void gradeWithoutMarks()
    {
        const ExamStatistics s = ExamStatistics::Load(CurrentDb(), QStringLiteral("初二"), QStringLiteral("期末"));
        QCOMPARE(s.marks().subjects.size(), 0);
        QCOMPARE(s.marks().classes, QStringList());
        // With no subject sat and no class listed, only the grade's total row is left, so code
        // that reads the last row still finds one.
        QCOMPARE(s.rows().size(), 1); // 全年级 总分
        QCOMPARE(s.rows().at(0).figures.sat, 0);
        QVERIFY(!s.rows().at(0).aboveAverage);
        // An unknown grade gives the same single row and no error.
        const ExamStatistics none
            = ExamStatistics::Load(CurrentDb(), QStringLiteral("没有这个年级"), QStringLiteral("期中"));
        QCOMPARE(none.rows().size(), 1);
    }

    // 缺考 is counted apart (缺考人数, by subject and for the total, any subject); neither 缺考 nor
    // 免考 changes another figure; a class of only the absent is listed.
    void absentAreCountedApart()
    {
        // Loaded before the states go in, to have something to compare the other figures with.
        const ExamStatistics before = ExamStatistics::Load(CurrentDb(), QStringLiteral("初一"), QStringLiteral("期中"));
        // Student 3 (一班) misses 数学; student 7 (二班) is absent from 语文 and exempt from 数学. Neither
        // has a mark in the subject concerned.
        CurrentDb().execute(QStringLiteral("INSERT INTO tblMarkState (StudentID, SubjectID, ExamID, State) VALUES "
                                           "(3, 2, 1, '缺考'), (7, 1, 1, '缺考'), (7, 2, 1, '免考')"));
        const ExamStatistics s = ExamStatistics::Load(CurrentDb(), QStringLiteral("初一"), QStringLiteral("期中"));
        QCOMPARE(s.rows().size(), before.rows().size());
        const auto absent = [&](int klass, int subject) { return s.row(klass, subject)->absent; };
        // Three figures for 一班, 二班 and the grade: 语文, 数学, 总分. The exemption leaves 数学 of 二班 at 0,
        // and the grade's total is 2, one for each absent student.
        QCOMPARE(QList<int>({ absent(0, 0), absent(0, 1), absent(0, -1), absent(1, 0), absent(1, 1), absent(1, -1),
                              absent(-1, 0), absent(-1, 1), absent(-1, -1) }),
                 QList<int>({ 0, 1, 1, 1, 0, 1, 1, 1, 2 }));
        for (int i = 0; i < s.rows().size(); ++i) {
            QCOMPARE(s.rows()[i].marks, before.rows()[i].marks);
            QCOMPARE(s.rows()[i].place, before.rows()[i].place);
        }
        // The same grade and exam as in gradeWithoutMarks(), where no class was listed; this one
        // 缺考 is enough to bring 一班 in.
        CurrentDb().execute(QStringLiteral("INSERT INTO tblMarkState (StudentID, SubjectID, ExamID, State) VALUES "
                                           "(9, 1, 2, '缺考')"));
        const ExamStatistics other = ExamStatistics::Load(CurrentDb(), QStringLiteral("初二"), QStringLiteral("期末"));
        QCOMPARE(other.marks().classes, QStringList { QStringLiteral("一班") });
        QCOMPARE(other.row(0, -1)->absent, 1);
        QCOMPARE(other.row(0, -1)->figures.sat, 0);
    }

    void bands_data()
    {
        QTest::addColumn<QList<double>>("marks");
        QTest::addColumn<double>("full");
        QTest::addColumn<double>("width");
        QTest::addColumn<QStringList>("bands"); // band text = count, highest first, non-empty ones
        // Counts the empty bands as well, unlike the column before it.
        QTest::addColumn<int>("count");
        // Bands include their lower border and not the upper one, except the top band, which is
        // closed so that a 100 has a place.
        QTest::newRow("the full mark in the top band") << QList<double> { 100, 90, 89.5, 0 } << 100.0 << 10.0
                                                       << QStringList { "[90,100]=2", "[80,90)=1", "[0,10)=1" } << 10;
        // 150 / 20 is 7.5, so there are 8 bands, and the top one is only 10 wide because the
        // borders are counted from 0.
        QTest::newRow("150 in bands of 20")
            << QList<double> { 150, 140, 139.9 } << 150.0 << 20.0 << QStringList { "[140,150]=2", "[120,140)=1" } << 8;
        QTest::newRow("a width that does not divide the full mark")
            << QList<double> { 90, 89.999 } << 100.0 << 30.0 << QStringList { "[90,100]=1", "[60,90)=1" } << 4;
        // 105 adds an eleventh band that starts at the full mark, so the 100 moves up into it and
        // [90,100) is left empty.
        QTest::newRow("a mark above the full mark widens the top")
            << QList<double> { 105, 100 } << 100.0 << 10.0 << QStringList { "[100,105]=2" } << 11;
        // The sum is 90 on paper but need not be exactly that in binary; it must still land in the
        // band that starts at 90.
        QTest::newRow("sums with binary noise")
            << QList<double> { 85.3 + 12.7 - 8 } << 100.0 << 10.0 << QStringList { "[90,100]=1" } << 10;
        // The bands depend on the full mark and the width, so they exist without marks, with
        // counts of 0.
        QTest::newRow("no marks") << QList<double> {} << 100.0 << 25.0 << QStringList {} << 4;
    }
    void bands()
    {
        QFETCH(QList<double>, marks);
        QFETCH(double, full);
        QFETCH(double, width);
        QFETCH(QStringList, bands);
        QFETCH(int, count);
        const QList<Reports::ScoreBand> got = Reports::CountBands(marks, full, width);
        QCOMPARE(got.size(), count);
        QStringList shown;
        int total = 0;
        for (const auto& b : got) {
            total += b.count;
            const QString text = Reports::BandText(b) + QLatin1Char('=') + QString::number(b.count);
            // Empty bands are passed over, unless a row names one with a count of 0.
            if (b.count > 0 || bands.contains(text))
                shown << text;
        }
        QCOMPARE(shown, bands);
        // A mark that fell between two bands or into two of them would show in this sum.
        QCOMPARE(total, int(marks.size()));
        // The bands run from the highest down, and the last has to reach 0.
        QCOMPARE(got.last().from, 0.0);
    }

    // The band table of the window's second page, against the plain count per class.
    void bandTableCountsEveryClass()
    {
        const ExamStatistics s = ExamStatistics::Load(CurrentDb(), QStringLiteral("初一"), QStringLiteral("期中"));
        // Subject 0 is 语文, in bands 20 marks wide.
        const Reports::ReportTable t = Reports::BandTable(s, 0, 20);
        // The band's label, three classes and the grade.
        QCOMPARE(t.columns.size(), 1 + 3 + 1);
        QCOMPARE(t.rows.size(), 5); // [80,100] ... [0,20)
        const QStringList classes = ReportFixtureClasses() + QStringList { QString() };
        for (int c = 0; c < classes.size(); ++c) {
            const QList<double> v
                = Expect::marks(QStringLiteral("期中"), QStringLiteral("初一"), classes[c], QStringLiteral("语文"));
            for (int b = 0; b < 5; ++b) {
                // The rows start with the highest band, while dividing by the width numbers them
                // from the lowest: row 0 is band 4.
                const int band = 4 - b;
                // A full 100 gives 100 / 20 = 5, one past the last band, so it is held at 4, the
                // closed [80,100].
                const int expected = int(
                    std::count_if(v.begin(), v.end(), [&](double x) { return std::min(int(x / 20), 4) == band; }));
                QCOMPARE(t.rows[b][c + 1].toInt(), expected);
            }
        }
        QCOMPARE(t.rows[0][0].toString(), QStringLiteral("[80,100]"));
    }

    void statisticsTableAsTheToolPrintsIt()
    {
        const ExamStatistics s = ExamStatistics::Load(CurrentDb(), QStringLiteral("初一"), QStringLiteral("期中"));
        const Reports::ReportTable t = Reports::StatisticsTable(s);
        QStringList headings;
        for (const auto& c : t.columns)
            headings << c.heading;
        QCOMPARE(
            headings.join(QLatin1Char(' ')),
            QStringLiteral(
                "班级 科目 参考人数 缺考人数 平均分 最高分 最低分 中位数 标准差 及格率 优秀率 低分率 超均率 名次"));
        QStringList first;
        // The last argument, false, leaves the percent sign off; the check at the end shows the
        // same cell with it.
        for (int c = 0; c < t.columns.size(); ++c)
            first << t.cellText(0, c, false);
        // The deviation divides by n: around 67.5 the squares add up to 1470.5, and the root of
        // 1470.5 / 4 is 19.17. With n - 1 it would be 22.14.
        QCOMPARE(first.join(QLatin1Char('|')),
                 QStringLiteral("一班|语文|4|0|67.50|85.50|39.50|72.50|19.17|75.00|50.00|25.00|-4.06|2"));
        QCOMPARE(t.cellText(0, 9), QStringLiteral("75.00%"));
    }
};

QTEST_GUILESS_MAIN(TestExamStatistics)
#include "tst_examstatistics.moc"
