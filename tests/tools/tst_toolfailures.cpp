// SPDX-License-Identifier: GPL-3.0-or-later
// veltrane-admin where things go wrong around it: its output cut by a full disk, numbers outside
// the windows' ranges, a full disk under the files it writes, and runs killed while they write.

#include "core/data/NewDatabase.h"
#include "core/db/Schema.h"
#include "core/db/sqlite/SqliteEngine.h"
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

const QString kTool = QStringLiteral(VELTRANE_ADMIN);
const QString kExam = QStringLiteral("2024学年上学期期中考试");
const QString kGrade = QStringLiteral("初一");

struct Result
{
    int code = -1;
    QString out;
    QString err;
};

Result runTool(const QStringList& args, const QString& standardOutput = {})
{
    QProcess p;
    if (!standardOutput.isEmpty())
        p.setStandardOutputFile(standardOutput);
    p.start(kTool, args);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        qFatal("veltrane-admin did not finish");
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
             QString::fromUtf8(p.readAllStandardError()) };
}

QStringList replaced(QStringList args, const QString& placeholder, const QString& by)
{
    for (QString& a : args)
        a.replace(placeholder, by);
    return args;
}

// Starts the tool and kills it (SIGKILL, as kill -9 or a power cut would stop it) the moment it
// first writes into a temporary in `folder`; true when it was caught at that.
bool killWhileItWrites(const QStringList& args, const QString& folder)
{
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_MODIFY) < 0)
        qFatal("no inotify");
    QProcess p;
    p.start(kTool, args);
    p.closeWriteChannel();
    bool caught = false;
    while (!caught && p.state() != QProcess::NotRunning) {
        pollfd fd { watch, POLLIN, 0 };
        if (poll(&fd, 1, 20) <= 0) {
            p.waitForFinished(0);
            continue;
        }
        alignas(inotify_event) char buffer[4096];
        const ssize_t n = read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len > 0 && QString::fromUtf8(e->name).contains(QStringLiteral(".part-"))) {
                ::kill(pid_t(p.processId()), SIGKILL);
                caught = true;
                break;
            }
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
    p.waitForFinished(30000);
    close(watch);
    return caught && p.exitStatus() == QProcess::CrashExit;
}

QStringList temporariesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(QStringLiteral("\\.part-")));
}

} // namespace

