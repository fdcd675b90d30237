// SPDX-License-Identifier: GPL-3.0-or-later
// What each subject is marked out of, the one range rule for marks, and the exam dates.

#include "core/data/Database.h"
#include "core/marks/FullMarks.h"
#include "core/marks/MarkEntry.h"
#include "core/reports/ExamOrder.h"
#include "core/services/FullMarkService.h"
#include "tests/support/ServiceRace.h"
#include "tests/support/TestDatabase.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

using Refusal = ServiceResult::Refusal;
// Lets a test table carry an Outcome: addColumn and QFETCH pass values through Qt's metatype
// system, which has to know the type.
Q_DECLARE_METATYPE(MarkEntry::Outcome)

namespace {

// 语文 (1) out of 100; 数学 (2) out of 150; 期末 (2) had a 语文 paper out of 120.
const char* const kSchool = R"SQL(
INSERT INTO tblYear (年级名称) VALUES ('初一');
INSERT INTO tblClass (班级名称) VALUES ('一班');
INSERT INTO tblSubject (科目) VALUES ('语文'), ('数学');
INSERT INTO tblExamInfo (考试名称) VALUES ('期中'), ('期末'), ('月考');
INSERT INTO tblStudent (学号, 名字, ClassID, YearID) VALUES ('1001', '张三', 1, 1), ('1002', '李四', 1, 1);
INSERT INTO tblSubjectMarks (SubjectID, 满分, 及格线, 优秀线, 低分线) VALUES (2, 150, 90, 127.5, 60);
INSERT INTO tblExamSubject (ExamID, SubjectID, 满分, 及格线, 优秀线, 低分线) VALUES (2, 1, 120, 72, 102, 48);
INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (2, 1, 1, 95), (2, 2, 1, 140), (2, 1, 2, 118);
)SQL";

// Returns counts and marks alike as double, so the expected side of a QCOMPARE has to be a double
// too (0.0, not 0): the macro wants one type on both sides.
double scalar(const QString& sql)
{
    return CurrentDb().queryValue(sql).toDouble();
}

} // namespace

