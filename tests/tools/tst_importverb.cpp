// veltrane-admin import and log: the tool's command lines over the import and the record of mark
// changes, with their exit codes and output.
#include "core/data/Database.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSheets.h"
#include "tests/support/ToolRun.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

ToolRun tool(const QStringList& args)
{
    return RunTool(args);
}

} // namespace

class TestImportVerb : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_dir;

    QString file(const QString& name, const QString& csv)
    {
        const QString path = m_dir.filePath(name);
        if (!TestSheets::WriteFile(path, csv.toUtf8()))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    int marks()
    {
        UseDatabaseFile(m_db->path());
        const int n = CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblExam")).toInt();
        CloseDatabase();
        return n;
    }

private slots:
    void init()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql());
        CloseDatabase(); // the tool opens the file itself
    }
    void cleanup() { m_db.reset(); }

    // --all-sheets reads the other sheets of the same columns with the one named, in one import;
    // the summary names the file and the sheets read and left.
    void everySheetOfTheSameColumns()
    {
        const QString path = m_dir.filePath(QStringLiteral("期末.xlsx"));
        const TestSheets::Row heading { QStringLiteral("学号"), QStringLiteral("语文") };
        QVERIFY(TestSheets::WriteXlsx(path,
                                      { { QStringLiteral("一班"), { heading, { QStringLiteral("1003"), 61 } } },
                                        { QStringLiteral("二班"), { heading, { QStringLiteral("1004"), 62 } } },
                                        { QStringLiteral("备注"), { { QStringLiteral("今年无") } } } }));
        ToolRun r = tool({ QStringLiteral("import"), QStringLiteral("marks"), m_db->path(), path,
                           QStringLiteral("--exam"), QStringLiteral("期末"), QStringLiteral("--dry-run") });
        QVERIFY2(r.out.contains(QStringLiteral("文件“期末.xlsx”，读取的工作表：一班；没有读取的工作表：二班、备注")),
                 qPrintable(r.out));
        r = tool({ QStringLiteral("import"), QStringLiteral("marks"), m_db->path(), path, QStringLiteral("--exam"),
                   QStringLiteral("期末"), QStringLiteral("--all-sheets"), QStringLiteral("--on-existing"),
                   QStringLiteral("replace") });
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(QStringLiteral("读取的工作表：一班、二班；没有读取的工作表：备注")), qPrintable(r.out));
        QCOMPARE(marks(), 12); // 1003's 79 replaced, 1004's added
    }

    void importCommandLines_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("marksAfter");
        QTest::addColumn<QString>("said");
        QTest::newRow("imported") << QStringList { "--exam", "期末" } << 0 << 13 << "新增成绩 2 条";
        QTest::newRow("a dry run") << QStringList { "--exam", "期末", "--dry-run" } << 0 << 11 << "没有写入数据库";
        QTest::newRow("a stored mark stops it") << QStringList { "--exam", "期中" } << 1 << 11 << "第 2 行，第 C 列";
        QTest::newRow("a stored mark replaced")
            << QStringList { "--exam", "期中", "--on-existing", "replace" } << 0 << 12 << "替换成绩 1 条";
        QTest::newRow("an unknown exam") << QStringList { "--exam", "期终" } << 1 << 11 << "没有名为“期终”的考试";
        QTest::newRow("an unknown exam created")
            << QStringList { "--exam", "期终", "--create-missing" } << 0 << 13 << "新建了：考试“期终”";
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
        QVERIFY2((r.out + r.err).contains(said), qPrintable(r.out + r.err));
        QCOMPARE(marks(), marksAfter);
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
        UseDatabaseFile(m_db->path());
        CurrentDb().execute(QStringLiteral(
            "INSERT INTO tblMarkLog (时间, 用户, 计算机, StudentID, 学号, ExamID, 考试名称, SubjectID, 科目, 原成绩, "
            "新成绩, "
            "来源) VALUES "
            "('2024-11-04T23:59:59+08:00', '王老师', 'pc1', 1, '1001', 2, '期末', 1, '语文', 88, 93, '成绩录入'),"
            "('2024-11-05T00:00:00+08:00', '王老师', 'pc1', 2, '1002', 1, '期中', 2, '数学', 95.5, NULL, "
            "'学生信息录入'),"
            "('2024-11-06T08:00:00+08:00', 'root', 'pc2', 4, '1004', 1, '期中', 2, '数学', NULL, 66, "
            "'veltrane-admin 导入 a\tb.xlsx')"));
        CloseDatabase();
        const QString heading = QStringLiteral("时间\t用户\t计算机\t学号\t考试\t科目\t原成绩\t新成绩\t来源");
        ToolRun r = tool({ QStringLiteral("log"), m_db->path() });
        QCOMPARE(r.code, 0);
        QCOMPARE(r.lines(),
                 (QStringList {
                     heading,
                     QStringLiteral("2024-11-06T08:00:00+08:00\troot\tpc2\t1004\t期中\t数学\t\t66\t"
                                    "veltrane-admin 导入 a b.xlsx"),
                     QStringLiteral("2024-11-05T00:00:00+08:00\t王老师\tpc1\t1002\t期中\t数学\t95.5\t\t学生信息录入"),
                     QStringLiteral("2024-11-04T23:59:59+08:00\t王老师\tpc1\t1001\t期末\t语文\t88\t93\t成绩录入") }));
        r = tool({ QStringLiteral("log"), m_db->path(), QStringLiteral("--since"), QStringLiteral("2024-11-05") });
        QCOMPARE(r.lines().size(), 3);
        r = tool({ QStringLiteral("log"), m_db->path(), QStringLiteral("--student"), QStringLiteral("1001") });
        QCOMPARE(r.lines().size(), 2);
        r = tool({ QStringLiteral("log"), m_db->path(), QStringLiteral("--exam"), QStringLiteral("期中") });
        QCOMPARE(r.lines().size(), 3);
        r = tool({ QStringLiteral("log"), m_db->path(), QStringLiteral("--since"), QStringLiteral("11/5") });
        QCOMPARE(r.code, 2);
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
        QCOMPARE(r.lines().size(), 2);
        const QStringList cells = r.lines()[1].split(u'\t');
        QCOMPARE(cells.size(), 9);
        QVERIFY(!cells[1].isEmpty());
        QCOMPARE(cells[2], QSysInfo::machineHostName());
        QCOMPARE(cells.mid(3), (QStringList { "1004", "期末", "数学", "", "70", "veltrane-admin 导入 期末.csv" }));
        QVERIFY(qAbs(QDateTime::fromString(cells[0], Qt::ISODate).secsTo(QDateTime::currentDateTime())) < 60);
    }
};

QTEST_GUILESS_MAIN(TestImportVerb)
#include "tst_importverb.moc"
