// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/analysis/Analysis.h"
#include "core/analysis/WorkTables.h"
#include "core/data/Database.h"
#include "core/reports/ClassTrend.h"
#include "core/reports/ScoreSlips.h"
#include "core/reports/StudentTrend.h"
#include "tests/core/reports/ReportExpectations.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

#include <memory>

using Reports::ScoreSlips;
using Reports::SlipRequest;

namespace {

const QString kGrade = QStringLiteral("初一");

// The student total analysis of a student, as its window or veltrane-admin analyse makes it.
Analysis::Result studentTotal(const ReportFixtureStudent& s, const QString& exam, bool wholeGrade)
{
    // Built the same way for class and grade; only wholeGrade differs. The tool name must be a
    // known one, since the pointer returned by AnalysisKindOfTool is dereferenced without a check.
    Analysis::Request request;
    request.selection = Analysis::SelectionOfStudentNo(CurrentDb(), s.number);
    request.exam = Analysis::Exam(CurrentDb(), exam);
    request.wholeGrade = wholeGrade;
    return Analysis::Run(CurrentDb(), *AnalysisKindOfTool(QStringLiteral("student-total")), request);
}

// The rank that analysis shows, in the class or the grade.
QString analysisRank(const ReportFixtureStudent& s, const QString& exam, bool wholeGrade)
{
    const auto r = studentTotal(s, exam, wholeGrade);
    // An analysis without a rank gives an empty string, which ranksAreTheAnalysisRanks reads as
    // "no result in that exam".
    return r.rank.isNull() ? QString() : r.rank.toString();
}

QString analysisChange(const ReportFixtureStudent& s, const QString& before, const QString& now, bool wholeGrade)
{
    const AnalysisKind& kind = *AnalysisKindOfTool(QStringLiteral("student-total"));
    // The change is worked out from the notes of the two results, with the label that goes with
    // the class or the grade rank. The earlier exam comes first; swapping the two would turn a
    // rise into a fall.
    return Analysis::RankChange(studentTotal(s, before, wholeGrade).note, studentTotal(s, now, wholeGrade).note,
                                kind.rankLabelFor(wholeGrade));
}

const ReportFixtureStudent& student(qint64 id)
{
    // Static because the function returns a reference into the list; a local list would be gone by
    // the time the caller used it.
    static const QList<ReportFixtureStudent> all = ReportFixtureStudents();
    for (const auto& s : all)
        if (s.id == id)
            return s;
    // An unknown id ends the test program, so the function never runs off its end without a return
    // value.
    qFatal("no student %lld", id);
}

} // namespace