// Drives FullMarkService's writes against a real database and checks them from the other side,
// through what FullMarks, MarkEntry and Reports then read. Full marks and marks guard each other:
// a mark may not exceed the full mark in force, and a full mark may not drop below a mark it
// governs. The one in force is the exam's own for that subject, else the subject's, else 100. The
// tests address rows by number, so they depend on the insertion order in kSchool. The last test
// sets the two writes against each other from separate workers.
class TestFullMarkService : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    // QTest calls init before each test function and each data row, so a row that stores new lines
    // or a mark cannot affect the next. kSchool gives no IDs of its own: 语文 is subject 1 and 月考
    // exam 3 because of the order they are inserted in.
    void init() { m_db = std::make_unique<TestDatabase>(QString::fromUtf8(kSchool)); }
    void cleanup() { m_db.reset(); }

    void linesInOrder_data()
    {
        QTest::addColumn<MarkLines>("lines");
        QTest::addColumn<bool>("usable");
        QTest::newRow("the defaults") << MarkLines::Defaults(100) << true;
        QTest::newRow("all lines on the full mark") << MarkLines { 120, 120, 120, 120 } << true;
        QTest::newRow("no full mark") << MarkLines { 0, 0, 0, 0 } << false;
        QTest::newRow("over 1000") << MarkLines::Defaults(1001) << false;
        QTest::newRow("pass below low") << MarkLines { 100, 30, 85, 40 } << false;
        QTest::newRow("excellent above full") << MarkLines { 100, 60, 101, 40 } << false;
        QTest::newRow("negative low") << MarkLines { 100, 60, 85, -1 } << false;
    }
    void linesInOrder()
    {
        QFETCH(MarkLines, lines);
        QFETCH(bool, usable);
        // The check alone and the write that follows have to agree on each row, so a caller can
        // check first without getting a different answer on saving.
        QCOMPARE(FullMarkService::checkLines(lines).ok(), usable);
        const ServiceResult r = FullMarkService::setSubject(CurrentDb(), 1, lines);
        QCOMPARE(r.ok(), usable);
        // 语文 has no row in tblSubjectMarks, so after a refused write it still reads as the
        // defaults for 100. A write that stored bad lines before refusing would show here.
        QCOMPARE(FullMarks::OfSubject(CurrentDb(), 1), usable ? lines : MarkLines::Defaults(100));
    }

    // Every mark from 0 to the full mark of its exam and subject, through 成绩录入's write.
    void rangeRule_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("exam");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<MarkEntry::Outcome>("outcome");
        using O = MarkEntry::Outcome;
        QTest::newRow("0") << "语文"
                           << "期中"
                           << "0" << O::Inserted;
        QTest::newRow("the subject's full mark") << "语文"
                                                 << "期中"
                                                 << "100" << O::Inserted;
        QTest::newRow("above it") << "语文"
                                  << "期中"
                                  << "100.5" << O::OutOfRange;
        QTest::newRow("a subject out of 150") << "数学"
                                              << "期中"
                                              << "150" << O::Inserted;
        // 月考 has no lines of its own for 数学, so the limit falls back to the subject's 150. The
        // half mark shows that the comparison is not made on whole numbers.
        QTest::newRow("above 150") << "数学"
                                   << "月考"
                                   << "150.5" << O::OutOfRange;
        // 期末 overrides 语文 with 120, so a mark that would be refused in 期中, where the limit is 100,
        // is accepted here.
        QTest::newRow("an exam's own full mark") << "语文"
                                                 << "期末"
                                                 << "120" << O::Inserted;
        QTest::newRow("above the exam's own") << "语文"
                                              << "期末"
                                              << "121" << O::OutOfRange;
    }
    void rangeRule()
    {
        QFETCH(QString, subject);
        QFETCH(QString, exam);
        QFETCH(QString, mark);
        QFETCH(MarkEntry::Outcome, outcome);
        // The callback notes that it was called and also answers yes. Student 1 starts without
        // marks, so there is nothing to overwrite and no row of the table may lead to the
        // question.
        bool asked = false;
        QCOMPARE(
            MarkEntry::Record(CurrentDb(), ChangeContext::Tool(), 1, subject, exam, mark, [&] { return asked = true; }),
            outcome);
        QVERIFY(!asked);
        // kSchool gives student 1 no marks, so the count is 1 after an accepted mark and 0 after a
        // refused one. This catches a refusal that is reported but stored all the same.
        const double stored = scalar(QStringLiteral("SELECT COUNT(*) FROM tblExam WHERE StudentID = 1"));
        QCOMPARE(stored, outcome == MarkEntry::Outcome::OutOfRange ? 0.0 : 1.0);
    }

    // An existing mark overwritten with one out of range: refused before anybody is asked,
    // and the old mark stays.
    void overwriteOutOfRangeKeepsTheMark()
    {
        // The callback would agree to the overwrite, so the old 95 can survive only if the range
        // is checked before the question is put.
        bool asked = false;
        QCOMPARE(MarkEntry::Record(CurrentDb(), ChangeContext::Tool(), 2, QStringLiteral("语文"),
                                   QStringLiteral("期中"), QStringLiteral("101"), [&] { return asked = true; }),
                 MarkEntry::Outcome::OutOfRange);
        QVERIFY(!asked);
        QCOMPARE(
            scalar(QStringLiteral("SELECT Mark FROM tblExam WHERE StudentID = 2 AND SubjectID = 1 AND ExamID = 1")),
            95.0);
        // The message names the limit of the exam asked about: 120 for 期末, not the 100 that 语文 has
        // elsewhere.
        QCOMPARE(MarkEntry::RangeOf(CurrentDb(), QStringLiteral("语文"), QStringLiteral("期末")).describe(),
                 QStringLiteral("成绩应在 0 到 120 之间"));
    }

    // A full mark never goes below a mark stored under it; marks of an exam with its own full
    // mark go by that one.
    void fullMarksStayAboveStoredMarks()
    {
        // 数学 has 140 in 期中.
        ServiceResult r = FullMarkService::setSubject(CurrentDb(), 2, MarkLines::Defaults(100));
        QCOMPARE(r.refusal(), Refusal::OutOfRange);
        QCOMPARE(r.message(), QStringLiteral("已有成绩高达 140 分，满分不能低于它。"));
        QCOMPARE(FullMarks::OfSubject(CurrentDb(), 2).full, 150.0);
        // 语文 has 95 in 期中 and 118 in 期末, which has its own full mark of 120.
        QVERIFY(FullMarkService::setSubject(CurrentDb(), 1, MarkLines::Defaults(95)).ok());
        // 95 is accepted because it equals the highest mark it governs. The 118 in 期末 does not
        // count against it, since that exam has its own 120, as the next line confirms. OfKeys
        // takes the exam first, then the subject.
        QCOMPARE(FullMarks::OfKeys(CurrentDb(), 1, 1).full, 95.0);
        QCOMPARE(FullMarks::OfKeys(CurrentDb(), 2, 1).full, 120.0);
        // 期末 back to the subject's 95: its 118 would fall outside.
        QCOMPARE(FullMarkService::setExamSubject(CurrentDb(), 2, 1, std::nullopt).refusal(), Refusal::OutOfRange);
        // The limit is the stored 118 itself: 117 is refused and 118 passes. Both are above the
        // subject's 95, so an exam's own full mark may be higher than its subject's.
        QCOMPARE(FullMarkService::setExamSubject(CurrentDb(), 2, 1, MarkLines::Defaults(117)).refusal(),
                 Refusal::OutOfRange);
        QVERIFY(FullMarkService::setExamSubject(CurrentDb(), 2, 1, MarkLines::Defaults(118)).ok());
        QCOMPARE(FullMarks::OfExamSubject(CurrentDb(), 2, 1), std::optional<MarkLines>(MarkLines::Defaults(118)));
        // 月考 has no 数学 marks: its own lines, and back.
        QVERIFY(FullMarkService::setExamSubject(CurrentDb(), 3, 2, MarkLines { 50, 30, 45, 20 }).ok());
        // Only 30 can come from the exam's own lines, as the subject's pass line is 90. Passing
        // nullopt afterwards removes them, and the exam reads 150 from the subject again.
        QCOMPARE(FullMarks::OfKeys(CurrentDb(), 3, 2).pass, 30.0);
        QVERIFY(FullMarkService::setExamSubject(CurrentDb(), 3, 2, std::nullopt).ok());
        QCOMPARE(FullMarks::OfKeys(CurrentDb(), 3, 2).full, 150.0);

        // Subject 9 and exam 9 do not exist. Both calls report the missing row, even the second,
        // which would only have removed lines.
        QCOMPARE(FullMarkService::setSubject(CurrentDb(), 9, MarkLines::Defaults(100)).refusal(), Refusal::RowGone);
        QCOMPARE(FullMarkService::setExamSubject(CurrentDb(), 9, 1, std::nullopt).refusal(), Refusal::RowGone);
    }

    // Several subjects of an exam at once: all, or none when one of them is refused.
    void examSubjectsAllOrNone()
    {
        // 期中: 语文 has 95, 数学 140.
        ServiceResult r = FullMarkService::setExamSubjects(
            CurrentDb(), 1, { { 1, MarkLines::Defaults(120) }, { 2, MarkLines::Defaults(100) } });
        QCOMPARE(r.refusal(), Refusal::OutOfRange);
        // When several subjects are set together the message starts with the subject's name, so
        // the user can tell which entry was refused. Setting one subject alone gives the same text
        // without it.
        QCOMPARE(r.message(), QStringLiteral("数学：已有成绩高达 140 分，满分不能低于它。"));
        // 语文 comes first in the list and its 120 is valid against the stored 95. Finding nothing
        // here shows that a later refusal also leaves the earlier, acceptable entries unstored.
        QCOMPARE(FullMarks::OfExamSubject(CurrentDb(), 1, 1), std::nullopt);
        QVERIFY(FullMarkService::setExamSubjects(CurrentDb(), 1,
                                                 { { 1, MarkLines::Defaults(120) }, { 2, MarkLines::Defaults(140) } })
                    .ok());
        // OfExam gives both layers for each subject: own holds the subject's lines and exam the
        // optional override. Saving 120 and 140 for the exam leaves the subjects' own 100 and 150
        // as they were.
        const auto lines = FullMarks::OfExam(CurrentDb(), 1);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].subject, QStringLiteral("语文"));
        QCOMPARE(lines[0].own, MarkLines::Defaults(100));
        QCOMPARE(lines[0].exam, std::optional<MarkLines>(MarkLines::Defaults(120)));
        QCOMPARE(lines[1].own.full, 150.0);
        QCOMPARE(lines[1].exam->full, 140.0);
    }

    // The reports read the lines of an exam by its name.
    void reportsGoByTheExamsLines()
    {
        const FullMarks mid = FullMarks::Load(CurrentDb(), QStringLiteral("期中"));
        QCOMPARE(mid.of(QStringLiteral("语文")), MarkLines::Defaults(100));
        // 期中 has no lines of its own, so both subjects come from the layers below: 语文 from the
        // defaults, 数学 from its row in tblSubjectMarks.
        QCOMPARE(mid.of(QStringLiteral("数学")), (MarkLines { 150, 90, 127.5, 60 }));
        QCOMPARE(FullMarks::Load(CurrentDb(), QStringLiteral("期末")).of(QStringLiteral("语文")),
                 (MarkLines { 120, 72, 102, 48 }));
    }

    // Dated exams by date, then the others in the order they were added.
    void examDatesOrderTheExams()
    {
        // With no dates set, the order is that of insertion. Once 月考 and 期末 are dated, 期中 moves to
        // the end although it was added first.
        QCOMPARE(Reports::ExamsInOrder(CurrentDb()), (QStringList { "期中", "期末", "月考" }));
        QVERIFY(FullMarkService::setExamDate(CurrentDb(), 3, QDate(2024, 9, 20)).ok());
        QVERIFY(FullMarkService::setExamDate(CurrentDb(), 2, QDate(2024, 11, 15)).ok());
        QCOMPARE(Reports::ExamsInOrder(CurrentDb()), (QStringList { "月考", "期末", "期中" }));
        QCOMPARE(FullMarkService::examDate(CurrentDb(), 2), std::optional<QDate>(QDate(2024, 11, 15)));
        // Clearing the date puts 期末 back among the undated exams, where 期中 precedes it because it
        // was added earlier. 月考, the only one still dated, stays in front.
        QVERIFY(FullMarkService::setExamDate(CurrentDb(), 2, std::nullopt).ok());
        QCOMPARE(FullMarkService::examDate(CurrentDb(), 2), std::nullopt);
        QCOMPARE(Reports::ExamsInOrder(CurrentDb()), (QStringList { "月考", "期中", "期末" }));
        QCOMPARE(FullMarkService::setExamDate(CurrentDb(), 2, QDate(1850, 1, 1)).refusal(), Refusal::OutOfRange);
        QCOMPARE(FullMarkService::setExamDate(CurrentDb(), 9, QDate(2024, 1, 1)).refusal(), Refusal::RowGone);
    }

    // Two computers: one records 120 in a subject while the other lowers its full mark to 100,
    // twenty times. Each time exactly one of them wins, and no mark ends above its full mark.
    void racingMarkAndFullMarkKeepEveryMarkInRange()
    {
        // Each round gets a subject of its own, starting at 150, so the twenty races do not
        // influence one another. 120 fits under 150 but not under 100, which makes the two writes
        // exclude each other whichever comes first.
        QStringList subjects;
        for (int i = 0; i < 20; ++i)
            subjects << QStringLiteral("('科目%1')").arg(i);
        m_db->exec(QStringLiteral("INSERT INTO tblSubject (科目) VALUES %1;"
                                  "INSERT INTO tblSubjectMarks (SubjectID, 满分, 及格线, 优秀线, 低分线) "
                                  "SELECT ID, 150, 90, 127.5, 60 FROM tblSubject WHERE 科目 LIKE '科目%';")
                       .arg(subjects.join(u',')));
        const QList<WorkerRun> runs = RaceWorkers(m_db->path(),
                                                  { { "--times", "20", "record-mark", "1", "科目%1", "期中", "120" },
                                                    { "--times", "20", "set-subject-full", "科目%1", "100" } });
        QCOMPARE(runs[0].exitCode, 0);
        QCOMPARE(runs[1].exitCode, 0);
        QCOMPARE(runs[0].lines.size(), 20);
        QCOMPARE(runs[1].lines.size(), 20);
        for (int i = 0; i < 20; ++i) {
            // If the mark is stored first, lowering to 100 is refused because of the 120. If the
            // full mark is lowered first, the 120 is out of range. Both succeeding or both failing
            // breaks the test.
            const bool marked = runs[0].lines[i] == QLatin1String("mark inserted");
            const bool lowered = runs[1].lines[i].startsWith(QLatin1String("ok "));
            QVERIFY2(marked != lowered, qPrintable(runs[0].lines[i] + u'/' + runs[1].lines[i]));
            // A losing mark has to be refused for its range. A lock error or another failure would
            // also make exactly one side win, but it would not pass here.
            QCOMPARE(runs[0].lines[i], marked ? QStringLiteral("mark inserted") : QStringLiteral("mark out-of-range"));
        }
        // Comparing with the subject's full mark is enough for the raced marks, as 期中 has no lines
        // of its own. 语文 has no row in tblSubjectMarks and drops out of the join, so its 118 under
        // the exam's own 120 plays no part.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tblExam AS e JOIN tblSubjectMarks AS s "
                                       "ON s.SubjectID = e.SubjectID WHERE e.Mark > s.满分")),
                 0.0);
    }
};

QTEST_MAIN(TestFullMarkService)
#include "tst_fullmarkservice.moc"
