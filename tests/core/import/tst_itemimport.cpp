// SPDX-License-Identifier: GPL-3.0-or-later
// The import of marks per question: question columns in their spellings, answers scored from the
// key, the checks by cell, absent and exempt students, marks stored before, the paper and the exam's full
// mark, each subject mark the sum of its questions' and every change in the record; files as
// scanning systems and spreadsheet programs write them; two computers at once.
#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "core/import/ImportService.h"
#include "core/import/PaperSheet.h"
#include "core/marks/MarkEntry.h"
#include "core/marks/MarkSheet.h"
#include "core/marks/MarkWriter.h"
#include "core/papers/PaperMarks.h"
#include "core/services/FullMarkService.h"
#include "core/services/StudentService.h"
#include "tests/support/ImportChecks.h"
#include "tests/support/ServiceRace.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSheets.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Import;

// Lets the user's choice be a column of the data tables.
Q_DECLARE_METATYPE(Import::OnExisting)

namespace {

// Who makes the changes, at which computer and from which file. The imports and the other writes
// below pass it on, and the first test looks for 王老师 in the record.
const ChangeContext kTeacher { QStringLiteral("王老师"), QStringLiteral("office-1"), QStringLiteral("导入 小题.xlsx") };

// 期末 数学: questions 1 (B, 2 marks), 2 (ACD, 4), 3 (5), 4(1) (4) and 4(2) (5), 20 in all; 王五 absent.
QStringList baseSheet()
{
    // The tests replace lines by their index: 0 is the headings, 1 the 满分, 2 the 答案, and 3 to 6
    // are the students 1001 to 1004, so the order must stay. 张三 has 2 + 4 + 5 + 3 + 2.5 = 16.5;
    // 赵六's small and full-width letters are worth the full 2 + 4.
    return { QStringLiteral("学号|姓名|1|2|3|4(1)|4(2)|总分"),
             QStringLiteral("满分||2|4|5|4|5|"),
             QStringLiteral("答案||B|ACD||||"),
             QStringLiteral("1001|张三|B|ACD|5|3|2.5|16.5"),
             QStringLiteral("1002|李四|A|AC|4|4|5|15"),
             QStringLiteral("1003|王五||||||"),
             QStringLiteral("1004|赵六|b|ＡＣＤ|0|0|0|6") };
}

// The choice defaults to Stop, so a test that does not name one also shows that nothing stored
// stood in its way.
Options items(OnExisting onExisting = OnExisting::Stop)
{
    Options o;
    o.kind = Kind::Items;
    o.exam = QStringLiteral("期末");
    o.subject = QStringLiteral("数学");
    o.onExisting = onExisting;
    return o;
}

// The columns are proposed with the paper already stored for this exam and subject, if there is
// one. A second run in a test can therefore leave out the 满分 and 答案 rows that the first one
// brought.
Report run(const QStringList& lines, const Options& options = items())
{
    const Sheet sheet = TestSheets::FromLines(lines);
    return Run(CurrentDb(), sheet, ProposeItems(sheet, StoredPaper(CurrentDb(), options.exam, options.subject)),
               options, kTeacher);
}

QVariant value(const QString& sql, const QVariantList& params = {})
{
    return CurrentDb().queryValue(sql, params);
}

// Subject 2 is 数学 and exam 2 is 期末. A null result means the student has no such subject mark,
// which is different from a mark of 0.
QVariant mathsOf(const QString& number)
{
    return value(QStringLiteral("SELECT e.Mark FROM tblExam e JOIN tblStudent s ON s.ID = e.StudentID "
                                "WHERE s.学号 = ? AND e.SubjectID = 2 AND e.ExamID = 2"),
                 { number });
}

// Both arguments go into the SQL as they are, so the table may carry an alias for the condition to
// use, as "tblMarkState t" does in the last test.
int count(const QString& table, const QString& where = QStringLiteral("1 = 1"))
{
    return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
}

// Every row a refused import must leave as it was.
QStringList everything()
{
    // tblMarkState is not among these tables; the test that sets states over stored marks adds its
    // rows itself.
    return TableRows({ "tblExam", "tblItemMark", "tblPaper", "tblPaperItem", "tblExamSubject", "tblMarkLog" });
}

// The cells of the refusals alone, without milder problems. A position such as "3 E" is the
// sheet's row, counted from 1 with the headings included, and the column's letter.
QStringList refusedAt(const Report& r)
{
    return ProblemPositions(r, Problem::Severity::Refused);
}

// On failure the message carries the summary and the problems by cell, as ok() alone would not
// tell what was refused.
void checkImported(const Report& r)
{
    QVERIFY2(r.ok(), qPrintable(r.summary() + u'\n' + r.problemLines().join(u'\n')));
}

// The students whose 数学 of 期末 is not the sum of their marks per question.
QStringList sumsThatDiffer()
{
    // Only students with marks per question are looked at. The LEFT JOIN keeps one whose subject
    // mark is missing, so that student is reported too instead of dropping out of the check.
    const auto rows = CurrentDb().query(QStringLiteral(
        "SELECT s.学号, e.Mark, (SELECT SUM(m.Mark) FROM tblItemMark m JOIN tblPaper p ON p.ID = m.PaperID "
        "WHERE m.StudentID = s.ID AND p.ExamID = 2 AND p.SubjectID = 2) "
        "FROM tblStudent s LEFT JOIN tblExam e ON e.StudentID = s.ID AND e.ExamID = 2 AND e.SubjectID = 2 "
        "WHERE EXISTS (SELECT 1 FROM tblItemMark m WHERE m.StudentID = s.ID)"));
    QStringList out;
    for (int i = 0; i < rows->rowCount(); ++i) {
        // A missing subject mark is tested first, before it could be compared as a number. The
        // small tolerance allows for sums of fractions such as 2.5.
        if (rows->isNull(i, 1) || std::abs(rows->numberAt(i, 1) - rows->numberAt(i, 2)) > 1e-6)
            out << rows->textAt(i, 0);
    }
    return out;
}

} // namespace