class TestToolFailures : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_school; // a demo school, made once
    QString m_marks; // a sheet of marks with a problem in every row

    QString file(const QString& name) const { return m_dir.filePath(name); }
    QString freshFolder(const QString& name) const
    {
        QDir(file(name)).removeRecursively();
        QDir().mkpath(file(name));
        return file(name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::exists(kTool));
        m_school = file(QStringLiteral("school.mdb"));
        QCOMPARE(runTool({ QStringLiteral("demo"), m_school }).code, 0);
        m_marks = file(QStringLiteral("marks.csv"));
        QFile csv(m_marks);
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("学号,语文\n");
        for (int i = 0; i < 2000; ++i)
            csv.write(QByteArray::number(900000 + i) + ",88\n"); // no such student: a problem per row
    }

    void aCutOutputIsAFailure_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("help") << QStringList { "--help" };
        QTest::newRow("log") << QStringList { "log", "@DB@" };
        QTest::newRow("check") << QStringList { "check", "@DB@" };
        QTest::newRow("statistics") << QStringList { "report", "stats", "@DB@", "--exam", kExam, "--grade", kGrade };
        QTest::newRow("segments") << QStringList { "report", "segments", "@DB@", "--exam", kExam, "--grade", kGrade };
        QTest::newRow("analysis") << QStringList { "analyse", "class-total", "@DB@",   "--grade", kGrade,
                                                   "--class", "一班",        "--exam", kExam,     "--rows" };
    }

    // Written to a full disk (/dev/full), the output is lost: the run failed and says so.
    void aCutOutputIsAFailure()
    {
        QFETCH(QStringList, args);
        const Result r = runTool(replaced(args, QStringLiteral("@DB@"), m_school), QStringLiteral("/dev/full"));
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("无法写出标准输出（磁盘已满）")), qPrintable(r.err));
        // The same run to a file that takes it succeeds.
        QCOMPARE(runTool(replaced(args, QStringLiteral("@DB@"), m_school), file(QStringLiteral("out.txt"))).code, 0);
    }

    void numbersOutsideTheWindowsRangeAreRefused_data()
    {
        QTest::addColumn<QStringList>("option");
        QTest::addColumn<QString>("message");
        const QString width = QStringLiteral("--band-width 需要 1 到 200 之间的数");
        const QString perPage = QStringLiteral("--per-page 需要 1 到 6 之间的整数");
        for (const char* v : { "1e-300", "0.00001", "0", "-5", "201", "nan", "inf", "十" })
            QTest::addRow("band width %s", v) << QStringList { "stats", "--band-width", v } << width;
        for (const char* v : { "0", "7", "2.5", "99999999999" })
            QTest::addRow("slips per page %s", v) << QStringList { "slips", "--per-page", v } << perPage;
    }

    // A number the window would not take ends the run with a message before anything is read or
    // made: the band width that once divided by zero or filled the memory.
    void numbersOutsideTheWindowsRangeAreRefused()
    {
        QFETCH(QStringList, option);
        QFETCH(QString, message);
        const QString out = file(option.front() == QLatin1String("stats") ? "b.xlsx" : "s.pdf");
        const Result r = runTool(QStringList { QStringLiteral("report"), option[0], m_school, QStringLiteral("--exam"),
                                               kExam, QStringLiteral("--grade"), kGrade, option[1], option[2],
                                               QStringLiteral("-o"), out });
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFile::exists(out));
    }

    void aFullDiskSaysSoAndLeavesNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("freeKb");
        QTest::addColumn<QString>("success");
        QTest::newRow("score slips") << QStringList { "report",  "slips", "@DB@", "--exam",         kExam,
                                                      "--grade", kGrade,  "-o",   "@DIR@/slips.pdf" }
                                     << 16 << "张成绩单";
        QTest::newRow("statistics workbook")
            << QStringList { "report", "stats", "@DB@", "--exam", kExam, "--grade", kGrade, "-o", "@DIR@/stats.xlsx" }
            << 4 << "";
        QTest::newRow("import report") << QStringList { "import", "marks",     "@DB@",     m_marks,           "--exam",
                                                        kExam,    "--dry-run", "--report", "@DIR@/report.csv" }
                                       << 8 << "";
        QTest::newRow("backup") << QStringList { "backup", "@DB@", "@DIR@/b.mdb" } << 144 << "已备份";
        QTest::newRow("copy") << QStringList { "copy", "@DB@", "@DIR@/c.mdb" } << 144 << "已复制";
        QTest::newRow("demo") << QStringList { "demo", "@DIR@/d.mdb" } << 144 << "已建立";
    }

    // Every file the tool writes is whole or absent: on a full disk the run fails, says the disk is
    // full, and leaves neither the file nor its temporary (nor a journal) behind.
    void aFullDiskSaysSoAndLeavesNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(int, freeKb);
        QFETCH(QString, success);
        const QString dir = freshFolder(QStringLiteral("small"));
        args = replaced(replaced(args, QStringLiteral("@DB@"), m_school), QStringLiteral("@DIR@"), dir);
        const SmallDiskRun r = RunOnSmallDisk(dir, freeKb, kTool, args);
        if (!r.available)
            QSKIP(qPrintable(QStringLiteral("no mount namespace for a small disk here: ") + r.err));
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("磁盘已满")), qPrintable(r.err));
        QVERIFY2(success.isEmpty() || !r.out.contains(success), qPrintable(r.out));
        QCOMPARE(r.left, QStringList());
    }

    void aKilledRunLeavesNoFileAndTheNextCleansUp_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("target");
        QTest::newRow("copy") << QStringList { "copy", "@DB@", "@DIR@/t1.mdb" } << "t1.mdb";
        QTest::newRow("demo") << QStringList { "demo", "@DIR@/d.mdb" } << "d.mdb";
        QTest::newRow("backup") << QStringList { "backup", "@DB@", "@DIR@/b.mdb" } << "b.mdb";
    }

    // Killed while it writes, a run leaves no file at the name (so the next is not refused as
    // "文件已经存在"), only its temporary; the next run removes that, says so, and succeeds.
    void aKilledRunLeavesNoFileAndTheNextCleansUp()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, target);
        const QString dir = freshFolder(QStringLiteral("killed"));
        args = replaced(replaced(args, QStringLiteral("@DB@"), m_school), QStringLiteral("@DIR@"), dir);
        QVERIFY2(killWhileItWrites(args, dir), "the run ended before it could be killed");
        QVERIFY(!QFile::exists(QDir(dir).filePath(target)));
        const QStringList left = temporariesIn(dir);
        QVERIFY(!left.isEmpty());

        const Result again = runTool(args);
        QCOMPARE(again.code, 0);
        QVERIFY2(again.out.contains(QStringLiteral("已删除上次没有写完的临时文件")), qPrintable(again.out));
        QVERIFY2(again.out.contains(left.front()), qPrintable(again.out));
        QCOMPARE(temporariesIn(dir), QStringList());
        QCOMPARE(runTool({ QStringLiteral("check"), QDir(dir).filePath(target) }).code, 0);
    }

    // An upgrade killed while it writes its copy leaves the database at its old version, whole,
    // and no copy; the next upgrade removes the temporary, says so, and upgrades.
    void aKilledUpgradeLeavesTheDatabaseAsItWas()
    {
        const QString dir = freshFolder(QStringLiteral("upgrade"));
        const QString db = QDir(dir).filePath(QStringLiteral("old.mdb"));
        const int older = Schema::CurrentVersion() - 1;
        Schema::createDatabaseAt(db, older, [](Engine& e) {
            // Enough pages that the copy takes a while to write.
            e.executeScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                           "60000) INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) "
                                           "SELECT i, 1, 1, i % 100 FROM n"));
        });
        QVERIFY2(killWhileItWrites({ QStringLiteral("upgrade"), db }, dir), "the upgrade ended before it was killed");
        auto engine = createSqliteEngine();
        engine->open(db);
        QCOMPARE(engine->schemaVersion(), older);
        QCOMPARE(engine->integrityCheck(), QString());
        engine->close();
        QVERIFY(QDir(dir).entryList({ QStringLiteral("*.bak") }).isEmpty());
        QVERIFY(!temporariesIn(dir).isEmpty());

        const Result again = runTool({ QStringLiteral("upgrade"), db });
        QCOMPARE(again.code, 0);
        QVERIFY2(again.out.contains(QStringLiteral("已删除上次没有写完的临时文件")), qPrintable(again.out));
        QCOMPARE(temporariesIn(dir), QStringList());
        QCOMPARE(QDir(dir).entryList({ QStringLiteral("*.bak") }).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestToolFailures)
#include "tst_toolfailures.moc"
