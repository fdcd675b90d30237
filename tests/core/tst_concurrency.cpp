// Several copies of the program on one database file: each copy is a process of this test.

#include "DbError.h"
#include "LockingPeer.h"
#include "Schema.h"
#include "clsCurrentDb.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// With 6 copies of 60 transactions, each adding one to a mark that starts at 0, the counter test
// must end at exactly 360.
constexpr int kProcesses = 6;
constexpr int kTransactions = 60;

// A copy of the program: read a value and write it back raised by one, many times.
int runCounter(const QString& path)
{
    UseDatabaseFile(path);
    for (int i = 0; i < kTransactions; ++i) {
        // The read and the write share one transaction. If two copies could both read 41 before
        // either wrote, both would store 42 and one raise would be lost.
        CurrentDb().Transaction([] {
            const double m = CurrentDb().Scalar(QStringLiteral("SELECT Mark FROM tblExam WHERE ID = 1")).toDouble();
            CurrentDb().ExeSql(QStringLiteral("UPDATE tblExam SET Mark = ? WHERE ID = 1"), { m + 1 });
        });
    }
    // Exceptions are not caught above, so a transaction that throws never reaches this 0 and
    // runAll reports another code.
    return 0;
}

// A copy of the program recording the same mark as all the others at the same moment.
int runSameMark(const QString& path, int mark)
{
    UseDatabaseFile(path);
    try {
        // Each copy passes its own index as the mark, so the rows differ in Mark and can collide
        // only on student, subject and exam.
        CurrentDb().ExeSql(
            QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (7, 7, 7, ?)"), { mark });
        return 0;
    } catch (const DbError& e) {
        // Code 3 is the refusal expected of a copy that came too late; 4 keeps other database
        // errors, such as a busy file, from being counted as that.
        return e.kind() == DbError::Kind::Constraint ? 3 : 4;
    }
}

} // namespace

class TestConcurrency : public QObject
{
    Q_OBJECT

    QList<int> runAll(const QString& mode, const QString& path)
    {
        // All processes are started before the first wait. Waiting inside the start loop would run
        // them one after another, and they would never compete for the file.
        QList<QProcess*> procs;
        for (int i = 0; i < kProcesses; ++i) {
            auto* p = new QProcess(this);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // The children run this same executable. Mode, path and index make argc 4, which main
            // checks for; the counter mode ignores the index.
            p->start(QCoreApplication::applicationFilePath(), { mode, path, QString::number(i) });
            procs << p;
        }
        QList<int> codes;
        for (QProcess* p : procs) {
            p->waitForFinished(120000);
            // A crashed process has no meaningful exit code, so -1 stands in for it and fails the
            // comparisons in the tests.
            codes << (p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1);
            delete p;
        }
        return codes;
    }

private slots:
    void writersLoseNoUpdate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data.mdb"));
        Schema::createDatabase(path);
        UseDatabaseFile(path);
        // This first row of a new table is the one runCounter addresses as ID 1.
        CurrentDb().ExeSql(
            QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (1, 1, 1, 0)"));
        // The test gives up its own connection before the children start, so only they use the
        // file.
        CloseDatabase();

        const QList<int> codes = runAll(QStringLiteral("--counter"), path);
        QCOMPARE(codes, QList<int>(kProcesses, 0));
        UseDatabaseFile(path);
        QCOMPARE(CurrentDb().Scalar(QStringLiteral("SELECT Mark FROM tblExam WHERE ID = 1")).toInt(),
                 kProcesses * kTransactions);
        // In SQLite, "delete" names the rollback journal. Write-ahead logging would need memory
        // shared by all users of the file, which separate computers do not have.
        QCOMPARE(CurrentDb().Scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
        CloseDatabase();
    }

    void sameMarkAtOnceIsStoredOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data.mdb"));
        Schema::createDatabase(path);
        const QList<int> codes = runAll(QStringLiteral("--same-mark"), path);
        QCOMPARE(codes.count(0), 1);
        // The other five must fail with code 3; a copy that gave up because the file was busy
        // would return 4 and break this count.
        QCOMPARE(codes.count(3), kProcesses - 1);
        UseDatabaseFile(path);
        QCOMPARE(CurrentDb().Scalar(QStringLiteral("SELECT COUNT(*) FROM tblExam")).toInt(), 1);
        CloseDatabase();
    }

    // Another computer saving: a write waits for it and runs once it is done; one that is still
    // saving when the wait is over is reported as busy, in words, and nothing is half-written.
    void aWriteWaitsForAnotherComputersSave_data()
    {
        QTest::addColumn<int>("holdMs"); // 0: longer than any wait
        QTest::newRow("a moment") << 1500;
        // With 0 the peer keeps its lock until release() is called.
        QTest::newRow("longer than the wait") << 0;
    }
    void aWriteWaitsForAnotherComputersSave()
    {
        QFETCH(int, holdMs);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data.mdb"));
        Schema::createDatabase(path);
        UseDatabaseFile(path);
        LockingPeer other(path, LockingPeer::Hold::Write, holdMs);
        // Without this check the write could succeed simply because nothing was locked.
        QVERIFY2(other.holds(), qPrintable(other.error()));
        // Two inserts in one transaction make a half-written state visible: it would leave one
        // row, not 0 or 2.
        const auto twoMarks = [] {
            CurrentDb().Transaction([] {
                CurrentDb().ExeSql(
                    QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (1, 1, 1, 60)"));
                CurrentDb().ExeSql(
                    QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (2, 1, 1, 70)"));
            });
        };
        if (holdMs > 0) {
            twoMarks();
            QCOMPARE(CurrentDb().Scalar(QStringLiteral("SELECT COUNT(*) FROM tblExam")).toInt(), 2);
        } else {
            try {
                twoMarks();
                QFAIL("a write went through while another computer held the lock");
            } catch (const DbError& e) {
                QCOMPARE(e.kind(), DbError::Kind::Busy);
                QVERIFY2(DescribeDbError(e).contains(QStringLiteral("另一台电脑正在使用数据库")),
                         qPrintable(DescribeDbError(e)));
            }
            // The peer must still hold its lock here, which shows that the write gave up by itself
            // and was not merely late.
            QVERIFY(other.holds());
            other.release();
            QCOMPARE(CurrentDb().Scalar(QStringLiteral("SELECT COUNT(*) FROM tblExam")).toInt(), 0);
        }
        CloseDatabase();
    }
};

// QTest's ready-made main does not fit, because the executable also serves as the child process.
// The modes are handled before qExec, which would reject them as unknown options.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--counter") == 0)
        return runCounter(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && qstrcmp(argv[1], "--same-mark") == 0)
        return runSameMark(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    TestConcurrency t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_concurrency.moc"
