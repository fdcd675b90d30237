// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/Passwords.h"
#include "core/data/NewDatabase.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "core/db/sqlite/SqliteEngine.h"
#include "core/school/AdminAccount.h"
#include "tests/support/LockingPeer.h"
#include "tests/support/TerminalRun.h"
#include "tools/AdminTool.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

// Tests the administration tool's verbs in two ways: runTool() starts the built program as a
// separate process, and runScripted() calls its library in this process with scripted terminal
// answers. The second way is needed where a test adds a schema step, because such a step exists in
// this process alone. One demo school is made before the first test, and later tests compare with
// it or work on copies. Checksums of the marks and students show whether two databases hold the
// same school, and raw file bytes show that a refused command changed nothing.
struct Result
{
    // Stays -1 for a run that crashed, which matches none of the exit codes the tests expect.
    int code = -1;
    QString out;
    QString err;
};

// The built tool, run as a user would run it; stdin is a pipe (not a terminal).
Result runTool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(VELTRANE_ADMIN), args);
    // The tool sees the end of its input at once, so a read from stdin cannot leave it waiting.
    p.closeWriteChannel();
    // Two minutes; after that the whole test program ends, since there is no result to judge.
    if (!p.waitForFinished(120000))
        qFatal("veltrane-admin did not finish");
    // The exit code means something just after a normal exit, so a crash is turned into -1.
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
             QString::fromUtf8(p.readAllStandardError()) };
}

// The tool's library with a terminal whose user types `typed`, one answer per prompt.
Result runScripted(const QStringList& args, QStringList typed)
{
    Result r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    // Claims a terminal and hands out the answers in order, whatever the prompt says. When they
    // run out, nullopt stands for input that has ended, which differs from an empty answer.
    ToolIo io { &out, &err, [] { return true; },
                [&typed](const QString&) -> std::optional<QString> {
                    if (typed.isEmpty())
                        return std::nullopt;
                    return typed.takeFirst();
                } };
    r.code = AdminTool::run(io, args);
    return r;
}

// The engine belongs to the caller. Used as a temporary, as in openDb(path)->execute(...), it is
// destroyed at the end of the statement, before the next step touches the file.
std::unique_ptr<Engine> openDb(const QString& path)
{
    auto engine = createSqliteEngine();
    engine->open(path);
    return engine;
}

// For queries that give a single value: the first column of the first row.
QVariant scalar(Engine& engine, const QString& sql)
{
    return engine.query(sql, {})->value(0, 0);
}

// Rows are hashed in the order they arrive, so the query needs an ORDER BY for two databases to be
// comparable.
QByteArray checksum(Engine& engine, const QString& sql)
{
    const auto t = engine.query(sql, {});
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int r = 0; r < t->rowCount(); ++r) {
        // The bar after each cell keeps neighbours apart: "1" and "23" hash as "1|23|", while "12"
        // and "3" hash as "12|3|".
        for (int c = 0; c < t->columnCount(); ++c)
            hash.addData(t->value(r, c).toString().toUtf8() + '|');
    }
    return hash.result().toHex();
}

// Covers marks and students but not the users, so schools with different administrator passwords
// can still compare equal. The marks' ID sets the order without being hashed itself.
QByteArray schoolChecksum(const QString& path)
{
    auto db = openDb(path);
    return checksum(*db, QStringLiteral("SELECT StudentID, SubjectID, ExamID, Mark FROM tblExam ORDER BY ID"))
        + checksum(*db, QStringLiteral("SELECT * FROM tblStudent ORDER BY ID"));
}

// A file that cannot be opened reads as empty, the same as a file of no bytes.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed on return, so its content is on disk before a tool started next reads it.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    // In a helper a failed QVERIFY leaves just the helper; the test is marked failed, but the
    // calling function goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Expects exactly one user: ID 1, named admin, level 1, with the password stored as a hash.
void verifyAdmin(const QString& path, const QString& password)
{
    auto db = openDb(path);
    const auto users = db->query(QStringLiteral("SELECT UserID, UserName, PassWord, UserLevel FROM tblUser"), {});
    QCOMPARE(users->rowCount(), 1);
    QCOMPARE(users->value(0, 0).toInt(), 1);
    QCOMPARE(users->value(0, 1).toString(), QStringLiteral("admin"));
    QCOMPARE(users->value(0, 3).toInt(), 1);
    QVERIFY(Passwords::isHashed(users->value(0, 2).toString()));
    QVERIFY(Passwords::matches(password, users->value(0, 2)));
    // The counter-check: a comparison that accepted anything would pass the line above.
    QVERIFY(!Passwords::matches(password + QLatin1Char('x'), users->value(0, 2)));
}

} // namespace

