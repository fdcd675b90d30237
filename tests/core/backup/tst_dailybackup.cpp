// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic backup of each day: made once a day beside the database, a whole and sound copy,
// the last 30 kept and nothing else in the folder touched; a failure or a stop leaves nothing
// behind; two computers starting at once make one backup between them.

#include "core/backup/DailyBackup.h"
#include "core/base/Progress.h"
#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/sqlite/SqliteEngine.h"
#include "tests/support/ServiceRace.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

// Calls DailyBackup::RunIfDue() on a small school database made afresh for each test, with the day
// passed in so that the result does not hang on the clock. Each run is judged by the outcome it
// returns and by the files in the backup folder, whose copies are opened as databases in their own
// right. The concurrent cases go through RaceWorkers(), which runs worker commands on the same
// database file and hands back their exit codes and output lines.
class TestDailyBackup : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    DatabaseLocation location() const { return DatabaseLocation::fromText(m_db->path()); }
    QDir backups() const { return QDir(DailyBackup::FolderOf(m_db->path())); }
    static QStringList entries(const QDir& dir) { return dir.entryList(QDir::Files, QDir::Name); }
    // A copy that fails the integrity check gives -1, which no count can equal, so comparing with
    // an expected number also proves the copy sound.
    static int students(const QString& file)
    {
        auto engine = createSqliteEngine();
        engine->open(file);
        if (!engine->integrityCheck().isEmpty())
            return -1;
        return engine->query(QStringLiteral("SELECT COUNT(*) FROM tblStudent"), {})->value(0, 0).toInt();
    }
    static void touch(const QString& path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not ours to remove");
    }

