// SPDX-License-Identifier: GPL-3.0-or-later
// The import of students and marks into a database: the checks of every row, all or nothing,
// the report by row and column, the record of every mark written.
#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/import/ImportService.h"
#include "tests/support/FailingVfs.h"
#include "tests/support/ImportChecks.h"
#include "tests/support/ServiceRace.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEngines.h"
#include "tests/support/TestSheets.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace Import;

Q_DECLARE_METATYPE(Import::OnExisting)
Q_DECLARE_METATYPE(MergeRange)

namespace {

// Goes into every import here. marksOfAWideSheet looks for these three strings in 用户, 计算机 and 来源
// of tblMarkLog, so a change here must be made in that query too.
const ChangeContext kTeacher { QStringLiteral("王老师"), QStringLiteral("office-1"), QStringLiteral("导入 成绩.xlsx") };

// The small school, with a student whose 学号 starts with zeros and two 李四 in 初一二班.
QString school()
{
    // The added rows all go to ClassID 2 and YearID 1, which is 初一二班. 1002 is a 李四 as well, but in
    // 一班, so the name is ambiguous only within 二班; studentsFoundByName depends on that.
    return TestDatabase::smallSchoolSql()
        + QStringLiteral("INSERT INTO tblStudent (学号, 名字, ClassID, YearID) VALUES ('0012', '孙八', 2, 1),"
                         "('1005', '李四', 2, 1), ('1006', '李四', 2, 1);");
}

// An empty exam means that each row must name its own in a 考试 column. Tests set createMissing,
// dryRun, grade or className on the result when they need them.
Options marksFor(const QString& exam, OnExisting onExisting = OnExisting::Stop)
{
    Options o;
    o.kind = Kind::Marks;
    o.exam = exam;
    o.onExisting = onExisting;
    return o;
}

Options students()
{
    Options o;
    o.kind = Kind::Students;
    return o;
}

Report run(const Sheet& sheet, const Options& options)
{
    return Run(CurrentDb(), sheet, Propose(CurrentDb(), sheet, options.kind), options, kTeacher);
}

Report run(const QStringList& lines, const Options& options)
{
    return run(TestSheets::FromLines(lines), options);
}

QVariant value(const QString& sql, const QVariantList& params = {})
{
    return CurrentDb().queryValue(sql, params);
}

// The stored mark, or null.
QVariant markOf(const QString& number, const QString& subject, const QString& exam)
{
    return value(QStringLiteral("SELECT e.Mark FROM tblExam e JOIN tblStudent s ON s.ID = e.StudentID "
                                "JOIN tblSubject j ON j.ID = e.SubjectID JOIN tblExamInfo i ON i.ID = e.ExamID "
                                "WHERE s.学号 = ? AND j.科目 = ? AND i.考试名称 = ?"),
                 { number, subject, exam });
}

// The stored state (缺考, 免考), or null.
QVariant stateOf(const QString& number, const QString& subject, const QString& exam)
{
    return value(QStringLiteral("SELECT m.State FROM tblMarkState m JOIN tblStudent s ON s.ID = m.StudentID "
                                "JOIN tblSubject j ON j.ID = m.SubjectID JOIN tblExamInfo i ON i.ID = m.ExamID "
                                "WHERE s.学号 = ? AND j.科目 = ? AND i.考试名称 = ?"),
                 { number, subject, exam });
}

// Every row of every table a failed import must leave as it was.
QStringList everything()
{
    return TableRows({ "tblStudent", "tblExam", "tblMarkState", "tblYear", "tblClass", "tblExamInfo", "tblMarkLog" });
}

QStringList positions(const Report& r, Problem::Severity severity)
{
    return ProblemPositions(r, severity);
}

} // namespace

class TestImport : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Shared by all tests, unlike the database, so files stay until the test object goes. Each
    // test uses file names of its own or writes the file anew before reading it.
    QTemporaryDir m_dir;

