// SPDX-License-Identifier: GPL-3.0-or-later
// Several copies of the program on one database file: each copy is a process of this test.

#include "core/analysis/WorkTables.h"
#include "core/data/Database.h"
#include "core/data/NewDatabase.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "tests/support/AnalysisFixture.h"
#include "tests/support/LockingPeer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

constexpr int kProcesses = 6;
constexpr int kTransactions = 60;

// A copy of the program: read a value and write it back raised by one, many times.
int runCounter(const QString& path)
{
    UseDatabaseFile(path);
    for (int i = 0; i < kTransactions; ++i) {
        CurrentDb().transaction([] {
            const double m = CurrentDb().queryValue(QStringLiteral("SELECT Mark FROM tblExam WHERE ID = 1")).toDouble();
            CurrentDb().execute(QStringLiteral("UPDATE tblExam SET Mark = ? WHERE ID = 1"), { m + 1 });
        });
    }
    return 0;
}

// A copy of the program recording the same mark as all the others at the same moment.
int runSameMark(const QString& path, int mark)
{
    UseDatabaseFile(path);
    try {
        CurrentDb().execute(
            QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (7, 7, 7, ?)"), { mark });
        return 0;
    } catch (const DbError& e) {
        return e.kind() == DbError::Kind::Constraint ? 3 : 4;
    }
}

const QList<WorkTables::Table> kWorkTables { WorkTables::Table::StudentTotals, WorkTables::Table::ClassSubjects,
                                             WorkTables::Table::ClassTotals };

// A copy of the program recording marks (now and then moving a student to another class),
// each write a transaction of its own, as the score-entry window records them.
int runMarkWriter(const QString& path, int seed)
{
    UseDatabaseFile(path);
    QRandomGenerator rnd { quint32(seed) };
    for (int i = 0; i < kTransactions; ++i) {
        if (i % 20 == 19) {
            CurrentDb().execute(QStringLiteral("UPDATE tblStudent SET ClassID = ? WHERE ID = ?"),
                                { 1 + rnd.bounded(3), 1 + rnd.bounded(6) });
            continue;
        }
        CurrentDb().execute(
            QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (?, ?, ?, ?) "
                           "ON CONFLICT (StudentID, SubjectID, ExamID) DO UPDATE SET Mark = excluded.Mark"),
            { 1 + rnd.bounded(8), 1 + rnd.bounded(2), 1 + rnd.bounded(3), 40 + rnd.bounded(120) / 2.0 });
    }
    return 0;
}

// A copy of the program opening the analysis windows again and again.
int runRefresher(const QString& path)
{
    UseDatabaseFile(path);
    for (int i = 0; i < kTransactions / 2; ++i) {
        for (const WorkTables::Table t : kWorkTables)
            WorkTables::Refresh(CurrentDb(), t);
    }
    return 0;
}

// The rows of a working table as text, exact to the last bit, sorted.
QStringList rowsOf(const QString& table)
{
    const auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM ") + table, {}, Database::Access::ReadOnly);
    QStringList rows;
    for (int r = 0; r < rs->RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rs->FieldCount(); ++c) {
            const QVariant v = rs->valueAt(r, c);
            cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17) : v.toString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

} // namespace

class TestConcurrency : public QObject
{
    Q_OBJECT

    QList<int> runAll(const QString& mode, const QString& path) { return runAll(QStringList(kProcesses, mode), path); }
    // One process per mode, all at once.
    QList<int> runAll(const QStringList& modes, const QString& path)
    {
        QList<QProcess*> procs;
        for (int i = 0; i < modes.size(); ++i) {
            auto* p = new QProcess(this);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(), { modes[i], path, QString::number(i) });
            procs << p;
        }
        QList<int> codes;
        for (QProcess* p : procs) {
            p->waitForFinished(120000);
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
        CurrentDb().execute(
            QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (1, 1, 1, 0)"));
        CloseDatabase();

        const QList<int> codes = runAll(QStringLiteral("--counter"), path);
        QCOMPARE(codes, QList<int>(kProcesses, 0));
        UseDatabaseFile(path);
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT Mark FROM tblExam WHERE ID = 1")).toInt(),
                 kProcesses * kTransactions);
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
        CloseDatabase();
    }

    void sameMarkAtOnceIsStoredOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data.mdb"));
        Schema::createDatabase(path);
        const QList<int> codes = runAll(QStringLiteral("--same-mark"), path);
        QCOMPARE(codes.count(0), 1);
        QCOMPARE(codes.count(3), kProcesses - 1);
        UseDatabaseFile(path);
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblExam")).toInt(), 1);
        CloseDatabase();
    }

    // Another computer saving: a write waits for it and runs once it is done; one that is still
    // saving when the wait is over is reported as busy, in words, and nothing is half-written.
    void aWriteWaitsForAnotherComputersSave_data()
    {
        QTest::addColumn<int>("holdMs"); // 0: longer than any wait
        QTest::newRow("a moment") << 1500;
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
        QVERIFY2(other.holds(), qPrintable(other.error()));
        const auto twoMarks = [] {
            CurrentDb().transaction([] {
                CurrentDb().execute(
                    QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (1, 1, 1, 60)"));
                CurrentDb().execute(
                    QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (2, 1, 1, 70)"));
            });
        };
        if (holdMs > 0) {
            twoMarks();
            QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblExam")).toInt(), 2);
        } else {
            try {
                twoMarks();
                QFAIL("a write went through while another computer held the lock");
            } catch (const DbError& e) {
                QCOMPARE(e.kind(), DbError::Kind::Busy);
                QVERIFY2(DescribeDbError(e).contains(QStringLiteral("另一台电脑正在使用数据库")),
                         qPrintable(DescribeDbError(e)));
            }
            QVERIFY(other.holds());
            other.release();
            QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblExam")).toInt(), 0);
        }
        CloseDatabase();
    }

    // Computers recording marks while others bring the working tables up to date: once they are
    // all done and the tables brought up to date once more, each holds what a full rebuild
    // gives. A refresh that recorded a stamp newer than the rows it built would leave a table
    // that looks current and is not.
    void refreshesRaceWithWriters()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data.mdb"));
        Schema::createDatabase(path, [](Engine& e) { e.executeScript(AnalysisFixtureSql()); });
        const QString writer = QStringLiteral("--mark-writer");
        const QString refresher = QStringLiteral("--refresher");
        const QList<int> codes = runAll({ writer, refresher, writer, refresher, writer, refresher }, path);
        QCOMPARE(codes, QList<int>(6, 0));
        UseDatabaseFile(path);
        for (const WorkTables::Table t : kWorkTables) {
            WorkTables::Refresh(CurrentDb(), t);
            const QStringList refreshed = rowsOf(WorkTables::TableName(t));
            WorkTables::Rebuild(CurrentDb(), t);
            QCOMPARE(refreshed, rowsOf(WorkTables::TableName(t)));
        }
        CloseDatabase();
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--counter") == 0)
        return runCounter(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && qstrcmp(argv[1], "--same-mark") == 0)
        return runSameMark(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    if (argc == 4 && qstrcmp(argv[1], "--mark-writer") == 0)
        return runMarkWriter(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    if (argc == 4 && qstrcmp(argv[1], "--refresher") == 0)
        return runRefresher(QString::fromLocal8Bit(argv[2]));
    TestConcurrency t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_concurrency.moc"
