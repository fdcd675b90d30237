// SPDX-License-Identifier: GPL-3.0-or-later
// What only the server engine does: the database it accepts, and connections the server or the
// network ends.

#include "core/analysis/WorkTables.h"
#include "core/data/Database.h"
#include "core/data/EngineFactory.h"
#include "core/data/NewDatabase.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "core/db/ServerPassword.h"
#include "core/db/postgres/PostgresBackup.h"
#include "core/db/postgres/PostgresEngine.h"
#include "tests/support/TestEngines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class TestPostgresEngine : public QObject
{
    Q_OBJECT

    // Ends the server's side of the engine's connection, as a restart of the server would.
    static void endConnectionOf(Engine& e)
    {
        const qint64 pid = e.query(QStringLiteral("SELECT pg_backend_pid()"), {})->intAt(0, 0);
        auto admin = createPostgresEngine();
        admin->open(TestEngines::serverConnection());
        admin->query(QStringLiteral("SELECT pg_terminate_backend(?::int)"), { pid });
    }

    // A school's database owned by the owner role, its schema made as the owner does with init.
    static QString ownersSchool(const QString& name)
    {
        ScratchDatabase::createServerDatabase(name, QStringLiteral("C"), QString::fromLatin1(TestEngines::kOwnerRole));
        const QString owner = TestEngines::serverLocationAs(name, QString::fromLatin1(TestEngines::kOwnerRole));
        ServerPassword::Keep(owner, QString::fromLatin1(TestEngines::kOwnerPassword));
        Schema::createDatabase(owner);
        return owner;
    }

    static int serverVersion(Engine& e)
    {
        return int(e.query(QStringLiteral("SELECT current_setting('server_version_num')::int"), {})->intAt(0, 0));
    }

private slots:
    // citext folds with the database's LC_CTYPE: under anything but "C" it folds "ＡＢＣ" and "É"
    // too, and texts would compare otherwise than in the file.
    void refusesADatabaseWhoseTextsFoldOtherwise()
    {
        const QString name = QStringLiteral("wrongctype%1").arg(QCoreApplication::applicationPid());
        const QString location = ScratchDatabase::createServerDatabase(name, QStringLiteral("C.UTF-8"));
        for (const bool create : { false, true }) {
            auto e = createPostgresEngine();
            try {
                create ? e->createNew(location) : e->open(location);
                QFAIL("a database with LC_CTYPE C.UTF-8 was accepted");
            } catch (const DbError& err) {
                QVERIFY2(err.message().contains(QStringLiteral("LC_CTYPE 是 C.UTF-8")), qPrintable(err.message()));
                QVERIFY(err.message().contains(QLatin1String("createdb --locale=C")));
            }
            QVERIFY(!e->isOpen());
        }
        ScratchDatabase::dropServerDatabase(name);
    }

    void createNewTakesOnlyADatabaseWithoutTables()
    {
        ScratchDatabase db;
        db.createWithSchema();
        auto e = createPostgresEngine();
        try {
            e->createNew(db.location());
            QFAIL("a database with tables was taken as new");
        } catch (const DbError& err) {
            QVERIFY2(err.message().contains(QLatin1String("tblExam")), qPrintable(err.message()));
        }
        QVERIFY(!e->isOpen());
        QVERIFY_THROWS_EXCEPTION(DbError, e->createNew(QStringLiteral(":memory:")));
    }

    void aServerThatCannotBeReachedIsNamed()
    {
        auto e = createPostgresEngine();
        const QString nowhere = QStringLiteral("host=/nonexistent port=1 dbname=school connect_timeout=2");
        try {
            e->open(nowhere);
            QFAIL("opened");
        } catch (const DbError& err) {
            QCOMPARE(err.kind(), DbError::Kind::CannotOpen);
            QVERIFY2(err.message().contains(nowhere) && err.message().contains(QLatin1String("/nonexistent")),
                     qPrintable(err.message()));
        }
    }

    // libpq's own settings in a location reach libpq as written: sslmode as libpq defines it (a
    // unix socket needs no SSL; a value libpq does not know is refused in its words).
    void sslmodeIsLibpqs()
    {
        ScratchDatabase db;
        auto e = createPostgresEngine();
        e->open(db.location() + QStringLiteral("&sslmode=prefer"));
        QVERIFY(e->isOpen());
        try {
            createPostgresEngine()->open(db.location() + QStringLiteral("&sslmode=sometimes"));
            QFAIL("opened with an sslmode libpq does not know");
        } catch (const DbError& err) {
            QCOMPARE(err.kind(), DbError::Kind::CannotOpen);
            QVERIFY2(err.message().contains(QLatin1String("sslmode")), qPrintable(err.message()));
        }
    }

    // The server's words reach the user, the connection counts as closed (so the next use
    // connects again), and a transaction it ended is not reported as committed.
    void aLostConnectionIsReportedAndNothingUnsavedIsReportedSaved()
    {
        ScratchDatabase db;
        auto e = db.createWithSchema();
        // Between transactions a pooler in transaction mode lends the next statement another of
        // its server connections: nothing was lost.
        if (!TestEngines::throughPooler()) {
            endConnectionOf(*e);
            try {
                e->query(QStringLiteral("SELECT COUNT(*) FROM tblExam"), {});
                QFAIL("a statement on a lost connection succeeded");
            } catch (const DbError& err) {
                QCOMPARE(err.kind(), DbError::Kind::NotConnected);
                QVERIFY2(err.message().contains(QStringLiteral("连接断开")), qPrintable(err.message()));
            }
            QVERIFY(!e->isOpen());
            e->open(db.location());
        }
        e->beginWrite();
        e->execute(QStringLiteral("INSERT INTO tblYear (年级名称) VALUES ('初一')"), {});
        endConnectionOf(*e);
        QVERIFY_THROWS_EXCEPTION(DbError, e->commit());
        QVERIFY(!e->isOpen());
        QVERIFY(!e->inTransaction());
        e->rollback(); // what the connection does after a failure; harmless here

        e->open(db.location());
        QCOMPARE(e->query(QStringLiteral("SELECT COUNT(*) FROM tblYear"), {})->intAt(0, 0), 0);
    }

    // The backup is what docs/server.md says to restore: pg_restore into a new database gives the
    // school back.
    // A pooler drops what a session sets (pgbouncer refuses the startup parameter "options", or
    // ignores it, or lends the server connection to another client after each transaction): every
    // transaction of the program carries its own lock wait and idle limit, whatever connection
    // serves it.
    void everyTransactionCarriesItsTimeouts()
    {
        ScratchDatabase db;
        auto e = db.createWithSchema();
        const QString settings = QStringLiteral(
            "SELECT current_setting('lock_timeout'), current_setting('idle_in_transaction_session_timeout')");
        for (int round = 0; round < 3; ++round) {
            round == 1 ? e->beginRead() : e->beginWrite();
            const auto r = e->query(settings, {});
            QCOMPARE(r->textAt(0, 0), QStringLiteral("5s"));
            QCOMPARE(r->textAt(0, 1), QStringLiteral("1min"));
            round == 2 ? e->rollback() : e->commit();
        }
    }

    // Dates and times come back as such from a server, database or role that writes them in
    // another style.
    void timesAreReadWhateverTheServersDateStyle()
    {
        ScratchDatabase db;
        db.createWithSchema();
        auto admin = createPostgresEngine();
        admin->open(TestEngines::serverConnection());
        const QString name = QUrl(db.location()).path().mid(1);
        admin->executeScript(
            QStringLiteral("ALTER DATABASE %1 SET DateStyle = 'SQL, DMY'").arg(admin->quoteIdentifier(name)));
        auto e = db.open();
        const QVariant v = e->query(QStringLiteral("SELECT CAST('2024-03-04 08:30:00' AS timestamp)"), {})->value(0, 0);
        QCOMPARE(v.toDateTime(), QDateTime(QDate(2024, 3, 4), QTime(8, 30)));
    }

    // A server whose data folder is full says so (53100, or a server that stopped with "No space
    // left on device"), not that the office's disk is full or only that the connection went.
    void aServerWithAFullDiskSaysSo()
    {
        ScratchDatabase db;
        auto e = db.createWithSchema();
        try {
            e->executeScript(QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'could not extend file \"base/1/2\": "
                                            "No space left on device' USING ERRCODE = '53100'; END $$"));
            QFAIL("the failure was not reported");
        } catch (const DbError& err) {
            QCOMPARE(err.kind(), DbError::Kind::Full);
            QVERIFY2(err.message().contains(QStringLiteral("数据库服务器的磁盘已满")), qPrintable(err.message()));
            QVERIFY(err.message().contains(QLatin1String("No space left on device")));
        }
        QVERIFY(e->isOpen());
    }

    void aBackupRestoresToTheSameSchool()
    {
        ScratchDatabase db;
        auto e = db.createWithSchema();
        e->executeScript(
            QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('一班'), ('Ａ班');"
                           "INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (1, 2, 3, 88.5);"));
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("school.dump"));
        e->backupTo(target);
        QVERIFY(QFileInfo(target).size() > 0);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("school.dump") });
        // Every table of the school is in it: its owner's alone to read, whatever the umask.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFileInfo(target).permissions() & others, QFileDevice::Permissions());

        const QString name = QStringLiteral("restored%1").arg(QCoreApplication::applicationPid());
        const QString restored = ScratchDatabase::createServerDatabase(name);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(PostgresBackup::clientProgram(QStringLiteral("pg_restore"), serverVersion(*e)),
                { QStringLiteral("--no-owner"), QStringLiteral("--exit-on-error"), QStringLiteral("--dbname"),
                  ScratchDatabase::directServerDatabaseLocation(name), target });
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAll().constData());
        auto back = createPostgresEngine();
        back->open(restored);
        const auto rows = back->query(QStringLiteral("SELECT ID, 班级名称 FROM tblClass ORDER BY ID"), {});
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(rows->textAt(1, 1), QStringLiteral("Ａ班"));
        QCOMPARE(back->query(QStringLiteral("SELECT Mark FROM tblExam"), {})->realAt(0, 0), 88.5);
        back->execute(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('三班')"), {});
        QCOMPARE(back->lastInsertKey(), 3); // the key counter came along
        back.reset();
        ScratchDatabase::dropServerDatabase(name);
    }

    // A role that logs in with a password the password file does not hold: asked once (again
    // when it was wrong), kept for the run's other connections and for pg_dump, never asked
    // without an asker, and the message says where a password belongs.
    void aPasswordIsAskedOnceAndKeptForTheRun()
    {
        const QString name = QStringLiteral("pw%1").arg(QCoreApplication::applicationPid());
        ScratchDatabase::createServerDatabase(name, QStringLiteral("C"), QString::fromLatin1(TestEngines::kOwnerRole));
        const QString location = TestEngines::serverLocationAs(name, QString::fromLatin1(TestEngines::kOwnerRole));
        ServerPassword::Forget(location);
        ServerPassword::SetAsker({});
        try {
            createPostgresEngine()->open(location);
            QFAIL("opened without a password");
        } catch (const DbError& err) {
            QCOMPARE(err.kind(), DbError::Kind::CannotOpen);
            QVERIFY2(err.message().contains(QLatin1String(".pgpass")), qPrintable(err.message()));
        }
        QStringList asked;
        ServerPassword::SetAsker([&](const QString& where, bool again) -> std::optional<QString> {
            asked << QStringLiteral("%1 %2").arg(where).arg(again);
            return again ? QString::fromLatin1(TestEngines::kOwnerPassword) : QStringLiteral("wrong");
        });
        Schema::createDatabase(location);
        QCOMPARE(asked, QStringList({ location + QStringLiteral(" 0"), location + QStringLiteral(" 1") }));
        auto again = createPostgresEngine();
        again->open(location);
        QCOMPARE(asked.size(), 2);
        QTemporaryDir dir;
        again->backupTo(dir.filePath(QStringLiteral("school.dump")));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("school.dump"))).size() > 0);
        ServerPassword::SetAsker({});
        ServerPassword::Forget(location);
        again.reset();
        ScratchDatabase::dropServerDatabase(name);
    }

    // An office's shared login, granted what data/postgres/office-role.sql grants: the program's
    // work goes, anything more is refused with the server's words.
    void theOfficeRoleDoesTheWorkAndNoMore()
    {
        const QString name = QStringLiteral("office%1").arg(QCoreApplication::applicationPid());
        const QString owner = ownersSchool(name);
        QFile grants(QStringLiteral(VELTRANE_SOURCE_DIR "/data/postgres/office-role.sql"));
        QVERIFY(grants.open(QIODevice::ReadOnly));
        openEngine(DatabaseLocation::fromText(owner))->executeScript(QString::fromUtf8(grants.readAll()));
        const QString office = TestEngines::serverLocationAs(name, QString::fromLatin1(TestEngines::kOfficeRole));
        ServerPassword::Keep(office, QString::fromLatin1(TestEngines::kOfficePassword));

        UseDatabase(DatabaseLocation::fromText(office));
        CurrentDb().execute(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('一班')"));
        CurrentDb().execute(QStringLiteral("UPDATE tblClass SET 班级名称 = '二班'"));
        WorkTables::Rebuild(CurrentDb(), WorkTables::Table::StudentTotals);
        CurrentDb().execute(QStringLiteral("DELETE FROM tblClass"));
        // The record is the server's to write (tst_serverrights tries the rest of what no login may do).
        for (const char* refused : { "INSERT INTO tblMarkLog (时间, 来源) VALUES ('2024-11-05T09:30:00+08:00', 'x')",
                                     "DELETE FROM tblMarkLog", "UPDATE veltrane_schema SET version = 1",
                                     "CREATE TABLE tblMine (x INTEGER)", "DROP TABLE tblExam" }) {
            try {
                CurrentDb().execute(QString::fromUtf8(refused));
                QFAIL(refused);
            } catch (const DbError& e) {
                QCOMPARE(e.kind(), DbError::Kind::ReadOnly);
                QVERIFY2(e.message().contains(QLatin1String("permission denied"))
                             || e.message().contains(QLatin1String("must be owner")),
                         qPrintable(e.message()));
            }
        }
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog")).toInt(), 0);
        CloseDatabase();
        ServerPassword::Forget(owner);
        ServerPassword::Forget(office);
        ScratchDatabase::dropServerDatabase(name);
    }

    void aFailedBackupLeavesNoFile()
    {
        ScratchDatabase db;
        auto e = db.createWithSchema();
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("no-such-folder/school.dump"));
        try {
            e->backupTo(target);
            QFAIL("a backup into a missing folder was reported done");
        } catch (const DbError& err) {
            QVERIFY2(err.message().contains(QLatin1String("school.dump")), qPrintable(err.message()));
        }
        QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPostgresEngine)
#include "tst_postgresengine.moc"