private slots:
    void init() { m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql()); }
    void cleanup() { m_db.reset(); }

    void onceADayAndTheLastThirtyKept()
    {
        const QDate today(2025, 3, 5);
        QVERIFY(QDir().mkpath(backups().path()));
        // 31 earlier days, a backup made by hand, another database's and a stranger's file.
        for (int d = 31; d >= 1; --d)
            touch(backups().filePath(DailyBackup::FileName(m_db->path(), today.addDays(-d))));
        // Near misses for the name pattern: a longer stamp with another ending, the daily ending
        // after another database's name, and a plain text file. None may be counted among the kept
        // ones or removed.
        const QStringList foreign { QStringLiteral("Data.mdb20250101120000数据库备份.mdb"),
                                    QStringLiteral("Other.mdb20250101自动备份.mdb"), QStringLiteral("notes.txt") };
        for (const QString& f : foreign)
            touch(backups().filePath(f));

        const DailyBackup::Result made = DailyBackup::RunIfDue(location(), today);
        QCOMPARE(made.outcome, DailyBackup::Result::Outcome::Made);
        QCOMPARE(made.path,
                 backups().filePath(QFileInfo(m_db->path()).fileName() + QStringLiteral("20250305自动备份.mdb")));
        QCOMPARE(students(made.path), 5);
        // The two oldest went; today's and the 29 days before it stay.
        QCOMPARE(made.removed,
                 (QStringList { DailyBackup::FileName(m_db->path(), today.addDays(-31)),
                                DailyBackup::FileName(m_db->path(), today.addDays(-30)) }));
        QStringList left = entries(backups());
        // removeOne() returns false for a name that is missing, so this proves the foreign file
        // survived and also takes it out of the count below.
        for (const QString& f : foreign)
            QVERIFY(left.removeOne(f));
        QCOMPARE(left.size(), DailyBackup::kKept);
        // The date is written year, month, day in fixed width, so sorting by name sorts by day and
        // the last entry is today's.
        QCOMPARE(left.last(), QFileInfo(made.path).fileName());

        // The same day again, from this or any computer: nothing more.
        m_db->exec(QStringLiteral("DELETE FROM tblStudent"));
        QCOMPARE(DailyBackup::RunIfDue(location(), today).outcome, DailyBackup::Result::Outcome::NotDue);
        QCOMPARE(students(made.path), 5);
        QCOMPARE(DailyBackup::RunIfDue(location(), today.addDays(1)).outcome, DailyBackup::Result::Outcome::Made);
        QCOMPARE(students(backups().filePath(DailyBackup::FileName(m_db->path(), today.addDays(1)))), 0);
    }

    void failureAndStopLeaveNothingBehind()
    {
        const QDate today(2025, 3, 5);
        // Something that is not a folder holds the folder's name.
        touch(backups().path());
        QVERIFY_THROWS_EXCEPTION(DbError, DailyBackup::RunIfDue(location(), today));
        QFile::remove(backups().path());

        Progress stopped(QStringLiteral("自动备份"), true);
        // The stop is requested before the run begins, so the run meets it on its way. The folder
        // may remain, but no file in it, whole or partial.
        stopped.requestStop();
        QVERIFY_THROWS_EXCEPTION(DbError, DailyBackup::RunIfDue(location(), today, &stopped));
        QVERIFY(backups().exists());
        QCOMPARE(entries(backups()), QStringList {});
        // A stopped run must not count as the day's backup, so the same day is still due.
        QCOMPARE(DailyBackup::RunIfDue(location(), today).outcome, DailyBackup::Result::Outcome::Made);
    }

    void twoComputersStartingAtOnceMakeOneBackup()
    {
        const QString day = QStringLiteral("2025-03-05");
        for (int round = 0; round < 3; ++round) {
            // Four workers get the same command and the same day. In the first round one of them
            // makes the backup; in the two later rounds it is already there and none does.
            const QList<WorkerRun> runs
                = RaceWorkers(m_db->path(), QList<QStringList>(4, { QStringLiteral("daily-backup"), day }));
            int made = 0;
            for (const WorkerRun& r : runs) {
                QCOMPARE(r.exitCode, 0);
                QCOMPARE(r.lines.size(), 1);
                QVERIFY2(r.lines.front().startsWith(QStringLiteral("backup ")), qPrintable(r.lines.front()));
                // The comparison adds 1 for a worker that made the backup and 0 for one that did
                // not.
                made += r.lines.front() == QStringLiteral("backup made");
            }
            QCOMPARE(made, round == 0 ? 1 : 0);
            QCOMPARE(entries(backups()), QStringList { DailyBackup::FileName(m_db->path(), QDate(2025, 3, 5)) });
            QCOMPARE(students(backups().filePath(entries(backups()).front())), 5);
        }
    }

    // Backups made while another computer records marks: each is one state of the database, its
    // marks and their rows of the record together.
    void aBackupWhileAnotherComputerWritesIsOneState()
    {
        // The exams 考试0 to 考试23 are put in beforehand, so the marks recorded during the race have
        // an exam to belong to.
        QStringList exams;
        for (int i = 0; i < 24; ++i)
            exams << QStringLiteral("('考试%1')").arg(i);
        m_db->exec(QStringLiteral("INSERT INTO tblExamInfo (考试名称) VALUES %1").arg(exams.join(u',')));
        // The second worker's eight runs each need a day of their own, since a repeated day would
        // not be due; the number filled in for %1 completes the date.
        const QList<WorkerRun> runs = RaceWorkers(m_db->path(),
                                                  { { "--times", "24", "record-mark", "1", "语文", "考试%1", "90" },
                                                    { "--times", "8", "daily-backup", "2025-03-1%1" } });
        QCOMPARE(runs[0].exitCode, 0);
        QCOMPARE(runs[1].exitCode, 0);
        QCOMPARE(runs[1].lines, QStringList(8, QStringLiteral("backup made")));
        QCOMPARE(entries(backups()).size(), 8);
        qint64 before = -1;
        // Names sort by day and one worker made the backups day after day, so each later copy must
        // hold at least as many marks as the one before.
        for (const QString& name : entries(backups())) {
            auto copy = createSqliteEngine();
            copy->open(backups().filePath(name));
            QCOMPARE(copy->integrityCheck(), QString());
            const auto count = [&](const QString& sql) { return copy->query(sql, {})->value(0, 0).toLongLong(); };
            // Only the exams of this test are counted, which leaves out marks the small school
            // came with. A mark without its log row, or the reverse, would show a copy taken
            // between two states.
            const qint64 marks = count(QStringLiteral("SELECT COUNT(*) FROM tblExam AS e JOIN tblExamInfo AS x ON x.ID "
                                                      "= e.ExamID WHERE x.考试名称 LIKE '考试%'"));
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog WHERE 考试名称 LIKE '考试%'")), marks);
            QVERIFY(marks >= before);
            before = marks;
        }
    }

    void aServerDatabaseGetsNone()
    {
        // A default-constructed location names no file, and the run reports that as an outcome
        // instead of throwing.
        QCOMPARE(DailyBackup::RunIfDue(DatabaseLocation(), QDate(2025, 3, 5)).outcome,
                 DailyBackup::Result::Outcome::NotAFile);
    }
};

QTEST_GUILESS_MAIN(TestDailyBackup)
#include "tst_dailybackup.moc"
