// SPDX-License-Identifier: GPL-3.0-or-later
// Schema versions: a file of an older version is upgraded after a checked copy beside it, in
// one transaction; one that cannot be upgraded now (newer, read-only, in use by another
// computer) is refused and left exactly as it was.

#include "core/data/Database.h"
#include "core/data/EngineFactory.h"
#include "core/data/NewDatabase.h"
#include "core/data/SchemaCheck.h"
#include "core/data/SchemaUpgrade.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "core/db/sqlite/SqliteEngine.h"
#include "tests/support/LockingPeer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// One row in every table of version 1.
const char* const kEveryTable = R"SQL(
INSERT INTO tblUser (UserID, UserName, PassWord, UserLevel) VALUES (1, 'admin', 'x', 1), (3, '王老师', 'y', 3);
INSERT INTO tblYear (年级名称) VALUES ('初一');
INSERT INTO tblClass (班级名称) VALUES ('一班'), ('二班');
INSERT INTO tblSubject (科目) VALUES ('语文');
INSERT INTO tblExamInfo (考试名称) VALUES ('期中');
INSERT INTO tblStudent (学号, 名字, 性别, 年龄, ClassID, YearID, 出生年月日) VALUES
  ('1001', '张三', '男', 13, 1, 1, '2011-03-04'), ('1002', '李四', '女', 13, 2, 1, NULL);
INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (1, 1, 1, 90), (2, 1, 1, 85.5);
INSERT INTO tblStudentHz (考试名称, Mark, ID) VALUES ('期中', 90, 1);
INSERT INTO tblBjHz (考试名称, 科目, 平均分, Mark, ClassID, YearID) VALUES ('期中', '语文', 90, 90, 1, 1);
INSERT INTO tblBjZCJ (考试名称, Mark, ClassID, YearID) VALUES ('期中', 90, 1, 1);
)SQL";

// Hashes the whole content, so a change in the file shows even when every row still reads the
// same. A file that cannot be opened gives an empty array, not an error.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Every row of every table of version 1 with the columns version 1 has, as text: what an
// upgrade must keep (a later version may add columns and tables, never lose these).
QStringList everyRow(const QString& path)
{
    // A version 1 database in memory supplies the list of tables and columns, and the file at path
    // supplies the rows. If the file were asked for its own columns, one added by an upgrade would
    // appear in the lines, and the lists from before and after could not match.
    auto base = createSqliteEngine();
    base->createNew(QStringLiteral(":memory:"));
    base->executeScript(Schema::baseSql());
    auto engine = createSqliteEngine();
    engine->open(path);
    QStringList rows;
    for (const Engine::ObjectInfo& o : base->schemaObjects()) {
        // A view has no rows of its own; its content is already covered by the tables it reads.
        if (o.isView)
            continue;
        QStringList columns;
        for (const QString& c : o.columns)
            columns << engine->quoteIdentifier(c);
        const auto t = engine->query(
            QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1Char(',')), engine->quoteIdentifier(o.name)),
            {});
        for (int r = 0; r < t->rowCount(); ++r) {
            // The table name leads each line. It keeps equal rows of different tables apart and
            // lets a caller get the name back as the part before the first bar.
            QStringList cells { o.name };
            for (int c = 0; c < t->columnCount(); ++c)
                cells << t->value(r, c).toString();
            rows << cells.join(QLatin1Char('|'));
        }
    }
    return rows;
}

} // namespace

