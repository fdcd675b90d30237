// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/analysis/Analysis.h"
#include "core/analysis/WorkTables.h"
#include "core/data/Database.h"
#include "tests/support/AnalysisFixture.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

#include <memory>

namespace {

// Runs student and class analyses on fixture marks and compares the complete note, and in places
// the rank and the rows. run() turns names into keys and calls Analysis::Run(); the expected text
// is put together here with CR LF between lines, so a wrong label, order or digit fails. init()
// loads a new database for each data row and derives the working tables from its marks. A test
// that changes marks behind a class average must therefore rebuild that table before it runs the
// analysis. The RankChange() tests then work on pairs of notes alone.
QString lines(const QStringList& l)
{
    return l.join(QStringLiteral("\r\n"));
}

// An analysis asked for as `veltrane-admin analyse` asks for it: a student by 学号, a class by
// "grade|class"; exam and subject by name.
Analysis::Result run(const QString& kind, const QString& who, const QString& exam, const QString& subject = {},
                     bool wholeGrade = false)
{
    const AnalysisKind* k = AnalysisKindOfTool(kind);
    // A misspelt kind is a mistake in the test data, so the program stops here instead of
    // reporting a failed comparison.
    if (!k)
        qFatal("no kind %s", qPrintable(kind));
    Analysis::Request request;
    // "初一|一班" gives grade and class. A student number has no bar, and value() would give an empty
    // string for the missing part instead of failing.
    const QStringList names = who.split(QLatin1Char('|'));
    request.selection = k->student ? Analysis::SelectionOfStudentNo(CurrentDb(), who)
                                   : Analysis::SelectionOfClass(CurrentDb(), names.value(0), names.value(1));
    // Someone unknown stops the run. The "absent student" rows are thus about students who exist
    // but have no mark in that exam.
    if (!request.selection)
        qFatal("nobody is %s", qPrintable(who));
    // An empty exam or subject name is passed on without a check, which is how the "empty combo"
    // rows reach Analysis::Run().
    request.exam = Analysis::Exam(CurrentDb(), exam);
    request.subject = Analysis::Subject(CurrentDb(), subject);
    request.wholeGrade = wholeGrade;
    return Analysis::Run(CurrentDb(), *k, request);
}

} // namespace

