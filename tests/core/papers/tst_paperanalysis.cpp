// SPDX-License-Identifier: GPL-3.0-or-later
// The measures of a paper's analysis against a computation of their definitions written out
// here, on the fixture's school: ties at the borders of the extreme groups, a question everyone
// got full marks on, one everyone scored 0 on, absent students, a one-student class, an objective
// question with several correct options.
#include "core/data/Database.h"
#include "core/papers/PaperAnalysis.h"
#include "core/reports/PaperTables.h"
#include "core/reports/ScoreSlips.h"
#include "tests/support/PaperFixture.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using namespace Papers;

namespace {

// The plain computation of the definitions, for the students of `klass` (empty: all of 初一).
struct Expected
{
    // Holds the students with marks, in fixture order; absent ones have an empty mark list and
    // stay out. Its size is the divisor of the means, variances and shares below.
    QList<PaperFixtureStudent> sat;

    explicit Expected(const QString& klass)
    {
        for (const PaperFixtureStudent& s : PaperFixtureStudents()) {
            if (!s.marks.isEmpty() && (klass.isEmpty() || s.klass == klass))
                sat << s;
        }
    }
    static double total(const PaperFixtureStudent& s)
    {
        double t = 0;
        for (double m : s.marks)
            t += m;
        return t;
    }
    // The question's marks (-1: the totals), in fixture order.
    QList<double> values(int item) const
    {
        // The list runs parallel to `sat`, so position i is the same student whichever question is
        // asked for. correlation() pairs two such lists and discrimination() indexes one by a
        // position in `sat`.
        QList<double> v;
        for (const PaperFixtureStudent& s : sat)
            v << (item < 0 ? total(s) : s.marks[item]);
        return v;
    }
    // Needs at least one value, since an empty list would give 0 / 0. The tests therefore build an
    // Expected only for a group somebody of which sat.
    static double mean(const QList<double>& v)
    {
        double sum = 0;
        for (double x : v)
            sum += x;
        return sum / v.size();
    }
    // The population variance: it divides by n, not n - 1. One student thus gets 0 instead of a
    // division by zero.
    static double variance(const QList<double>& v)
    {
        const double m = mean(v);
        double sum = 0;
        for (double x : v)
            sum += (x - m) * (x - m);
        return sum / v.size();
    }
    // Pearson's r between a question's marks and the paper totals, the question's own marks being
    // left in the totals. It is empty where either side has no spread, because the division by sx
    // * sy would have no meaning.
    std::optional<double> correlation(int item) const
    {
        const QList<double> x = values(item);
        const QList<double> y = values(-1);
        const double sx = std::sqrt(variance(x));
        const double sy = std::sqrt(variance(y));
        // A bound instead of a test for 0, as rounding can leave a tiny spread in a column of
        // equal marks.
        if (sx < 1e-12 || sy < 1e-12)
            return std::nullopt;
        const double mx = mean(x);
        const double my = mean(y);
        double c = 0;
        for (int i = 0; i < x.size(); ++i)
            c += (x[i] - mx) * (y[i] - my);
        // The covariance is divided by n like the variances; mixing n and n - 1 would put r off by
        // a constant factor.
        return c / x.size() / (sx * sy);
    }
    // D from the groups: the students as (−total, 学号) pairs sorted, the first and last n.
    double discrimination(int item, double full) const
    {
        // The total is negated so that an ascending sort puts the highest first while equal totals
        // still go by ascending 学号. The int keeps the position in `sat`, which the sort would
        // otherwise lose.
        QList<std::pair<std::pair<double, QString>, int>> order;
        for (int i = 0; i < sat.size(); ++i)
            order.append({ { -total(sat[i]), sat[i].number }, i });
        std::sort(order.begin(), order.end());
        // 27% of the students, rounded half up and never below one. For 9: 2.43 + 0.5 = 2.93, so
        // 2; for 4: 1.58, so 1; for 1: 0.77 gives 0, raised to 1.
        const int n = std::max(1, int(std::floor(0.27 * sat.size() + 0.5)));
        const QList<double> v = values(item);
        double high = 0;
        double low = 0;
        // The high group is read from the front and the low group from the back. With one student
        // both are the same person, so D is 0 and not empty.
        for (int i = 0; i < n; ++i) {
            high += v[order[i].second];
            low += v[order[order.size() - 1 - i].second];
        }
        return (high / n - low / n) / full;
    }
    double share(int item, double equalTo) const
    {
        // Compared exactly, which works because the marks and totals concerned are whole or half
        // marks, such as 13.5, and binary doubles hold those without rounding.
        int count = 0;
        for (double x : values(item))
            count += x == equalTo ? 1 : 0;
        return double(count) / sat.size();
    }
};

// Two empty values agree and an empty one never equals a number. QFAIL returns from this helper
// only, so a caller goes on to its next figure after a mismatch.
void same(const std::optional<double>& actual, const std::optional<double>& expected, const QString& what)
{
    // Presence is settled first, so that the numeric test below dereferences `expected` only when
    // both hold a value.
    if (actual.has_value() != expected.has_value())
        QFAIL(qPrintable(QStringLiteral("%1: %2, expected %3")
                             .arg(what, actual ? QString::number(*actual) : QStringLiteral("—"),
                                  expected ? QString::number(*expected) : QStringLiteral("—"))));
    if (actual && std::abs(*actual - *expected) > 1e-9)
        QFAIL(qPrintable(QStringLiteral("%1: %2, expected %3").arg(what).arg(*actual).arg(*expected)));
}

} // namespace

