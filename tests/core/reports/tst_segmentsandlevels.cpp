// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/Database.h"
#include "core/reports/GradeExamMarks.h"
#include "core/reports/GradeLevels.h"
#include "core/reports/ScoreSegments.h"
#include "tests/core/reports/ReportExpectations.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

#include <memory>

using Reports::GradeLevels;
using Reports::LevelShares;

// Checks the counting of marks per whole score and the levels A to E. Most tests feed literal
// lists to the code and compare with results worked out by hand; segmentsOfTheFixture alone reads
// the database, though init() builds a fresh one before every test and every data row.
class TestSegmentsAndLevels : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    void init() { m_db = std::make_unique<TestDatabase>(ReportFixtureSql()); }
    void cleanup() { m_db.reset(); }

    void segments_data()
    {
        QTest::addColumn<QList<double>>("marks");
        QTest::addColumn<QStringList>("lines"); // score:count:cumulative, highest first
        // 97.5 and 97 both fall under 97, nobody has 96, and two have 95, so the cumulative count
        // runs 2, 2, 4. The lines stop at the lowest score reached, not at 0.
        QTest::newRow("a fraction counts under its whole score, empty scores included")
            << QList<double> { 95, 97.5, 97, 95 } << QStringList { "97:2:2", "96:0:2", "95:2:4" };
        QTest::newRow("a total with binary noise") << QList<double> { 85.3 + 12.7 } << QStringList { "98:1:1" };
        QTest::newRow("zero") << QList<double> { 0.5, 0 } << QStringList { "0:2:2" };
        QTest::newRow("no marks") << QList<double> {} << QStringList {};
    }
    void segments()
    {
        QFETCH(QList<double>, marks);
        QFETCH(QStringList, lines);
        QStringList got;
        for (const auto& s : Reports::CountSegments(marks))
            got << QStringLiteral("%1:%2:%3").arg(s.score).arg(s.count).arg(s.cumulative);
        QCOMPARE(got, lines);
    }

    // The grade's totals and one subject of the fixture, against a plain count per score.
    void segmentsOfTheFixture_data()
    {
        QTest::addColumn<QString>("subject");
        // An empty subject stands for the total, both in subjectIndex() and in Expect::marks().
        QTest::newRow("总分") << QString();
        QTest::newRow("语文") << "语文";
    }
    void segmentsOfTheFixture()
    {
        QFETCH(QString, subject);
        const auto m = Reports::GradeExamMarks::Load(CurrentDb(), QStringLiteral("初一"), QStringLiteral("期中"));
        const QList<double> v = Expect::marks(QStringLiteral("期中"), QStringLiteral("初一"), {}, subject);
        const auto segments = Reports::CountSegments(m.marksOf(m.subjectIndex(subject)));
        // Dereferencing max_element and min_element needs at least one mark in the fixture for the
        // chosen subject.
        const int high = int(std::floor(*std::max_element(v.begin(), v.end())));
        const int low = int(std::floor(*std::min_element(v.begin(), v.end())));
        // One segment for each whole score from high to low, both ends included: 97 down to 95
        // would be 3.
        QCOMPARE(segments.size(), high - low + 1);
        for (const auto& s : segments) {
            int count = 0;
            int atLeast = 0;
            for (double x : v) {
                count += int(std::floor(x)) == s.score;
                // Comparing the unrounded mark is enough: as the segment's score is whole, x
                // reaches it exactly when floor(x) does. 97.5 counts for 97 but not for 98.
                atLeast += x >= s.score;
            }
            QCOMPARE(s.count, count);
            QCOMPARE(s.cumulative, atLeast);
        }
    }

    // 20 different marks: students above = 0..19, so the shares run 0 %, 5 % … 95 %.
    void levelBoundaries_data()
    {
        QTest::addColumn<int>("higher");
        QTest::addColumn<QString>("level");
        QTest::newRow("top") << 0 << "A";
        QTest::newRow("10 %") << 2 << "A";
        // The default shares 15, 35, 35, 10 and 5 add up to the limits 15, 50, 85, 95 and 100. A
        // level holds shares strictly under its limit, so 3 of 20 above, exactly 15 %, is already
        // B.
        QTest::newRow("15 % is no longer A") << 3 << "B";
        QTest::newRow("45 %") << 9 << "B";
        QTest::newRow("50 %") << 10 << "C";
        QTest::newRow("80 %") << 16 << "C";
        QTest::newRow("85 %") << 17 << "D";
        QTest::newRow("90 %") << 18 << "D";
        QTest::newRow("95 %") << 19 << "E";
    }
    void levelBoundaries()
    {
        QFETCH(int, higher);
        QFETCH(QString, level);
        QList<double> marks;
        // The marks fall from 100 to 52.5 in steps of 2.5, which a double holds exactly. The index
        // of a mark is therefore also the number of marks above it.
        for (int i = 0; i < 20; ++i)
            marks << 100 - i * 2.5;
        const GradeLevels levels(marks, LevelShares {});
        QCOMPARE(levels.levelOf(marks[higher]), level);
    }

    void equalMarksShareALevel()
    {
        // Four of ten share the top mark: nobody is above them, so all four are A.
        const QList<double> marks { 90, 90, 90, 90, 80, 70, 60, 50, 40, 30 };
        const GradeLevels levels(marks, LevelShares {});
        QCOMPARE(levels.levelOf(90), QStringLiteral("A"));
        QCOMPARE(levels.levelOf(80), QStringLiteral("B")); // 4 of 10 above: 40 %
        QCOMPARE(levels.levelOf(30), QStringLiteral("D")); // 9 of 10: 90 %
        // With no marks there is no share to compute, and the level is an empty string.
        QCOMPARE(GradeLevels({}, LevelShares {}).levelOf(50), QString());
        // Other shares: A for the top 50 %, nothing for B, C, D.
        LevelShares halves;
        // The limits become 50, 50, 50, 50 and 100, so B, C and D can hold nobody and a share of
        // 50 % goes straight to E.
        halves.percents = { 50, 0, 0, 0, 50 };
        QCOMPARE(GradeLevels(marks, halves).levelOf(80), QStringLiteral("A")); // 4 above: 40 %
        QCOMPARE(GradeLevels(marks, halves).levelOf(70), QStringLiteral("E")); // 5 above: 50 % is not under 50 %
    }

    void sharesThatCannotBeUsed_data()
    {
        QTest::addColumn<QList<double>>("percents");
        QTest::addColumn<bool>("usable");
        QTest::newRow("the defaults") << QList<double> { 15, 35, 35, 10, 5 } << true;
        QTest::newRow("not 100 in all") << QList<double> { 15, 35, 35, 10, 10 } << false;
        // These add up to 100, as do the four shares below, so the sign and the number of shares
        // must each be checked apart from the sum.
        QTest::newRow("a negative share") << QList<double> { 20, 40, 35, 10, -5 } << false;
        QTest::newRow("four shares") << QList<double> { 25, 25, 25, 25 } << false;
    }
    void sharesThatCannotBeUsed()
    {
        QFETCH(QList<double>, percents);
        QFETCH(bool, usable);
        LevelShares s;
        s.percents = percents;
        QCOMPARE(s.problem().isEmpty(), usable);
    }
};

QTEST_GUILESS_MAIN(TestSegmentsAndLevels)
#include "tst_segmentsandlevels.moc"