private slots:
    // Runs once, before the first init() opens a database.
    void initTestCase() { FailingVfs::Install(); }
    void init() { m_db = std::make_unique<TestDatabase>(school()); }
    void cleanup()
    {
        // A failed QVERIFY leaves a test at once, so the write-failure loop may end with the
        // failure still armed. Disarming comes first, or closing the database could run into it.
        FailingVfs::Disarm();
        m_db.reset();
    }

    // A new 学号 adds a student; a known one is changed only where the file has something: a
    // blank cell never erases what is stored, and a row that changes nothing is counted so.
    void studentsAreAddedAndUpdatedFromFilledCells()
    {
        const Report r = run({ QStringLiteral("学号|姓名|性别|年龄|联系电话|家庭地址|民族|籍贯|出生年月日|年级|班级"),
                               QStringLiteral("3001|周九|女|１２|13900001111|南京路8号|回|安徽|2012/9/1|初二|二班"),
                               QStringLiteral("1001||||13800000000|||||初一|二班"),
                               QStringLiteral("1002|李四|女|13|||||2011-05-06|初一|一班"), QStringLiteral("0012||男") },
                             students());
        QVERIFY2(r.ok(), qPrintable(r.problemLines().join(u'\n')));
        QCOMPARE(r.studentsAdded, 1);
        QCOMPARE(r.studentsChanged, 2);
        QCOMPARE(r.studentsUnchanged, 1);
        const QVariantList added { QStringLiteral("周九"),
                                   QStringLiteral("女"),
                                   12,
                                   QStringLiteral("13900001111"),
                                   QStringLiteral("南京路8号"),
                                   QStringLiteral("回"),
                                   QStringLiteral("安徽"),
                                   QStringLiteral("2012-09-01"),
                                   2,
                                   2 };
        const RecordSetPtr s = CurrentDb().openRecordSet(
            QStringLiteral("SELECT 名字, 性别, 年龄, 联系电话, 家庭地址, 民族, 籍贯, 出生年月日, ClassID, YearID "
                           "FROM tblStudent WHERE 学号 = '3001'"));
        QCOMPARE(s->RecordCount(), 1);
        for (int c = 0; c < added.size(); ++c)
            QCOMPARE(s->textAt(0, c), added[c].toString());
        QCOMPARE(value(QStringLiteral("SELECT 名字 FROM tblStudent WHERE 学号 = '1001'")).toString(),
                 QStringLiteral("张三"));
        QCOMPARE(value(QStringLiteral("SELECT 性别 FROM tblStudent WHERE 学号 = '1001'")).toString(),
                 QStringLiteral("男"));
        QCOMPARE(value(QStringLiteral("SELECT 联系电话 FROM tblStudent WHERE 学号 = '1001'")).toString(),
                 QStringLiteral("13800000000"));
        QCOMPARE(value(QStringLiteral("SELECT ClassID FROM tblStudent WHERE 学号 = '1001'")).toInt(), 2);
        QCOMPARE(value(QStringLiteral("SELECT 性别 FROM tblStudent WHERE 学号 = '0012'")).toString(),
                 QStringLiteral("男"));
        // Students are no marks: nothing in the record of mark changes.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog")).toInt(), 0);
    }

    void studentRowsAreRefusedByRowAndColumn_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("message");
        QTest::newRow("no 学号") << "|钱十|初一|一班"
                                 << "3 A"
                                 << "没有学号";
        QTest::newRow("a new student without a name") << "3001||初一|一班"
                                                      << "3 B"
                                                      << "没有姓名";
        QTest::newRow("a new student without a class") << "3001|钱十|初一|"
                                                       << "3 D"
                                                       << "没有班级";
        QTest::newRow("without a name, a grade and a class: one message") << "3001|||"
                                                                          << "3 B"
                                                                          << "新学生 3001 没有姓名、年级、班级。";
        QTest::newRow("an unknown class") << "3001|钱十|初一|九班"
                                          << "3 D"
                                          << "没有名为“九班”的班级";
        QTest::newRow("the same 学号 twice") << "1003|王五|初一|一班"
                                             << "3 A"
                                             << "在第 2 行已经出现过";
        QTest::newRow("a name too long") << QStringLiteral("3001|%1|初一|一班").arg(QString(51, u'名')) << "3 B"
                                         << "最多 50 个字符";
        QTest::newRow("a 学号 too long") << QStringLiteral("%1|钱十|初一|一班").arg(QString(21, u'1')) << "3 A"
                                         << "学号最多 20 个字符";
    }
    void studentRowsAreRefusedByRowAndColumn()
    {
        QFETCH(QString, row);
        QFETCH(QString, where);
        QFETCH(QString, message);
        const QStringList before = everything();
        const Report r
            = run({ QStringLiteral("学号|姓名|年级|班级"), QStringLiteral("1003|王五改|初一|一班"), row }, students());
        QVERIFY(!r.ok());
        QCOMPARE(positions(r, Problem::Severity::Refused), QStringList { where });
        QVERIFY2(r.problems.first().message.contains(message), qPrintable(r.problems.first().message));
        QVERIFY(r.summary().contains(QStringLiteral("数据库没有改动")));
        QCOMPARE(everything(), before); // the good row was not written either
    }

    void missingNamesAreCreatedOnlyWhenAsked()
    {
        const QStringList sheet { QStringLiteral("学号|姓名|年级|班级"), QStringLiteral("3001|钱十|初三|三班") };
        // This refusal writes nothing, so the second run starts from the same database and must
        // still create both names.
        QVERIFY(!run(sheet, students()).ok());
        Options o = students();
        o.createMissing = true;
        const Report r = run(sheet, o);
        QVERIFY2(r.ok(), qPrintable(r.problemLines().join(u'\n')));
        QCOMPARE(r.namesCreated, (QStringList { QStringLiteral("年级“初三”"), QStringLiteral("班级“三班”") }));
        // Going from the student through both joins proves that the row points to the new year and
        // the new class, not merely that the two names were created.
        QCOMPARE(
            value(QStringLiteral("SELECT y.年级名称 || c.班级名称 FROM tblStudent s JOIN tblYear y ON y.ID = s.YearID "
                                 "JOIN tblClass c ON c.ID = s.ClassID WHERE s.学号 = '3001'"))
                .toString(),
            QStringLiteral("初三三班"));
    }

    // One row per student, a column per subject, the exam chosen for every row. Columns that
    // are no subject of the school are listed as not read; a blank and a dash are no mark and
    // leave a stored mark alone; a name that disagrees with the stored one is a warning.
    void marksOfAWideSheet()
    {
        const Report r = run(
            { QStringLiteral("初一年级 期末考试成绩"), QString(),
              QStringLiteral("序号|学号|姓名|语文|数学|总分|级名|体育"), QStringLiteral("1|1001|张三||７５|75|3|优"),
              QStringLiteral("2|1002|李小四||88.5|88.5|1|良"), QStringLiteral("3|0012|孙八|66|—|66|9|") },
            marksFor(QStringLiteral("期末")));
        QVERIFY2(r.ok(), qPrintable(r.problemLines().join(u'\n')));
        QCOMPARE(r.marksAdded, 3);
        QCOMPARE(r.marksBlank, 3);
        QCOMPARE(markOf(QStringLiteral("1001"), QStringLiteral("语文"), QStringLiteral("期末")).toDouble(), 88.0);
        QCOMPARE(markOf(QStringLiteral("1001"), QStringLiteral("数学"), QStringLiteral("期末")).toDouble(), 75.0);
        QCOMPARE(markOf(QStringLiteral("1002"), QStringLiteral("语文"), QStringLiteral("期末")).toDouble(), 92.0);
        QCOMPARE(markOf(QStringLiteral("0012"), QStringLiteral("语文"), QStringLiteral("期末")).toDouble(), 66.0);
        QVERIFY(markOf(QStringLiteral("0012"), QStringLiteral("数学"), QStringLiteral("期末")).isNull());
        QCOMPARE(positions(r, Problem::Severity::NotRead), (QStringList { "0 A", "0 F", "0 G", "0 H" }));
        QCOMPARE(positions(r, Problem::Severity::Warning), QStringList { "5 C" });
        // Each mark written has its row in the record, with who imported it from where.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog WHERE 用户 = '王老师' AND 计算机 = 'office-1' "
                                      "AND 来源 = '导入 成绩.xlsx' AND 原成绩 IS NULL AND 考试名称 = '期末'"))
                     .toInt(),
                 3);
        // … and the student's number as stored (0012 with its zeros).
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog AS l JOIN tblStudent AS s ON s.ID = l.StudentID "
                                      "WHERE l.学号 = s.学号"))
                     .toInt(),
                 3);
    }

    // A mark already stored for the student, exam and subject: the user's choice decides; a mark
    // the file has as it is stored is no change at all.
    void aMarkAlreadyStored_data()
    {
        // "records" is the number of rows expected in tblMarkLog. Keep writes only the one new
        // mark, 1004 数学 70. Replace writes that one and the two that differ, which makes 3. Stop
        // writes none.
        QTest::addColumn<OnExisting>("choice");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("records");
        QTest::newRow("stop") << OnExisting::Stop << false << 90.0 << 0;
        QTest::newRow("keep") << OnExisting::Keep << true << 90.0 << 1;
        QTest::newRow("replace") << OnExisting::Replace << true << 95.0 << 3;
    }
    void aMarkAlreadyStored()
    {
        QFETCH(OnExisting, choice);
        QFETCH(bool, imported);
        QFETCH(double, stored);
        QFETCH(int, records);
        // Of the four marks, 95 and 86 differ from what is stored, 60 is the same and 70 is new.
        // Every choice is thus tried against all three situations in one sheet.
        const Report r
            = run({ QStringLiteral("学号|语文|数学"), QStringLiteral("1001|95|60"), QStringLiteral("1004|86|70") },
                  marksFor(QStringLiteral("期中"), choice));
        QCOMPARE(r.ok(), imported);
        QCOMPARE(markOf(QStringLiteral("1001"), QStringLiteral("语文"), QStringLiteral("期中")).toDouble(), stored);
        // 70 conflicts with nothing, so it is missing only if the whole import was held back. That
        // is the case for Stop alone.
        QCOMPARE(markOf(QStringLiteral("1004"), QStringLiteral("数学"), QStringLiteral("期中")).isNull(), !imported);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog")).toInt(), records);
        // 1001 数学 60 is stored already: unchanged, whatever the choice.
        QCOMPARE(r.marksUnchanged, 1);
        if (choice == OnExisting::Stop) {
            // Both conflicts are reported, not just the first, so the user sees everything there
            // is to decide in one run.
            QCOMPARE(positions(r, Problem::Severity::Refused), (QStringList { "2 B", "3 B" }));
            QVERIFY2(r.problems.first().message.contains(QStringLiteral("库中已经有成绩 90（表中是 95）")),
                     qPrintable(r.problems.first().message));
        } else {
            // The two marks that differ are counted as kept or as replaced, never as both. The new
            // mark and the unchanged one are in neither count.
            QCOMPARE(r.marksKept, choice == OnExisting::Keep ? 2 : 0);
            QCOMPARE(r.marksReplaced, choice == OnExisting::Replace ? 2 : 0);
        }
    }

    void markCellsAreRefusedByRowAndColumn_data()
    {
        // Here the headings are row 1, so the first student is row 2. "where" is the only refusal
        // expected; other cells in the same row must pass, such as the 70 beside 八十.
        QTest::addColumn<QStringList>("sheet");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("message");
        const QString wide = QStringLiteral("学号|姓名|语文|数学");
        QTest::newRow("not a number") << QStringList { wide, QStringLiteral("1004|赵六|八十|70") } << "2 C"
                                      << "“八十”不是成绩";
        // Half a mark above the 120 that the test sets as the full mark of 语文 before it runs the
        // sheet.
        QTest::newRow("above the subject's full mark")
            << QStringList { wide, QStringLiteral("1004|赵六|120.5|70") } << "2 C"
            << "成绩应在 0 到 120 之间";
        // 语文 120 is exactly the full mark and must be accepted, as only column D may be refused.
        // 数学 has no full mark stored, so the default of 100 applies and 100.5 is too much.
        QTest::newRow("above the default full mark")
            << QStringList { wide, QStringLiteral("1004|赵六|120|100.5") } << "2 D"
            << "成绩应在 0 到 100 之间";
        QTest::newRow("below 0") << QStringList { wide, QStringLiteral("1004|赵六|80|-1") } << "2 D"
                                 << "超出了范围";
        // Reported once, at the 学号, and not again for each of the two marks in the row.
        QTest::newRow("an unknown 学号") << QStringList { wide, QStringLiteral("9999|谁|80|70") } << "2 A"
                                         << "库中没有学号为 9999 的学生";
        // The two rows fill different subjects and no mark would clash. In a wide sheet a student
        // may still have only one row, so the second is refused at its 学号.
        QTest::newRow("a student twice") << QStringList { wide, QStringLiteral("1004|赵六|80|"),
                                                          QStringLiteral("1004|赵六||70") }
                                         << "3 A"
                                         << "在第 2 行已经有了";
        // With one mark per row a student may appear often. What must not repeat is student,
        // subject and exam together, so the refusal is placed at the mark in column C. The exam is
        // the chosen 期末 for both rows.
        QTest::newRow("the same mark twice, one per row")
            << QStringList { QStringLiteral("学号|科目|成绩"), QStringLiteral("1004|数学|70"),
                             QStringLiteral("1004|数学|71") }
            << "3 C"
            << "在第 2 行已经有了";
        QTest::newRow("a subject the school has not")
            << QStringList { QStringLiteral("学号|科目|成绩"), QStringLiteral("1004|体育|70") } << "2 B"
            << "导入不会新建科目";
    }
    void markCellsAreRefusedByRowAndColumn()
    {
        QFETCH(QStringList, sheet);
        QFETCH(QString, where);
        QFETCH(QString, message);
        // 语文 is marked out of 120 in this school; 数学 has no full mark of its own.
        m_db->exec(QStringLiteral("INSERT INTO tblSubjectMarks (SubjectID, 满分, 及格线, 优秀线, 低分线) "
                                  "VALUES (1, 120, 72, 102, 48)"));
        const QStringList before = everything();
        const Report r = run(sheet, marksFor(QStringLiteral("期末")));
        QVERIFY(!r.ok());
        QCOMPARE(positions(r, Problem::Severity::Refused), QStringList { where });
        QVERIFY2(r.problems.last().message.contains(message), qPrintable(r.problems.last().message));
        QCOMPARE(everything(), before);
    }

    // 缺考 (also 缺, 缺席) and 免考 are states of their own beside the marks, recorded as changes;
    // a state over a stored mark is the file's against the database's as a mark would be; a
    // formula whose result the file lacks is refused at its cell, never read as blank.
    void absentAndExemptAreStates()
    {
        Sheet sheet
            = TestSheets::FromLines({ QStringLiteral("学号|姓名|语文|数学"), QStringLiteral("1001|张三|缺|免考"),
                                      QStringLiteral("1002|李四|缺席|90"), QStringLiteral("1003|王五|79|") });
        sheet.rows[3].resize(4);
        sheet.rows[3][3] = SheetCell::fromUncomputed(QStringLiteral("C4+10"));
        Report r = run(sheet, marksFor(QStringLiteral("期末")));
        QCOMPARE(positions(r, Problem::Severity::Refused), (QStringList { "2 C", "3 C", "4 D" }));
        QVERIFY(r.problems.last().message.contains(QStringLiteral("用电子表格程序打开这个文件并保存")));

        sheet.rows[3][3] = SheetCell();
        r = run(sheet, marksFor(QStringLiteral("期末"), OnExisting::Replace));
        QVERIFY2(r.ok(), qPrintable(r.problemLines().join(u'\n')));
        QCOMPARE(QList<int>({ r.marksAdded, r.marksReplaced, r.marksUnchanged, r.marksAbsent, r.marksExempt }),
                 QList<int>({ 2, 2, 1, 2, 1 }));
        QCOMPARE(stateOf(QStringLiteral("1001"), QStringLiteral("语文"), QStringLiteral("期末")).toString(),
                 QStringLiteral("缺考"));
        QCOMPARE(stateOf(QStringLiteral("1001"), QStringLiteral("数学"), QStringLiteral("期末")).toString(),
                 QStringLiteral("免考"));
        QVERIFY(markOf(QStringLiteral("1002"), QStringLiteral("语文"), QStringLiteral("期末")).isNull());
        QCOMPARE(markOf(QStringLiteral("1002"), QStringLiteral("数学"), QStringLiteral("期末")).toDouble(), 90.0);
        // The mark replaced by the state: one row on a file; on a server, whose triggers write the
        // record of each table, the mark's deletion and the state's addition.
        const auto rows = CurrentDb().query(QStringLiteral(
            "SELECT 原成绩, 新成绩, 原状态, 新状态 FROM tblMarkLog WHERE 学号 = '1002' AND 科目 = '语文' "
            "AND 考试名称 = '期末' ORDER BY ID"));
        QStringList record;
        for (int i = 0; i < rows->rowCount(); ++i)
            record << QStringList { rows->textAt(i, 0), rows->textAt(i, 1), rows->textAt(i, 2), rows->textAt(i, 3) }
                          .join(u'|');
        const QStringList expected = CurrentDb().engine().recordsMarkChanges() ? QStringList { "92|||", "|||缺考" }
                                                                               : QStringList { "92|||缺考" };
        QCOMPARE(record, expected);
        // The absent are no marks: of the class only 王五's 79 counts in 语文.
        QCOMPARE(
            value(QStringLiteral("SELECT COUNT(*) FROM qryExam WHERE 考试名称 = '期末' AND 科目 = '语文'")).toInt(), 1);
        // The same file again changes nothing.
        r = run(sheet, marksFor(QStringLiteral("期末")));
        QVERIFY2(r.ok(), qPrintable(r.problemLines().join(u'\n')));
        QCOMPARE(r.marksUnchanged, 5);
    }

    // A 班级 (or 年级) column beside the 学号 is read as a 名字 is: a class the student is not in
    // is a warning by row, a class that does not exist is refused.
    void aClassColumnBesideTheNumberIsChecked()
    {
        Report r = run({ QStringLiteral("学号|姓名|班级|语文"), QStringLiteral("1001|张三|二班|80"),
                         QStringLiteral("1002|李四|一班|70") },
                       marksFor(QStringLiteral("期末"), OnExisting::Replace));
        QVERIFY2(r.ok(), qPrintable(r.problemLines().join(u'\n')));
        QCOMPARE(positions(r, Problem::Severity::Warning), QStringList { "2 C" });
        QVERIFY(r.problems.last().message.contains(QStringLiteral("在库中是班级“一班”的学生，表中写的是“二班”")));
        r = run({ QStringLiteral("学号|姓名|年级|班级|语文"), QStringLiteral("1001|张三|初一|九班|80") },
                marksFor(QStringLiteral("期末"), OnExisting::Replace));
        QCOMPARE(positions(r, Problem::Severity::Refused), QStringList { "2 D" });
        QVERIFY(r.problems.last().message.contains(QStringLiteral("没有名为“九班”的班级")));
    }

    // Headings as schools write them: a subject's heading merged over its mark and its rank,
    // in one row or over a second row of 分数 and 名次; a subject twice; no heading at all. The
    // marks read are the subjects'; every column not read is listed, and why; a failure names
    // the rows looked at.
    void headingsAsSchoolsWriteThem_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<MergeRange>>("merges");
        QTest::addColumn<QStringList>("notRead"); // "row column: part of the message"
        QTest::addColumn<QString>("failure"); // empty: imported, 语文 88 and 数学 75 for 1004
        const QList<MergeRange> subjectsMerged { { 0, 2, 0, 3 }, { 0, 4, 0, 5 } };
        QTest::newRow("a subject merged over its mark and its rank")
            << QStringList { "学号|姓名|语文||数学|", "1004|赵六|88|3|75|9" } << subjectsMerged
            << QStringList { "0 D: 已经从第 C 列读取", "0 F: 已经从第 E 列读取" } << QString();
        QTest::newRow("a two-row heading repeating 学号 and 姓名")
            << QStringList { "学号|姓名|语文||数学|", "学号|姓名|分数|名次|分数|名次", "1004|赵六|88|3|75|9" }
            << subjectsMerged << QStringList { "0 D: 不是科目", "0 F: 不是科目" } << QString();
        QTest::newRow("语文 and 语文成绩")
            << QStringList { "学号|姓名|语文|语文成绩|数学", "1004|赵六|88|88|75" } << QList<MergeRange>()
            << QStringList { "0 D: 同一科目出现了两次" } << QString();
        QTest::newRow("no heading in the rows looked at")
            << QStringList { "期末成绩", "1004|88" } << QList<MergeRange>() << QStringList()
            << QStringLiteral("看过表的第 1 至 2 行，找不到标题行");
        QTest::newRow("a heading without a subject")
            << QStringList { "学号|姓名|体育", "1004|赵六|88" } << QList<MergeRange>() << QStringList()
            << QStringLiteral("看过表的第 1 至 2 行，标题取第 1 行：其中没有一列是本校的科目");
    }
    void headingsAsSchoolsWriteThem()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<MergeRange>, merges);
        QFETCH(QStringList, notRead);
        QFETCH(QString, failure);
        Sheet sheet = TestSheets::FromLines(lines);
        sheet.merges = merges;
        const Report r = run(sheet, marksFor(QStringLiteral("期末")));
        if (!failure.isEmpty()) {
            QVERIFY2(r.failure.startsWith(failure), qPrintable(r.failure));
            return;
        }
        QVERIFY2(r.ok(), qPrintable(r.failure + r.problemLines().join(u'\n')));
        QCOMPARE(markOf(QStringLiteral("1004"), QStringLiteral("语文"), QStringLiteral("期末")).toDouble(), 88.0);
        QCOMPARE(markOf(QStringLiteral("1004"), QStringLiteral("数学"), QStringLiteral("期末")).toDouble(), 75.0);
        QStringList got;
        for (const Problem& p : r.problems) {
            if (p.severity == Problem::Severity::NotRead)
                got << QStringLiteral("%1 %2: %3").arg(p.row).arg(Report::ColumnLetters(p.column), p.message);
        }
        QCOMPARE(got.size(), notRead.size());
        for (int i = 0; i < notRead.size(); ++i) {
            const qsizetype at = notRead[i].indexOf(QStringLiteral(": "));
            QVERIFY2(got[i].startsWith(notRead[i].left(at)) && got[i].contains(notRead[i].mid(at + 2)),
                     qPrintable(got[i]));
        }
    }

    // One mark per row, each row's exam from its 考试 cell; a new exam name is created when asked,
    // a subject never.
    void marksOneToARowWithTheirExams()
    {
        const QStringList sheet { QStringLiteral("学号|考试名称|科目|分数"), QStringLiteral("1004|期末|语文|81"),
                                  QStringLiteral("1004|月考|数学|72"), QStringLiteral("2001|期中|数学|缺考") };
        Options o = marksFor({});
        Report r = run(sheet, o);
        QCOMPARE(positions(r, Problem::Severity::Refused), QStringList { "3 B" });
        o.createMissing = true;
        r = run(sheet, o);
        QVERIFY2(r.ok(), qPrintable(r.problemLines().join(u'\n')));
        QCOMPARE(r.namesCreated, QStringList { QStringLiteral("考试“月考”") });
        QCOMPARE(r.marksAdded, 3);
        QCOMPARE(r.marksAbsent, 1);
        QCOMPARE(r.marksBlank, 0);
        QCOMPARE(stateOf(QStringLiteral("2001"), QStringLiteral("数学"), QStringLiteral("期中")).toString(),
                 QStringLiteral("缺考"));
        QCOMPARE(markOf(QStringLiteral("1004"), QStringLiteral("数学"), QStringLiteral("月考")).toDouble(), 72.0);
        QCOMPARE(markOf(QStringLiteral("1004"), QStringLiteral("语文"), QStringLiteral("期末")).toDouble(), 81.0);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog WHERE 考试名称 = '月考'")).toInt(), 1);

        // Neither an exam chosen nor a 考试 column: nothing is read.
        r = run({ QStringLiteral("学号|语文"), QStringLiteral("1004|80") }, marksFor({}));
        QVERIFY(r.failure.contains(QStringLiteral("请选择考试")));
    }

    // A sheet without 学号: students are found by 名字 in the chosen class or in the class its
    // 年级 and 班级 cells name; a name that nobody or several students there have is refused.
    void studentsFoundByName_data()
    {
        // "grade" and "className" are what the user chose, empty for no choice. "refused" lists
        // the expected positions; the text "the whole file" is a marker, not a position, and the
        // test then looks at Report::failure.
        QTest::addColumn<QStringList>("sheet");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QStringList>("refused");
        QTest::newRow("the class chosen")
            << QStringList { QStringLiteral("姓名|语文"), QStringLiteral("赵六|77") } << "初一"
            << "二班" << QStringList();
        // Nothing is chosen, so each row is looked up in the class that its own cells name, and
        // one sheet can cover several classes.
        QTest::newRow("年级 and 班级 columns")
            << QStringList { QStringLiteral("年级|班级|姓名|语文"), QStringLiteral("初一|二班|赵六|77"),
                             QStringLiteral("初二|一班|钱七|60") }
            << ""
            << "" << QStringList();
        // 张三 is a student of the school, but not of 初一二班. The search must stay within the class
        // and not fall back on the whole school.
        QTest::newRow("nobody of that name there")
            << QStringList { QStringLiteral("姓名|语文"), QStringLiteral("赵六|77"), QStringLiteral("张三|60") }
            << "初一"
            << "二班" << QStringList { "3 A" };
        // 1005 and 1006 have the same name in this class. The import refuses the row instead of
        // picking one of them.
        QTest::newRow("two of that name")
            << QStringList { QStringLiteral("姓名|语文"), QStringLiteral("赵六|77"), QStringLiteral("李四|60") }
            << "初一"
            << "二班" << QStringList { "3 A" };
        QTest::newRow("no class at all") << QStringList { QStringLiteral("姓名|语文"), QStringLiteral("赵六|77") } << ""
                                         << "" << QStringList { "the whole file" };
    }
    void studentsFoundByName()
    {
        QFETCH(QStringList, sheet);
        QFETCH(QString, grade);
        QFETCH(QString, className);
        QFETCH(QStringList, refused);
        Options o = marksFor(QStringLiteral("期末"));
        o.grade = grade;
        o.className = className;
        const Report r = run(sheet, o);
        // A failure of the whole file leaves no positions to compare, so the test ends here.
        if (refused == QStringList { "the whole file" }) {
            QVERIFY2(r.failure.contains(QStringLiteral("需要选择年级和班级")), qPrintable(r.failure));
            return;
        }
        QCOMPARE(positions(r, Problem::Severity::Refused), refused);
        // 赵六 is 1004. The mark is looked up by number to show that the name led to the right
        // student.
        if (refused.isEmpty())
            QCOMPARE(markOf(QStringLiteral("1004"), QStringLiteral("语文"), QStringLiteral("期末")).toDouble(), 77.0);
    }

    void aDryRunWritesNothing()
    {
        const QStringList before = everything();
        // The exam does not exist, and createMissing is on. The dry run must count the mark that
        // would be added and still leave no trace of the new exam.
        Options o = marksFor(QStringLiteral("新考试"));
        o.createMissing = true;
        o.dryRun = true;
        const Report r = run({ QStringLiteral("学号|语文"), QStringLiteral("1004|80") }, o);
        QVERIFY(r.ok());
        QCOMPARE(r.marksAdded, 1);
        QVERIFY(r.summary().contains(QStringLiteral("没有写入数据库")));
        QCOMPARE(everything(), before);
    }

    // A failure in the middle of the writes (here the engine refuses the second student's first
    // mark, the third mark written) leaves the database as it was: no mark, no record, no exam
    // created.
    void aFailureInTheMiddleLeavesTheDatabaseAsItWas()
    {
        // The trigger is in place before the snapshot is taken. By the time it fires, 80 and 81
        // for 1001 have gone in, so the import has something to take back.
        m_db->exec(TestEngines::refusingTrigger(QStringLiteral("third"), QStringLiteral("INSERT"),
                                                QStringLiteral("tblExam"), QStringLiteral("disk trouble"),
                                                QStringLiteral("StudentID"), 1));
        const QStringList before = everything();
        Options o = marksFor(QStringLiteral("月考"));
        o.createMissing = true;
        const QStringList sheet { QStringLiteral("学号|语文|数学"), QStringLiteral("1001|80|81"),
                                  QStringLiteral("1002|82|83") };
        // A write that fails comes out as an exception, while rows that cannot be accepted come
        // back in the Report. Callers have to handle both.
        QVERIFY_THROWS_EXCEPTION(DbError, run(sheet, o));
        QCOMPARE(everything(), before);
    }

    // The user stops a long import (the status bar's 取消): nothing of it stays.
    void aStoppedImportLeavesTheDatabaseAsItWas()
    {
        QStringList lines { QStringLiteral("学号|姓名|年级|班级") };
        for (int i = 0; i < 600; ++i)
            lines << QStringLiteral("%1|学生%1|初一|一班").arg(7000 + i);
        const Sheet sheet = TestSheets::FromLines(lines);
        const QStringList before = everything();
        Progress stopped(QStringLiteral("导入"), true);
        stopped.requestStop();
        QVERIFY_THROWS_EXCEPTION(
            DbError,
            Run(CurrentDb(), sheet, Propose(CurrentDb(), sheet, Kind::Students), students(), kTeacher, &stopped));
        QCOMPARE(everything(), before);
        Progress going;
        QCOMPARE(Run(CurrentDb(), sheet, Propose(CurrentDb(), sheet, Kind::Students), students(), kTeacher, &going)
                     .studentsAdded,
                 600);
        QVERIFY(going.state().done > 0);
    }

    // A full disk at any write point of an import: everything is there, or nothing.
    void aFullDiskAtAnyPointLeavesAllOrNothing()
    {
        VELTRANE_FILE_ENGINE_ONLY("the file's own write points, through a failing file layer");
        // 三班 does not exist yet, so the import writes a class as well as two students. A failure
        // can fall between these writes.
        const QStringList sheet { QStringLiteral("学号|姓名|年级|班级"), QStringLiteral("3001|周九|初一|三班"),
                                  QStringLiteral("3002|吴十|初一|三班") };
        Options o = students();
        o.createMissing = true;
        // The n-th write fails, for n from 1 upwards, until a run ends without reaching the
        // failure; then every write point has been tried. The limit of 300 keeps a failure that is
        // always reached from looping for ever.
        for (int n = 1;; ++n) {
            QVERIFY2(n <= 300, "the import never got past its write points");
            // Each round needs a new school. Otherwise a round that stored the students would
            // change both the snapshot and the number of writes in the next one.
            m_db = std::make_unique<TestDatabase>(school());
            const QStringList before = everything();
            FailingVfs::FailAt(n, true);
            bool threw = false;
            try {
                run(sheet, o);
            } catch (const DbError&) {
                threw = true;
            }
            // Says whether write n was reached at all. This is kept apart from "threw", since a
            // failed write need not end in an exception.
            const bool failed = FailingVfs::Failed();
            FailingVfs::Disarm();
            // Closing and opening the file again makes the checks read what is really in it, not
            // what the connection of the import still holds in memory.
            CloseDatabase();
            UseDatabaseFile(m_db->path());
            const int added = value(QStringLiteral("SELECT COUNT(*) FROM tblStudent WHERE 学号 LIKE '300%'")).toInt();
            const QByteArray at = "write point " + QByteArray::number(n);
            // One student alone is never allowed. With none, the other tables must match the
            // snapshot too, so a class 三班 left behind would fail here.
            QVERIFY2(added == 2 || (added == 0 && everything() == before), at);
            // An exception tells the user that the import failed, so nothing of it may be stored.
            // The reverse is allowed: a write may fail and the import still be complete.
            QVERIFY2(!threw || added == 0, at);
            // Write n was not reached, so this was an undisturbed import. It must have stored both
            // students, and there are no more points to try.
            if (!failed) {
                QVERIFY2(!threw && added == 2, at);
                break;
            }
        }
    }

    void theReportNamesRowsAndColumnsAndIsSavedAsCsv()
    {
        const Report r = run({ QStringLiteral("学号|姓名|语文|数学|备注"), QStringLiteral("1004|赵六|八十|70|"),
                               QStringLiteral("1001|张三丰|90|60|补考") },
                             marksFor(QStringLiteral("期中")));
        // The column that was not read comes first, followed by the problems of the rows in sheet
        // order. The warning for row 3 appears although row 2 already prevents the import, so one
        // run shows everything.
        QCOMPARE(r.problemLines(),
                 (QStringList {
                     QStringLiteral("未读取 第 E 列（备注）：不是科目，没有读取。"),
                     QStringLiteral("不能导入 第 2 行，第 C 列（语文）：“八十”不是成绩。"),
                     QStringLiteral("警告 第 3 行，第 B 列（姓名）：学号 1001 在库中是“张三”，表中写的是“张三丰”。"
                                    "成绩按学号导入。") }));
        const QString path = m_dir.filePath(QStringLiteral("报告.csv"));
        QCOMPARE(r.saveCsv(path), QString());
        // The report is read back with the import's own reader, which also checks that the Chinese
        // text and the quoting survive.
        const ReadSheet back = ReadFile(path);
        QVERIFY2(back.ok(), qPrintable(back.error));
        QCOMPARE(back.sheet.rowCount(), 4);
        QCOMPARE(back.sheet.cell(2, 0).text, QStringLiteral("2"));
        QCOMPARE(back.sheet.cell(2, 1).text, QStringLiteral("C"));
        QCOMPARE(back.sheet.cell(2, 2).text, QStringLiteral("语文"));
        QCOMPARE(back.sheet.cell(2, 3).text, QStringLiteral("不能导入"));
        QCOMPARE(back.sheet.cell(3, 4).text, r.problems[2].message);
        // Only row 2 counts. The column not read and the warning about the name do not make a row
        // refused.
        QVERIFY(r.summary().contains(QStringLiteral("有 1 行不能导入")));
    }

    // Files as offices have them: CSV in UTF-8 with or without a byte order mark and in GB18030,
    // with commas, tabs or semicolons and a quoted field over two lines; an .xlsx written by a
    // library with a title above the headings, 学号 with zeros as text and as a padded number,
    // marks as numbers and as text with full-width digits, a date.
    void filesAsOfficesHaveThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QString csv = QStringLiteral("学号,姓名,语文,数学,备注\r\n0012,孙八,７８,\" 66 \",\"第一行\n第二行\"\r\n"
                                           "1004,赵六,缺考,81.5,\r\n");
        QTest::newRow("UTF-8 with BOM") << "a.csv" << TestSheets::Encoded(csv, "UTF-8", true);
        QTest::newRow("UTF-8") << "b.csv" << TestSheets::Encoded(csv, "UTF-8");
        QTest::newRow("GB18030, tabs") << "c.txt" << TestSheets::Encoded(QString(csv).replace(u',', u'\t'), "GB18030");
        QTest::newRow("GB18030, semicolons")
            << "d.csv" << TestSheets::Encoded(QString(csv).replace(u',', u';'), "GB18030");
        QTest::newRow("xlsx") << "e.xlsx" << QByteArray();
    }
    void filesAsOfficesHaveThem()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath(name);
        if (bytes.isEmpty()) {
            using TestSheets::Padded;
            QVERIFY(TestSheets::WriteXlsx(
                path,
                { { QStringLiteral("成绩"),
                    { { QStringLiteral("期末成绩") },
                      {},
                      { QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("语文"), QStringLiteral("数学"),
                        QStringLiteral("出生日期") },
                      { QStringLiteral("0012"), QStringLiteral("孙八"), QStringLiteral("７８"), 66, QDate(2012, 5, 3) },
                      { QVariant::fromValue(Padded { 1004, 4 }), QStringLiteral("赵六"), QStringLiteral("缺考"),
                        81.5 } } } }));
        } else {
            QVERIFY(TestSheets::WriteFile(path, bytes));
        }
        const ReadSheet read = ReadFile(path);
        QVERIFY2(read.ok(), qPrintable(read.error));
        const Report r = run(read.sheet, marksFor(QStringLiteral("期末")));
        QVERIFY2(r.ok(), qPrintable(r.summary() + r.problemLines().join(u'\n')));
        QCOMPARE(r.marksAdded, 4);
        QCOMPARE(markOf(QStringLiteral("0012"), QStringLiteral("语文"), QStringLiteral("期末")).toDouble(), 78.0);
        QCOMPARE(markOf(QStringLiteral("0012"), QStringLiteral("数学"), QStringLiteral("期末")).toDouble(), 66.0);
        QCOMPARE(markOf(QStringLiteral("1004"), QStringLiteral("数学"), QStringLiteral("期末")).toDouble(), 81.5);
        QVERIFY(markOf(QStringLiteral("1004"), QStringLiteral("语文"), QStringLiteral("期末")).isNull());
        QCOMPARE(stateOf(QStringLiteral("1004"), QStringLiteral("语文"), QStringLiteral("期末")).toString(),
                 QStringLiteral("缺考"));
    }

    // Workbooks saved by a spreadsheet program (LibreOffice Calc): a students' list and a sheet of
    // marks under a merged title, with an average and a 备注 column and a formula error.
    void filesSavedByASpreadsheetProgram_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("xls") << "xls";
    }
    void filesSavedByASpreadsheetProgram()
    {
        QFETCH(QString, suffix);
        const QString folder = QStringLiteral(VELTRANE_SHEETS_DATA "/libreoffice/");
        ReadSheet list = ReadFile(folder + QStringLiteral("students.") + suffix);
        QVERIFY2(list.ok(), qPrintable(list.error));
        Options o = students();
        o.createMissing = true;
        Report r = run(list.sheet, o);
        QVERIFY2(r.ok(), qPrintable(r.problemLines().join(u'\n')));
        QCOMPARE(r.studentsAdded, 3);
        QCOMPARE(value(QStringLiteral("SELECT 家庭地址 FROM tblStudent WHERE 学号 = '20240102'")).toString(),
                 QStringLiteral("上海市黄浦区\n南京东路2号"));
        QCOMPARE(value(QStringLiteral("SELECT 出生年月日 FROM tblStudent WHERE 学号 = '00123'")).toString(),
                 QStringLiteral("2012-05-03"));
        QCOMPARE(value(QStringLiteral("SELECT 名字 FROM tblStudent WHERE 学号 = '20240103'")).toString(),
                 QStringLiteral("王\"小\"五"));
        m_db->exec(
            QStringLiteral("INSERT INTO tblStudent (学号, 名字, ClassID, YearID) VALUES ('20240104', '赵六', 1, 1)"));

        const ReadSheet marks = ReadFile(folder + QStringLiteral("school.") + suffix, QStringLiteral("成绩"));
        QVERIFY2(marks.ok(), qPrintable(marks.error));
        r = run(marks.sheet, marksFor(QStringLiteral("期中")));
        QVERIFY2(r.ok(), qPrintable(r.problemLines().join(u'\n')));
        QCOMPARE(r.marksAdded, 5);
        QCOMPARE(markOf(QStringLiteral("00123"), QStringLiteral("语文"), QStringLiteral("期中")).toDouble(), 85.5);
        QCOMPARE(markOf(QStringLiteral("20240102"), QStringLiteral("数学"), QStringLiteral("期中")).toDouble(), 0.0);
        QVERIFY(markOf(QStringLiteral("20240104"), QStringLiteral("语文"), QStringLiteral("期中")).isNull());
        // The average, and a note typed beside the table without a heading: every column not read.
        QCOMPARE(positions(r, Problem::Severity::NotRead), (QStringList { "0 E", "0 G" }));
    }

    // Two computers import at once. With "stop", the one that comes second finds the other's
    // marks and is refused whole; with "replace" both finish. No mark is stored twice, and the
    // record has one row per change.
    void twoComputersImportAtOnce_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("stop") << "stop";
        QTest::newRow("replace") << "replace";
    }
    void twoComputersImportAtOnce()
    {
        QFETCH(QString, choice);
        const QString first = m_dir.filePath(QStringLiteral("first.csv"));
        const QString second = m_dir.filePath(QStringLiteral("second.csv"));
        QString a = QStringLiteral("学号,语文,数学\n");
        QString b = a;
        // The first file covers 5000 to 5199 and the second 5100 to 5299, so they share 100
        // students with two marks each. Those marks always differ: 5100 has 0 and 50 in the first
        // file, 1 and 60 in the second. Each shared mark is thus a real conflict and never
        // "unchanged".
        for (int i = 0; i < 200; ++i) {
            a += QStringLiteral("%1,%2,%3\n").arg(5000 + i).arg(i % 100).arg(50);
            b += QStringLiteral("%1,%2,%3\n").arg(5100 + i).arg(i % 100 + 1).arg(60);
        }
        QVERIFY(TestSheets::WriteFile(first, a.toUtf8()));
        QVERIFY(TestSheets::WriteFile(second, b.toUtf8()));
        QString insert = QStringLiteral("INSERT INTO tblStudent (学号, 名字, ClassID, YearID) VALUES ");
        // All 300 students, 5000 to 5299, must be stored before the race, because an import of
        // marks refuses a 学号 it does not find.
        for (int i = 0; i < 300; ++i)
            insert += QStringLiteral("%1('%2', '学生%2', 1, 1)").arg(i ? "," : "").arg(5000 + i);
        m_db->exec(insert);
        // This process lets go of the database while the workers use it, and opens it again below
        // to look at the result.
        CloseDatabase();

        const QList<WorkerRun> runs = RaceWorkers(
            m_db->path(), { { "import-marks", first, "期末", choice }, { "import-marks", second, "期末", choice } });
        UseDatabaseFile(m_db->path());
        QStringList said;
        for (const WorkerRun& w : runs) {
            // A refused import also ends with exit code 0, so any other code means that a worker
            // really failed, for instance on a locked database.
            QVERIFY2(w.exitCode == 0, qPrintable(w.lines.join(u'\n')));
            said << w.lines;
        }
        // Either worker may come first. Sorting makes the two possible orders look the same.
        said.sort();
        // The refusal counts 100, the rows of the shared students, and not the 200 marks in them.
        // The 100 students found only in the second file to arrive are held back as well.
        if (choice == QLatin1String("stop"))
            QCOMPARE(said, (QStringList { QStringLiteral("import refused 100"), QStringLiteral("imported 400 0") }));
        else // whichever came second replaced the 200 marks the two files share
            QCOMPARE(said, (QStringList { QStringLiteral("imported 200 200"), QStringLiteral("imported 400 0") }));
        const int marks = value(QStringLiteral("SELECT COUNT(*) FROM tblExam WHERE ExamID = 2")).toInt();
        // 3 marks for this exam come with the small school. Stop adds one file of 400. Replace
        // ends with two marks for each of the 300 students, which is 600.
        QCOMPARE(marks, choice == QLatin1String("stop") ? 3 + 400 : 3 + 600);
        // If any student had two marks for one subject, there would be fewer distinct pairs than
        // rows.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT StudentID, SubjectID FROM tblExam "
                                      "WHERE ExamID = 2) AS marks"))
                     .toInt(),
                 marks);
        // With replace, the first import records 400 new marks; the second records 200 new and 200
        // replaced ones, which makes 800. A refused import records nothing.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog")).toInt(),
                 choice == QLatin1String("stop") ? 400 : 800);
    }
};

// Supplies main() with a core application only, so the tests run without a display. The .moc file
// is included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
