// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/AnalysisFixture.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ToolRun.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// Runs the tool's analyse verb on a fixture database and checks its exit code, its error text and
// what it prints. A shared analysis case is turned into arguments, the tool is run, and the output
// is compared with the notes that the case expects. Further tests cover the rows after the notes,
// refused arguments and the rebuilding of the working table. The database is made anew for each
// test row, so a change made by one does not reach the next.
ToolRun analyse(const QStringList& args)
{
    return RunTool(QStringList { QStringLiteral("analyse") } + args);
}

// The kind decides who is analysed: one that starts with student takes a 学号, another a grade and a
// class. Empty fields add no option, so a student-subject case without a comparison becomes the
// kind, the path, --exam, --student-no and --subject.
QStringList argumentsOf(const AnalysisCase& c, const QString& path)
{
    QStringList args { c.kind, path, QStringLiteral("--exam"), c.exam };
    if (c.kind.startsWith(QLatin1String("student")))
        args << QStringLiteral("--student-no") << c.studentNo;
    else
        args << QStringLiteral("--grade") << c.grade << QStringLiteral("--class") << c.klass;
    if (!c.subject.isEmpty())
        args << QStringLiteral("--subject") << c.subject;
    if (c.wholeGrade)
        args << QStringLiteral("--whole-grade");
    if (!c.compare.isEmpty())
        args << QStringLiteral("--compare") << c.compare;
    return args;
}

} // namespace