// A test starts with nothing but a path in an empty temporary folder and makes the file itself,
// with makeVersion1 for an old one or createDatabase for a current one. Steps added for a test are
// held by Schema and not by the file, so they would carry over into the next test if cleanup did
// not clear them. Refused upgrades go through verifyRefusedAndUnchanged, which compares file and
// folder before and after.
class TestSchemaUpgrade : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    // A fixed time in place of the clock makes the name of the copy predictable: it appears there
    // as 20261224153000.
    QDateTime m_when { QDate(2026, 12, 24), QTime(15, 30, 0) };

    // The 1 is the version the file has before the upgrade, not the one it gets, so this name fits
    // only files from makeVersion1.
    QString copyName() const { return SchemaUpgrade::BackupName(m_path, 1, m_when); }
    // Hidden files are listed too, and the order is fixed by name, so two lists differ as soon as
    // any file is left behind or lost.
    QStringList leftBeside() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // A file as the program made it before any upgrade step existed: the text of version 1.
    void makeVersion1()
    {
        // Built by hand because createDatabase would also run the steps and give the current
        // version. The engine closes at the end of this method, so the test finds the file free.
        auto engine = createSqliteEngine();
        engine->createNew(m_path);
        engine->beginWrite();
        engine->executeScript(Schema::baseSql());
        engine->executeScript(QString::fromUtf8(kEveryTable));
        engine->commit();
    }

    // Expects the upgrade of the file at m_path to throw a DbError of this kind whose described
    // text contains said. The equal folder list matters as much as the equal hash: a copy made for
    // an upgrade that then failed must not stay behind. A failed check returns from this method
    // only, and the calling test goes on.
    void verifyRefusedAndUnchanged(DbError::Kind kind, const QString& said)
    {
        const QByteArray before = fileHash(m_path);
        const QStringList files = leftBeside();
        try {
            SchemaUpgrade::run(DatabaseLocation::fromText(m_path), m_when);
            QFAIL("the upgrade was not refused");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), kind);
            QVERIFY2(DescribeDbError(e).contains(said), qPrintable(DescribeDbError(e)));
        }
        QCOMPARE(fileHash(m_path), before);
        QCOMPARE(leftBeside(), files);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = QDir::toNativeSeparators(m_dir->filePath(QStringLiteral("Data.mdb")));
    }
    void cleanup()
    {
        // The connection is closed before the folder is removed, so the file is no longer open
        // when it is deleted.
        CloseDatabase();
        Schema::ClearStepsForTesting();
        m_dir.reset();
    }

    void stepsAreNumberedWithoutGaps()
    {
        // Version 1 is the base text, so the first step is number 2, and its name has to begin
        // with the number in four digits, 0002-.
        int expected = 2;
        for (const Schema::Step& s : Schema::steps()) {
            QCOMPARE(s.version, expected++);
            QVERIFY2(s.name.startsWith(QStringLiteral("%1-").arg(s.version, 4, 10, QLatin1Char('0'))),
                     qPrintable(s.name));
            QVERIFY(!s.sql.trimmed().isEmpty());
        }
        // The counter has moved one past the last step. Without any steps it is still 2, and the
        // current version has to be 1.
        QCOMPARE(Schema::CurrentVersion(), expected - 1);
    }

    void aNewDatabaseIsAtTheCurrentVersion()
    {
        // With a step added, creating a file has to run the steps as well as the base text, and
        // the full text from sql() has to include the step.
        Schema::AddStepForTesting(QStringLiteral("test-notes"),
                                  QStringLiteral("CREATE TABLE tblTestNote (ID INTEGER)"));
        Schema::createDatabase(m_path);
        auto engine = openEngine(DatabaseLocation::fromText(m_path));
        QCOMPARE(engine->schemaVersion(), Schema::CurrentVersion());
        QCOMPARE(Schema::problems(*engine), QStringList());
        QVERIFY(Schema::expectedObjects().size() > 0);
        QVERIFY(Schema::sql().contains(QStringLiteral("tblTestNote")));
    }

    void anOlderFileKeepsEveryRowAndPassesTheCheck()
    {
        makeVersion1();
        const QStringList rows = everyRow(m_path);
        // Only a table that gave at least one row gets into the set, so the count proves that the
        // comparison after the upgrade covers each of them.
        QSet<QString> tables;
        for (const QString& row : rows)
            tables.insert(row.section(QLatin1Char('|'), 0, 0));
        QCOMPARE(tables.size(), 10); // a row in every table
        // This step also fills its table from existing rows, so it needs the old data in place:
        // two students give the count of 2 checked below.
        Schema::AddStepForTesting(QStringLiteral("test-notes"),
                                  QStringLiteral("CREATE TABLE tblTestNote (ID INTEGER PRIMARY KEY, 内容 TEXT);"
                                                 "INSERT INTO tblTestNote (内容) SELECT 名字 FROM tblStudent;"));
        // A column added to an old table must not disturb the comparison of rows, which asks only
        // for the columns of version 1.
        Schema::AddStepForTesting(QStringLiteral("test-column"),
                                  QStringLiteral("ALTER TABLE tblClass ADD COLUMN 备注 TEXT"));
        // A program that has not upgraded it refuses to work with it.
        try {
            UseDatabaseFile(m_path);
            QFAIL("an older file was used without an upgrade");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbError::Kind::SchemaVersion);
            QVERIFY2(e.message().contains(QStringLiteral("旧版本")), qPrintable(e.message()));
        }

        const UpgradeReport report = SchemaUpgrade::run(DatabaseLocation::fromText(m_path), m_when);
        QCOMPARE(report.fromVersion, 1);
        QCOMPARE(report.toVersion, Schema::CurrentVersion());
        QVERIFY(report.upgraded());
        QCOMPARE(report.backupPath, copyName());
        // The name is spelled out once in full, because copyName() comes from the same function as
        // the report and would follow any change of the format.
        QVERIFY(copyName().endsWith(QStringLiteral("Data.mdb.v1-20261224153000.bak")));
        const QString told = SchemaUpgrade::describe(report);
        QVERIFY2(told.contains(QStringLiteral("从版本 1 升级到版本 %1").arg(Schema::CurrentVersion()))
                     && told.contains(copyName()),
                 qPrintable(told));

        QCOMPARE(everyRow(m_path), rows);
        auto engine = openEngine(DatabaseLocation::fromText(m_path));
        QCOMPARE(engine->schemaVersion(), Schema::CurrentVersion());
        QCOMPARE(engine->integrityCheck(), QString());
        QCOMPARE(Schema::problems(*engine), QStringList());
        QCOMPARE(engine->query(QStringLiteral("SELECT count(*) FROM tblTestNote"), {})->intAt(0, 0), 2);
        // The copy is the file as it was.
        QCOMPARE(everyRow(copyName()), rows);
        auto copy = openEngine(DatabaseLocation::fromText(copyName()));
        QCOMPARE(copy->schemaVersion(), 1);
        QCOMPARE(copy->integrityCheck(), QString());
        // Both engines are closed first, so that the program opens the file with no other
        // connection of this test on it.
        engine.reset();
        copy.reset();
        UseDatabaseFile(m_path);
        // The two marks of kEveryTable, 90 and 85.5, come through the joins of the view, so the
        // upgraded file works and is not merely well formed.
        QCOMPARE(CurrentDb().openRecordSet(QStringLiteral("qryExam"))->RecordCount(), 2);

        // A second run changes nothing and says so.
        CloseDatabase();
        // Taken after CloseDatabase, so that only the second run could account for a difference.
        const QByteArray upgraded = fileHash(m_path);
        const QStringList files = leftBeside();
        // The time is a minute later, so a needless second copy would get a name of its own, with
        // 20261224153100, and show up in the list instead of replacing the first.
        const UpgradeReport again = SchemaUpgrade::run(DatabaseLocation::fromText(m_path), m_when.addSecs(60));
        QVERIFY(!again.upgraded());
        QCOMPARE(again.toVersion, Schema::CurrentVersion());
        QVERIFY(again.backupPath.isEmpty());
        QVERIFY(SchemaUpgrade::describe(again).contains(QStringLiteral("已经是最新版本")));
        QCOMPARE(fileHash(m_path), upgraded);
        QCOMPARE(leftBeside(), files);
    }

    void aFailingStepChangesNothing()
    {
        makeVersion1();
        // The good step comes first so that there is finished work to undo. The bad one, too, gets
        // through its first statement before the insert fails.
        Schema::AddStepForTesting(QStringLiteral("test-good"), QStringLiteral("CREATE TABLE tblTestNote (ID INTEGER)"));
        Schema::AddStepForTesting(QStringLiteral("test-bad"),
                                  QStringLiteral("ALTER TABLE tblClass ADD COLUMN 备注 TEXT;"
                                                 "INSERT INTO tblNoSuchTable VALUES (1)"));
        verifyRefusedAndUnchanged(DbError::Kind::Other, QStringLiteral("no such table: tblNoSuchTable"));
        auto engine = openEngine(DatabaseLocation::fromText(m_path));
        // The version is still 1 although the first step had succeeded: the steps stand or fall
        // together.
        QCOMPARE(engine->schemaVersion(), 1);
        QVERIFY(engine->primaryKeyOf(QStringLiteral("tblTestNote")).isEmpty());
    }

    void aNewerFileIsRefused()
    {
        Schema::createDatabase(m_path);
        // The schema is the current one and only the number is raised, so the refusal can come
        // from nothing but the version.
        openEngine(DatabaseLocation::fromText(m_path))->setSchemaVersion(Schema::CurrentVersion() + 5);
        verifyRefusedAndUnchanged(DbError::Kind::SchemaVersion, QStringLiteral("较新版本的程序"));
        // Opening a file for work is a separate path from upgrading it and has to refuse as well,
        // naming the version of the file.
        try {
            UseDatabaseFile(m_path);
            QFAIL("a newer file was used");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbError::Kind::SchemaVersion);
            QVERIFY(e.message().contains(QString::number(Schema::CurrentVersion() + 5)));
            QVERIFY(e.message().contains(QStringLiteral("请更新本程序")));
        }
    }

    void aFileThatMayOnlyBeReadIsRefused_data()
    {
        QTest::addColumn<bool>("folder"); // the folder refuses new files, or the file itself refuses writes
        QTest::addColumn<QString>("said");
        // Both cases end in the same kind of error, ReadOnly, so the text is what tells the user
        // whether the file or its folder is the obstacle.
        QTest::newRow("file") << false << QStringLiteral("只允许读取");
        QTest::newRow("folder") << true << QStringLiteral("文件夹");
    }
    void aFileThatMayOnlyBeReadIsRefused()
    {
        QFETCH(bool, folder);
        QFETCH(QString, said);
        makeVersion1();
        Schema::AddStepForTesting(QStringLiteral("test-notes"),
                                  QStringLiteral("CREATE TABLE tblTestNote (ID INTEGER)"));
        // In the folder case the file itself stays writable, and what fails is making the copy
        // beside it. The folder keeps its execute permission, without which the file inside could
        // not be reached at all.
        const QString target = folder ? m_dir->path() : m_path;
        // Root may write anything whatever its permissions; an immutable file or folder stops root too.
        const bool locked = ::geteuid() == 0
            ? QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), target }) == 0
            : QFile::setPermissions(target, folder ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
        if (!locked)
            QSKIP("this machine cannot make a file unwritable for this user");
        // A failed check in there does not leave this test, so the lines below still lift the
        // lock.
        verifyRefusedAndUnchanged(DbError::Kind::ReadOnly, said);
        if (::geteuid() == 0)
            QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), target });
        // Write and execute permission on the folder are needed again before cleanup can delete
        // what is in it.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void aFileInUseByAnotherComputerIsRefused_data()
    {
        // The enum travels as an int, which Qt Test can store without a declared meta type, and is
        // cast back in the test.
        QTest::addColumn<int>("hold");
        QTest::addColumn<QString>("said");
        // Under a write lock the version can still be read, so the refusal comes later than in the
        // other case and has a different text.
        QTest::newRow("saving") << int(LockingPeer::Hold::Write) << QStringLiteral("其他电脑都关闭本程序");
        // The file cannot even be read to see its version.
        QTest::newRow("holding it alone")
            << int(LockingPeer::Hold::Exclusive) << QStringLiteral("另一台电脑正在使用数据库");
    }
    void aFileInUseByAnotherComputerIsRefused()
    {
        QFETCH(int, hold);
        QFETCH(QString, said);
        makeVersion1();
        Schema::AddStepForTesting(QStringLiteral("test-notes"),
                                  QStringLiteral("CREATE TABLE tblTestNote (ID INTEGER)"));
        LockingPeer other(m_path, LockingPeer::Hold(hold));
        // Without this check, a peer that never got its lock would let the upgrade through, and
        // the failure would point at the wrong place.
        QVERIFY2(other.holds(), qPrintable(other.error()));
        verifyRefusedAndUnchanged(DbError::Kind::Busy, said);
        // The peer still has its lock, so the refusal was real to the end and the attempt did not
        // break into the other side's work.
        QVERIFY(other.holds());
        other.release();
        // Once the other computer has let go, the upgrade goes through.
        QVERIFY(SchemaUpgrade::run(DatabaseLocation::fromText(m_path), m_when).upgraded());
    }
};

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