// Qt Test runs the private slots in order, with initTestCase first; a slot whose name ends in
// _data supplies the rows for the slot of the same name.
class TestAdminTool : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Tests that change a school do so on a copy, because others still compare with this one.
    QString m_small; // a demo school made once, with the default seed
    QString m_smallPassword; // as printed

    QString file(const QString& name) const { return m_dir->filePath(name); }

    // A sound database with an admin, made through the library.
    QString soundDatabase(const QString& name) const
    {
        // Hashed once for all calls; the databases made here share the same stored password.
        static const QString stored = Passwords::hash(QStringLiteral("pw"));
        const QString path = file(name);
        // The callback adds the administrator while the database is being created, so the file
        // never stands finished without one.
        Schema::createDatabase(path, [](Engine& e) { AdminAccount::add(e, stored); });
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::exists(QStringLiteral(VELTRANE_ADMIN)));
        m_dir = std::make_unique<QTemporaryDir>();
        m_small = m_dir->filePath(QStringLiteral("school.mdb"));
        // No password is given to the verb: it makes one and prints it, and the output is the one
        // place to learn it.
        const Result r = runTool({ QStringLiteral("demo"), m_small });
        QCOMPARE(r.code, 0);
        // With the multiline option ^ and $ match at each line, so the password line is found
        // anywhere in the output; \S+ takes the password without the spaces around it.
        const auto m
            = QRegularExpression(QStringLiteral("^\\s*密码:\\s*(\\S+)\\s*$"), QRegularExpression::MultilineOption)
                  .match(r.out);
        QVERIFY2(m.hasMatch(), qPrintable(r.out));
        m_smallPassword = m.captured(1);
        QVERIFY(r.out.contains(QStringLiteral("用户名: admin")));
    }

    void usage_data()
    {
        // Help that was asked for, or a call with no arguments, goes to stdout with code 0; a
        // wrong call goes to stderr with code 2.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("onStdout");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no arguments") << QStringList() << 0 << true << QStringLiteral("veltrane-admin check 路径");
        QTest::newRow("--help") << QStringList { "--help" } << 0 << true << QStringLiteral("veltrane-admin demo 路径");
        QTest::newRow("--help lists upgrade")
            << QStringList { "--help" } << 0 << true << QStringLiteral("veltrane-admin upgrade 路径");
        QTest::newRow("upgrade without a path")
            << QStringList { "upgrade" } << 2 << false << QStringLiteral("用法: veltrane-admin upgrade");
        QTest::newRow("a verb's help") << QStringList { "init", "--help" } << 0 << true
                                       << QStringLiteral("--password-file");
        QTest::newRow("unknown verb") << QStringList { "frobnicate", "x" } << 2 << false
                                      << QStringLiteral("不认识的命令: frobnicate");
        QTest::newRow("unknown option") << QStringList { "check", "--fast", "x" } << 2 << false
                                        << QStringLiteral("--fast");
        QTest::newRow("no path") << QStringList { "check" } << 2 << false
                                 << QStringLiteral("用法: veltrane-admin check");
        QTest::newRow("two paths") << QStringList { "init", "a", "b" } << 2 << false
                                   << QStringLiteral("用法: veltrane-admin init");
    }

    void usage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(bool, onStdout);
        QFETCH(QString, expected);
        const Result r = runTool(args);
        QCOMPARE(r.code, code);
        // On failure both streams are shown, since the text may have gone to the wrong one.
        QVERIFY2((onStdout ? r.out : r.err).contains(expected), qPrintable(r.out + r.err));
        // These are the relative paths used in the rows: a refused call must not have made a file
        // in the working directory.
        QVERIFY(!QFile::exists(QStringLiteral("a")) && !QFile::exists(QStringLiteral("x")));
    }

    void initWithPasswordFileMakesASoundDatabase()
    {
        // Spaces and Chinese characters inside the password show that the file is read as UTF-8
        // and that inner spaces survive.
        const QString password = QStringLiteral("Qiu 秋天 2024");
        // The line ends in CR LF. Were the CR kept as part of the password, verifyAdmin() below
        // would fail.
        writeFile(file(QStringLiteral("pw.txt")), password.toUtf8() + "\r\nsecond line is ignored\n");
        const QString db = file(QStringLiteral("init.mdb"));
        const Result r = runTool(
            { QStringLiteral("init"), db, QStringLiteral("--password-file"), file(QStringLiteral("pw.txt")) });
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY(!r.out.contains(password)); // the password is never echoed
        verifyAdmin(db, password);

        // The other verb has to agree that the new file is sound, not just the queries of this
        // test.
        const Result check = runTool({ QStringLiteral("check"), db });
        QCOMPARE(check.code, 0);
        QVERIFY(check.out.contains(QStringLiteral("数据库完好")));
        auto engine = openDb(db);
        QCOMPARE(scalar(*engine, QStringLiteral("SELECT count(*) FROM tblStudent")).toInt(), 0);
    }

    void initAndDemoRefuseAnExistingFile_data()
    {
        // Both verbs are tried on a real database and on a plain text file, so the refusal cannot
        // depend on what the file holds.
        QTest::addColumn<QString>("verb");
        QTest::addColumn<bool>("database");
        QTest::newRow("init over a database") << "init" << true;
        QTest::newRow("init over another file") << "init" << false;
        QTest::newRow("demo over a database") << "demo" << true;
        QTest::newRow("demo over another file") << "demo" << false;
    }

    void initAndDemoRefuseAnExistingFile()
    {
        QFETCH(QString, verb);
        QFETCH(bool, database);
        const QString path
            = database ? soundDatabase(QStringLiteral("existing.mdb")) : file(QStringLiteral("notes.txt"));
        if (!database)
            writeFile(path, "not to be lost\n");
        // init gets a valid password file, so the existing target is the one reason left for it to
        // fail.
        writeFile(file(QStringLiteral("pw.txt")), "pw\n");
        const QByteArray before = readAll(path);
        QStringList args { verb, path };
        if (verb == QLatin1String("init"))
            args << QStringLiteral("--password-file") << file(QStringLiteral("pw.txt"));
        const Result r = runTool(args);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("文件已经存在, 不会覆盖")), qPrintable(r.err));
        // Compared byte by byte: a file that was rewritten with equivalent content would also be
        // caught.
        QCOMPARE(readAll(path), before);
        // Later rows use the same names, and soundDatabase() needs the place free to create its
        // file.
        QFile::remove(path);
    }

    void initWithoutTerminalOrPasswordFileFails()
    {
        const QString db = file(QStringLiteral("no-terminal.mdb"));
        // runTool() gives the tool a pipe for stdin, so there is no terminal to ask on. That
        // counts as a wrong call, code 2, not as a failed one.
        const Result r = runTool({ QStringLiteral("init"), db });
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("没有终端")) && r.err.contains(QStringLiteral("--password-file")),
                 qPrintable(r.err));
        QVERIFY(!QFile::exists(db));
    }

    void initAsksTwiceAndRefusesBadPasswords_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QByteArray>("passwordFile"); // used when not null
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Nine characters, above the minimum of eight; "s3cret" in the next row has six.
        QTest::newRow("typed twice") << QStringList { "s3cret-pw", "s3cret-pw" } << QByteArray() << 0 << QString();
        QTest::newRow("shorter than 8") << QStringList { "s3cret", "s3cret" } << QByteArray() << 1
                                        << QStringLiteral("密码至少要 8 个字符");
        // Both answers are also too short, yet the message must name the difference between them.
        QTest::newRow("the two differ") << QStringList { "s3cret", "s3cres" } << QByteArray() << 1
                                        << QStringLiteral("不一致");
        QTest::newRow("empty") << QStringList { "", "" } << QByteArray() << 1 << QStringLiteral("不能为空");
        // One answer, then nullopt at the second prompt: input that ends early is reported as no
        // password, not as two that differ.
        QTest::newRow("input ended") << QStringList { "s3cret" } << QByteArray() << 1 << QStringLiteral("没有输入密码");
        // The second line holds a password, but the first line alone counts, so this file gives an
        // empty one.
        QTest::newRow("file's first line empty")
            << QStringList() << QByteArray("\nsecret\n") << 1 << QStringLiteral("空");
        // 129 characters, one more than the limit.
        QTest::newRow("password longer than a user's may be")
            << QStringList() << QByteArray(129, 'p') << 1 << QStringLiteral("密码最多 128 个字符");
        // The typed answers are a valid password too, so finding s3cret-pw in the database shows
        // that the file was used.
        QTest::newRow("file wins over the terminal")
            << QStringList { "other-pw", "other-pw" } << QByteArray("s3cret-pw") << 0 << QString();
    }

    void initAsksTwiceAndRefusesBadPasswords()
    {
        QFETCH(QStringList, typed);
        QFETCH(QByteArray, passwordFile);
        QFETCH(int, code);
        QFETCH(QString, message);
        const QString db = file(QStringLiteral("asked.mdb"));
        QStringList args { QStringLiteral("init"), db };
        // Null, not merely empty, marks a row without a password file.
        if (!passwordFile.isNull()) {
            writeFile(file(QStringLiteral("pw.txt")), passwordFile);
            args << QStringLiteral("--password-file") << file(QStringLiteral("pw.txt"));
        }
        const Result r = runScripted(args, typed);
        QCOMPARE(r.code, code);
        if (code == 0) {
            // Both rows that succeed set this same password, one by typing and one from the file.
            verifyAdmin(db, QStringLiteral("s3cret-pw"));
        } else {
            QVERIFY2(r.err.contains(message), qPrintable(r.err));
            QVERIFY(!QFile::exists(db));
        }
        // The next row creates the same path, and init refuses an existing file.
        QFile::remove(db);
    }

    void initReadsTheTerminalWithoutEcho()
    {
        const QString db = file(QStringLiteral("tty.mdb"));
        // runScripted() replaces the terminal with a function, so echo can be tested only with the
        // real program on a terminal.
        TerminalRun run(QByteArrayLiteral(VELTRANE_ADMIN), { QStringLiteral("init"), db });
        // Typing starts after the prompt has appeared; anything sent earlier could be echoed by
        // the terminal before the tool has turned echo off.
        const QByteArray firstPrompt = run.readUntil(QStringLiteral("新密码: ").toUtf8());
        QVERIFY2(firstPrompt.contains(QStringLiteral("新密码: ").toUtf8()), firstPrompt.constData());
        QVERIFY(run.type("typed-secret\n"));
        const QByteArray secondPrompt = run.readUntil(QStringLiteral("再输入一次: ").toUtf8());
        QVERIFY(run.type("typed-secret\n"));
        // The marker is text the tool does not print, so this read takes whatever output is left.
        const QByteArray rest = run.readUntil(QByteArrayLiteral("\x01never"));
        // A tool that waits for more input would otherwise hang the whole test run.
        QCOMPARE(run.exitCode(), 0);
        // All three pieces are searched, because an echo would turn up in the read that follows
        // the typing.
        QVERIFY(!(firstPrompt + secondPrompt + rest).contains("typed-secret"));
        QVERIFY(rest.contains(QStringLiteral("已建立数据库").toUtf8()));
        verifyAdmin(db, QStringLiteral("typed-secret"));
    }

    void aFailedCreationLeavesNoFile()
    {
        // Both verbs build the file in one transaction; here the second admin breaks the
        // unique user name, after the schema and the first row are written.
        const QString db = file(QStringLiteral("failed.mdb"));
        try {
            Schema::createDatabase(db, [](Engine& e) {
                AdminAccount::add(e, QStringLiteral("x"));
                AdminAccount::add(e, QStringLiteral("y"));
            });
            QFAIL("a second admin was added");
        } catch (const DbError& e) {
            // The kind matters: another error, such as a file that could not be created, would
            // also leave no database but would not test the rollback.
            QCOMPARE(e.kind(), DbError::Kind::Constraint);
        }
        QVERIFY(!QFile::exists(db));
        // SQLite keeps its rollback journal beside the database under this name; one left behind
        // could be taken for the journal of a later file at the same path.
        QVERIFY(!QFile::exists(db + QStringLiteral("-journal")));

        // A folder for the file cannot be made where a plain file stands.
        writeFile(file(QStringLiteral("plain-file")), "x");
        // Making the folder fails because one part of the path, plain-file, is a regular file.
        const Result r = runTool({ QStringLiteral("demo"), file(QStringLiteral("plain-file/folder/x.mdb")) });
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("无法建立演示数据库")) && r.err.contains(QStringLiteral("x.mdb")),
                 qPrintable(r.err));
    }

    void demoHasTheSchoolItPromises()
    {
        // The printed password must be the one stored, which also shows that the pattern in
        // initTestCase() caught it whole.
        verifyAdmin(m_small, m_smallPassword);
        QCOMPARE(runTool({ QStringLiteral("check"), m_small }).code, 0);

        auto db = openDb(m_small);
        auto count = [&](const QString& sql) { return scalar(*db, sql).toLongLong(); };
        auto names = [&](const QString& sql) {
            QStringList out;
            const auto t = db->query(sql, {});
            for (int r = 0; r < t->rowCount(); ++r)
                out << t->value(r, 0).toString();
            return out;
        };
        QCOMPARE(names(QStringLiteral("SELECT 年级名称 FROM tblYear ORDER BY ID")),
                 QStringList({ "初一", "初二", "初三" }));
        QCOMPARE(names(QStringLiteral("SELECT 班级名称 FROM tblClass ORDER BY ID")),
                 QStringList({ "一班", "二班", "三班", "四班" }));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM tblSubject")), 6);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM tblExamInfo")), 4);
        // 3 grades of 4 classes with 40 students each: 3 * 4 * 40 = 480.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM tblStudent")), 480);
        // As many distinct student numbers as students, so no number is used twice.
        QCOMPARE(count(QStringLiteral("SELECT count(DISTINCT 学号) FROM tblStudent")), 480);
        // Forty in every class of every grade.
        QCOMPARE(names(QStringLiteral("SELECT DISTINCT count(*) FROM tblStudent GROUP BY YearID, ClassID")),
                 QStringList { "40" });
        // Grouping does not show a class without students, so the pairs of grade and class are
        // counted as well: 3 * 4 = 12.
        QCOMPARE(count(QStringLiteral("SELECT count(DISTINCT YearID || '/' || ClassID) FROM tblStudent")), 12);

        // Full records: nothing empty, plausible values.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM tblStudent WHERE "
                                      "coalesce(学号, '') = '' OR coalesce(名字, '') = '' OR 性别 NOT IN ('男', '女') "
                                      "OR 年龄 NOT BETWEEN 11 AND 16 OR length(联系电话) <> 11 "
                                      "OR coalesce(家庭地址, '') = '' OR coalesce(民族, '') = '' "
                                      "OR coalesce(籍贯, '') = '' OR date(出生年月日) IS NULL")),
                 0);
        // The lists of values have to be used with some spread: a school of boys alone, or of one
        // ethnic group, would pass the checks above.
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM tblStudent WHERE 性别 = '女'")) > 150);
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM tblStudent WHERE 民族 <> '汉族'")) > 0);

        // Marks: halves within 0..100, a few gaps, ties within a class.
        const qint64 marks = count(QStringLiteral("SELECT count(*) FROM tblExam"));
        // One mark for each student, subject and exam: 480 * 6 * 4 = 11520.
        const qint64 possible = 480 * 6 * 4;
        // 11520 * 97 / 100 is 11174 in whole numbers, so between 11175 and 11519 marks pass: some
        // are missing, but fewer than three in a hundred.
        QVERIFY2(marks < possible && marks > possible * 97 / 100, qPrintable(QString::number(marks)));
        // Doubling turns a half into a whole number: 72.5 gives 145 and passes, 72.3 gives 144.6
        // and is counted as wrong.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM tblExam WHERE Mark NOT BETWEEN 0 AND 100 "
                                      "OR Mark * 2 <> CAST(Mark * 2 AS INTEGER)")),
                 0);
        // Marks with a half must really occur, since whole numbers alone would satisfy the check
        // above.
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM tblExam WHERE Mark <> CAST(Mark AS INTEGER)")) > 1000);
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM tblExam WHERE Mark < 60")) > 0);
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM tblExam WHERE Mark >= 90")) > 0);
        // Finds students with one to five of the six marks of an exam. Someone with none has no
        // rows to group, and is looked for next.
        const qint64 incomplete = count(QStringLiteral("SELECT count(*) FROM (SELECT StudentID, ExamID FROM tblExam "
                                                       "GROUP BY StudentID, ExamID HAVING count(*) < 6)"));
        QVERIFY(incomplete > 0);
        // Pairs of student and exam with at least one mark. There could be 480 * 4 = 1920; fewer
        // means that someone missed a whole exam.
        const qint64 sat
            = count(QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT StudentID, ExamID FROM tblExam)"));
        QVERIFY2(sat < 480 * 4, "nobody was absent from a whole exam");
        // Looks for the same mark twice in one class, exam and subject, so that rankings made from
        // this school have ties to deal with.
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM qryExam GROUP BY 考试名称, 科目, 年级名称, "
                                     "班级名称, Mark HAVING count(*) > 1)"))
                > 0);
        // A student has at most one mark for a subject in an exam.
        QCOMPARE(
            count(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM tblExam GROUP BY StudentID, SubjectID, ExamID "
                                 "HAVING count(*) > 1)")),
            0);
        // The view joins the marks with their names. An equal count shows that the joins neither
        // drop a mark nor double one.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM qryExam")), marks);
    }

    void demoIsDeterministic()
    {
        const QString again = file(QStringLiteral("again.mdb"));
        const QString other = file(QStringLiteral("other.mdb"));
        const QString seeded = file(QStringLiteral("seeded.mdb"));
        // No seed given, as for the school made in initTestCase(), so the two must match.
        QCOMPARE(runTool({ QStringLiteral("demo"), again }).code, 0);
        QCOMPARE(runTool({ QStringLiteral("demo"), other, QStringLiteral("--seed"), QStringLiteral("7") }).code, 0);
        // The same seed in the other spelling, with the scale written out: a match with the run
        // before also shows that small is the default scale.
        QCOMPARE(runTool({ QStringLiteral("demo"), seeded, QStringLiteral("--seed=7"), QStringLiteral("--scale"),
                           QStringLiteral("small") })
                     .code,
                 0);
        QCOMPARE(schoolChecksum(again), schoolChecksum(m_small));
        QCOMPARE(schoolChecksum(seeded), schoolChecksum(other));
        // Without this, a generator that ignored the seed would pass the two comparisons above.
        QVERIFY(schoolChecksum(other) != schoolChecksum(m_small));
        // The password is not part of the seed.
        auto a = openDb(again);
        // schoolChecksum() leaves the users out, so the stored passwords are compared on their
        // own.
        auto b = openDb(m_small);
        QVERIFY(scalar(*a, QStringLiteral("SELECT PassWord FROM tblUser"))
                != scalar(*b, QStringLiteral("SELECT PassWord FROM tblUser")));
    }

    void demoRefusesBadOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        // These are wrong calls, code 2; each message must contain the option's name or say what
        // is wrong with its use.
        QTest::newRow("unknown scale") << QStringList { "--scale", "huge" } << QStringLiteral("--scale");
        QTest::newRow("seed not a number") << QStringList { "--seed", "abc" } << QStringLiteral("--seed");
        QTest::newRow("negative seed") << QStringList { "--seed=-1" } << QStringLiteral("--seed");
        QTest::newRow("option without value") << QStringList { "--seed" } << QStringLiteral("缺少值");
        QTest::newRow("option twice") << QStringList { "--seed", "1", "--seed", "2" } << QStringLiteral("只能给一次");
    }

    void demoRefusesBadOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        const QString db = file(QStringLiteral("bad-options.mdb"));
        // The path is valid and free, so the options are the one thing to refuse.
        const Result r = runTool(QStringList { QStringLiteral("demo"), db } + options);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Options are judged before the file is made, so a refused call leaves nothing to clean
        // up.
        QVERIFY(!QFile::exists(db));
    }

    void checkGivesAVerdict_data()
    {
        QTest::addColumn<QString>("damage"); // SQL run on a sound copy, or a special case
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("expected");
        // No damage at all: the row that shows the other verdicts come from the damage and not
        // from the starting database.
        QTest::newRow("sound") << QString() << 0 << QStringList { "数据库完好" };
        QTest::newRow("view missing") << QStringLiteral("DROP VIEW qryBjHz") << 1
                                      << QStringList { "数据库有问题", "缺少查询 qryBjHz" };
        // The view over the dropped table cannot even name its columns.
        QTest::newRow("table missing") << QStringLiteral("DROP TABLE tblBjZCJ") << 1
                                       << QStringList { "缺少表 tblBjZCJ", "qryBj总成绩 无法使用: no such table" };
        QTest::newRow("column missing") << QStringLiteral("ALTER TABLE tblStudent DROP COLUMN 籍贯") << 1
                                        << QStringList { "缺少列 tblStudent.籍贯" };
        // The administrator made by soundDatabase() has level 1; moved to 2, the user is still
        // there but no longer counts as a super administrator.
        QTest::newRow("no super administrator")
            << QStringLiteral("UPDATE tblUser SET UserLevel = 2") << 1 << QStringList { "没有超级管理员" };
        QTest::newRow("not SQLite") << QStringLiteral("text") << 1
                                    << QStringList { "无法检查", "file is not a database" };
        QTest::newRow("missing file") << QStringLiteral("missing") << 1
                                      << QStringList { "无法检查", "数据库文件不存在" };
        QTest::newRow("folder") << QStringLiteral("folder") << 1 << QStringList { "无法检查", "是一个文件夹" };
        // The version number alone is changed, so the verdict must rest on it and not on the
        // tables.
        QTest::newRow("newer version") << QStringLiteral("PRAGMA user_version = 99") << 1
                                       << QStringList { "数据库版本: 99", "较新版本" };
        QTest::newRow("damaged page") << QStringLiteral("damaged") << 1
                                      << QStringList { "完整性检查没有通过", "……还有" };
        // Tables and data are intact here; the extra trigger alone has to turn the verdict.
        QTest::newRow("a trigger more") << QStringLiteral("CREATE TRIGGER trgEvil AFTER INSERT ON tblExam BEGIN "
                                                          "DELETE FROM tblStudent WHERE ID<>NEW.StudentID; END;")
                                        << 1 << QStringList { "数据库有问题", "多出触发器 trgEvil（表 tblExam）" };
        // What a run killed while it made the file left, or another program's file: named as such,
        // not as a database to upgrade.
        QTest::newRow("an empty file") << QStringLiteral("empty") << 1 << QStringList { "空文件（0 字节）" };
        QTest::newRow("another program's database")
            << QStringLiteral("foreign") << 1 << QStringList { "不是本程序的数据库" };
    }

    void checkGivesAVerdict()
    {
        QFETCH(QString, damage);
        QFETCH(int, code);
        QFETCH(QStringList, expected);
        const QString path = file(QStringLiteral("check.mdb"));
        // Clears the file of the row before. This does not remove a folder, which is why the
        // folder row tidies up after itself.
        QFile::remove(path);
        if (damage == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (damage == QLatin1String("text")) {
            writeFile(path, "学号,名字\n1001,张三\n");
        } else if (damage == QLatin1String("empty")) {
            writeFile(path, "");
        } else if (damage == QLatin1String("foreign")) {
            auto other = createSqliteEngine();
            // A valid SQLite file with none of the program's tables, so the file format alone
            // cannot decide the verdict.
            other->createNew(path);
            other->executeScript(QStringLiteral("CREATE TABLE notes (t TEXT)"));
        } else if (damage == QLatin1String("damaged")) {
            // The demo school with a page in the middle of the marks overwritten.
            QVERIFY(QFile::copy(m_small, path));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Goes to the next multiple of 4096 past the middle, plus 8. For a file of 1000000
            // bytes: 500000 + 4096 - 288 = 503808, which is 123 * 4096, then 503816. A middle
            // already on a multiple moves on by a full 4096.
            f.seek(f.size() / 2 + 4096 - (f.size() / 2) % 4096 + 8);
            // The 600 bytes end at offset 608 of the block, so one block is damaged. The file
            // closes with this branch, before the tool opens it.
            f.write(QByteArray(600, '\x5a'));
        } else if (damage != QLatin1String("missing")) {
            // The same name as `path`, so the file is made in the place the tool will check.
            soundDatabase(QStringLiteral("check.mdb"));
            // Whatever is not one of the special words above is SQL to run on the sound database.
            if (!damage.isEmpty())
                openDb(path)->executeScript(damage);
        }
        const Result r = runTool({ QStringLiteral("check"), path });
        // Done before the comparisons: a failed one returns from the test, and the folder would
        // then block the rows that follow.
        if (damage == QLatin1String("folder"))
            QDir(path).removeRecursively();
        QCOMPARE(r.code, code);
        // The messages may be on either stream, so both are searched together.
        for (const QString& e : expected)
            QVERIFY2((r.out + r.err).contains(e), qPrintable(r.out + r.err));
        if (code == 0) {
            QVERIFY(r.err.isEmpty());
            QVERIFY(r.out.contains(QStringLiteral("数据库版本: %1").arg(Schema::CurrentVersion())));
        } else {
            // A bad verdict must not also contain the good one.
            QVERIFY(!r.out.contains(QStringLiteral("数据库完好")));
            // Damage must not be passed off as something an upgrade would cure; the row that
            // changes the version number is exempt.
            QVERIFY(!r.out.contains(QStringLiteral("需要升级")) || damage.startsWith(QLatin1String("PRAGMA")));
        }
    }

    // The tool's upgrade is the program's (SchemaUpgrade), so its steps are the ones this test adds.
    void upgradeSaysWhatItDidAndRunsOnce()
    {
        // Made before the test step is added, so the database is at the program's real version and
        // becomes one step old afterwards.
        const QString path = soundDatabase(QStringLiteral("old.mdb"));
        const int made = Schema::CurrentVersion();
        // The copy kept by the upgrade carries the version the database had before it.
        const QString copies = QStringLiteral("old.mdb.v%1-*.bak").arg(made);
        Schema::AddStepForTesting(QStringLiteral("test-notes"),
                                  QStringLiteral("CREATE TABLE tblTestNote (ID INTEGER)"));
        // Runs in this process, because the added step is not known to the built program.
        const Result first = runScripted({ QStringLiteral("upgrade"), path }, {});
        const Result second = runScripted({ QStringLiteral("upgrade"), path }, {});
        const Result check = runScripted({ QStringLiteral("check"), path }, {});
        // Cleared before anything is compared: a failed comparison returns at once, and the step
        // would otherwise stay for the tests that follow.
        Schema::ClearStepsForTesting();
        const Result refused = runScripted({ QStringLiteral("upgrade"), path }, {}); // now newer than the program
        const Result missing = runScripted({ QStringLiteral("upgrade"), file(QStringLiteral("gone.mdb")) }, {});

        QCOMPARE(first.code, 0);
        // One step was added, so the version must rise by exactly one, and the message must
        // mention the copy that was kept.
        QVERIFY2(first.out.contains(QStringLiteral("从版本 %1 升级到版本 %2").arg(made).arg(made + 1))
                     && first.out.contains(QStringLiteral(".v%1-").arg(made)),
                 qPrintable(first.out + first.err));
        // Counted after both runs, so a single copy also shows that the second upgrade, with
        // nothing to do, made none.
        QCOMPARE(QDir(m_dir->path()).entryList({ copies }).size(), 1);
        QCOMPARE(second.code, 0);
        QVERIFY2(second.out.contains(QStringLiteral("已经是最新版本")), qPrintable(second.out + second.err));
        QCOMPARE(QDir(m_dir->path()).entryList({ copies }).size(), 1);
        QCOMPARE(check.code, 0);
        QVERIFY2(check.out.contains(QStringLiteral("数据库版本: %1").arg(made + 1)), qPrintable(check.out + check.err));
        // With the step gone the program is back at version `made`, while the file stands one
        // higher: it is refused, not taken back.
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("无法升级")) && refused.err.contains(QStringLiteral("较新版本")),
                 qPrintable(refused.err));
        QCOMPARE(missing.code, 1);
        QVERIFY2(missing.err.contains(QStringLiteral("数据库文件不存在")), qPrintable(missing.err));
    }

    // A copy of the demo school under a name of the test's own.
    QString schoolCopy(const QString& name) const
    {
        // Not run as a test although it stands among the slots, since Qt Test skips slots that
        // take parameters.
        const QString path = file(name);
        // QFile::copy() does not overwrite, so a file left by another test has to go first.
        QFile::remove(path);
        // QVERIFY returns without a value and cannot be used in a function that returns a string.
        if (!QFile::copy(m_small, path))
            qFatal("cannot copy the demo school");
        return path;
    }

    void backupVerb()
    {
        const QString db = schoolCopy(QStringLiteral("backed.mdb"));
        const Result made = runTool({ QStringLiteral("backup"), db });
        QCOMPARE(made.code, 0);
        // Without a target the backup goes to a backups folder, named after the database with
        // fourteen digits and a fixed ending. The digits vary from run to run, so the path is
        // taken from the output.
        const auto m
            = QRegularExpression(QStringLiteral("数据库已备份到：(.*backups/backed\\.mdb\\d{14}数据库备份\\.mdb)"))
                  .match(made.out);
        QVERIFY2(m.hasMatch(), qPrintable(made.out + made.err));
        // Opens the printed path itself, so a message that named the wrong file would fail here.
        QCOMPARE(schoolChecksum(m.captured(1)), schoolChecksum(db));

        const QString target = file(QStringLiteral("chosen.mdb"));
        // With a second argument the backup goes exactly there.
        QCOMPARE(runTool({ QStringLiteral("backup"), db, target }).code, 0);
        QCOMPARE(schoolChecksum(target), schoolChecksum(db));
        // An existing file is never overwritten; a database that is not there is said to be missing.
        const Result again = runTool({ QStringLiteral("backup"), db, target });
        QCOMPARE(again.code, 1);
        QVERIFY2(again.err.contains(QStringLiteral("不会覆盖")), qPrintable(again.err));
        const Result missing = runTool({ QStringLiteral("backup"), file(QStringLiteral("gone.mdb")) });
        QCOMPARE(missing.code, 1);
        QVERIFY2(missing.err.contains(QStringLiteral("数据库文件不存在")), qPrintable(missing.err));
        // No path at all is a wrong call, code 2, unlike the failures above, which give 1.
        QCOMPARE(runTool({ QStringLiteral("backup") }).code, 2);
    }

    // The backup checked, the database as it stood kept aside, then replaced by the backup.
    void restoreKeepsTheReplacedDatabaseAside()
    {
        const QString db = schoolCopy(QStringLiteral("restored.mdb"));
        const QString backup = file(QStringLiteral("restored-backup.mdb"));
        QCOMPARE(runTool({ QStringLiteral("backup"), db, backup }).code, 0);
        // Makes the database differ from its backup; if the two were equal, a restore that did
        // nothing would pass.
        openDb(db)->execute(QStringLiteral("DELETE FROM tblExam WHERE Mark < 80"), {});
        const QByteArray changed = schoolChecksum(db);

        // The backup comes first and the database to replace second.
        const Result r = runScripted({ QStringLiteral("restore"), backup, db }, {});
        QCOMPARE(r.code, 0);
        QCOMPARE(schoolChecksum(db), schoolChecksum(backup));
        const QStringList aside = QDir(m_dir->path()).entryList({ QStringLiteral("restored.mdb.replaced-*") });
        QCOMPARE(aside.size(), 1);
        // The file put aside must hold the state after the deletion, that is, what was really
        // replaced.
        QCOMPARE(schoolChecksum(file(aside.front())), changed);
        // The user has to be told the name, since the file is found by nothing else.
        QVERIFY2(r.out.contains(aside.front()), qPrintable(r.out));
        QVERIFY(openDb(db)->integrityCheck().isEmpty());

        // Into a place where no database is: a copy, nothing put aside.
        const QString fresh = file(QStringLiteral("fresh.mdb"));
        // The same call with a target that does not exist yet; it must not fail for want of
        // something to put aside.
        QCOMPARE(runScripted({ QStringLiteral("restore"), backup, fresh }, {}).code, 0);
        QCOMPARE(schoolChecksum(fresh), schoolChecksum(backup));
        QVERIFY(QDir(m_dir->path()).entryList({ QStringLiteral("fresh.mdb.replaced-*") }).isEmpty());
    }

    void restoreRefusesWhatCannotTakeTheDatabasesPlace_data()
    {
        QTest::addColumn<QString>("backup");
        QTest::addColumn<QString>("reason");
        // The first column also names the file, so the damaged row works on bad-damaged.mdb.
        QTest::newRow("damaged") << QStringLiteral("damaged") << QStringLiteral("已经损坏");
        QTest::newRow("no database") << QStringLiteral("text") << QStringLiteral("备份文件");
        QTest::newRow("another program's database") << QStringLiteral("foreign") << QStringLiteral("不能用来恢复");
        QTest::newRow("from a newer program") << QStringLiteral("newer") << QStringLiteral("较新版本");
        QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("备份文件不存在");
        QTest::newRow("the database itself") << QStringLiteral("itself") << QStringLiteral("本身");
        QTest::newRow("a trigger more") << QStringLiteral("trigger") << QStringLiteral("多出触发器 trgEvil");
    }
    void restoreRefusesWhatCannotTakeTheDatabasesPlace()
    {
        QFETCH(QString, backup);
        QFETCH(QString, reason);
        const QString db = schoolCopy(QStringLiteral("kept.mdb"));
        const QString path = file(QStringLiteral("bad-") + backup + QStringLiteral(".mdb"));
        // Neither copying nor linking replaces an existing file, so the place is cleared first.
        QFile::remove(path);
        if (backup == QLatin1String("damaged")) {
            QVERIFY(QFile::copy(m_small, path));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Pages of the tables overwritten, the file's header left whole.
            f.seek(f.size() / 2);
            // 64 KiB from the middle on, enough to cover many pages; the file is closed at the end
            // of this branch.
            f.write(QByteArray(64 * 1024, '\x5a'));
        } else if (backup == QLatin1String("text")) {
            writeFile(path, "备忘录\n");
        } else if (backup == QLatin1String("foreign")) {
            auto other = createSqliteEngine();
            other->createNew(path);
            other->execute(QStringLiteral("CREATE TABLE notes (t TEXT)"), {});
        } else if (backup == QLatin1String("newer")) {
            QVERIFY(QFile::copy(m_small, path));
            // One above the program's own version, with all else intact, so the number alone is
            // the reason to refuse.
            openDb(path)->setSchemaVersion(Schema::CurrentVersion() + 1);
        } else if (backup == QLatin1String("itself")) {
            // On Unix this is a symbolic link: the two paths differ as text but lead to one file,
            // so comparing the paths as written would not notice.
            QVERIFY(QFile::link(db, path));
        } else if (backup == QLatin1String("trigger")) {
            QVERIFY(QFile::copy(m_small, path));
            // The data is that of a good backup; the extra trigger alone must stop it from
            // becoming the live database.
            openDb(path)->executeScript(QStringLiteral("CREATE TRIGGER trgEvil AFTER INSERT ON tblExam BEGIN DELETE "
                                                       "FROM tblStudent WHERE ID<>NEW.StudentID; END;"));
        }
        // Taken right before the run, for a comparison byte by byte afterwards.
        const QByteArray before = readAll(db);
        const Result r = runScripted({ QStringLiteral("restore"), path, db }, {});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
        QCOMPARE(readAll(db), before);
        // A refusal comes before anything is put aside, so no file whose name continues
        // "kept.mdb." may be there.
        QVERIFY(QDir(m_dir->path()).entryList({ QStringLiteral("kept.mdb.*") }).isEmpty());
    }

    // Another computer at work on the database: refused, nothing changed; one that finishes
    // within the wait: restored.
    void restoreWaitsForOtherComputersAndRefusesWhileTheyStay()
    {
        const QString db = schoolCopy(QStringLiteral("shared.mdb"));
        const QString backup = file(QStringLiteral("shared-backup.mdb"));
        QCOMPARE(runTool({ QStringLiteral("backup"), db, backup }).code, 0);
        // The database now differs from the backup, so both an unwanted restore and one that did
        // nothing would show.
        openDb(db)->execute(QStringLiteral("DELETE FROM tblStudent"), {});
        const QByteArray before = readAll(db);
        // Both kinds of hold must stop the restore: one that shuts out readers and one that still
        // lets them in.
        for (const LockingPeer::Hold hold : { LockingPeer::Hold::Exclusive, LockingPeer::Hold::Write }) {
            LockingPeer other(db, hold);
            // Without this a peer that failed to get its lock would make the restore succeed, and
            // the failure would point at the tool.
            QVERIFY2(other.holds(), qPrintable(other.error()));
            const Result r = runScripted({ QStringLiteral("restore"), backup, db }, {});
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains(QStringLiteral("正在被其他电脑使用")), qPrintable(r.err));
            other.release();
            QCOMPARE(readAll(db), before);
            QVERIFY(QDir(m_dir->path()).entryList({ QStringLiteral("shared.mdb.*") }).isEmpty());
        }
        LockingPeer brief(db, LockingPeer::Hold::Write, 500);
        QVERIFY(brief.holds());
        // release() is not called here: the hold has to end by itself while the restore waits, or
        // this run would be refused like those above.
        QCOMPARE(runScripted({ QStringLiteral("restore"), backup, db }, {}).code, 0);
        QCOMPARE(schoolChecksum(db), schoolChecksum(backup));
    }

    // A backup of an older version is upgraded after the restore; a database that is no
    // database any more is replaced all the same, and kept aside by name.
    void restoreUpgradesAnOlderBackupAndReplacesADamagedFile()
    {
        const QString db = schoolCopy(QStringLiteral("old.mdb"));
        // The backup is made while the database is still whole; the next step destroys it.
        const QString backup = file(QStringLiteral("old-backup.mdb"));
        QCOMPARE(runTool({ QStringLiteral("backup"), db, backup }).code, 0);
        // 8192 bytes without the SQLite header, so the file cannot be opened as a database at all.
        writeFile(db, QByteArray(8192, '\x01'));
        // Raises the program's version by one, which makes the backup just taken an older one.
        Schema::AddStepForTesting(QStringLiteral("test-notes"),
                                  QStringLiteral("CREATE TABLE tblTestNote (ID INTEGER)"));
        const Result r = runScripted({ QStringLiteral("restore"), backup, db }, {});
        // Read before any comparison, so that the step can be cleared whatever the outcome.
        const int version = openDb(db)->schemaVersion();
        Schema::ClearStepsForTesting();
        QCOMPARE(r.code, 0);
        // By now the step is cleared and CurrentVersion() is the real version again; the restored
        // file must be one above it.
        QCOMPARE(version, Schema::CurrentVersion() + 1);
        QVERIFY2(r.out.contains(QStringLiteral("升级到版本")), qPrintable(r.out));
        // The upgrade after the restore must not cost any marks. The backup itself serves as the
        // measure.
        QCOMPARE(scalar(*openDb(db), QStringLiteral("SELECT COUNT(*) FROM tblExam")),
                 scalar(*openDb(backup), QStringLiteral("SELECT COUNT(*) FROM tblExam")));
        const QStringList aside = QDir(m_dir->path()).entryList({ QStringLiteral("old.mdb.replaced-*") });
        QCOMPARE(aside.size(), 1);
        // The damaged file is kept exactly as it was, so whatever can still be saved from it is
        // not lost.
        QCOMPARE(readAll(file(aside.front())), QByteArray(8192, '\x01'));
    }
};

// Makes a main with a QCoreApplication, so the test needs no display. The .moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAdminTool)
#include "tst_admintool.moc"
