/*
 * Checks the exam analysis by running it on a small database and comparing the note it writes, the
 * rank and the number of rows. Before each run a new database is filled and three work tables are
 * rebuilt from it, so a test may change marks freely; the test that changes marks for class
 * results rebuilds their table before asking again. The notes are also input: the change of rank
 * between two exams is found by reading the rank back out of two note texts, so their labels and
 * line layout are part of what is fixed here.
 */
#include "Analysis.h"
#include "AnalysisFixture.h"
#include "TestDatabase.h"
#include "WorkTables.h"
#include "clsCurrentDb.h"

#include <QTest>

#include <memory>

namespace {

// Notes separate their lines with CR LF and have no line break at the end. A list entry such as
// "平均分:" is a label whose value is empty, which differs from the line being left out.
QString lines(const QStringList& l)
{
    return l.join(QStringLiteral("\r\n"));
}

} // namespace

// init() and cleanup() run around every data row, not just around every function, so no row sees
// marks changed by another.
class TestAnalysis : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    // The database has to be in place before the rebuilds, which take no argument and work on the
    // current one.
    void init()
    {
        m_db = std::make_unique<TestDatabase>(AnalysisFixtureSql());
        WorkTables::RebuildStudentTotals();
        WorkTables::RebuildClassSubjects();
        WorkTables::RebuildClassTotals();
    }
    // Without this, the next init() would construct its database while the old one still exists,
    // because the assignment destroys the old object last.
    void cleanup() { m_db.reset(); }

    // A caption is a grade and a class with one blank between. The first two pieces are taken and
    // the rest is dropped: "初 二 一班" gives 初 and 二. A leading blank leaves the grade empty and does
    // not shift the class into its place.
    void scope_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("klass");
        QTest::newRow("grade and class") << "初一 一班"
                                         << "初一"
                                         << "一班";
        QTest::newRow("blank in a name") << "初 二 一班"
                                         << "初"
                                         << "二";
        QTest::newRow("deleted grade") << " 一班"
                                       << ""
                                       << "一班";
        QTest::newRow("no blank") << "初一"
                                  << "初一"
                                  << "";
    }
    void scope()
    {
        QFETCH(QString, caption);
        QFETCH(QString, grade);
        QFETCH(QString, klass);
        const auto s = Analysis::ScopeOf(caption);
        QCOMPARE(s.grade, grade);
        QCOMPARE(s.klass, klass);
    }

    // The student is given by key, as text. With grade true the comparison runs over the whole
    // grade, otherwise over the class in the caption. A null rank means that the student has no
    // row in the result, and rows counts the students compared.
    void studentSubject_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("exam");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("grade");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QVariant>("rank");
        QTest::addColumn<int>("rows");

        QTest::newRow("class, 90 85 80") << "初一 一班"
                                         << "2"
                                         << "期中"
                                         << "语文" << false
                                         << lines({ "考试名称: 期中", "科目为: 语文", "班级为: 初一 一班",
                                                    "考试人数: 3", "科目总成绩:255", "平均分:85", "名字:李四",
                                                    "分数:85", "班级排名:2" })
                                         << QVariant(2) << 3;
        // 90 + 86 + 80 = 256, and 256 / 3 appears with 15 significant digits. The texts are
        // compared exactly, so another precision breaks this row.
        QTest::newRow("class, 90 86 80") << "初一 一班"
                                         << "2"
                                         << "期中"
                                         << "数学" << false
                                         << lines({ "考试名称: 期中", "科目为: 数学", "班级为: 初一 一班",
                                                    "考试人数: 3", "科目总成绩:256", "平均分:85.3333333333333",
                                                    "名字:李四", "分数:86", "班级排名:2" })
                                         << QVariant(2) << 3;
        // The same student and exam as in the first row, now among six students: 460 / 6. The
        // class line gives way to a grade line with the first part of the caption, and the rank
        // label changes with it.
        QTest::newRow("grade") << "初一 一班"
                               << "2"
                               << "期中"
                               << "语文" << true
                               << lines({ "考试名称: 期中", "科目为: 语文", "年级为: 初一", "考试人数: 6",
                                          "科目总成绩:460", "平均分:76.6666666666667", "名字:李四", "分数:85",
                                          "年级排名:2" })
                               << QVariant(2) << 6;
        // The marks are 95, 85 and 85. Equal marks do not share a rank: student 1 is second here
        // and student 2 third in the next row.
        QTest::newRow("tie, first of two")
            << "初一 一班"
            << "1"
            << "期末"
            << "语文" << false
            << lines({ "考试名称: 期末", "科目为: 语文", "班级为: 初一 一班", "考试人数: 3", "科目总成绩:265",
                       "平均分:88.3333333333333", "名字:张三", "分数:85", "班级排名:2" })
            << QVariant(2) << 3;
        QTest::newRow("tie, second of two")
            << "初一 一班"
            << "2"
            << "期末"
            << "语文" << false
            << lines({ "考试名称: 期末", "科目为: 语文", "班级为: 初一 一班", "考试人数: 3", "科目总成绩:265",
                       "平均分:88.3333333333333", "名字:李四", "分数:85", "班级排名:3" })
            << QVariant(3) << 3;
        // The exam has rows for the class but none for student 5. The figures of the class are
        // filled in, while name, mark and rank keep their labels with nothing behind them.
        QTest::newRow("absent student") << "初一 二班"
                                        << "5"
                                        << "期末"
                                        << "语文" << false
                                        << lines({ "考试名称: 期末", "科目为: 语文", "班级为: 初一 二班", "考试人数: 1",
                                                   "科目总成绩:91", "平均分:91", "名字:", "分数:", "班级排名:" })
                                        << QVariant() << 1;
        // In a grade note 班级 turns into 年级 wherever it stands, the exam name included. The rows
        // are still found under the name as given, as the count of 3 shows. The class note in the
        // next row leaves the name alone.
        QTest::newRow("班级 inside a name, grade")
            << "初一 一班"
            << "1"
            << "班级联考"
            << "语文" << true
            << lines({ "考试名称: 年级联考", "科目为: 语文", "年级为: 初一", "考试人数: 3", "科目总成绩:820",
                       "平均分:273.333333333333", "名字:张三", "分数:270", "年级排名:2" })
            << QVariant(2) << 3;
        QTest::newRow("班级 inside a name, class")
            << "初一 一班"
            << "1"
            << "班级联考"
            << "语文" << false
            << lines({ "考试名称: 班级联考", "科目为: 语文", "班级为: 初一 一班", "考试人数: 3", "科目总成绩:820",
                       "平均分:273.333333333333", "名字:张三", "分数:270", "班级排名:2" })
            << QVariant(2) << 3;
        // An empty choice still runs the query. It finds nothing, and the note is then empty
        // altogether, without labels.
        QTest::newRow("empty subject combo") << "初一 一班"
                                             << "1"
                                             << "期中"
                                             << "" << false << "" << QVariant() << 0;
        QTest::newRow("empty exam combo") << "初一 一班"
                                          << "1"
                                          << ""
                                          << "语文" << true << "" << QVariant() << 0;
        // The caption splits into grade 初 and class 二, a pair with no rows, although student 8 is
        // given.
        QTest::newRow("blank in the grade name") << "初 二 一班"
                                                 << "8"
                                                 << "期中"
                                                 << "语文" << false << "" << QVariant() << 0;
    }
    void studentSubject()
    {
        QFETCH(QString, caption);
        QFETCH(QString, student);
        QFETCH(QString, exam);
        QFETCH(QString, subject);
        QFETCH(bool, grade);
        QFETCH(QString, note);
        QFETCH(QVariant, rank);
        QFETCH(int, rows);
        const auto r = Analysis::StudentSubject(caption, student, exam, subject, grade);
        // True for rows that find nothing as well: ran tells that the query was made, not that it
        // had a result.
        QVERIFY(r.ran);
        QCOMPARE(r.note, note);
        // Null is compared first, because toInt() turns a null into 0 and would hide the
        // difference.
        QCOMPARE(r.rank.isNull(), rank.isNull());
        if (!rank.isNull())
            QCOMPARE(r.rank.toInt(), rank.toInt());
        QCOMPARE(r.rows->RecordCount(), rows);
    }

    // Checks the order behind the tie cases of studentSubject_data(): with keys 3, 1, 2 from top
    // to bottom, student 1 is second and student 2 third.
    void rowsComeInRankOrder()
    {
        const auto r = Analysis::StudentSubject(QStringLiteral("初一 一班"), QStringLiteral("1"),
                                                QStringLiteral("期末"), QStringLiteral("语文"), false);
        // The column is looked up by name, so the test does not depend on the order of the fields.
        const int id = r.rows->FieldIndex(QStringLiteral("ID"));
        QCOMPARE(r.rows->valueAt(0, id).toInt(), 3);
        QCOMPARE(r.rows->valueAt(1, id).toInt(), 1); // equal marks: the lower key first
        QCOMPARE(r.rows->valueAt(2, id).toInt(), 2);
        // The result is for showing only; marks cannot be edited through it.
        QVERIFY(!r.rows->isUpdatable());
    }

    void noStudentSelected()
    {
        // An empty caption stops the analysis before any query. This is not the case of an empty
        // exam or subject, where ran is true and the result has no rows.
        QVERIFY(!Analysis::StudentSubject({}, {}, QStringLiteral("期中"), QStringLiteral("语文"), false).ran);
        QVERIFY(!Analysis::StudentTotal({}, {}, QStringLiteral("期中"), true).ran);
        QVERIFY(!Analysis::ClassSubject({}, QStringLiteral("期中"), QStringLiteral("语文")).ran);
        const auto r = Analysis::ClassTotal({}, QStringLiteral("期中"));
        QVERIFY(!r.ran);
        QVERIFY(r.note.isEmpty());
        // Without a run there is no record set, so callers have to look at ran before they touch
        // rows.
        QVERIFY(!r.rows);
    }

    // A row without a mark empties the total (and so the average) from there on.
    void emptyMarkEmptiesTheTotal()
    {
        // No work table is rebuilt after this change, so the test also needs StudentSubject to see
        // the new mark without one.
        CurrentDb().ExeSql(
            QStringLiteral("UPDATE tblExam SET Mark = NULL WHERE StudentID = 3 AND SubjectID = 1 AND ExamID = 1"));
        const auto r = Analysis::StudentSubject(QStringLiteral("初一 一班"), QStringLiteral("3"),
                                                QStringLiteral("期中"), QStringLiteral("语文"), false);
        // The student still counts among the three and still has a rank: without a mark the row
        // sorts behind 90 and 85. The total is left empty rather than given as 175, the sum of the
        // two known marks.
        QCOMPARE(r.note,
                 lines({ "考试名称: 期中", "科目为: 语文", "班级为: 初一 一班", "考试人数: 3",
                         "科目总成绩:", "平均分:", "名字:王五", "分数:", "班级排名:3" }));
    }

    // Like studentSubject_data(), but over the sum of a student's subjects, so the notes have no
    // subject line.
    void studentTotal_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("exam");
        QTest::addColumn<bool>("grade");
        QTest::addColumn<QString>("note");
        // 540 + 512.5 + 498 = 1550.5. The half mark shows that totals are not cut to whole
        // numbers.
        QTest::newRow("540 512.5 498") << "初一 一班"
                                       << "2"
                                       << "班级联考" << false
                                       << lines({ "考试名称: 班级联考", "班级为: 初一 一班", "考试人数: 3",
                                                  "总成绩:1550.5", "平均分:516.833333333333", "名字:李四", "分数:512.5",
                                                  "班级排名:2" });
        // The caption names 二班, but the grade comparison takes in the other classes too: six
        // students, 973 / 6.
        QTest::newRow("grade") << "初一 二班"
                               << "4"
                               << "期中" << true
                               << lines({ "考试名称: 期中", "年级为: 初一", "考试人数: 6", "总成绩:973",
                                          "平均分:162.166666666667", "名字:赵六", "分数:159", "年级排名:5" });
        QTest::newRow("grade, 班级 in the exam name")
            << "初一 一班"
            << "3"
            << "班级联考" << true
            << lines({ "考试名称: 年级联考", "年级为: 初一", "考试人数: 3", "总成绩:1550.5", "平均分:516.833333333333",
                       "名字:王五", "分数:498", "年级排名:3" });
        // Student 5 has no total for this exam. The one classmate who has one supplies the class
        // figures.
        QTest::newRow("without a total in the exam")
            << "初一 二班"
            << "5"
            << "期末" << false
            << lines({ "考试名称: 期末", "班级为: 初一 二班", "考试人数: 1", "总成绩:91", "平均分:91",
                       "名字:", "分数:", "班级排名:" });
        QTest::newRow("no rows") << "初 二 一班"
                                 << "8"
                                 << "期中" << false << "";
    }
    void studentTotal()
    {
        QFETCH(QString, caption);
        QFETCH(QString, student);
        QFETCH(QString, exam);
        QFETCH(bool, grade);
        QFETCH(QString, note);
        QCOMPARE(Analysis::StudentTotal(caption, student, exam, grade).note, note);
    }

    // Ranks a class among the classes of its grade by the average in one subject; rows counts
    // those classes.
    void classSubject_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("exam");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("rows");
        // The averages are 88.5, 85.33 and 80, so 256 / 3 comes second. The class with 88.5 leads
        // by average, whatever its total.
        QTest::newRow("88.5 85.33 80, the second")
            << "初一 一班"
            << "期中"
            << "数学"
            << lines({ "考试名称: 期中", "科目名字:'数学", "平均分:85.3333333333333", "班级名字:初一 一班",
                       "总分数:256", "排名:2" })
            << 3;
        // The count of 1 shows that classes of 初一 stay out, though they have marks in the same
        // exam and subject.
        QTest::newRow("only the grade's classes")
            << "初二 一班"
            << "期中"
            << "语文"
            << lines({ "考试名称: 期中", "科目名字:'语文", "平均分:99", "班级名字:初二 一班", "总分数:99", "排名:1" })
            << 1;
        // Two classes of the grade have rows but this one has none. The exam and subject are still
        // named, and the values of the class stay empty.
        QTest::newRow("class without a row")
            << "初一 三班"
            << "期末"
            << "语文" << lines({ "考试名称: 期末", "科目名字:'语文", "平均分:", "班级名字:", "总分数:", "排名:" }) << 2;
        QTest::newRow("blank in the grade name") << "初 二 一班"
                                                 << "期中"
                                                 << "语文"
                                                 << "" << 0;
        QTest::newRow("empty subject combo") << "初一 一班"
                                             << "期中"
                                             << ""
                                             << "" << 0;
    }
    void classSubject()
    {
        QFETCH(QString, caption);
        QFETCH(QString, exam);
        QFETCH(QString, subject);
        QFETCH(QString, note);
        QFETCH(int, rows);
        const auto r = Analysis::ClassSubject(caption, exam, subject);
        QVERIFY(r.ran);
        QCOMPARE(r.note, note);
        QCOMPARE(r.rows->RecordCount(), rows);
    }

    // Equal averages: the larger total first, then the grade and class keys.
    void classTiesFollowTheQuery()
    {
        // Both classes now average 85, 一班 with 255 in total and 二班 with 2 × 85 = 170, so the total
        // has to decide.
        CurrentDb().ExeSql(
            QStringLiteral("UPDATE tblExam SET Mark = 85 WHERE StudentID IN (4, 5) AND SubjectID = 1 AND ExamID = 1"));
        // The class figures come from a work table, so changed marks show up only after a rebuild.
        WorkTables::RebuildClassSubjects();
        QCOMPARE(Analysis::ClassSubject(QStringLiteral("初一 一班"), QStringLiteral("期中"), QStringLiteral("语文"))
                     .rank.toInt(),
                 1);
        QCOMPARE(Analysis::ClassSubject(QStringLiteral("初一 二班"), QStringLiteral("期中"), QStringLiteral("语文"))
                     .rank.toInt(),
                 2);
        // Gives 二班 a total of 2 × 127.5 = 255, the same as 一班 but with a higher average.
        CurrentDb().ExeSql(QStringLiteral(
            "UPDATE tblExam SET Mark = 127.5 WHERE StudentID IN (4, 5) AND SubjectID = 1 AND ExamID = 1"));
        CurrentDb().ExeSql(QStringLiteral(
            "UPDATE tblExam SET Mark = 85 WHERE StudentID IN (1, 2, 3) AND SubjectID = 1 AND ExamID = 1"));
        // The only student of 三班 in this exam: the smallest total of the three and the highest
        // average. Were the total to decide, this class would come last instead of first.
        CurrentDb().ExeSql(
            QStringLiteral("UPDATE tblExam SET Mark = 170 WHERE StudentID = 6 AND SubjectID = 1 AND ExamID = 1"));
        WorkTables::RebuildClassSubjects();
        // 一班 85 / 255, 二班 127.5 / 255, 三班 170 / 170: average decides before the total.
        QCOMPARE(Analysis::ClassSubject(QStringLiteral("初一 三班"), QStringLiteral("期中"), QStringLiteral("语文"))
                     .rank.toInt(),
                 1);
        QCOMPARE(Analysis::ClassSubject(QStringLiteral("初一 一班"), QStringLiteral("期中"), QStringLiteral("语文"))
                     .rank.toInt(),
                 3);
    }

    // Ranks classes by their total over the subjects. The 511 of 一班 is 255 in 语文 plus 256 in 数学,
    // the sums seen in the cases above.
    void classTotal_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("exam");
        QTest::addColumn<QString>("note");
        QTest::newRow("first") << "初一 一班"
                               << "期中" << lines({ "考试名称: 期中", "班级名字:初一 一班", "总分数:511", "排名:1" });
        QTest::newRow("second") << "初一 二班"
                                << "期中" << lines({ "考试名称: 期中", "班级名字:初一 二班", "总分数:322", "排名:2" });
        QTest::newRow("class without a row") << "初一 三班"
                                             << "期末" << lines({ "考试名称: 期末", "班级名字:", "总分数:", "排名:" });
        // No exam chosen: the note is empty, in contrast to the row before it, where other classes
        // have a result and the labels remain.
        QTest::newRow("no rows") << "初一 一班"
                                 << ""
                                 << "";
    }
    void classTotal()
    {
        QFETCH(QString, caption);
        QFETCH(QString, exam);
        QFETCH(QString, note);
        QCOMPARE(Analysis::ClassTotal(caption, exam).note, note);
    }

    // The rank is the number behind the label in each note. A smaller number is better, so first
    // minus second is the advance: 5 - 3 gives 前进2名, 3 - 5 gives 后退2名. No change, or a rank
    // missing on either side, gives 前进0名.
    void rankChange_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("change");
        const QString l = QStringLiteral("班级排名:");
        QTest::newRow("5 then 3") << "a\r\n班级排名:5"
                                  << "b\r\n班级排名:3" << l << "前进2名";
        QTest::newRow("3 then 5") << "班级排名:3"
                                  << "班级排名:5" << l << "后退2名";
        QTest::newRow("same rank") << "班级排名:4"
                                   << "班级排名:4" << l << "前进0名";
        QTest::newRow("no first analysis yet") << "Note"
                                               << "班级排名:3" << l << "前进0名";
        // The label is there with nothing behind it. Read as 0, it would count as an advance of
        // one place.
        QTest::newRow("absent in the second") << "班级排名:1"
                                              << "名字:\r\n班级排名:" << l << "前进0名";
        // 年级排名 is not the label asked for, so the 7 is not compared with a rank within the class.
        QTest::newRow("first note of the other scope") << "年级排名:7"
                                                       << "班级排名:3" << l << "前进0名";
        QTest::newRow("label looked for is the current one")
            << "年级排名:7"
            << "年级排名:3" << QStringLiteral("年级排名:") << "前进4名";
        // The number ends where the label appears again: 2 is taken, not 9, so the change is from
        // 2 to 4.
        QTest::newRow("up to a second label") << "排名:2 排名:9"
                                              << "排名:4" << QStringLiteral("排名:") << "后退2名";
        // Text that is no number counts as missing, not as 0, which would give 后退4名.
        QTest::newRow("edited by hand") << "排名:x"
                                        << "排名:4" << QStringLiteral("排名:") << "前进0名";
        // Class notes use the bare label. The total in the line above must not be taken for the
        // rank: 1 to 3 is two places back.
        QTest::newRow("class notes") << "总分数:511\r\n排名:1"
                                     << "总分数:322\r\n排名:3" << QStringLiteral("排名:") << "后退2名";
    }
    void rankChange()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, label);
        QFETCH(QString, change);
        QCOMPARE(Analysis::RankChange(first, second, label), change);
    }

    // Between two exams: 王五 is third in the first and first in the second.
    void rankChangeBetweenExams()
    {
        // Runs the whole path, from the marks through two real notes to the change. A new label or
        // line layout in the notes that the search does not follow fails here, while the
        // hand-written rows of rankChange_data() would still pass.
        const QString caption = QStringLiteral("初一 一班");
        const auto first = Analysis::StudentSubject(caption, QStringLiteral("3"), QStringLiteral("期中"),
                                                    QStringLiteral("语文"), false);
        const auto second = Analysis::StudentSubject(caption, QStringLiteral("3"), QStringLiteral("期末"),
                                                     QStringLiteral("语文"), false);
        QCOMPARE(Analysis::RankChange(first.note, second.note, Analysis::StudentRankLabel(false)),
                 QStringLiteral("前进2名"));
        // Both notes were made for the class and hold no grade rank, so the other label finds
        // nothing and the answer is the neutral one.
        QCOMPARE(Analysis::RankChange(first.note, second.note, Analysis::StudentRankLabel(true)),
                 QStringLiteral("前进0名"));
    }
};

// A console application object is enough, as no widgets are made. The include below brings in the
// moc output for the class declared in this source file.
QTEST_GUILESS_MAIN(TestAnalysis)
#include "tst_analysis.moc"