// Holds slips and trends against two independent sources: the student total analysis, reached
// through the helpers above, and plain counts over the fixture from Expect. Each test loads a
// report through CurrentDb(), compares every entry, and then compares the list of students or
// exams, so that a report with missing entries cannot pass merely because its loop had nothing to
// check.
class TestSlipsAndTrends : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    void init()
    {
        m_db = std::make_unique<TestDatabase>(ReportFixtureSql());
        // Has to follow the creation of the database, as it works on CurrentDb(), and is repeated
        // for every test because each one starts from a new database.
        WorkTables::RebuildStudentTotals(CurrentDb());
    }
    void cleanup() { m_db.reset(); }

    // Every slip's ranks and places moved are those the student total analysis shows, in the
    // class and in the grade, and 1 + the number of higher totals (equal totals share a rank);
    // a rank that stayed says so; students without a mark get no slip.
    void ranksAreTheAnalysisRanks_data()
    {
        QTest::addColumn<QString>("exam");
        QTest::addColumn<QString>("earlier");
        // The two rows swap the exams, so a student who moves up in one moves down in the other,
        // and both directions are covered.
        QTest::newRow("期末 against 期中") << "期末"
                                           << "期中";
        QTest::newRow("期中 against 期末") << "期中"
                                           << "期末";
    }
    void ranksAreTheAnalysisRanks()
    {
        QFETCH(QString, exam);
        QFETCH(QString, earlier);
        // The request is filled by position: grade, exam, class (empty for all classes), the exam
        // to compare with, and whether levels replace ranks.
        const ScoreSlips slips = ScoreSlips::Load(CurrentDb(), { kGrade, exam, {}, earlier, false, {} });
        QStringList sat;
        const QStringList subjects = ReportFixtureSubjects();
        for (const auto& s : ReportFixtureStudents()) {
            // One mark in any subject is enough for a slip; a student with none must be absent
            // from the result.
            const bool hasMark = std::any_of(subjects.cbegin(), subjects.cend(), [&](const QString& j) {
                return Expect::markOf(s.id, exam, j).has_value();
            });
            if (s.grade == kGrade && hasMark)
                sat << s.number;
        }
        QStringList got;
        for (const auto& slip : slips.slips) {
            got << slip.number;
            const ReportFixtureStudent& s = student(slip.studentId);
            QCOMPARE(slip.classRank, analysisRank(s, exam, false));
            QCOMPARE(slip.gradeRank, analysisRank(s, exam, true));
            const double total = slip.total.toDouble();
            // The rank is counted again from the total printed on the slip. An empty rank would
            // become 0 in toInt() and fail, because the lowest possible rank is 1.
            QCOMPARE(slip.classRank.toInt(), Expect::rank(total, Expect::marks(exam, kGrade, s.klass, {})));
            QCOMPARE(slip.gradeRank.toInt(), Expect::rank(total, Expect::marks(exam, kGrade, {}, {})));
            const auto slipChange = [&](bool wholeGrade) {
                const QString change = analysisChange(s, earlier, exam, wholeGrade);
                // The analysis words an unchanged rank as a rise of 0 places, while the slip says
                // that the rank stayed. Only this one text differs; all others must match exactly.
                return change == QStringLiteral("前进0名") ? QStringLiteral("名次不变") : change;
            };
            // The grade rank alone decides for both columns, since a student without a total in
            // the earlier exam has neither rank. The slip then shows a dash instead of a change.
            if (analysisRank(s, earlier, true).isEmpty()) {
                QCOMPARE(slip.classChange, QStringLiteral("—"));
                QCOMPARE(slip.gradeChange, QStringLiteral("—"));
            } else {
                QCOMPARE(slip.classChange, slipChange(false));
                QCOMPARE(slip.gradeChange, slipChange(true));
            }
        }
        // Compares order as well as content: the slips must come in the order of the fixture's
        // students, with no one missing or added.
        QCOMPARE(got, sat);
    }

    void slipContents()
    {
        const ScoreSlips end
            = ScoreSlips::Load(CurrentDb(), { kGrade, QStringLiteral("期末"), {}, QStringLiteral("期中"), false, {} });
        QCOMPARE(end.subjects, (QStringList { "语文", "数学", "英语" }));
        // Keyed by name, so the names in the grade must be distinct. Looking up a missing name
        // yields an empty slip, which fails the comparisons below instead of crashing.
        QHash<QString, Reports::ScoreSlip> byName;
        for (const auto& s : end.slips)
            byName.insert(s.name, s);
        QCOMPARE(byName[QStringLiteral("王五")].gradeChange, QStringLiteral("前进3名")); // 7th, then 4th
        QCOMPARE(byName[QStringLiteral("孙八")].gradeChange, QStringLiteral("后退5名")); // 3rd, then 8th
        QCOMPARE(byName[QStringLiteral("周九")].gradeChange, QStringLiteral("—")); // sat nothing in 期中
        QCOMPARE(byName[QStringLiteral("张三")].marks, (QStringList { "80", "90", "75" }));
        // 80 + 90 + 75 = 245.
        QCOMPARE(byName[QStringLiteral("张三")].total, QStringLiteral("245"));
        // Marks keep the positions of the subjects, so a missing one leaves a dash and does not
        // shift the others.
        QCOMPARE(byName[QStringLiteral("孙八")].marks, (QStringList { "75", "—", "—" }));

        const ScoreSlips mid
            = ScoreSlips::Load(CurrentDb(), { kGrade, QStringLiteral("期中"), QStringLiteral("二班"), {}, false, {} });
        // Also guards the indexing below, because a failed QCOMPARE leaves the test function at
        // once.
        QCOMPARE(mid.slips.size(), 2); // 周九 sat nothing
        QCOMPARE(mid.slips[0].name, QStringLiteral("钱七"));
        QCOMPARE(mid.slips[0].marks, (QStringList { "97.5", "88" }));
        QCOMPARE(mid.slips[0].total, QStringLiteral("185.5"));
        QCOMPARE(mid.slips[0].gradeRank, QStringLiteral("1")); // equal to 张三's total: the same rank
        // An empty text means that no earlier exam was given; a dash means that one was given but
        // the student has no result in it.
        QCOMPARE(mid.slips[0].classChange, QString()); // no comparison asked
        // A class without slips gives an empty list and is not treated as an error.
        QCOMPARE(
            ScoreSlips::Load(CurrentDb(), { kGrade, QStringLiteral("期中"), QStringLiteral("四班"), {}, false, {} })
                .slips.size(),
            0);
    }

    // A slip shows 缺考 and 免考 where the student has them; they count in no rank.
    void statesOnTheSlips()
    {
        // Loaded before the states are inserted, to serve as the baseline: afterwards only the one
        // changed mark may differ.
        const ScoreSlips before
            = ScoreSlips::Load(CurrentDb(), { kGrade, QStringLiteral("期中"), QStringLiteral("一班"), {}, false, {} });
        // The first row gives 王五 a state in 数学, the second column of the slip, where it takes the
        // place of the mark. The second row must leave the slips of this class as they were.
        CurrentDb().execute(QStringLiteral("INSERT INTO tblMarkState (StudentID, SubjectID, ExamID, State) VALUES "
                                           "(3, 2, 1, '缺考'), (7, 1, 1, '免考')"));
        const ScoreSlips slips
            = ScoreSlips::Load(CurrentDb(), { kGrade, QStringLiteral("期中"), QStringLiteral("一班"), {}, false, {} });
        QCOMPARE(slips.slips.size(), before.slips.size());
        for (int i = 0; i < slips.slips.size(); ++i) {
            const auto& slip = slips.slips[i];
            const QStringList expected
                = slip.name == QStringLiteral("王五") ? QStringList { "60", "缺考" } : before.slips[i].marks;
            QCOMPARE(slip.marks, expected);
            // The grade rank stays the same for every slip, which shows that a state is not
            // counted as a mark of 0 or as one more participant.
            QCOMPARE(slip.gradeRank, before.slips[i].gradeRank);
        }
        const ScoreSlips levels
            = ScoreSlips::Load(CurrentDb(), { kGrade, QStringLiteral("期中"), QStringLiteral("一班"), {}, true, {} });
        // The state also replaces the level when levels are shown. value(1) returns an empty
        // string if the list is too short, so the check fails cleanly.
        QCOMPARE(levels.slips[2].levels.value(1), QStringLiteral("缺考"));
    }

    // 等级 by the share of the grade above: each subject's and the total's against a plain count.
    void levelsInsteadOfRanks()
    {
        const QString exam = QStringLiteral("期中");
        // An earlier exam is passed on purpose: with levels switched on, the slips must leave the
        // rank change empty all the same.
        const ScoreSlips slips = ScoreSlips::Load(CurrentDb(), { kGrade, exam, {}, QStringLiteral("期末"), true, {} });
        const auto level = [](const QList<double>& all, double mark) {
            int higher = 0;
            for (double x : all)
                higher += x > mark;
            // The list contains the mark itself, so its size is never 0 here. With 2 of 8 above,
            // the share is 25 %, which is not under 15 but under 50, hence B.
            const double share = 100.0 * higher / all.size();
            return QString(share < 15 ? "A" : share < 50 ? "B" : share < 85 ? "C" : share < 95 ? "D" : "E");
        };
        for (const auto& slip : slips.slips) {
            QVERIFY(slip.classRank.isEmpty() && slip.gradeRank.isEmpty() && slip.gradeChange.isEmpty());
            for (int j = 0; j < slips.subjects.size(); ++j) {
                const auto m = Expect::markOf(int(slip.studentId), exam, slips.subjects[j]);
                // Each subject is ranked only among those in the grade with a mark in it; without
                // a mark the level is a dash.
                QCOMPARE(slip.levels[j],
                         m ? level(Expect::marks(exam, kGrade, {}, slips.subjects[j]), *m) : QStringLiteral("—"));
            }
            QCOMPARE(slip.totalLevel, level(Expect::marks(exam, kGrade, {}, {}), slip.total.toDouble()));
        }
        // 张三 and 钱七 share the top total and so the 等级.
        QCOMPARE(slips.slips[0].totalLevel, QStringLiteral("A"));
    }

    void studentTrendHasTheAnalysisRanks()
    {
        for (const auto& s : ReportFixtureStudents()) {
            // Runs over every student of the fixture, so the expected values use the student's own
            // grade and not kGrade.
            const auto trend = Reports::StudentTrend::Load(CurrentDb(), s.id);
            QCOMPARE(trend.number, s.number);
            QStringList exams;
            for (const auto& p : trend.points) {
                exams << p.exam;
                QCOMPARE(QString::number(p.classRank), analysisRank(s, p.exam, false));
                QCOMPARE(QString::number(p.gradeRank), analysisRank(s, p.exam, true));
                QCOMPARE(p.gradeRank, Expect::rank(p.total, Expect::marks(p.exam, s.grade, {}, {})));
                double total = 0;
                // A subject without a mark adds 0, so the total covers just the subjects the
                // student sat.
                for (const QString& j : ReportFixtureSubjects())
                    total += Expect::markOf(s.id, p.exam, j).value_or(0);
                QCOMPARE(p.total, total);
                // The sizes count the students with a total in that exam, not all who are
                // enrolled, and so match the ranks beside them.
                QCOMPARE(p.gradeSize, int(Expect::marks(p.exam, s.grade, {}, {}).size()));
                QCOMPARE(p.classSize, int(Expect::marks(p.exam, s.grade, s.klass, {}).size()));
            }
            QStringList sat;
            for (const QString& e : ReportFixtureExams())
                if (Expect::markOf(s.id, e, QStringLiteral("语文")) || Expect::markOf(s.id, e, QStringLiteral("数学")))
                    sat << e;
            QCOMPARE(exams, sat);
        }
        // An unknown student gives an empty trend, recognisable by the id 0.
        QCOMPARE(Reports::StudentTrend::Load(CurrentDb(), 99).id, 0);
    }

    void classTrend_data()
    {
        QTest::addColumn<QString>("klass");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QStringList>("exams");
        QTest::newRow("一班 语文") << "一班"
                                   << "语文" << QStringList { "期中", "期末" };
        QTest::newRow("二班 总分") << "二班" << QString() << QStringList { "期中", "期末" };
        // An exam in which the class has no marks gets no point at all, rather than one with an
        // average of 0.
        QTest::newRow("三班 数学: nothing in 期末") << "三班"
                                                    << "数学" << QStringList { "期中" };
    }
    void classTrend()
    {
        QFETCH(QString, klass);
        QFETCH(QString, subject);
        QFETCH(QStringList, exams);
        const auto trend = Reports::ClassTrend::Load(CurrentDb(), kGrade, klass, subject);
        QStringList got;
        for (const auto& p : trend.points) {
            got << p.exam;
            QCOMPARE(p.classAverage, Expect::mean(Expect::marks(p.exam, kGrade, klass, subject)));
            // The grade's average is taken over all classes, including the one shown, and gradeSat
            // counts the same marks.
            QCOMPARE(p.gradeAverage, Expect::mean(Expect::marks(p.exam, kGrade, {}, subject)));
            QCOMPARE(p.gradeSat, int(Expect::marks(p.exam, kGrade, {}, subject).size()));
        }
        QCOMPARE(got, exams);
    }
};

// Runs the tests with a QCoreApplication, without a display. The moc file is included after it
// because the Q_OBJECT class is declared in a .cpp and not in a header.
QTEST_GUILESS_MAIN(TestSlipsAndTrends)
#include "tst_slipsandtrends.moc"