// The SQL in the tests names rows by key, such as StudentID 3 for 王五, so it depends on the order
// in which the fixture inserts them.
class TestAnalysis : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    void init()
    {
        m_db = std::make_unique<TestDatabase>(AnalysisFixtureSql());
        // The working tables are computed from the marks, so they are rebuilt after the fixture is
        // loaded. The student-subject analysis reads changed marks without a rebuild, as
        // emptyMarkEmptiesTheTotal() shows; class-subject needs one.
        WorkTables::RebuildStudentTotals(CurrentDb());
        WorkTables::RebuildClassSubjects(CurrentDb());
        WorkTables::RebuildClassTotals(CurrentDb());
    }
    void cleanup() { m_db.reset(); }

    void studentSubject_data()
    {
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("exam");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("grade");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QVariant>("rank");
        QTest::addColumn<int>("rows");

        // 90 + 85 + 80 = 255 and 255 / 3 = 85; one mark is higher than 85, so the rank is 2.
        QTest::newRow("class, 90 85 80") << "1002"
                                         << "期中"
                                         << "语文" << false
                                         << lines({ "考试名称: 期中", "科目为: 语文", "班级为: 初一 一班",
                                                    "考试人数: 3", "科目总成绩:255", "平均分:85", "名字:李四",
                                                    "分数:85", "班级排名:2" })
                                         << QVariant(2) << 3;
        // 256 / 3 does not end: the average is written with 15 significant digits, without
        // trailing zeros when it does end.
        QTest::newRow("class, 90 86 80") << "1002"
                                         << "期中"
                                         << "数学" << false
                                         << lines({ "考试名称: 期中", "科目为: 数学", "班级为: 初一 一班",
                                                    "考试人数: 3", "科目总成绩:256", "平均分:85.3333333333333",
                                                    "名字:李四", "分数:86", "班级排名:2" })
                                         << QVariant(2) << 3;
        // The whole grade widens the group from 3 to 6 students, and 460 / 6 = 76.67. The labels
        // turn from 班级 to 年级, and the class name is left out.
        QTest::newRow("grade") << "1002"
                               << "期中"
                               << "语文" << true
                               << lines({ "考试名称: 期中", "科目为: 语文", "年级为: 初一", "考试人数: 6",
                                          "科目总成绩:460", "平均分:76.6666666666667", "名字:李四", "分数:85",
                                          "年级排名:2" })
                               << QVariant(2) << 6;
        // 265 is 95 + 85 + 85: both students with 85 have one mark above them and share rank 2,
        // whichever row comes first.
        QTest::newRow("tie, first of two")
            << "1001"
            << "期末"
            << "语文" << false
            << lines({ "考试名称: 期末", "科目为: 语文", "班级为: 初一 一班", "考试人数: 3", "科目总成绩:265",
                       "平均分:88.3333333333333", "名字:张三", "分数:85", "班级排名:2" })
            << QVariant(2) << 3;
        QTest::newRow("tie, second of two: the same rank")
            << "1002"
            << "期末"
            << "语文" << false
            << lines({ "考试名称: 期末", "科目为: 语文", "班级为: 初一 一班", "考试人数: 3", "科目总成绩:265",
                       "平均分:88.3333333333333", "名字:李四", "分数:85", "班级排名:2" })
            << QVariant(2) << 3;
        // 1005 has no mark here but a classmate has 91. The figures of the group are still given,
        // while name, mark and rank stay blank and the rank is a null QVariant.
        QTest::newRow("absent student") << "1005"
                                        << "期末"
                                        << "语文" << false
                                        << lines({ "考试名称: 期末", "科目为: 语文", "班级为: 初一 二班", "考试人数: 1",
                                                   "科目总成绩:91", "平均分:91", "名字:", "分数:", "班级排名:" })
                                        << QVariant() << 1;
        // The exam's own name contains 班级, which must survive when the labels switch to 年级. The
        // figures equal those of the class row below, as the same three marks are counted.
        QTest::newRow("班级 inside a name, grade: only the labels change")
            << "1001"
            << "班级联考"
            << "语文" << true
            << lines({ "考试名称: 班级联考", "科目为: 语文", "年级为: 初一", "考试人数: 3", "科目总成绩:820",
                       "平均分:273.333333333333", "名字:张三", "分数:270", "年级排名:2" })
            << QVariant(2) << 3;
        QTest::newRow("班级 inside a name, class")
            << "1001"
            << "班级联考"
            << "语文" << false
            << lines({ "考试名称: 班级联考", "科目为: 语文", "班级为: 初一 一班", "考试人数: 3", "科目总成绩:820",
                       "平均分:273.333333333333", "名字:张三", "分数:270", "班级排名:2" })
            << QVariant(2) << 3;
        // With no subject or no exam chosen the analysis still counts as run, but gives an empty
        // note, no rank and zero rows.
        QTest::newRow("empty subject combo") << "1001"
                                             << "期中"
                                             << "" << false << "" << QVariant() << 0;
        QTest::newRow("empty exam combo") << "1001"
                                          << ""
                                          << "语文" << true << "" << QVariant() << 0;
        // A note parts grade and class with a blank, and this grade has one in its name, so 初 二
        // has to come through undivided.
        QTest::newRow("blank in the grade name")
            << "3001"
            << "期中"
            << "语文" << false
            << lines({ "考试名称: 期中", "科目为: 语文", "班级为: 初 二 一班", "考试人数: 1", "科目总成绩:50",
                       "平均分:50", "名字:吴十", "分数:50", "班级排名:1" })
            << QVariant(1) << 1;
    }
    void studentSubject()
    {
        QFETCH(QString, student);
        QFETCH(QString, exam);
        QFETCH(QString, subject);
        QFETCH(bool, grade);
        QFETCH(QString, note);
        QFETCH(QVariant, rank);
        QFETCH(int, rows);
        const auto r = run(QStringLiteral("student-subject"), student, exam, subject, grade);
        QVERIFY(r.ran);
        QCOMPARE(r.note, note);
        // Null is compared first because toInt() turns a null rank into 0, which would read like a
        // number.
        QCOMPARE(r.rank.isNull(), rank.isNull());
        if (!rank.isNull())
            QCOMPARE(r.rank.toInt(), rank.toInt());
        QCOMPARE(r.rows->RecordCount(), rows);
    }

    // The rows in rank order, each with its rank in front: equal marks share it, and the next
    // mark's rank counts every row before it.
    void rowsComeInRankOrder()
    {
        // Adds students 5 and 6 to 期末, so the marks become 95, 91, 85, 85, 85 and 80 over the
        // whole grade.
        CurrentDb().execute(QStringLiteral("INSERT INTO tblExam (SubjectID, StudentID, ExamID, Mark) "
                                           "VALUES (1, 5, 2, 85), (1, 6, 2, 80)"));
        const auto r = run(QStringLiteral("student-subject"), QStringLiteral("1001"), QStringLiteral("期末"),
                           QStringLiteral("语文"), true);
        // The key column is found by name, while the rank is expected to be the first column.
        const int id = r.rows->FieldIndex(QStringLiteral("ID"));
        QCOMPARE(r.rows->FieldName(0), QStringLiteral("名次"));
        QList<int> ids;
        QList<int> ranks;
        for (int i = 0; i < r.rows->RecordCount(); ++i) {
            ids << r.rows->valueAt(i, id).toInt();
            ranks << r.rows->valueAt(i, 0).toInt();
        }
        QCOMPARE(ids, (QList<int> { 3, 4, 1, 2, 5, 6 })); // equal marks: the lower key first
        // Two rows precede the three marks of 85, so each ranks 3; five rows precede 80, so it
        // ranks 6 and not 4.
        QCOMPARE(ranks, (QList<int> { 1, 2, 3, 3, 3, 6 }));
        QCOMPARE(r.rank.toInt(), 3);
        // The rows carry a computed 名次 column and are for reading, not for writing back.
        QVERIFY(!r.rows->isUpdatable());
    }

    void noStudentSelected()
    {
        // Exam and subject are filled in and the selection is left unset, so nothing else can
        // explain the refusal.
        Analysis::Request request;
        request.exam = Analysis::Exam(CurrentDb(), QStringLiteral("期中"));
        request.subject = Analysis::Subject(CurrentDb(), QStringLiteral("语文"));
        for (const AnalysisKind& kind : AnalysisKinds()) {
            const auto r = Analysis::Run(CurrentDb(), kind, request);
            QVERIFY(!r.ran);
            QVERIFY(r.note.isEmpty());
            // There is no row set here at all, unlike an empty combo, which gives a set with zero
            // rows. Callers must look at ran before they use rows.
            QVERIFY(!r.rows);
        }
    }

    // A row without a mark empties the total (and so the average) from there on.
    void emptyMarkEmptiesTheTotal()
    {
        CurrentDb().execute(
            QStringLiteral("UPDATE tblExam SET Mark = NULL WHERE StudentID = 3 AND SubjectID = 1 AND ExamID = 1"));
        const auto r = run(QStringLiteral("student-subject"), QStringLiteral("1003"), QStringLiteral("期中"),
                           QStringLiteral("语文"));
        // 王五 still counts among the three and ranks last, behind 90 and 85. The total is blank,
        // not the 175 that skipping the empty mark would give.
        QCOMPARE(r.note,
                 lines({ "考试名称: 期中", "科目为: 语文", "班级为: 初一 一班", "考试人数: 3",
                         "科目总成绩:", "平均分:", "名字:王五", "分数:", "班级排名:3" }));
    }

    void studentTotal_data()
    {
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("exam");
        QTest::addColumn<bool>("grade");
        QTest::addColumn<QString>("note");
        // 540 + 512.5 + 498 = 1550.5, and a third of it is 516.83; half marks are kept in the
        // totals.
        QTest::newRow("540 512.5 498") << "1002"
                                       << "班级联考" << false
                                       << lines({ "考试名称: 班级联考", "班级为: 初一 一班", "考试人数: 3",
                                                  "总成绩:1550.5", "平均分:516.833333333333", "名字:李四", "分数:512.5",
                                                  "班级排名:2" });
        // 973 is the total over the grade's six students, and 973 / 6 = 162.17. It includes the
        // 511 and 322 that classTotal_data() expects for 一班 and 二班.
        QTest::newRow("grade") << "1004"
                               << "期中" << true
                               << lines({ "考试名称: 期中", "年级为: 初一", "考试人数: 6", "总成绩:973",
                                          "平均分:162.166666666667", "名字:赵六", "分数:159", "年级排名:5" });
        QTest::newRow("grade, 班级 in the exam name")
            << "1003"
            << "班级联考" << true
            << lines({ "考试名称: 班级联考", "年级为: 初一", "考试人数: 3", "总成绩:1550.5", "平均分:516.833333333333",
                       "名字:王五", "分数:498", "年级排名:3" });
        // The student exists but has no total in this exam; the class figures come from the one
        // classmate who has.
        QTest::newRow("without a total in the exam")
            << "1005"
            << "期末" << false
            << lines({ "考试名称: 期末", "班级为: 初一 二班", "考试人数: 1", "总成绩:91", "平均分:91",
                       "名字:", "分数:", "班级排名:" });
        QTest::newRow("blank in the grade name")
            << "3001"
            << "期中" << false
            << lines({ "考试名称: 期中", "班级为: 初 二 一班", "考试人数: 1", "总成绩:50", "平均分:50", "名字:吴十",
                       "分数:50", "班级排名:1" });
        // When the exam matches no rows the note is empty altogether, not a list of labels without
        // values.
        QTest::newRow("no rows") << "1001"
                                 << "期终" << false << "";
    }
    void studentTotal()
    {
        QFETCH(QString, student);
        QFETCH(QString, exam);
        QFETCH(bool, grade);
        QFETCH(QString, note);
        QCOMPARE(run(QStringLiteral("student-total"), student, exam, {}, grade).note, note);
    }

    void classSubject_data()
    {
        QTest::addColumn<QString>("klass");
        QTest::addColumn<QString>("exam");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("rows");
        // The ranking is among the three classes of the grade. 256 / 3 = 85.33 stands behind 88.5
        // and ahead of 80.
        QTest::newRow("88.5 85.33 80, the second")
            << "初一|一班"
            << "期中"
            << "数学"
            << lines({ "考试名称: 期中", "科目名字:'数学", "平均分:85.3333333333333", "班级名字:初一 一班",
                       "总分数:256", "排名:2" })
            << 3;
        // A class of another grade is ranked within its own: 99 is not set against the 初一
        // averages, and a single row comes back.
        QTest::newRow("only the grade's classes")
            << "初二|一班"
            << "期中"
            << "语文"
            << lines({ "考试名称: 期中", "科目名字:'语文", "平均分:99", "班级名字:初二 一班", "总分数:99", "排名:1" })
            << 1;
        // The two rows belong to other classes. Exam and subject are still named, while the fields
        // of the chosen class stay blank.
        QTest::newRow("class without a row")
            << "初一|三班"
            << "期末"
            << "语文" << lines({ "考试名称: 期末", "科目名字:'语文", "平均分:", "班级名字:", "总分数:", "排名:" }) << 2;
        QTest::newRow("blank in the grade name")
            << "初 二|一班"
            << "期中"
            << "语文"
            << lines({ "考试名称: 期中", "科目名字:'语文", "平均分:50", "班级名字:初 二 一班", "总分数:50", "排名:1" })
            << 1;
        QTest::newRow("empty subject combo") << "初一|一班"
                                             << "期中"
                                             << ""
                                             << "" << 0;
    }
    void classSubject()
    {
        QFETCH(QString, klass);
        QFETCH(QString, exam);
        QFETCH(QString, subject);
        QFETCH(QString, note);
        QFETCH(int, rows);
        const auto r = run(QStringLiteral("class-subject"), klass, exam, subject);
        QVERIFY(r.ran);
        QCOMPARE(r.note, note);
        QCOMPARE(r.rows->RecordCount(), rows);
    }

    // Equal averages share a rank, whatever the totals; the average decides before the total.
    void equalClassAveragesShareARank()
    {
        // Exam and subject are fixed to 期中 and 语文, the marks that the updates below change.
        const auto rankOf = [](const char* klass) {
            return run(QStringLiteral("class-subject"), QString::fromUtf8(klass), QStringLiteral("期中"),
                       QStringLiteral("语文"))
                .rank.toInt();
        };
        // 二班 now has 85 twice, a total of 170, against 90 + 85 + 80 = 255 in 一班. Both averages are
        // 85, so both rank 1.
        CurrentDb().execute(
            QStringLiteral("UPDATE tblExam SET Mark = 85 WHERE StudentID IN (4, 5) AND SubjectID = 1 AND ExamID = 1"));
        // The class-subject analysis reads a working table, so the changed marks do not show in a
        // rank until this runs.
        WorkTables::RebuildClassSubjects(CurrentDb());
        QCOMPARE(rankOf("初一|一班"), 1);
        QCOMPARE(rankOf("初一|二班"), 1);
        // The next three updates set average against total: 一班 and 二班 both add up to 255, and 三班
        // has the smallest total with the highest average.
        CurrentDb().execute(QStringLiteral(
            "UPDATE tblExam SET Mark = 127.5 WHERE StudentID IN (4, 5) AND SubjectID = 1 AND ExamID = 1"));
        CurrentDb().execute(QStringLiteral(
            "UPDATE tblExam SET Mark = 85 WHERE StudentID IN (1, 2, 3) AND SubjectID = 1 AND ExamID = 1"));
        CurrentDb().execute(
            QStringLiteral("UPDATE tblExam SET Mark = 170 WHERE StudentID = 6 AND SubjectID = 1 AND ExamID = 1"));
        WorkTables::RebuildClassSubjects(CurrentDb());
        // 一班 85 / 255, 二班 127.5 / 255, 三班 170 / 170: average decides before the total.
        QCOMPARE(rankOf("初一|三班"), 1);
        QCOMPARE(rankOf("初一|二班"), 2);
        QCOMPARE(rankOf("初一|一班"), 3);
    }

    void classTotal_data()
    {
        QTest::addColumn<QString>("klass");
        QTest::addColumn<QString>("exam");
        QTest::addColumn<QString>("note");
        // 511 is 255 in 语文 plus 256 in 数学; the class total runs over subjects and students, and
        // the larger one ranks first.
        QTest::newRow("first") << "初一|一班"
                               << "期中" << lines({ "考试名称: 期中", "班级名字:初一 一班", "总分数:511", "排名:1" });
        QTest::newRow("second") << "初一|二班"
                                << "期中" << lines({ "考试名称: 期中", "班级名字:初一 二班", "总分数:322", "排名:2" });
        // The exam has rows but none for this class, so its labels stay without values; an exam
        // without rows gives an empty note, as the next case shows.
        QTest::newRow("class without a row") << "初一|三班"
                                             << "期末" << lines({ "考试名称: 期末", "班级名字:", "总分数:", "排名:" });
        QTest::newRow("no rows") << "初一|一班"
                                 << ""
                                 << "";
    }
    void classTotal()
    {
        QFETCH(QString, klass);
        QFETCH(QString, exam);
        QFETCH(QString, note);
        QCOMPARE(run(QStringLiteral("class-total"), klass, exam).note, note);
    }

    // Names with blanks, quotes and mixed scripts: the keys find the rows, and the notes show
    // the names whole.
    void oddNames_data()
    {
        QTest::addColumn<int>("index");
        // The data column holds an index, and oddNames() asks OddNameCases() again for the case
        // itself. Both calls must give the same order, or a row would run under another's name.
        const auto cases = OddNameCases();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(qPrintable(cases[i].name)) << i;
    }
    void oddNames()
    {
        QFETCH(int, index);
        const AnalysisCase c = OddNameCases().at(index);
        m_db.reset(); // the one it replaces lets go of CurrentDb() as it goes
        m_db = std::make_unique<TestDatabase>(OddNamesFixtureSql());
        // What init() rebuilt went with the database just replaced. A kind that reads a working
        // table needs it built again from the new marks; a kind without one skips this.
        if (const AnalysisKind* kind = AnalysisKindOfTool(c.kind); kind->workTable)
            WorkTables::Rebuild(CurrentDb(), *kind->workTable);
        // A case without a student number stands for a class, joined with the bar that run()
        // splits on.
        const QString who = c.studentNo.isEmpty() ? c.grade + QLatin1Char('|') + c.klass : c.studentNo;
        const auto first = run(c.kind, who, c.exam, c.subject, c.wholeGrade);
        QCOMPARE(first.note, c.note);
        if (c.compare.isEmpty())
            return;
        // The second run differs from the first in the exam alone, so the change of rank is
        // between two exams of one student or class.
        const auto second = run(c.kind, who, c.compare, c.subject, c.wholeGrade);
        QCOMPARE(second.note, c.compareNote);
        // The label must suit the scope, since RankChange() finds the ranks by searching the notes
        // for it.
        QCOMPARE(Analysis::RankChange(first.note, second.note, AnalysisKindOfTool(c.kind)->rankLabelFor(c.wholeGrade)),
                 c.change);
    }

    // Two grades of one name are two grades: the selection goes by the key of the student's.
    void sameNameOtherGrade()
    {
        // The literal keys follow from the fixture's rows: the new grade becomes 4, as noted, and
        // the marks are entered for the new student as 9.
        m_db->exec(QStringLiteral("INSERT INTO tblYear (年级名称) VALUES ('初一');" // ID 4
                                  "INSERT INTO tblStudent (学号, 名字, ClassID, YearID) VALUES ('4001', '郑一', 1, 4);"
                                  "INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (9, 1, 1, 100);"));
        const auto r = run(QStringLiteral("student-subject"), QStringLiteral("4001"), QStringLiteral("期中"),
                           QStringLiteral("语文"), true);
        // One student and an average of 100: the six students of the other 初一 are not counted in,
        // though the note shows the same grade name.
        QCOMPARE(r.note,
                 lines({ "考试名称: 期中", "科目为: 语文", "年级为: 初一", "考试人数: 1", "科目总成绩:100",
                         "平均分:100", "名字:郑一", "分数:100", "年级排名:1" }));
        // The older grade of that name still has six rows, not seven.
        QCOMPARE(run(QStringLiteral("student-subject"), QStringLiteral("1001"), QStringLiteral("期中"),
                     QStringLiteral("语文"), true)
                     .rows->RecordCount(),
                 6);
    }

    void rankChange_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("change");
        const QString l = QStringLiteral("班级排名:");
        // A smaller rank is better: 5 - 3 = 2 places gained, written 前进2名.
        QTest::newRow("5 then 3") << "a\r\n班级排名:5"
                                  << "b\r\n班级排名:3" << l << "前进2名";
        // 3 - 5 = -2: a negative difference is written as 后退 with its size, without a sign.
        QTest::newRow("3 then 5") << "班级排名:3"
                                  << "班级排名:5" << l << "后退2名";
        // No change has no wording of its own and comes out as 前进0名, the same text as when a rank
        // cannot be read.
        QTest::newRow("same rank") << "班级排名:4"
                                   << "班级排名:4" << l << "前进0名";
        QTest::newRow("no first analysis yet") << "Note"
                                               << "班级排名:3" << l << "前进0名";
        // The label is there but nothing follows it. An empty rank is not taken as 0, which would
        // give 前进1名.
        QTest::newRow("absent in the second") << "班级排名:1"
                                              << "名字:\r\n班级排名:" << l << "前进0名";
        // The first note has a rank under another label. Subtracting 3 from 7 would compare a
        // grade rank with a class rank, so the result is 前进0名.
        QTest::newRow("first note of the other scope") << "年级排名:7"
                                                       << "班级排名:3" << l << "前进0名";
        QTest::newRow("label looked for is the current one")
            << "年级排名:7"
            << "年级排名:3" << QStringLiteral("年级排名:") << "前进4名";
        // The number is read from the first label up to the next one: 2 and not 9, so 2 - 4 gives
        // 后退2名.
        QTest::newRow("up to a second label") << "排名:2 排名:9"
                                              << "排名:4" << QStringLiteral("排名:") << "后退2名";
        // A rank that is not a number counts as missing, so text edited by hand gives 前进0名 and no
        // error.
        QTest::newRow("edited by hand") << "排名:x"
                                        << "排名:4" << QStringLiteral("排名:") << "前进0名";
        // The totals 511 and 322 stand before the label and are passed over; 1 - 3 gives 后退2名.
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
        // 王五 has 80 in 期中, below 90 and 85, and 95 in 期末, above two marks of 85.
        const auto first = run(QStringLiteral("student-subject"), QStringLiteral("1003"), QStringLiteral("期中"),
                               QStringLiteral("语文"));
        const auto second = run(QStringLiteral("student-subject"), QStringLiteral("1003"), QStringLiteral("期末"),
                                QStringLiteral("语文"));
        const AnalysisKind* kind = AnalysisKindOfTool(QStringLiteral("student-subject"));
        QCOMPARE(Analysis::RankChange(first.note, second.note, kind->rankLabelFor(false)), QStringLiteral("前进2名"));
        // Both notes were made for the class, so the grade label is in neither and no rank is
        // found.
        QCOMPARE(Analysis::RankChange(first.note, second.note, kind->rankLabelFor(true)), QStringLiteral("前进0名"));
    }
};

// Nothing here opens a window, so a core application is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestAnalysis)
#include "tst_analysis.moc"