// Checks PaperAnalysis from the database upwards: PaperMarks::Load reads one paper for a grade,
// Compute turns it into figures, and these are held against Expected or against numbers worked out
// by hand. The later tests follow the figures into the score slips and the item table.
class TestPaperAnalysis : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    // QTest calls this before each test function and again for each data row, so rows deleted by
    // one test are back for the next.
    void init() { m_db = std::make_unique<TestDatabase>(PaperFixtureSql()); }
    // Drops the database before init() builds the next; assigning over it there would have two
    // alive at once.
    void cleanup() { m_db.reset(); }

    void everyFigureAgainstItsDefinition_data()
    {
        QTest::addColumn<QString>("klass");
        // An empty class means the whole grade, to Expected and to Compute alike.
        QTest::newRow("the grade: ties at both borders, two absent") << QString();
        QTest::newRow("一班: one absent, groups of one") << QStringLiteral("一班");
        QTest::newRow("三班: one student") << QStringLiteral("三班");
    }
    void everyFigureAgainstItsDefinition()
    {
        QFETCH(QString, klass);
        // The marks are loaded for the whole grade in each row; the class is picked only in
        // Compute.
        const PaperMarks marks
            = PaperMarks::Load(CurrentDb(), QStringLiteral("期中"), QStringLiteral("数学"), QStringLiteral("初一"));
        QVERIFY(marks.hasPaper);
        QCOMPARE(marks.students.size(), 9); // the absent and 初二's are not there
        const PaperAnalysis a = PaperAnalysis::Compute(marks, klass);
        const Expected e(klass);
        const QList<double> full = PaperFixtureFull();
        // The five full marks together: 1 + 3 + 4 + 5 + 10.
        const double paperFull = 23;
        QCOMPARE(a.items().size(), full.size());
        // -1 stands for the whole paper, the same convention as Expected::values(), so totals and
        // questions go through the same checks.
        for (int j = -1; j < full.size(); ++j) {
            const Figures& f = j < 0 ? a.total() : a.items()[j];
            const double fullMark = j < 0 ? paperFull : full[j];
            const QString what = j < 0 ? QStringLiteral("全卷") : QStringLiteral("题 %1").arg(j + 1);
            const QList<double> v = e.values(j);
            QCOMPARE(f.sat, e.sat.size());
            same(f.mean, Expected::mean(v), what + QStringLiteral(" 平均分"));
            same(f.rate, Expected::mean(v) / fullMark, what + QStringLiteral(" 得分率"));
            same(f.deviation, std::sqrt(Expected::variance(v)), what + QStringLiteral(" 标准差"));
            same(f.fullRate, e.share(j, fullMark), what + QStringLiteral(" 满分率"));
            same(f.zeroRate, e.share(j, 0), what + QStringLiteral(" 零分率"));
            same(f.discrimination, e.discrimination(j, fullMark), what + QStringLiteral(" 区分度"));
            // The total has no r of its own: against itself it would say nothing, and the field
            // must stay empty.
            same(f.correlation, j < 0 ? std::nullopt : e.correlation(j), what + QStringLiteral(" 相关系数"));
        }
        // The question everyone got full marks on and the one everyone scored 0 on have no r.
        QVERIFY(!a.items()[2].correlation);
        QVERIFY(!a.items()[3].correlation);
        // Question 4 lacks an r but keeps its other figures; all who sat scored 0, a share of 1.
        QCOMPARE(*a.items()[3].zeroRate, 1.0);

        std::optional<double> alpha;
        // One student leaves the totals without variance, the divisor below, so α is expected to
        // be empty there.
        if (e.sat.size() > 1) {
            double items = 0;
            for (int j = 0; j < full.size(); ++j)
                items += Expected::variance(e.values(j));
            // Cronbach's α, k / (k - 1) * (1 - sum of the question variances / variance of the
            // totals), with k = 5 questions.
            alpha = 5.0 / 4.0 * (1 - items / Expected::variance(e.values(-1)));
        }
        same(a.alpha(), alpha, QStringLiteral("信度α"));
    }

    // The groups of the grade are {1001, 1002} and {2003, 1004}: 1002 and 3001 tie at 13.5 and
    // 1003 and 2003 at 8, each tie broken by 学号. Written out, so that a change of the rule shows.
    void extremeGroupsBreakTiesByStudentNumber()
    {
        const PaperMarks marks
            = PaperMarks::Load(CurrentDb(), QStringLiteral("期中"), QStringLiteral("数学"), QStringLiteral("初一"));
        const PaperAnalysis a = PaperAnalysis::Compute(marks);
        QCOMPARE(PaperAnalysis::GroupSize(9), 2);
        // Question 5: high (9 + 8) / 2, low (4 + 2) / 2, out of 10.
        QCOMPARE(*a.items()[4].discrimination, (8.5 - 3.0) / 10);
        // Question 1: high 1001 (1) and 1002 (0), low 2003 (0) and 1004 (0).
        QCOMPARE(*a.items()[0].discrimination, 0.5);
    }

    void groupSizeRoundsHalfUp_data()
    {
        QTest::addColumn<int>("students");
        QTest::addColumn<int>("size");
        // 0.27 rounds to 0; the minimum of one applies.
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("2: 0.54") << 2 << 1;
        QTest::newRow("50: 13.5") << 50 << 14;
        // The row that tells half up from half to even, which would give 40; 13.5 goes to 14 under
        // both rules.
        QTest::newRow("150: 40.5") << 150 << 41;
        QTest::newRow("540: 145.8") << 540 << 146;
    }
    void groupSizeRoundsHalfUp()
    {
        QFETCH(int, students);
        QFETCH(int, size);
        QCOMPARE(PaperAnalysis::GroupSize(students), size);
    }

    void readingBandsAreHalfOpen_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("difficulty");
        QTest::addColumn<QString>("discrimination");
        // A border value belongs to the band above it, except 0.7, which is still 中. Difficulty
        // changes at 0.4 and 0.7, discrimination at 0.2, 0.3 and 0.4.
        QTest::newRow("0.19") << 0.19 << "难"
                              << "差";
        QTest::newRow("0.2") << 0.2 << "难"
                             << "尚可";
        QTest::newRow("0.3") << 0.3 << "难"
                             << "良";
        QTest::newRow("0.4") << 0.4 << "中"
                             << "优";
        // 0.1 * 7 comes out a hair above 0.7 in binary, so a bare comparison would call it 易. The
        // next row keeps the tolerance for this below 0.0001.
        QTest::newRow("0.7 by a sum") << 0.1 * 7 << "中"
                                      << "优";
        QTest::newRow("0.7001") << 0.7001 << "易"
                                << "优";
    }
    void readingBandsAreHalfOpen()
    {
        QFETCH(double, value);
        QFETCH(QString, difficulty);
        QFETCH(QString, discrimination);
        QCOMPARE(PaperAnalysis::DifficultyBand(value), difficulty);
        QCOMPARE(PaperAnalysis::DiscriminationBand(value), discrimination);
    }

    // Classes against the grade, knowledge points, the options chosen and what a student lost.
    void classesPointsOptionsAndLostQuestions()
    {
        const PaperMarks marks
            = PaperMarks::Load(CurrentDb(), QStringLiteral("期中"), QStringLiteral("数学"), QStringLiteral("初一"));
        const PaperAnalysis grade = PaperAnalysis::Compute(marks);
        QCOMPARE(marks.classes, QStringList({ "一班", "二班", "三班" }));
        // Three classes and, last, the whole grade at index 3.
        QCOMPARE(grade.classes().size(), 4);
        const ClassRates& one = grade.classes()[0];
        // `rates` holds shares of the full mark, not marks: 6 marks over 4 students and a full
        // mark of 3 make 0.5.
        QCOMPARE(one.sat, 4);
        same(one.rates[1], (3 + 1.5 + 0 + 1.5) / 4.0 / 3, QStringLiteral("一班 题 2"));
        same(grade.classes()[3].total, (17 + 13.5 + 8 + 7.5 + 12 + 11 + 8 + 10 + 13.5) / 9.0 / 23,
             QStringLiteral("全年级"));

        // 函数 is questions 1 and 2 (4 marks): in 二班 (1 + 3) + (1 + 1.5) + 0 + (1 + 3) of 4 × 4.
        QCOMPARE(grade.pointColumns(), QStringList({ "一班", "二班", "三班", "全年级" }));
        QCOMPARE(grade.points().size(), 3);
        QCOMPARE(grade.points()[0].point, QStringLiteral("函数"));
        QCOMPARE(grade.points()[0].numbers, QStringList({ "1", "2" }));
        same(grade.points()[0].rates[1], 10.5 / 16, QStringLiteral("二班 函数"));
        // With a class chosen, the columns shrink to that class and the grade it is compared with.
        const PaperAnalysis three = PaperAnalysis::Compute(marks, QStringLiteral("三班"));
        QCOMPARE(three.pointColumns(), QStringList({ "三班", "全年级" }));

        // Question 2 (ACD): A in 1001, 1002, 1003, 2001; C in 1001, 1002, 2001, 2002; D in 1001,
        // 1004, 2001, 2002; 2005 and 3001 without letters.
        QCOMPARE(grade.options().size(), 2);
        const OptionShares& o = grade.options()[1];
        // `item` is the zero-based index of the question, so 1 is question 2.
        QCOMPARE(o.item, 1);
        // In the order A, B, C, D, out of all nine who sat. A student who chose several letters
        // counts under each, so the shares add up to 14 / 9, not 1.
        QCOMPARE(o.shares, QList<double>({ 4 / 9.0, 2 / 9.0, 4 / 9.0, 4 / 9.0 }));
        QCOMPARE(o.unanswered, 2 / 9.0);

        // 1002 lost questions 1, 2, 4 (everyone did) and 5.
        int student = -1;
        // lostItems() takes the position in marks.students, not the 学号, hence the search.
        for (int i = 0; i < marks.students.size(); ++i)
            student = marks.students[i].number == QLatin1String("1002") ? i : student;
        // Question 3 is missing from the list because 1002 has its full mark; a question counts as
        // lost when the mark is below the full one.
        const QList<LostItem> lost = grade.lostItems(student);
        QCOMPARE(lost.size(), 4);
        QCOMPARE(lost[0].item, 0);
        // These are mean marks and not rates; on question 1 the two agree only because its full
        // mark is 1.
        same(lost[0].classMean, 2 / 4.0, QStringLiteral("一班 题 1"));
        same(lost[0].gradeMean, 6 / 9.0, QStringLiteral("全年级 题 1"));
        QCOMPARE(lost[3].item, 4);
        QCOMPARE(lost[3].mark, 8.0);
    }

    // 失分题 on the score slips: each lost question with the class's and the grade's average.
    void slipsListTheQuestionsLost()
    {
        Reports::SlipRequest request;
        request.grade = QStringLiteral("初一");
        request.exam = QStringLiteral("期中");
        request.klass = QStringLiteral("一班");
        request.lostItems = true;
        const Reports::ScoreSlips slips = Reports::ScoreSlips::Load(CurrentDb(), request);
        QCOMPARE(slips.slips.size(), 4);
        QCOMPARE(slips.slips[1].number, QStringLiteral("1002"));
        // Per question: number, mark/full mark, then in brackets the class's and the grade's mean
        // to one decimal. For question 1 that is 2 / 4 = 0.5 and 6 / 9 = 0.7.
        QCOMPARE(slips.slips[1].lost,
                 QStringList {
                     QStringLiteral("数学：1 0/1（0.5/0.7）、2 1.5/3（1.5/1.8）、4 0/5（0/0）、5 8/10（5.5/4.7）") });
        request.lostItems = false;
        QVERIFY(Reports::ScoreSlips::Load(CurrentDb(), request).slips[1].lost.isEmpty());
    }

    // A class nobody of which sat, and an exam without a paper: nothing to compute, no crash.
    void noStudentsAndNoPaper()
    {
        // Student 11 is the only one of 三班 who sat, so the class is left without marks while the
        // rest of the grade keeps its own.
        m_db->exec(QStringLiteral("DELETE FROM tblItemMark WHERE StudentID = 11"));
        const PaperMarks marks
            = PaperMarks::Load(CurrentDb(), QStringLiteral("期中"), QStringLiteral("数学"), QStringLiteral("初一"));
        const PaperAnalysis a = PaperAnalysis::Compute(marks, QStringLiteral("三班"));
        QCOMPARE(a.total().sat, 0);
        // With nobody to divide by, the figures must be empty, not 0 or NaN; the table below shows
        // such a figure as a dash.
        QVERIFY(!a.total().mean && !a.items()[0].discrimination && !a.alpha());
        const Reports::ReportTable t = Reports::ItemTable(a);
        QCOMPARE(t.cellText(0, 3), QStringLiteral("—"));
        // A missing paper is reported through `hasPaper`, which callers have to look at before
        // using the marks.
        QVERIFY(!PaperMarks::Load(CurrentDb(), QStringLiteral("期末"), QStringLiteral("数学"), QStringLiteral("初一"))
                     .hasPaper);
    }
};

// Runs the tests under a QCoreApplication, without a window system. The .moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPaperAnalysis)
#include "tst_paperanalysis.moc"
