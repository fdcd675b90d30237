// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/Workbook.h"
#include "tests/support/PaperFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/ReportFixture.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ToolRun.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Run = ToolRun;

// Puts the verb in front, so callers pass only what follows it, beginning with the kind of report.
// The returned run carries the exit code, the standard output (also as lines) and the error text.
Run report(const QStringList& args)
{
    return RunTool(QStringList { QStringLiteral("report") } + args);
}

} // namespace

// Checks the report verb through its exit codes, printed tables and written files. A row of
// expected text pins columns, decimals and the rule behind a figure together, so a change in any
// of these shows up here.
class TestReportVerb : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // One folder serves all the tests of a run and is not emptied between them, so each output
    // needs a file name of its own.
    QTemporaryDir m_dir;

    // The report kind comes first, then the database, then the options; callers append further
    // options at the end. It reads m_db when called, so it works only between init() and
    // cleanup().
    QStringList on(const QString& kind, const QString& exam = QStringLiteral("期中"))
    {
        return { kind, m_db->location().text(),   QStringLiteral("--exam"),
                 exam, QStringLiteral("--grade"), QStringLiteral("初一") };
    }

private slots:
    // Qt Test calls this before each test function and again for each data row, so no run sees
    // what another did to the database.
    void init() { m_db = std::make_unique<TestDatabase>(ReportFixtureSql()); }
    void cleanup() { m_db.reset(); }

    // Tab-separated, a heading line, two decimals, rates in percent without the sign, no
    // place for the grade.
    void statsLines()
    {
        const Run r = report(on(QStringLiteral("stats")));
        QCOMPARE(r.code, 0);
        const QStringList lines = r.lines();
        QCOMPARE(lines.size(), 1 + 4 * 3);
        QCOMPARE(lines[0],
                 QStringLiteral("班级\t科目\t参考人数\t缺考人数\t平均分\t最高分\t最低分\t中位数\t标准差\t及格率\t优秀率"
                                "\t低分率\t超均率\t名次"));
        // The rates are shares of the four who sat: 3 of 4 pass, 2 of 4 are excellent, 1 of 4 is
        // low. The deviation divides by n: the highest and lowest marks alone give 18² + 28² =
        // 1108, more than the 19.17² × 3 ≈ 1102 that dividing by n − 1 would allow.
        QCOMPARE(lines[1],
                 QStringLiteral("一班\t语文\t4\t0\t67.50\t85.50\t39.50\t72.50\t19.17\t75.00\t50.00\t25.00\t-4.06\t2"));
        // 三班 总分: 吴十 alone, 140 of 200 (pass line 120, excellent 170, low 80).
        QCOMPARE(
            lines[9],
            QStringLiteral("三班\t总分\t1\t0\t140.00\t140.00\t140.00\t140.00\t0.00\t100.00\t0.00\t0.00\t-2.78\t2"));
        QVERIFY(lines[12].startsWith(QStringLiteral("全年级\t总分\t7\t0\t")));
        // The grade measured against its own average gives 0.00, and the place after the last tab
        // stays empty, so the tab itself must still be printed.
        QVERIFY(lines[12].endsWith(QStringLiteral("\t0.00\t")));
    }

    // The analysis of a paper as the office's scripts read it: the headings, a row per question
    // and one for the whole paper with four decimals and — where a figure is undefined, then α.
    void itemsLines()
    {
        // The new database is made before the assignment destroys the one from init(), so both
        // exist for a moment.
        m_db = std::make_unique<TestDatabase>(PaperFixtureSql());
        // Positions matter below: the exam's name is at index 3, and --subject with its value at 4
        // and 5.
        QStringList args { QStringLiteral("items"),   m_db->location().text(),     QStringLiteral("--exam"),
                           QStringLiteral("期中"),    QStringLiteral("--subject"), QStringLiteral("数学"),
                           QStringLiteral("--grade"), QStringLiteral("初一") };
        const Run r = report(args);
        QCOMPARE(r.code, 0);
        const QStringList lines = r.lines();
        // Heading, five questions, the whole paper, α.
        QCOMPARE(lines.size(), 1 + 5 + 1 + 1);
        QCOMPARE(lines[0],
                 QStringLiteral("题号\t满分\t人数\t平均分\t得分率\t难度\t区分度\t相关系数\t满分率\t零分率\t标准差"));
        // Everyone got full marks, so the marks have no spread and a correlation cannot be
        // computed: it prints as a dash, while the discrimination is a real 0.0000. Question 4,
        // where everyone got zero, is the same case from the other end.
        QCOMPARE(lines[3], QStringLiteral("3\t4\t9\t4.0000\t1.0000\t1.0000\t0.0000\t—\t1.0000\t0.0000\t0.0000"));
        QCOMPARE(lines[4], QStringLiteral("4\t5\t9\t0.0000\t0.0000\t0.0000\t0.0000\t—\t0.0000\t1.0000\t0.0000"));
        QVERIFY(lines[5].startsWith(QStringLiteral("5\t10\t9\t4.6667\t0.4667\t0.4667\t0.5500\t")));
        // The rate is the average over the full marks: 11.1667 / 23 = 0.4855.
        QVERIFY(lines[6].startsWith(QStringLiteral("全卷\t23\t9\t11.1667\t0.4855\t0.4855\t")));
        // Column 7 is 相关系数, which the row for the whole paper leaves undefined.
        QCOMPARE(lines[6].split(u'\t')[7], QStringLiteral("—"));
        QVERIFY(QRegularExpression(QStringLiteral("^信度α\t0\\.\\d{4}$")).match(lines[7]).hasMatch());

        const QString book = m_dir.filePath(QStringLiteral("分析.xlsx"));
        QCOMPARE(report(args + QStringList { QStringLiteral("-o"), book }).code, 0);
        QVERIFY(Workbook::IsWholeZip(book));
        const QString pdf = m_dir.filePath(QStringLiteral("一班.pdf"));
        QCOMPARE(
            report(args + QStringList { QStringLiteral("--class"), QStringLiteral("一班"), QStringLiteral("-o"), pdf })
                .code,
            0);
        QVERIFY(PdfText::text(pdf).contains(QStringLiteral("一班 试卷分析")));
        // The file's ending picks the format; one that is neither a workbook nor a PDF is a usage
        // error.
        QCOMPARE(report(args + QStringList { QStringLiteral("-o"), m_dir.filePath(QStringLiteral("x.txt")) }).code, 2);
        QCOMPARE(report(args.mid(0, 4) + args.mid(6)).code, 2); // no --subject
        const Run none = report(args + QStringList { QStringLiteral("--class"), QStringLiteral("四班") });
        QCOMPARE(none.code, 2); // no class of that name
        // Changes args in place, so it has to stay last. The names are all accepted here and only
        // the paper is absent, hence code 1 and not 2.
        args[3] = QStringLiteral("期末");
        QCOMPARE(report(args).code, 1); // no paper
    }

    void statsToAWorkbook()
    {
        const QString path = m_dir.filePath(QStringLiteral("统计.xlsx"));
        const Run r = report(on(QStringLiteral("stats")) << QStringLiteral("-o") << path);
        QCOMPARE(r.code, 0);
        // With -o the table goes to the file alone.
        QVERIFY(r.out.isEmpty());
        QVERIFY(Workbook::IsWholeZip(path));
    }

    void segmentLines_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QStringList>("lines");
        // Scores run downwards and the last column adds up from the top: two at 185, then nobody
        // at 184, still two in all.
        QTest::newRow("total") << QStringList {} << QStringList { "185\t2\t2", "184\t0\t2" };
        // A mark counts under its whole number, so 97.5 falls in 97 and not in 98.
        QTest::newRow("a subject, 97.5 under 97")
            << QStringList { "--subject", "语文" } << QStringList { "97\t1\t1", "96\t0\t1" };
        QTest::newRow("a subject nobody sat") << QStringList { "--subject", "英语" } << QStringList {};
    }
    void segmentLines()
    {
        QFETCH(QStringList, extra);
        QFETCH(QStringList, lines);
        const Run r = report(on(QStringLiteral("segments")) + extra);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.lines().value(0), QStringLiteral("分数\t人数\t累计人数"));
        // Only the first two rows after the heading are compared. mid() past the end gives an
        // empty list, which is what the subject nobody sat expects.
        QCOMPARE(r.lines().mid(1, 2), lines);
    }

    void slipsToAPdf()
    {
        const QString path = m_dir.filePath(QStringLiteral("成绩单.pdf"));
        const Run r = report(on(QStringLiteral("slips"), QStringLiteral("期末"))
                             << QStringLiteral("--compare") << QStringLiteral("期中") << QStringLiteral("--per-page")
                             << QStringLiteral("3") << QStringLiteral("-o") << path);
        QCOMPARE(r.code, 0);
        // Three pages at three slips a page means seven to nine slips, the last page possibly part
        // empty.
        QCOMPARE(PdfText::pages(path), 3);
        const QString text = PdfText::text(path);
        QVERIFY(text.contains(QStringLiteral("周九")));
        QVERIFY(text.contains(QStringLiteral("后退5名")));

        const QString one = m_dir.filePath(QStringLiteral("二班.pdf"));
        QCOMPARE(report(on(QStringLiteral("slips")) << QStringLiteral("--class") << QStringLiteral("二班")
                                                    << QStringLiteral("--levels") << QStringLiteral("-o") << one)
                     .code,
                 0);
        const QString levels = PdfText::text(one);
        QVERIFY(levels.contains(QStringLiteral("钱七")));
        QVERIFY(!levels.contains(QStringLiteral("张三")));
        // With --levels the slip must not show a place at all, not even as a heading.
        QVERIFY(!levels.contains(QStringLiteral("名次")));
    }

    // The tool itself, as a script runs it: no display, the PDF drawn offscreen.
    void slipsFromTheBuiltTool()
    {
        const QString path = m_dir.filePath(QStringLiteral("tool.pdf"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The test's own environment may set these two; without them the tool has to manage by
        // itself.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        p.setProcessEnvironment(env);
        // + binds tighter than <<, so the verb and the shared arguments are joined first and -o
        // and the path are appended to the result.
        p.start(QStringLiteral(VELTRANE_ADMIN),
                QStringList { QStringLiteral("report") } + on(QStringLiteral("slips")) << QStringLiteral("-o") << path);
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        // Seven slips on two pages: without --per-page at least four fit on one.
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).startsWith(QStringLiteral("7 张成绩单，2 页")));
        QVERIFY(PdfText::text(path).contains(QStringLiteral("钱七")));
    }

    void mistakes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Qt Test builds the rows before init() runs, so there is no database yet; mistakes() puts
        // its location in place of this marker.
        const QString db = QStringLiteral("DB");
        QTest::newRow("unknown exam") << QStringList { "stats", db, "--exam", "期终", "--grade", "初一" } << 2
                                      << "没有名为 期终 的考试。";
        QTest::newRow("unknown grade") << QStringList { "segments", db, "--exam", "期中", "--grade", "初九" } << 2
                                       << "没有名为 初九 的年级。";
        QTest::newRow("unknown subject") << QStringList { "segments", db,     "--exam",    "期中",
                                                          "--grade",  "初一", "--subject", "物理" }
                                         << 2 << "没有名为 物理 的科目。";
        QTest::newRow("unknown class") << QStringList { "slips", db,        "--exam", "期中", "--grade",
                                                        "初一",  "--class", "九班",   "-o",   "x.pdf" }
                                       << 2 << "没有名为 九班 的班级。";
        QTest::newRow("unknown comparison")
            << QStringList { "slips", db, "--exam", "期中", "--grade", "初一", "--compare", "期终", "-o", "x.pdf" } << 2
            << "没有名为 期终 的考试。";
        QTest::newRow("slips without a file") << QStringList { "slips", db, "--exam", "期中", "--grade", "初一" } << 2
                                              << "report slips 需要 -o 文件.pdf。";
        // Five shares of 10 make 50, and the message names that sum.
        QTest::newRow("shares not adding up") << QStringList { "slips", db,         "--exam",         "期中", "--grade",
                                                               "初一",  "--shares", "10,10,10,10,10", "-o",   "x.pdf" }
                                              << 2 << "A 到 E 的比例合计为 50%，应为 100%。";
        QTest::newRow("an option of another report")
            << QStringList { "stats", db, "--exam", "期中", "--grade", "初一", "--class", "一班" } << 2
            << "report stats 没有选项 --class。";
        QTest::newRow("unknown report") << QStringList { "charts", db, "--exam", "期中", "--grade", "初一" } << 2
                                        << "不认识的报表：charts（可用：stats、segments、slips、items）";
        // A database that cannot be opened is a failure of the run, code 1; the wrong arguments in
        // the other rows give 2.
        QTest::newRow("no database") << QStringList { "stats", "/nonexistent/Data.mdb", "--exam", "期中", "--grade",
                                                      "初一" }
                                     << 1 << "无法打开数据库 /nonexistent/Data.mdb";
    }
    void mistakes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        // Replaces the marker wherever it occurs within an argument, with case respected, so no
        // other argument in a row may contain a capital DB.
        args.replaceInStrings(QStringLiteral("DB"), m_db->location().text());
        const Run r = report(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
        // The name is relative, so this looks in the working directory; an x.pdf already lying
        // there fails every row.
        QVERIFY(!QFile::exists(QStringLiteral("x.pdf")));
    }
};

QTEST_MAIN(TestReportVerb)
#include "tst_reportverb.moc"
