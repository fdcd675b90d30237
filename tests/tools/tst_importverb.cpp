// SPDX-License-Identifier: GPL-3.0-or-later
// veltrane-admin import and log: the tool's command lines over the import and the record of mark
// changes, with their exit codes and output.
#include "core/data/Database.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSheets.h"
#include "tests/support/ToolRun.h"

#include <QDate>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

ToolRun tool(const QStringList& args)
{
    return RunTool(args);
}

} // namespace

// Each test builds its input files, runs the tool through its command line, and then checks three
// things: the exit code, the printed text and what the database holds afterwards. The database
// file is shared between the test and the tool, so a test that looks into it opens it by path,
// queries it and closes it again before the next run. The exit codes expected here are 0 for work
// done, 1 for data that was refused or a file that could not be read, and 2 for a command line
// that was itself wrong.
class TestImportVerb : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // One folder for the whole test object, not one for each test, so files from earlier tests and
    // data rows are still there. It is removed when the object is destroyed.
    QTemporaryDir m_dir;

    // Writes csv as UTF-8 under the shared folder and returns the full path to hand to the tool. A
    // failure ends the program through qFatal, because the QVERIFY macros return without a value
    // and so cannot be used in a function that returns a QString.
    QString file(const QString& name, const QString& csv)
    {
        const QString path = m_dir.filePath(name);
        if (!TestSheets::WriteFile(path, csv.toUtf8()))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Counts the rows of tblExam, one for each stored mark. It opens the database itself and
    // closes it before returning, so it must be called when the test has no connection of its own
    // open, and the tool can be run again straight afterwards.
    int marks()
    {
        UseDatabaseFile(m_db->path());
        const int n = CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblExam")).toInt();
        CloseDatabase();
        return n;
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so every row
    // starts from the same small school. The counts expected below rest on that: the school has 11
    // marks, and a mark imported by one row is gone in the next.
    void init()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql());
        CloseDatabase(); // the tool opens the file itself
    }
    // Drops the database before the next init, which would otherwise build the new one while the
    // old one still existed.
    void cleanup() { m_db.reset(); }

    // --all-sheets reads the other sheets of the same columns with the one named, in one import;
    // the summary names the file and the sheets read and left.
    void everySheetOfTheSameColumns()
    {
        const QString path = m_dir.filePath(QStringLiteral("期末.xlsx"));
        const TestSheets::Row heading { QStringLiteral("学号"), QStringLiteral("语文") };
        // The first two sheets share their heading and differ only in student and mark. The third
        // has a single line of text and no such heading, so it must be left out even when all
        // sheets are asked for.
        QVERIFY(TestSheets::WriteXlsx(path,
                                      { { QStringLiteral("一班"), { heading, { QStringLiteral("1003"), 61 } } },
                                        { QStringLiteral("二班"), { heading, { QStringLiteral("1004"), 62 } } },
                                        { QStringLiteral("备注"), { { QStringLiteral("今年无") } } } }));
        // Without --all-sheets only the first sheet is read, and the two others are named as left.
        // The dry run stores nothing, so the real import below still starts from the 11 marks.
        ToolRun r = tool({ QStringLiteral("import"), QStringLiteral("marks"), m_db->path(), path,
                           QStringLiteral("--exam"), QStringLiteral("期末"), QStringLiteral("--dry-run") });
        QVERIFY2(r.out.contains(QStringLiteral("文件“期末.xlsx”，读取的工作表：一班；没有读取的工作表：二班、备注")),
                 qPrintable(r.out));
        // 1003 already has a mark here, so without --on-existing replace the import would be
        // refused, as the row "a stored mark stops it" shows for another student.
        r = tool({ QStringLiteral("import"), QStringLiteral("marks"), m_db->path(), path, QStringLiteral("--exam"),
                   QStringLiteral("期末"), QStringLiteral("--all-sheets"), QStringLiteral("--on-existing"),
                   QStringLiteral("replace") });
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(QStringLiteral("读取的工作表：一班、二班；没有读取的工作表：备注")), qPrintable(r.out));
        // 11 marks to begin with, plus one for 1004, makes 12; replacing 1003's mark changes a row
        // and adds none.
        QCOMPARE(marks(), 12); // 1003's 79 replaced, 1004's added
    }

    // Each row gives the options put after the file name, the exit code, the marks stored
    // afterwards and a piece of text that must appear. All rows import the same line, 语文 86 and 数学
    // 70 for 1004. A refused or dry run must leave the count at 11.
    void importCommandLines_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("marksAfter");
        QTest::addColumn<QString>("said");
        // Both marks are new in 期末, so 11 becomes 13. The 总分 column of the file is not stored as a
        // mark, or the count would be 14.
        QTest::newRow("imported") << QStringList { "--exam", "期末" } << 0 << 13 << "新增成绩 2 条";
        QTest::newRow("a dry run") << QStringList { "--exam", "期末", "--dry-run" } << 0 << 11 << "没有写入数据库";
        QTest::newRow("a stored mark stops it") << QStringList { "--exam", "期中" } << 1 << 11 << "第 2 行，第 C 列";
        // In 期中 the 语文 mark 85.5 is replaced and the 数学 mark is added, so the count rises by one,
        // from 11 to 12.
        QTest::newRow("a stored mark replaced")
            << QStringList { "--exam", "期中", "--on-existing", "replace" } << 0 << 12 << "替换成绩 1 条";
        QTest::newRow("an unknown exam") << QStringList { "--exam", "期终" } << 1 << 11 << "没有名为“期终”的考试";
        QTest::newRow("an unknown exam created")
            << QStringList { "--exam", "期终", "--create-missing" } << 0 << 13 << "新建了：考试“期终”";
        // A missing exam is answered with exit code 1, like refused data, while import items
        // without a subject gives 2.
        QTest::newRow("no exam") << QStringList {} << 1 << 11 << "请选择考试";
        QTest::newRow("a wrong choice") << QStringList { "--exam", "期末", "--on-existing", "merge" } << 2 << 11
                                        << "--on-existing 只能是";
        QTest::newRow("an unknown option") << QStringList { "--exam", "期末", "--force" } << 2 << 11 << "--force";
    }
    void importCommandLines()
    {
        QFETCH(QStringList, options);
        QFETCH(int, code);
        QFETCH(int, marksAfter);
        QFETCH(QString, said);
        // 1004 has no 语文 mark in 期末 and none in 数学; in 期中 its 语文 is 85.5.
        const QString csv
            = file(QStringLiteral("m.csv"), QStringLiteral("学号,姓名,语文,数学,总分\n1004,赵六,86,70,156\n"));
        const ToolRun r
            = tool(QStringList { QStringLiteral("import"), QStringLiteral("marks"), m_db->path(), csv } + options);
        QCOMPARE(r.code, code);
        // Output and error text are searched together, so a row does not fix which of the two
        // streams carries its message.
        QVERIFY2((r.out + r.err).contains(said), qPrintable(r.out + r.err));
        QCOMPARE(marks(), marksAfter);
    }

    // P and BAD stand for paper sheets whose paths are known only when the test runs; the test
    // function puts the paths in.
    void itemsCommandLines_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("questionMarks"); // stored afterwards
        QTest::addColumn<QString>("said");
        QTest::newRow("with its paper") << QStringList { "--exam", "期末", "--subject", "数学", "--paper", "P" } << 0
                                        << 3 << "小题成绩 3 个";
        QTest::newRow("a dry run") << QStringList { "--exam", "期末", "--subject", "数学", "--paper", "P", "--dry-run" }
                                   << 0 << 0 << "没有写入数据库";
        QTest::newRow("no paper anywhere")
            << QStringList { "--exam", "期末", "--subject", "数学" } << 1 << 0 << "没有这次考试这门科目的试卷";
        QTest::newRow("no subject") << QStringList { "--exam", "期末", "--paper", "P" } << 2 << 0 << "--subject";
        // --kind-marks is a mark for the test, not an option of the tool: it is taken out of the
        // list and turns the command into import marks, which must refuse --paper.
        QTest::newRow("a paper option for marks")
            << QStringList { "--exam", "期末", "--subject", "数学", "--paper", "P", "--kind-marks" } << 2 << 0
            << "--paper";
        QTest::newRow("a paper sheet with a wrong cell")
            << QStringList { "--exam", "期末", "--subject", "数学", "--paper", "BAD" } << 1 << 0 << "第 3 行，第 B 列";
    }
    // import items with a paper sheet of its own: 1004's three questions, the subject mark their sum.
    void itemsCommandLines()
    {
        QFETCH(QStringList, options);
        QFETCH(int, code);
        QFETCH(int, questionMarks);
        QFETCH(QString, said);
        const QString paper
            = file(QStringLiteral("试卷.csv"),
                   QStringLiteral("题号,满分,题型,答案,知识点\n1,2,客观题,B,函数\n2,3,,,函数\n3,5,主观题,,几何\n"));
        const QString bad = file(QStringLiteral("坏.csv"), QStringLiteral("题号,满分\n1,2\n2,多\n"));
        // Question 1 holds the chosen letter instead of a mark. B agrees with the answer on the
        // paper sheet and earns its full 2, so the sum is 2 + 2 + 4 = 8, the same as the 总分
        // column.
        const QString csv
            = file(QStringLiteral("i.csv"), QStringLiteral("学号,第1题,第2题,第3题,总分\n1004,B,2,4,8\n"));
        QString kind = QStringLiteral("items");
        // removeAll returns how many entries it took out, so this both tests for the marker and
        // keeps it from reaching the tool.
        if (options.removeAll(QStringLiteral("--kind-marks")))
            kind = QStringLiteral("marks");
        // The anchors make only an entry that is exactly P match; without them the capital P
        // inside any other option or value would be replaced too.
        options.replaceInStrings(QRegularExpression(QStringLiteral("^P$")), paper);
        options.replaceInStrings(QRegularExpression(QStringLiteral("^BAD$")), bad);
        const ToolRun r = tool(QStringList { QStringLiteral("import"), kind, m_db->path(), csv } + options);
        QCOMPARE(r.code, code);
        QVERIFY2((r.out + r.err).contains(said), qPrintable(r.out + r.err));
        UseDatabaseFile(m_db->path());
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblItemMark")).toInt(), questionMarks);
        // Only a run that stored question marks has a subject mark to compare. IDs 4, 2 and 2 are
        // 1004, 期末 and 数学.
        if (questionMarks)
            QCOMPARE(CurrentDb()
                         .queryValue(QStringLiteral("SELECT Mark FROM tblExam WHERE StudentID = 4 AND ExamID = 2 "
                                                    "AND SubjectID = 2"))
                         .toDouble(),
                     8.0);
        CloseDatabase();
    }

    // A file that cannot be read, and the report saved as CSV.
    void unreadableFilesAndSavedReports()
    {
        const QString bad = file(QStringLiteral("x.pdf"), QStringLiteral("%PDF-1.4"));
        ToolRun r = tool({ QStringLiteral("import"), QStringLiteral("students"), m_db->path(), bad });
        QCOMPARE(r.code, 1);
        QVERIFY(!r.err.isEmpty());

        const QString csv = file(QStringLiteral("s.csv"), QStringLiteral("学号,姓名,年级,班级\n3001,新生,初一,九班\n"));
        const QString saved = m_dir.filePath(QStringLiteral("报告.csv"));
        r = tool({ QStringLiteral("import"), QStringLiteral("students"), m_db->path(), csv, QStringLiteral("--report"),
                   saved });
        QCOMPARE(r.code, 1);
        QVERIFY2(r.out.contains(QStringLiteral("不能导入 第 2 行，第 D 列（班级）：没有名为“九班”的班级")),
                 qPrintable(r.out));
        QFile f(saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(f.readAll()).contains(QStringLiteral("2,D,班级,不能导入,")));
    }

    // The record, newest first, as tab-separated lines under a heading; --since takes the day itself.
    void logLines()
    {
        // The records are put in directly, so their times are fixed. The first two are one second
        // apart on either side of midnight to test the day limit, and the third has a tab in its
        // source and a question number.
        UseDatabaseFile(m_db->path());
        CurrentDb().execute(QStringLiteral(
            "INSERT INTO tblMarkLog (时间, 用户, 计算机, StudentID, 学号, ExamID, 考试名称, SubjectID, 科目, 原成绩, "
            "新成绩, "
            "来源, 题号) VALUES "
            "('2024-11-04T23:59:59+08:00', '王老师', 'pc1', 1, '1001', 2, '期末', 1, '语文', 88, 93, '成绩录入', NULL),"
            "('2024-11-05T00:00:00+08:00', '王老师', 'pc1', 2, '1002', 1, '期中', 2, '数学', 95.5, NULL, "
            "'学生信息录入', NULL),"
            "('2024-11-06T08:00:00+08:00', 'root', 'pc2', 4, '1004', 1, '期中', 2, '数学', NULL, 6, "
            "'veltrane-admin 导入 a\tb.xlsx', '13(2)')"));
        CloseDatabase();
        const QString heading = QStringLiteral("时间\t用户\t计算机\t学号\t考试\t科目\t原成绩\t新成绩\t来源\t题号");
        ToolRun r = tool({ QStringLiteral("log"), m_db->path() });
        QCOMPARE(r.code, 0);
        // A NULL becomes an empty cell, so every line keeps its ten columns, and an empty last
        // cell shows as a tab at the end. The tab inside the source text becomes a space; left
        // alone it would split that cell and shift 题号 by one column.
        QCOMPARE(r.lines(),
                 (QStringList {
                     heading,
                     QStringLiteral("2024-11-06T08:00:00+08:00\troot\tpc2\t1004\t期中\t数学\t\t6\t"
                                    "veltrane-admin 导入 a b.xlsx\t13(2)"),
                     QStringLiteral("2024-11-05T00:00:00+08:00\t王老师\tpc1\t1002\t期中\t数学\t95.5\t\t学生信息录入\t"),
                     QStringLiteral("2024-11-04T23:59:59+08:00\t王老师\tpc1\t1001\t期末\t语文\t88\t93\t成绩录入\t") }));
        r = tool({ QStringLiteral("log"), m_db->path(), QStringLiteral("--since"), QStringLiteral("2024-11-05") });
        // The counts include the heading. From 2024-11-05 on there are two records, the one at
        // 00:00:00 among them, which makes 3 lines.
        QCOMPARE(r.lines().size(), 3);
        r = tool({ QStringLiteral("log"), m_db->path(), QStringLiteral("--student"), QStringLiteral("1001") });
        QCOMPARE(r.lines().size(), 2);
        r = tool({ QStringLiteral("log"), m_db->path(), QStringLiteral("--exam"), QStringLiteral("期中") });
        QCOMPARE(r.lines().size(), 3);
        // A date not written as year-month-day is an error of the command line, so the code is 2
        // and not an empty list.
        r = tool({ QStringLiteral("log"), m_db->path(), QStringLiteral("--since"), QStringLiteral("11/5") });
        QCOMPARE(r.code, 2);
    }

    // Texts that a spreadsheet would run as formulas (a heading of an imported file, names in the
    // record and in the reports) are written to CSV and tab-separated output as texts: with an
    // apostrophe in front.
    void textsASpreadsheetWouldRunStayTexts()
    {
        UseDatabaseFile(m_db->path());
        CurrentDb().execute(QStringLiteral("UPDATE tblClass SET 班级名称 = '=SUM(A1)' WHERE 班级名称 = '一班'"));
        CurrentDb().execute(QStringLiteral(
            "INSERT INTO tblMarkLog (时间, 用户, 计算机, StudentID, 学号, ExamID, 考试名称, SubjectID, 科目, 原成绩, "
            "新成绩, 来源) VALUES ('2024-11-05T09:30:00+08:00', '@me', '+pc', 1, '-1001', 1, '=1+1', 1, '语文', 88, "
            "93, '成绩录入')"));
        CloseDatabase();
        const ToolRun log = tool({ QStringLiteral("log"), m_db->path() });
        QCOMPARE(log.code, 0);
        // Texts starting with =, +, - or @ each get the apostrophe, and ordinary texts and numbers
        // stay as they are. value(1) gives an empty string when the line is missing, so the
        // comparison fails instead of the test stopping on a bad index.
        QCOMPARE(log.lines().value(1),
                 QStringLiteral("2024-11-05T09:30:00+08:00\t'@me\t'+pc\t'-1001\t'=1+1\t语文\t88\t93\t成绩录入\t"));

        const ToolRun stats
            = tool({ QStringLiteral("report"), QStringLiteral("stats"), m_db->path(), QStringLiteral("--exam"),
                     QStringLiteral("期中"), QStringLiteral("--grade"), QStringLiteral("初一") });
        QCOMPARE(stats.code, 0);
        // The class name may stand in the first column or a later one, so it is looked for after a
        // line break and after a tab. The next check makes sure the bare formula appears in
        // neither place.
        QVERIFY2(stats.out.contains(QStringLiteral("\t'=SUM(A1)\t"))
                     || stats.out.contains(QStringLiteral("\n'=SUM(A1)\t")),
                 qPrintable(stats.out));
        QVERIFY(!stats.out.contains(QStringLiteral("\t=SUM")) && !stats.out.contains(QStringLiteral("\n=SUM")));

        // The third heading is a formula that itself contains quotes and a comma, so it is quoted
        // and its quotes are doubled. The saved report must keep that quoting, with the apostrophe
        // inside the quotes, directly before the equals sign.
        const QString csv
            = file(QStringLiteral("h.csv"),
                   QStringLiteral("学号,数学,\"=HYPERLINK(\"\"http://evil\"\",\"\"click\"\")\"\n1004,70,x\n"));
        const QString saved = m_dir.filePath(QStringLiteral("h-report.csv"));
        const ToolRun r
            = tool({ QStringLiteral("import"), QStringLiteral("marks"), m_db->path(), csv, QStringLiteral("--exam"),
                     QStringLiteral("期末"), QStringLiteral("--dry-run"), QStringLiteral("--report"), saved });
        QFile f(saved);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(r.out + r.err));
        const QString report = QString::fromUtf8(f.readAll());
        QVERIFY2(report.contains(QStringLiteral("\"'=HYPERLINK(\"\"http://evil\"\",\"\"click\"\")\"")),
                 qPrintable(report));
    }

    // What the tool writes is recorded as the tool's: the system user, this computer, the file.
    void theToolsChangesAreRecordedAsItsOwn()
    {
        const QString csv = file(QStringLiteral("期末.csv"), QStringLiteral("学号,数学\n1004,70\n"));
        QCOMPARE(tool({ QStringLiteral("import"), QStringLiteral("marks"), m_db->path(), csv, QStringLiteral("--exam"),
                        QStringLiteral("期末") })
                     .code,
                 0);
        const ToolRun r = tool({ QStringLiteral("log"), m_db->path() });
        // One heading and one record: the import stored a single mark and the record was empty
        // before it. This check also has to come before lines()[1] is used, since a failed
        // QCOMPARE leaves the test.
        QCOMPARE(r.lines().size(), 2);
        const QStringList cells = r.lines()[1].split(u'\t');
        QCOMPARE(cells.size(), 10);
        QVERIFY(!cells[1].isEmpty());
        QCOMPARE(cells[2], QSysInfo::machineHostName());
        // 原成绩 is empty because 1004 had no 数学 mark in 期末, and 题号 is empty because this is a mark
        // for the whole subject. The source names the file without its folder.
        QCOMPARE(cells.mid(3), (QStringList { "1004", "期末", "数学", "", "70", "veltrane-admin 导入 期末.csv", "" }));
        // The time comes from the tool's own clock reading, so up to a minute of difference is
        // accepted. secsTo compares moments, so a zone offset in the text does not matter.
        QVERIFY(qAbs(QDateTime::fromString(cells[0], Qt::ISODate).secsTo(QDateTime::currentDateTime())) < 60);
    }
};

QTEST_GUILESS_MAIN(TestImportVerb)
#include "tst_importverb.moc"