// Most tests import baseSheet() first, which stores the paper and marks for three students, then
// do something more and compare the report with the tables. Where an import must be refused, the
// rows are taken before and after and must be equal. The students 1001 to 1004 have the IDs 1 to
// 4, and some of the SQL uses those directly.
class TestItemImport : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // One directory serves all the tests of this object and goes when the object does, so each
    // test gives its files names of their own: scanned, race and states.
    QTemporaryDir m_dir;

private slots:
    // QTest calls init() and cleanup() around each test and each row of a data table, so none sees
    // the marks of another. cleanup() lets the database go first; otherwise the assignment in
    // init() would build the new one while the old still existed.
    void init() { m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql()); }
    void cleanup() { m_db.reset(); }

    // The paper from the sheet's own rows, each subject mark the sum, the letters kept, every
    // question mark in the record with its question, the paper's full mark the exam's.
    void marksPerQuestionAndTheirSum()
    {
        // The sheet brings its own paper. 王五 has no mark at all and counts as blank, which leaves
        // three students with five questions each, 15 marks.
        const Report r = run(baseSheet());
        checkImported(r);
        QCOMPARE(r.marksAdded, 3);
        QCOMPARE(r.marksBlank, 1);
        QCOMPARE(r.questionMarks, 15);
        QVERIFY(r.summary().contains(QStringLiteral("小题成绩 15 个")));
        QCOMPARE(mathsOf(QStringLiteral("1001")).toDouble(), 16.5);
        QCOMPARE(mathsOf(QStringLiteral("1002")).toDouble(), 15.0); // A: 0, AC: a part of ACD, 2
        QCOMPARE(mathsOf(QStringLiteral("1004")).toDouble(), 6.0);
        QVERIFY(mathsOf(QStringLiteral("1003")).isNull());
        QCOMPARE(count(QStringLiteral("tblItemMark")), 15);
        // 赵六 wrote ＡＣＤ in full-width letters; they are stored in the plain form of the key.
        QCOMPARE(value(QStringLiteral("SELECT 作答 FROM tblItemMark WHERE StudentID = 4 AND ItemID = 2")).toString(),
                 QStringLiteral("ACD"));
        // The questions add up to 2 + 4 + 5 + 4 + 5 = 20, and the import stores that as the full
        // mark of this exam and subject.
        QCOMPARE(value(QStringLiteral("SELECT 满分 FROM tblExamSubject WHERE ExamID = 2 AND SubjectID = 2")).toDouble(),
                 20.0);
        // The sheet has no row for the 题型: question 2 is objective because it has a key.
        QCOMPARE(value(QStringLiteral("SELECT 题型 || 答案 FROM tblPaperItem WHERE 序号 = 2")).toString(),
                 QStringLiteral("客观题ACD"));
        // The record holds both levels: 15 rows that name a question, and one row without a 题号 for
        // each of the three subject marks.
        QCOMPARE(count(QStringLiteral("tblMarkLog"), QStringLiteral("题号 IS NOT NULL AND 用户 = '王老师'")), 15);
        QCOMPARE(count(QStringLiteral("tblMarkLog"), QStringLiteral("题号 IS NULL AND 科目 = '数学'")), 3);
        QCOMPARE(
            value(QStringLiteral("SELECT 新成绩 FROM tblMarkLog WHERE 学号 = '1001' AND 题号 = '4(2)'")).toDouble(),
            2.5);
    }

    // Every heading names the same five questions in the same order, so one line of marks fits
    // them all. 4.2 and 4② both mean 4(2).
    void headingsInEverySpelling_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::newRow("第1题 2题 T3 4（1） 第4(2)题") << "学号|第1题|2题|T3|4（1）|第4(2)题";
        QTest::newRow("选择1 选择2 3 ４(１) 4.2") << "学号|选择1|选择2|3|４(１)|4.2";
        QTest::newRow("Q1 Q2 Q3 4① 4②") << "学号|Q1|Q2|Q3|4①|4②";
    }
    // The stored paper's questions in other spellings of their numbers.
    void headingsInEverySpelling()
    {
        QFETCH(QString, heading);
        checkImported(run(baseSheet()));
        // There is no 满分 and no 答案 in this sheet, so both must come from the stored paper. The key
        // ACD gives AD a part of the mark, 2, and the sum is 2 + 2 + 1 + 2 + 3 = 10.
        const Report r = run({ heading, QStringLiteral("1003|B|AD|1|2|3") });
        checkImported(r);
        QCOMPARE(r.marksAdded, 1);
        QVERIFY(r.paper.startsWith(QStringLiteral("库中的试卷")));
        QCOMPARE(mathsOf(QStringLiteral("1003")).toDouble(), 2 + 2 + 1 + 2 + 3.0);
    }

    void refusedByCell_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("message");
        // Question 3 is worth 5, so 6 is too much.
        QTest::newRow("above the question's 满分") << "1003|王五|B|ACD|6|0|0|"
                                                   << "3 E"
                                                   << "超出了范围";
        QTest::newRow("a negative mark") << "1003|王五|B|ACD|-1|0|0|"
                                         << "3 E"
                                         << "超出了范围";
        QTest::newRow("no option of the question") << "1003|王五|E|ACD|1|0|0|"
                                                   << "3 C"
                                                   << "不是这道题的选项";
        QTest::newRow("letters on a subjective question") << "1003|王五|B|ACD|A|0|0|"
                                                          << "3 E"
                                                          << "不是成绩";
        QTest::newRow("a word on an objective one") << "1003|王五|对|ACD|1|0|0|"
                                                    << "3 C"
                                                    << "不是成绩，也不是选项";
        // One gap in a row with marks is not taken as 0, since the sum would then be wrong without
        // a word. Only a row without any mark passes as blank.
        QTest::newRow("an empty cell among filled ones") << "1003|王五|B|ACD||0|0|"
                                                         << "3 E"
                                                         << "是空的";
        // A state holds for the whole subject, so it cannot stand beside marks in the same row.
        QTest::newRow("缺考 among filled ones") << "1003|王五|B|ACD|缺考|0|0|"
                                                << "3 E"
                                                << "写着“缺考”";
        // The questions give 2 + 4 + 1 + 0 + 0 = 7, and the refusal points to the 总分 in column H,
        // not to a question.
        QTest::newRow("a total that is not the sum") << "1003|王五|B|ACD|1|0|0|8"
                                                     << "3 H"
                                                     << "与各题得分之和 7 不同";
        // Both rows are for 1001; the later one is refused, at its 学号.
        QTest::newRow("the same student twice") << "1001|张三|B|ACD|5|3|2.5|"
                                                << "3 A"
                                                << "已经有了";
    }
    void refusedByCell()
    {
        QFETCH(QString, row);
        QFETCH(QString, where);
        QFETCH(QString, message);
        // The first import stores the paper and 1001's marks. The next sheet repeats those marks
        // unchanged, so only its third line can cause a refusal.
        checkImported(run(baseSheet()));
        const QStringList before = everything();
        const Report r = run(
            { QStringLiteral("学号|姓名|1|2|3|4(1)|4(2)|总分"), QStringLiteral("1001|张三|B|ACD|5|3|2.5|16.5"), row });
        QVERIFY(!r.ok());
        QCOMPARE(refusedAt(r), QStringList { where });
        QVERIFY2(r.problemLines().join(u'\n').contains(message), qPrintable(r.problemLines().join(u'\n')));
        // One bad cell refuses the whole sheet, and nothing of the good row is written either.
        QCOMPARE(everything(), before);
    }

    // A row without any mark gets nothing; one that says 缺考 or 免考 (in every cell, or in its
    // total alone) records that state for the subject through the marks path, and deletes
    // nothing else. A student with a state is out of the paper's figures.
    void absentAndExemptStudents()
    {
        // 1001 has nothing, 1002 says 缺考 in every cell, 1003 says 免考 only in the total, and 1004
        // has the marks 1 + 2 = 3.
        const QStringList sheet { QStringLiteral("学号|1|2|总分"), QStringLiteral("满分|5|5|"),
                                  QStringLiteral("1001|||"),       QStringLiteral("1002|缺考|缺考|缺考"),
                                  QStringLiteral("1003|||免考"),   QStringLiteral("1004|1|2|3") };
        const Report r = run(sheet);
        checkImported(r);
        QCOMPARE(r.marksBlank, 1);
        QCOMPARE(r.marksAbsent, 1);
        QCOMPARE(r.marksExempt, 1);
        // The two states count as added beside 1004's mark; the blank row does not.
        QCOMPARE(r.marksAdded, 3);
        QCOMPARE(count(QStringLiteral("tblItemMark")), 2);
        // Each row reads ID, student, subject, exam and state.
        QCOMPARE(
            TableRows({ "tblMarkState" }),
            (QStringList { QStringLiteral("tblMarkState|1|2|2|2|缺考"), QStringLiteral("tblMarkState|2|3|2|2|免考") }));
        QVERIFY(mathsOf(QStringLiteral("1001")).isNull() && mathsOf(QStringLiteral("1002")).isNull());
        QCOMPARE(value(QStringLiteral("SELECT Mark FROM tblExam WHERE StudentID = 3 AND SubjectID = 1 AND ExamID = 2"))
                     .toDouble(),
                 79.0); // 王五's 语文 stays
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog WHERE 新状态 IS NOT NULL")).toInt(), 2);
        // The same sheet again, still with Stop: two states and one mark are found as stored and
        // count as unchanged, not as conflicts.
        QCOMPARE(run(sheet).marksUnchanged, 3);

        // Loads the paper's figures anew at each call, so the second call sees the state inserted
        // in between.
        const auto students = [] {
            QStringList out;
            for (const Papers::PaperMarks::Student& s :
                 Papers::PaperMarks::Load(CurrentDb(), QStringLiteral("期末"), QStringLiteral("数学"),
                                          QStringLiteral("初一"))
                     .students)
                out << s.number;
            return out;
        };
        QCOMPARE(students(), QStringList { QStringLiteral("1004") });
        // A state stored beside marks per question (by another program: the marks path writes
        // neither over the other) counts over them.
        m_db->exec(
            QStringLiteral("INSERT INTO tblMarkState (StudentID, SubjectID, ExamID, State) VALUES (4, 2, 2, '缺考')"));
        // 1004's marks per question are still in their table, but the state takes the student out
        // of the figures, and nobody is left.
        QCOMPARE(students(), QStringList());
    }

    // A state over what is stored: a subject mark is replaced as the user chooses, marks per
    // question are not (the state would stand beside them), and marks per question take a state's
    // place as they take a mark's.
    void aStateOverWhatIsStored_data()
    {
        QTest::addColumn<QString>("stored"); // what 王五 (1003) has before
        QTest::addColumn<QString>("row");
        QTest::addColumn<OnExisting>("choice");
        QTest::addColumn<QString>("after"); // 王五's mark or state afterwards; empty when refused
        // Any mark already stored is a conflict under Stop, and the import is refused.
        QTest::newRow("a mark, stop") << "mark"
                                      << "1003|缺考|缺考|" << OnExisting::Stop << "";
        // Under Keep the import goes through, but the 7 stays and no state is written.
        QTest::newRow("a mark, keep") << "mark"
                                      << "1003|缺考|缺考|" << OnExisting::Keep << "7";
        // One cell with 缺考 is enough when the rest of the row is empty.
        QTest::newRow("a mark, replace") << "mark"
                                         << "1003|缺考||" << OnExisting::Replace << "缺考";
        // Not even Replace puts a state over marks per question.
        QTest::newRow("marks per question") << "items"
                                            << "1003|||缺考" << OnExisting::Replace << "";
        // The other way round is allowed: the state goes and the sum 1 + 2 = 3 takes its place.
        QTest::newRow("免考, by marks per question") << "免考"
                                                     << "1003|1|2|" << OnExisting::Replace << "3";
        QTest::newRow("免考, stop") << "免考"
                                    << "1003|1|2|" << OnExisting::Stop << "";
        // Two different states contradict each other, which is refused even though nothing is
        // stored for 王五.
        QTest::newRow("免考 and 缺考 in one row") << "none"
                                                  << "1003|免考|缺考|" << OnExisting::Replace << "";
    }
    void aStateOverWhatIsStored()
    {
        QFETCH(QString, stored);
        QFETCH(QString, row);
        QFETCH(OnExisting, choice);
        QFETCH(QString, after);
        const QString heading = QStringLiteral("学号|1|2|总分");
        // The paper is brought in with 1004's marks alone, so 王五's place is still empty when the
        // next lines fill it.
        checkImported(run({ heading, QStringLiteral("满分|5|5|"), QStringLiteral("1004|1|1|") }));
        // The plain mark is inserted directly, as one without marks per question; the other two
        // cases go through the import itself. "none" matches no branch and leaves the place empty.
        if (stored == QStringLiteral("mark"))
            m_db->exec(QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (3, 2, 2, 7)"));
        else if (stored == QStringLiteral("items"))
            checkImported(run({ heading, QStringLiteral("1003|2|2|") }));
        else if (stored == QStringLiteral("免考"))
            checkImported(run({ heading, QStringLiteral("1003|免考|免考|") }));
        // Taken after the preparation, so that only what the import under test does can make a
        // difference.
        const QStringList before = everything() + TableRows({ "tblMarkState" });
        const Report r = run({ heading, row }, items(choice));
        if (after.isEmpty()) {
            QVERIFY(!r.ok());
            QCOMPARE(everything() + TableRows({ "tblMarkState" }), before);
            return;
        }
        checkImported(r);
        const QVariant state = value(QStringLiteral("SELECT State FROM tblMarkState WHERE StudentID = 3"));
        // One column serves both outcomes: the state if there is one, otherwise the subject mark.
        // The line after makes sure that they are not both there.
        QCOMPARE(state.isNull() ? mathsOf(QStringLiteral("1003")).toString() : state.toString(), after);
        QVERIFY(state.isNull() || mathsOf(QStringLiteral("1003")).isNull());
        QCOMPARE(sumsThatDiffer(), QStringList());
    }

    void marksStoredBefore_data()
    {
        QTest::addColumn<OnExisting>("choice");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<double>("zhang"); // 1001's 数学 afterwards
        QTest::addColumn<double>("wang"); // 1003's, typed by hand as 10 before, the sheet's sum 7
        // Question 3 of 1001 goes from 5 to 4 in the second sheet, so the sum would go from 16.5
        // to 15.5. Under Stop nothing changes at all.
        QTest::newRow("stop") << OnExisting::Stop << false << 16.5 << 10.0;
        // The import succeeds and leaves both students as they were, so no row is added to the
        // record.
        QTest::newRow("keep") << OnExisting::Keep << true << 16.5 << 10.0;
        QTest::newRow("replace") << OnExisting::Replace << true << 15.5 << 7.0;
    }
    // Changed marks per question, and a subject mark typed before marks per question came: the
    // user's choice decides; marks as stored are no change at all.
    void marksStoredBefore()
    {
        QFETCH(OnExisting, choice);
        QFETCH(bool, imported);
        QFETCH(double, zhang);
        QFETCH(double, wang);
        checkImported(run(baseSheet()));
        // 王五 was absent in the first sheet and has no marks per question, so a typed mark may
        // stand for him.
        m_db->exec(QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (3, 2, 2, 10)"));
        // Counted after the preparation, so the difference at the end belongs to the second import
        // alone.
        const int records = count(QStringLiteral("tblMarkLog"));
        QStringList again = baseSheet();
        // Index 3 is row 4 of the sheet and index 5 is row 6, which gives the positions 4 A and 6
        // A below. 王五's questions add up to 2 + 4 + 1 = 7.
        again[3] = QStringLiteral("1001|张三|B|ACD|4|3|2.5|15.5");
        again[5] = QStringLiteral("1003|王五|B|ACD|1|0|0|");
        const Report r = run(again, items(choice));
        QCOMPARE(r.ok(), imported);
        // The conflict is the student's, not one question's, so it is shown at the 学号. When the
        // import goes through, 李四 and 赵六 are the two unchanged.
        if (!imported)
            QCOMPARE(refusedAt(r), (QStringList { "4 A", "6 A" }));
        else
            QCOMPARE(r.marksUnchanged, 2);
        QCOMPARE(mathsOf(QStringLiteral("1001")).toDouble(), zhang);
        QCOMPARE(mathsOf(QStringLiteral("1003")).toDouble(), wang);
        QCOMPARE(sumsThatDiffer(), QStringList());
        // Replaced: one question of 1001 and five of 1003 and the two subject marks, nothing else.
        QCOMPARE(count(QStringLiteral("tblMarkLog")) - records, choice == OnExisting::Replace ? 1 + 5 + 2 : 0);
    }

    // Score entry, the mark sheet, the import of subject marks and the marks path itself refuse
    // a subject mark of a student who has marks per question; other subjects stay as they were.
    void aSubjectMarkTypedByHandIsRefused()
    {
        checkImported(run(baseSheet()));
        // Stands for a user who agrees to overwrite. The 数学 mark of 张三 is refused in spite of
        // that, while the 语文 mark is overwritten.
        const auto yes = [] { return true; };
        QCOMPARE(MarkEntry::Record(CurrentDb(), kTeacher, 1, QStringLiteral("数学"), QStringLiteral("期末"),
                                   QStringLiteral("18"), yes),
                 MarkEntry::Outcome::ByQuestions);
        QCOMPARE(MarkEntry::Record(CurrentDb(), kTeacher, 3, QStringLiteral("数学"), QStringLiteral("期末"),
                                   QStringLiteral("18"), yes),
                 MarkEntry::Outcome::Inserted); // 王五 was absent: no marks per question
        QCOMPARE(MarkEntry::Record(CurrentDb(), kTeacher, 1, QStringLiteral("语文"), QStringLiteral("期末"),
                                   QStringLiteral("70"), yes),
                 MarkEntry::Outcome::Overwritten);

        QString error;
        MarkSheet sheet = MarkSheet::Load(CurrentDb(), QStringLiteral("初一"), QStringLiteral("一班"),
                                          QStringLiteral("期末"), &error);
        QVERIFY(error.isEmpty());
        const MarkSheet::Cell maths { 0, 1 };
        // Both a new mark and an empty one are tried, as emptying the cell would also part the
        // subject mark from its questions. The result names the cell that was refused.
        for (const MarkSheet::Mark& m : { MarkSheet::Mark(12), MarkSheet::Mark() }) {
            const MarkSheet::SaveResult saved = sheet.Save(CurrentDb(), { { maths, m } }, kTeacher);
            QVERIFY(saved.byQuestions && *saved.byQuestions == maths);
        }

        // The import of subject marks is refused even with Replace, and only at 数学 in column C;
        // the 语文 beside it is not named as a problem.
        const Sheet marks = TestSheets::FromLines({ QStringLiteral("学号|语文|数学"), QStringLiteral("1002|60|12") });
        Options o;
        o.exam = QStringLiteral("期末");
        o.onExisting = OnExisting::Replace;
        const Report r = Run(CurrentDb(), marks, Propose(CurrentDb(), marks, Kind::Marks), o, kTeacher);
        QCOMPARE(refusedAt(r), QStringList { "2 C" });

        // The writer itself throws, so a caller that did not check for marks per question first
        // still cannot store such a mark.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 CurrentDb().transaction([] { MarkWriter(CurrentDb(), kTeacher).set(2, 2, 2, 1); }));
        // After all these attempts the marks are still the sums. 王五's typed 18 is not in the last
        // check, as he has no marks per question.
        QCOMPARE(mathsOf(QStringLiteral("1001")).toDouble(), 16.5);
        QCOMPARE(mathsOf(QStringLiteral("1002")).toDouble(), 15.0);
        QCOMPARE(sumsThatDiffer(), QStringList());
    }

    void deletingAStudentTakesItsMarksPerQuestion()
    {
        // 张三's five marks go and the ten of the other two students stay. The record keeps a row
        // for each deleted mark, with no new mark, and is searched by 学号 because the student's own
        // row is gone.
        checkImported(run(baseSheet()));
        QVERIFY(StudentService::remove(CurrentDb(), 1, kTeacher).ok());
        QCOMPARE(count(QStringLiteral("tblItemMark"), QStringLiteral("StudentID = 1")), 0);
        QCOMPARE(count(QStringLiteral("tblItemMark")), 10);
        QCOMPARE(count(QStringLiteral("tblMarkLog"),
                       QStringLiteral("学号 = '1001' AND 题号 IS NOT NULL AND 新成绩 IS NULL")),
                 5);
    }

    // The paper's full mark is the exam's: one of its own that differs refuses the paper, and the
    // exam's full mark then cannot leave the paper's. A stored paper with marks keeps its
    // questions; its knowledge points may change.
    void thePaperAndTheExamsFullMark()
    {
        // The exam has a full mark of 100 of its own while the paper's questions give 20, so the
        // import fails as a whole rather than at a cell.
        QVERIFY(FullMarkService::setExamSubject(CurrentDb(), 2, 2, MarkLines::Defaults(100)).ok());
        QStringList before = everything();
        Report r = run(baseSheet());
        QVERIFY(r.failure.contains(QStringLiteral("两者应相同")));
        QCOMPARE(everything(), before);
        // With the exam's own full mark removed, the same sheet is accepted and the import sets
        // 20.
        QVERIFY(FullMarkService::setExamSubject(CurrentDb(), 2, 2, std::nullopt).ok());
        checkImported(run(baseSheet()));
        // 25 would leave the paper's 20 and is refused; the next line keeps 20 and changes the
        // lines below it, which is allowed.
        QVERIFY(!FullMarkService::setExamSubject(CurrentDb(), 2, 2, MarkLines::Defaults(25)).ok());
        QVERIFY(FullMarkService::setExamSubject(CurrentDb(), 2, 2, MarkLines { 20, 10, 18, 5 }).ok());

        Report problems;
        // The same questions, full marks and keys as stored, now with knowledge points. The 题型 may
        // be empty, as in the last two rows.
        Papers::Paper paper = ReadPaperSheet(
            TestSheets::FromLines({ QStringLiteral("题号|满分|题型|答案|知识点"), QStringLiteral("1|2|客观题|B|函数"),
                                    QStringLiteral("2|4|客观题|ACD|函数"), QStringLiteral("3|5|主观题||几何"),
                                    QStringLiteral("4(1)|4|||统计"), QStringLiteral("4(2)|5|||统计") }),
            problems);
        QVERIFY(problems.ok());
        Options o = items();
        o.paper = paper;
        checkImported(run(QStringList { baseSheet()[0] } + baseSheet().mid(3), o));
        QCOMPARE(value(QStringLiteral("SELECT 知识点 FROM tblPaperItem WHERE 序号 = 4")).toString(),
                 QStringLiteral("统计"));
        // Index 2 is question 3, now worth 6 instead of 5. Marks are already stored under the old
        // value, so the changed paper is refused.
        o.paper->items[2].full = 6;
        before = everything();
        r = run(QStringList { baseSheet()[0] } + baseSheet().mid(3), o);
        QVERIFY2(r.failure.contains(QStringLiteral("不能再改")), qPrintable(r.failure));
        QCOMPARE(everything(), before);
    }

    void paperSheetsAreCheckedByCell_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("where"); // "" with a failure
        QTest::addColumn<QString>("message");
        QTest::newRow("满分 not a number") << "2|x|主观题|"
                                           << "3 B"
                                           << "满分“x”";
        QTest::newRow("no 满分") << "2||主观题|"
                                 << "3 B"
                                 << "没有满分";
        QTest::newRow("another kind") << "2|4|填空|"
                                      << "3 C"
                                      << "题型“填空”";
        // An objective question needs option letters as its key, so a digit is refused.
        QTest::newRow("a key of no letters") << "2|4|客观题|1"
                                             << "3 D"
                                             << "答案“1”";
        QTest::newRow("no number") << "|4|主观题|"
                                   << "3 A"
                                   << "没有题号";
        // 第1题 is the same question as the 1 above it: numbers are compared by what they mean, not
        // by their spelling.
        QTest::newRow("the first question again") << "第1题|4|主观题|"
                                                  << ""
                                                  << "同一道题";
    }
    void paperSheetsAreCheckedByCell()
    {
        QFETCH(QString, row);
        QFETCH(QString, where);
        QFETCH(QString, message);
        Report r;
        ReadPaperSheet(
            TestSheets::FromLines({ QStringLiteral("题号|分值|题型|标准答案"), QStringLiteral("1|2||B"), row }), r);
        QVERIFY(!r.ok());
        QCOMPARE(refusedAt(r), where.isEmpty() ? QStringList() : QStringList { where });
        // The message may be in the failure or in a problem's line, depending on the row, so both
        // are searched.
        const QString text = r.failure + r.problemLines().join(u'\n');
        QVERIFY2(text.contains(message), qPrintable(text));
    }

    void withoutAPaperNothingIsImported()
    {
        // Neither the database nor the sheet has a paper, so there are no full marks to check the
        // answers against.
        const Report r = run({ QStringLiteral("学号|1|2"), QStringLiteral("1001|1|2") });
        QVERIFY(r.failure.contains(QStringLiteral("没有这次考试这门科目的试卷")));
        // A dry run checks and counts as a real one does, 15 marks, but stores neither marks nor
        // paper nor full mark. None of the three counts can be negative, so a sum of 0 means that
        // each is 0.
        Options dry = items();
        dry.dryRun = true;
        const Report checked = run(baseSheet(), dry);
        checkImported(checked);
        QCOMPARE(checked.questionMarks, 15);
        QCOMPARE(count(QStringLiteral("tblItemMark")) + count(QStringLiteral("tblPaper"))
                     + count(QStringLiteral("tblExamSubject")),
                 0);
    }

    void filesAsProgramsWriteThem_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx: a title, numbers as headings, marks as numbers") << "scanned.xlsx";
        QTest::newRow("csv in GB18030: 考号, 第1题, full-width letters") << "scanned.csv";
    }
    void filesAsProgramsWriteThem()
    {
        QFETCH(QString, file);
        const QString path = m_dir.filePath(file);
        if (file.endsWith(QLatin1String(".xlsx"))) {
            using TestSheets::Row;
            // The headings 1, 2 and 3 are number cells and must still be read as questions, below
            // a title row. Question 1 has its mark, 2, instead of a letter, and question 2 has
            // letters to be scored from the key; the total 17.5 must agree with the sum.
            QVERIFY(TestSheets::WriteXlsx(
                path,
                { { QStringLiteral("小题分"),
                    { Row { QStringLiteral("期末 数学 小题得分") },
                      Row { QStringLiteral("考号"), QStringLiteral("姓名"), 1.0, 2.0, 3.0, QStringLiteral("4(1)"),
                            QStringLiteral("4(2)"), QStringLiteral("总分") },
                      Row { QStringLiteral("满分"), QString(), 2.0, 4.0, 5.0, 4.0, 5.0 },
                      Row { QStringLiteral("标准答案"), QString(), QStringLiteral("B"), QStringLiteral("ACD") },
                      Row { QStringLiteral("1001"), QStringLiteral("张三"), 2.0, QStringLiteral("AD"), 4.5, 4.0, 5.0,
                            17.5 } } } }));
        } else {
            // The same marks as text in another encoding, with CRLF line ends and no total.
            // Question 1 is a full-width Ｂ and question 2 is ａｄ in small full-width letters.
            QVERIFY(TestSheets::WriteFile(
                path,
                TestSheets::Encoded(QStringLiteral("考号,姓名,第1题,第2题,第3题,第4(1)题,第4(2)题\r\n"
                                                   "满分,,2,4,5,4,5\r\n答案,,B,ACD,,,\r\n"
                                                   "1001,张三,Ｂ,ａｄ,4.5,4,5\r\n"),
                                    "GB18030")));
        }
        const ReadSheet read = ReadFile(path);
        QVERIFY2(read.ok(), qPrintable(read.error));
        // Nothing is stored yet, so the questions come from the file's own rows.
        SheetMapping mapping = ProposeItems(read.sheet, std::nullopt);
        // Both files head the student's number 考号, which identifies nobody until it is taken as
        // the 学号.
        mapping.useExamNoAsStudentNo();
        const Report r = Run(CurrentDb(), read.sheet, mapping, items(), kTeacher);
        checkImported(r);
        // 17.5 for either file: the B is worth 2, and AD is a part of ACD, worth 2 of 4.
        QCOMPARE(mathsOf(QStringLiteral("1001")).toDouble(), 2 + 2 + 4.5 + 4 + 5);
        QCOMPARE(count(QStringLiteral("tblPaperItem")), 5);
    }

    // One computer imports marks per question again and again while another types the subject's
    // mark of the same students: every student with marks per question keeps their sum.
    void twoComputersKeepEveryMarkTheSumOfItsQuestions()
    {
        // Round i imports race<i>.csv: 1001's question 3 and 王五's marks change from round to round.
        for (int i = 0; i < 12; ++i) {
            // Question 3 of 1001 alternates between 5 and 4, and 王五's between 0 and 1, so each
            // round has something to write. The totals stay empty because the sum changes with the
            // round.
            QStringList lines = baseSheet();
            lines[3] = QStringLiteral("1001|张三|B|ACD|%1|3|2.5|").arg(5 - i % 2);
            lines[5] = QStringLiteral("1003|王五|A|B|%1|1|1|").arg(i % 2);
            QVERIFY(TestSheets::WriteFile(m_dir.filePath(QStringLiteral("race%1.csv").arg(i)),
                                          TestSheets::Encoded(lines.join(u'\n').replace(u'|', u','), "UTF-8")));
        }
        // The %1 stays in the path for the worker to fill with the number of its round. In the
        // record-mark calls below it stands where the mark goes, so the typed mark changes as
        // well.
        const QString each = m_dir.filePath(QStringLiteral("race%1.csv"));
        QList<QStringList> calls;
        calls << QStringList { "--times", "12", "import-items", each, "期末", "数学", "replace" };
        calls << QStringList { "--times", "12", "record-mark", "1", "数学", "期末", "%1" };
        calls << QStringList { "--times", "12", "record-mark", "3", "数学", "期末", "%1" };
        const QList<WorkerRun> runs = RaceWorkers(m_db->path(), calls);
        // The checks below read through CurrentDb(), so it is set to the database the workers have
        // written before any of them runs.
        UseDatabase(m_db->location());
        // A typed mark that is refused is a normal answer and must not end a worker with an error.
        for (const WorkerRun& w : runs)
            QVERIFY2(w.exitCode == 0, qPrintable(w.lines.join(u'\n')));
        // With "replace" all twelve imports must succeed, whatever was typed in between.
        QVERIFY2(runs[0].lines.filter(QStringLiteral("imported")).size() == 12, qPrintable(runs[0].lines.join(u'\n')));
        QCOMPARE(sumsThatDiffer(), QStringList());
        // Once marks per question were in, no typed mark of 1001 came through.
        const int first = int(runs[1].lines.indexOf(QStringLiteral("mark by-questions")));
        // Without a single refusal the two computers would not have met over 1001's marks, and the
        // comparison below would have no place to start from.
        QVERIFY(first >= 0);
        QCOMPARE(runs[1].lines.mid(first).filter(QStringLiteral("by-questions")).size(), runs[1].lines.size() - first);
    }

    // A place holds marks per question, a typed mark or a state, never two of them, while one
    // computer imports 王五's marks per question or his 缺考 in turns and two others type 免考 and
    // a mark for him.
    void twoComputersKeepAStateApartFromMarksPerQuestion()
    {
        // Rounds 2, 5, 8 and 11 bring 缺考 for 王五; the others bring marks per question, with
        // question 3 alternating between 0 and 1.
        for (int i = 0; i < 12; ++i) {
            QStringList lines = baseSheet();
            lines[5] = i % 3 == 2 ? QStringLiteral("1003|王五|缺考|||||")
                                  : QStringLiteral("1003|王五|A|B|%1|1|1|").arg(i % 2);
            QVERIFY(TestSheets::WriteFile(m_dir.filePath(QStringLiteral("states%1.csv").arg(i)),
                                          TestSheets::Encoded(lines.join(u'\n').replace(u'|', u','), "UTF-8")));
        }
        QList<QStringList> calls;
        calls << QStringList { "--times", "12",   "import-items", m_dir.filePath(QStringLiteral("states%1.csv")),
                               "期末",    "数学", "replace" };
        // Both typing workers go for the same place as the import: one with a state, the other
        // with a mark made of a 1 and the round's number.
        calls << QStringList { "--times", "12", "record-mark", "3", "数学", "期末", "免考" };
        calls << QStringList { "--times", "12", "record-mark", "3", "数学", "期末", "1%1" };
        const QList<WorkerRun> runs = RaceWorkers(m_db->path(), calls);
        UseDatabase(m_db->location());
        for (const WorkerRun& w : runs)
            QVERIFY2(w.exitCode == 0, qPrintable(w.lines.join(u'\n')));
        // Not every round can be expected to import here, because a 缺考 over stored marks per
        // question is refused even with "replace". At least one must get through.
        QVERIFY2(!runs[0].lines.filter(QStringLiteral("imported")).isEmpty(), qPrintable(runs[0].lines.join(u'\n')));
        QCOMPARE(sumsThatDiffer(), QStringList());
        // Looks for a state with a subject mark in the same place, or with marks per question of
        // the same student. The check of the sums above covers the remaining pair, a typed mark
        // over marks per question.
        QCOMPARE(count(QStringLiteral("tblMarkState t"),
                       QStringLiteral("EXISTS (SELECT 1 FROM tblExam e WHERE e.StudentID = t.StudentID AND "
                                      "e.SubjectID = t.SubjectID AND e.ExamID = t.ExamID) OR EXISTS (SELECT 1 FROM "
                                      "tblItemMark m WHERE m.StudentID = t.StudentID)")),
                 0);
    }
};

// These tests need no window system, only the application object that the guiless main creates.
QTEST_GUILESS_MAIN(TestItemImport)
#include "tst_itemimport.moc"