class TestAnalyseVerb : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    void init() { m_db = std::make_unique<TestDatabase>(AnalysisFixtureSql()); }
    void cleanup() { m_db.reset(); }

    // The notes as the windows show them: the first, a blank line, the comparison, a blank
    // line and the rank change; CR LF only inside a note.
    void printsTheWindowsNotes_data()
    {
        // A row holds just the list and the position in it; the test looks the case up again. This
        // relies on the lists coming back in the same order.
        QTest::addColumn<bool>("oddNames");
        QTest::addColumn<int>("index");
        for (const bool odd : { false, true }) {
            const auto cases = odd ? OddNameCases() : SharedAnalysisCases();
            for (int i = 0; i < cases.size(); ++i)
                QTest::newRow(qPrintable(cases[i].name)) << odd << i;
        }
    }
    void printsTheWindowsNotes()
    {
        QFETCH(bool, oddNames);
        QFETCH(int, index);
        const AnalysisCase c = (oddNames ? OddNameCases() : SharedAnalysisCases()).at(index);
        // The odd names have a fixture of their own, so the database from init is replaced before
        // its path goes to the tool.
        if (oddNames) {
            m_db.reset();
            m_db = std::make_unique<TestDatabase>(OddNamesFixtureSql());
        }
        const ToolRun r = analyse(argumentsOf(c, m_db->location().text()));
        // Compared before the exit code, so that a failure shows the tool's own message.
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        // A case without a comparison exam expects the first note alone; compareNote and change
        // count only with one.
        const QString expected = c.compare.isEmpty()
            ? c.note + QLatin1Char('\n')
            : c.note + QStringLiteral("\n\n") + c.compareNote + QStringLiteral("\n\n") + c.change + QLatin1Char('\n');
        QCOMPARE(r.out, expected);
    }

    void rowsAfterTheNotes()
    {
        const ToolRun r = analyse({ QStringLiteral("class-subject"), m_db->location().text(), QStringLiteral("--grade"),
                                    QStringLiteral("初一"), QStringLiteral("--class"), QStringLiteral("一班"),
                                    QStringLiteral("--exam"), QStringLiteral("期中"), QStringLiteral("--subject"),
                                    QStringLiteral("数学"), QStringLiteral("--rows") });
        QCOMPARE(r.code, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'));
        // A missing heading gives -1, and 0 would mean that no note came before it; the check
        // below refuses both.
        const int header = int(
            lines.indexOf(QStringLiteral("名次\t年级名称\t班级名称\t考试名称\t科目\t平均分\tMark\tClassID\tYearID")));
        QVERIFY(header > 0);
        QCOMPARE(lines.at(header - 1), QString());
        // The classes of the grade are listed by rank, not just the 一班 asked for. The average is
        // Mark divided by the number of marks: 177 / 2 is 88.5, and 256 / 3 is printed with 15
        // significant digits.
        QCOMPARE(lines.mid(header + 1, 3),
                 (QStringList { QStringLiteral("1\t初一\t二班\t期中\t数学\t88.5\t177\t2\t1"),
                                QStringLiteral("2\t初一\t一班\t期中\t数学\t85.3333333333333\t256\t1\t1"),
                                QStringLiteral("3\t初一\t三班\t期中\t数学\t80\t80\t3\t1") }));
    }

    void refusals_data()
    {
        // DB, MISSING and JUNK are placeholders for paths. Qt Test calls this function before
        // init, when m_db is still empty, so the test itself fills them in. The expected code is 2
        // for wrong arguments or unknown names and 1 for a file that cannot be opened as a
        // database.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString exam = QStringLiteral("--exam");
        QTest::newRow("unknown student") << QStringList { "student-total", "DB",     "--student-no",
                                                          "9999",          "--exam", "期中" }
                                         << 2 << "没有学号为 9999 的学生";
        QTest::newRow("unknown class") << QStringList { "class-total", "DB",   "--grade", "初一",
                                                        "--class",     "九班", "--exam",  "期中" }
                                       << 2 << "找不到这个班级";
        QTest::newRow("unknown exam") << QStringList { "class-total", "DB",   "--grade", "初一",
                                                       "--class",     "一班", "--exam",  "期终" }
                                      << 2 << "没有名为 期终 的考试";
        QTest::newRow("unknown comparison exam")
            << QStringList { "student-subject", "DB",   "--student-no", "1001", "--exam", "期中",
                             "--subject",       "语文", "--compare",    "x" }
            << 2 << "没有名为 x 的考试";
        QTest::newRow("unknown subject") << QStringList { "student-subject", "DB",   "--student-no", "1001",
                                                          "--exam",          "期中", "--subject",    "体育" }
                                         << 2 << "没有名为 体育 的科目";
        QTest::newRow("missing file") << QStringList { "class-total", "MISSING", "--grade", "初一",
                                                       "--class",     "一班",    "--exam",  "期中" }
                                      << 1 << "无法打开数据库";
        QTest::newRow("not a database") << QStringList { "class-total", "JUNK", "--grade", "初一",
                                                         "--class",     "一班", "--exam",  "期中" }
                                        << 1 << "无法打开数据库";
        QTest::newRow("unknown kind") << QStringList { "class-average", "DB", "--exam", "期中" } << 2 << "不认识的分析";
        QTest::newRow("subject missing") << QStringList { "class-subject", "DB",   "--grade", "初一",
                                                          "--class",       "一班", "--exam",  "期中" }
                                         << 2 << "需要选项 --subject";
        // The option is refused by name for a class kind, not silently ignored.
        QTest::newRow("whole grade of a class")
            << QStringList { "class-total", "DB",     "--grade", "初一",         "--class",
                             "一班",        "--exam", "期中",    "--whole-grade" }
            << 2 << "没有选项 --whole-grade";
        QTest::newRow("student and class")
            << QStringList { "student-total", "DB", "--student-no", "1001", "--grade", "初一", "--exam", "期中" } << 2
            << "没有选项 --grade";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFile junk(m_db->folder() + QStringLiteral("junk.db"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // The file exists and is not empty, yet is no database. It is closed before the tool runs,
        // so the bytes are written out by then.
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        // The patterns are anchored, so an argument is replaced only when it is exactly the
        // placeholder.
        args.replaceInStrings(QRegularExpression(QStringLiteral("^DB$")), m_db->location().text());
        args.replaceInStrings(QRegularExpression(QStringLiteral("^MISSING$")),
                              m_db->folder() + QStringLiteral("none.db"));
        args.replaceInStrings(QRegularExpression(QStringLiteral("^JUNK$")), junk.fileName());
        const ToolRun r = analyse(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }

    // The tool rebuilds the working table first, as the window does when it opens.
    void rebuildsFirst()
    {
        // A false total of 9999 would put 三班 first. The tool still answers 140 and third place, so
        // the planted row was gone before the ranking was made.
        m_db->exec(
            QStringLiteral("INSERT INTO tblBjZCJ (考试名称, Mark, ClassID, YearID) VALUES ('期中', 9999, 3, 1)"));
        const ToolRun r = analyse({ QStringLiteral("class-total"), m_db->location().text(), QStringLiteral("--grade"),
                                    QStringLiteral("初一"), QStringLiteral("--class"), QStringLiteral("三班"),
                                    QStringLiteral("--exam"), QStringLiteral("期中") });
        QVERIFY2(r.out.endsWith(QStringLiteral("总分数:140\r\n排名:3\n")), qPrintable(r.out));
    }
};

// No widgets are used, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestAnalyseVerb)
#include "tst_analyseverb.moc"
