// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/Settings.h"
#include "core/data/Database.h"
#include "core/data/NewDatabase.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "core/db/sqlite/SqliteEngine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Tests the program's database connection with real files, from the location text to the error the
// user reads. Each test gets two fresh folders from init, one of them standing in as the program
// folder, and cleanup closes the connection before they are deleted. CurrentDb is shared by the
// whole process, so a connection left open would reach into the next test. Failures are expected
// as DbError: the tests compare its kind, and DescribeDbError turns it into the Chinese text.
// Where a test needs a file the program would not make itself, it writes the bytes or uses an
// engine directly.
class TestCurrentDb : public QObject
{
    Q_OBJECT

    QTemporaryDir* m_program = nullptr; // stands in as the program folder
    // For files that must lie outside the program folder, such as a backup target.
    QTemporaryDir* m_elsewhere = nullptr;

    QString beside() const { return m_program->filePath(QStringLiteral("Data.mdb")); }
    QString elsewhere(const QString& name = QStringLiteral("school.mdb")) const { return m_elsewhere->filePath(name); }

    // QVERIFY returns only from this helper: if the file does not open, the test is marked failed
    // but the caller still goes on.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    // Runs before every test and every data row, so no row sees a file that an earlier one left.
    void init()
    {
        m_program = new QTemporaryDir;
        m_elsewhere = new QTemporaryDir;
        SetProgramFolderForTesting(m_program->path());
    }
    void cleanup()
    {
        // The connection may hold a file in m_program open, so it is closed before the folder is
        // removed.
        CloseDatabase();
        // The setting outlives the test object's folders, so it is replaced before the folder it
        // names is deleted.
        SetProgramFolderForTesting({});
        delete m_program;
        delete m_elsewhere;
    }

    void firstUseConnectsToTheLocationGiven()
    {
        Schema::createDatabase(beside());
        CloseDatabase();
        // A valid Data.mdb already lies in the program folder, yet a statement must fail until a
        // location is named: the file is not picked up by itself.
        try {
            CurrentDb().openRecordSet(QStringLiteral("tblUser"));
            QFAIL("a statement ran before any database was named");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbError::Kind::NotConnected);
        }
        UseDatabase(DatabaseLocation::fromText(beside()));
        QVERIFY(CurrentDb().IsConnected());
        QCOMPARE(CurrentDb().Location().filePath(), QDir::toNativeSeparators(beside()));
        CloseDatabase();
        // A later use makes a new connection to the same database.
        QCOMPARE(CurrentDb().openRecordSet(QStringLiteral("tblUser"))->RecordCount(), 0);
        QCOMPARE(CurrentDb().Location().filePath(), QDir::toNativeSeparators(beside()));
    }

    void locationText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path"); // relative to the current folder; empty: no location
        QTest::newRow("absolute") << "/srv/school/Data.mdb"
                                  << "/srv/school/Data.mdb";
        QTest::newRow("relative") << "school/Data.mdb"
                                  << "school/Data.mdb";
        QTest::newRow("spaces around") << "  Data.mdb "
                                       << "Data.mdb";
        QTest::newRow("chinese name") << "/srv/学校/数据.mdb"
                                      << "/srv/学校/数据.mdb";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("spaces only") << "   "
                                     << "";
    }
    void locationText()
    {
        QFETCH(QString, text);
        QFETCH(QString, path);
        const DatabaseLocation location = DatabaseLocation::fromText(text);
        QCOMPARE(location.isEmpty(), path.isEmpty());
        QCOMPARE(location.isFile(), !path.isEmpty());
        if (path.isEmpty())
            return;
        // absoluteFilePath leaves an absolute path as it is, so one line serves both sorts of row.
        // With /home/a as the current folder, school/Data.mdb becomes /home/a/school/Data.mdb.
        QCOMPARE(location.filePath(), QDir::toNativeSeparators(QDir::current().absoluteFilePath(path)));
        // The text of a location must read back as an equal location, or one that was stored as
        // text would come back as another.
        QCOMPARE(DatabaseLocation::fromText(location.text()), location);
        QVERIFY(location.displayText().contains(QFileInfo(path).fileName()));
    }

    void locationsThatAreNoDatabaseFileSayWhy_data()
    {
        QTest::addColumn<QString>("name");
        // Kinds travel through the table as int, a type QTest can already store and print, and are
        // cast back where they are needed.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("folder") << "folder" << int(DbError::Kind::IsFolder) << QStringLiteral("是一个文件夹");
        QTest::newRow("missing") << "gone.mdb" << int(DbError::Kind::CannotOpen) << QStringLiteral("不存在");
    }
    void locationsThatAreNoDatabaseFileSayWhy()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, said);
        // Made for both rows; gone.mdb is never made, which is what the second row needs.
        QVERIFY(QDir(m_elsewhere->path()).mkdir(QStringLiteral("folder")));
        try {
            UseDatabase(DatabaseLocation::fromText(elsewhere(name)));
            QFAIL("connected to no database file");
        } catch (const DbError& e) {
            QCOMPARE(int(e.kind()), kind);
            const QString text = DescribeDbError(e);
            // The message has to give both the reason and the full path, so that the user can see
            // which location is wrong.
            QVERIFY2(text.contains(said) && text.contains(elsewhere(name)), qPrintable(text));
            // A folder does exist, so its message must not say 不存在. For the missing file the
            // second half is true and the check passes.
            QVERIFY2(!text.contains(QStringLiteral("不存在")) || kind != int(DbError::Kind::IsFolder),
                     qPrintable(text));
        }
        QVERIFY(!CurrentDb().IsConnected());
    }

    // What the user reads: the meaning in Chinese, then the engine's own words.
    void errorDescriptions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("busy") << int(DbError::Kind::Busy) << 5 << "database is locked"
                              << QStringList { "另一台电脑正在使用数据库", "稍后再试", "详细信息：database is locked" };
        QTest::newRow("read-only") << int(DbError::Kind::ReadOnly) << 8 << "attempt to write a readonly database"
                                   << QStringList { "只允许读取", "无法保存", "详细信息：attempt to write" };
        QTest::newRow("full") << int(DbError::Kind::Full) << 13 << "database or disk is full"
                              << QStringList { "磁盘已满", "详细信息：database or disk is full" };
        QTest::newRow("constraint") << int(DbError::Kind::Constraint) << 2067 << "UNIQUE constraint failed: tblUser.x"
                                    << QStringList { "没有保存", "详细信息：UNIQUE constraint failed" };
        QTest::newRow("not a database") << int(DbError::Kind::NotADatabase) << 26 << "file is not a database"
                                        << QStringList { "不是本程序的数据库", "详细信息：file is not a database" };
        QTest::newRow("our own words") << int(DbError::Kind::RowGone) << 0 << "这条记录已经被其他用户删除, 无法保存"
                                       << QStringList { "这条记录已经被其他用户删除, 无法保存" };
        QTest::newRow("other") << int(DbError::Kind::Other) << 1 << "no such column: x"
                               << QStringList { "数据库出错", "详细信息：no such column: x" };
    }
    // Builds each DbError by hand, so the wording for a full disk or a busy file is tested without
    // bringing about either.
    void errorDescriptions()
    {
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QString, words);
        QFETCH(QStringList, expected);
        const QString text = DescribeDbError(DbError(DbError::Kind(kind), words, code));
        for (const QString& e : expected)
            QVERIFY2(text.contains(e), qPrintable(text));
        // The engine's words belong in the details only; a description that also used them as its
        // main sentence would count 2.
        QCOMPARE(text.count(words), 1);
        QVERIFY2(code != 0 || text == words, qPrintable(text)); // ours are complete on their own
    }

    void foreignFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("kind");
        QTest::newRow("text file") << QByteArray("名字,学号\n张三,1001\n") << int(DbError::Kind::NotADatabase);
        // SQLite opens a file of no bytes as an empty database, so the refusal comes from the
        // missing tables and not from the format.
        QTest::newRow("empty file") << QByteArray() << int(DbError::Kind::NotOurSchema);
        // The length is given because the text holds a zero byte, where a plain conversion would
        // stop. It is 16 bytes of header with its zero, then 7 of garbage: 23.
        QTest::newRow("garbage with header") << QByteArray("SQLite format 3\0"
                                                           "garbage",
                                                           23)
                                             << int(DbError::Kind::NotADatabase);
    }
    void foreignFilesAreRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, kind);
        writeFile(beside(), content);
        Database db(DatabaseLocation::fromText(beside()));
        try {
            db.Connect();
            QFAIL("a foreign file was taken as connected");
        } catch (const DbError& e) {
            QCOMPARE(int(e.kind()), kind);
            // Both kinds lead to the same sentence for the user, although the program tells them
            // apart.
            QVERIFY2(DescribeDbError(e).contains(QStringLiteral("不是本程序的数据库")), qPrintable(DescribeDbError(e)));
        }
        QVERIFY(!db.IsConnected());
        // Connecting must not turn a foreign file into a database; for the empty file, any page
        // written would show as a size above 0.
        QCOMPARE(QFile(beside()).size(), qint64(content.size())); // left as it was
    }

    void databaseWithoutOurTablesIsRefused()
    {
        // The engine is used directly because Schema::createDatabase would add the tables that
        // have to be absent here.
        auto engine = createSqliteEngine();
        engine->createNew(beside());
        // One table with a right name is not enough: tblUser is there, but tblExam is not, and the
        // error has to name it.
        engine->executeScript(QStringLiteral("CREATE TABLE tblUser (UserName TEXT); CREATE TABLE other (x)"));
        engine->close();
        // CurrentDb is made all the same; the failure comes with the first statement.
        QVERIFY_THROWS_EXCEPTION(DbError, UseDatabaseFile(beside()));
        QVERIFY(!CurrentDb().IsConnected());
        try {
            // The failed connection is not remembered as usable. This later statement must give
            // the real reason, NotOurSchema, and not merely that nothing is connected.
            CurrentDb().openRecordSet(QStringLiteral("tblUser"));
            QFAIL("statement ran on a foreign database");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbError::Kind::NotOurSchema);
            QVERIFY(e.message().contains(QLatin1String("tblExam")));
        }
    }

    void failingStatementCarriesTheEngineWords()
    {
        Schema::createDatabase(beside());
        UseDatabaseFile(beside());
        try {
            CurrentDb().openRecordSet(QStringLiteral("SELECT nonsense FROM tblUser"));
            QFAIL("bad statement succeeded");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QLatin1String("no such column")), qPrintable(e.message()));
            // The error carries the SQL as it was passed in, so a report can show which statement
            // failed.
            QCOMPARE(e.statement(), QStringLiteral("SELECT nonsense FROM tblUser"));
        }
        QVERIFY(CurrentDb().IsConnected()); // still usable
        QCOMPARE(CurrentDb().openRecordSet(QStringLiteral("tblUser"))->RecordCount(), 0);
    }

    void transactionKeepsAllOrNothing()
    {
        Schema::createDatabase(beside());
        UseDatabaseFile(beside());
        try {
            CurrentDb().transaction([] {
                // This insert is valid and would stay if the transaction did not roll back; the
                // next one fails because its table does not exist. The count of 0 below proves
                // that the first was undone.
                CurrentDb().execute(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('一班')"));
                CurrentDb().execute(QStringLiteral("INSERT INTO tblNoSuchTable VALUES (1)"));
            });
            QFAIL("failed transaction reported as success");
        } catch (const DbError&) {
        }
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblClass")).toInt(), 0);
    }

    void backupIsACheckedCopyThatReplacesTheTarget()
    {
        Schema::createDatabase(beside());
        UseDatabaseFile(beside());
        CurrentDb().execute(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('一班')"));
        const QString target = beside() + QStringLiteral("20080305140709数据库备份.mdb");
        // The target exists already and is no database, so the test fails if a backup refuses to
        // overwrite or tries to write into the old content.
        writeFile(target, "an older backup of the same second");
        BackupDatabase(DatabaseLocation::fromText(beside()), target);
        // A separate engine reads the copy itself, while CurrentDb stays connected to the
        // original.
        auto copy = createSqliteEngine();
        copy->open(target);
        QCOMPARE(copy->integrityCheck(), QString());
        QCOMPARE(copy->query(QStringLiteral("SELECT 班级名称 FROM tblClass"), {})->textAt(0, 0),
                 QStringLiteral("一班"));
        // Data.mdb and the backup make 2; a temporary or journal file left behind would make it 3.
        QCOMPARE(QDir(m_program->path()).entryList(QDir::Files).size(), 2); // no temporary left
    }

    // A backup holds the school's personal data: it may be read by those who may read the
    // database file, not by whatever the umask allows.
    void backupTakesTheAccessOfTheDatabaseFile_data()
    {
        // The modes are octal permission bits, and the test expects the copy to have exactly the
        // same ones.
        QTest::addColumn<int>("mode");
        QTest::newRow("the owner alone") << 0600;
        QTest::newRow("the office's group") << 0660;
        QTest::newRow("the group may read") << 0640;
    }
    void backupTakesTheAccessOfTheDatabaseFile()
    {
        QFETCH(int, mode);
        Schema::createDatabase(beside());
        QVERIFY(::chmod(QFile::encodeName(beside()).constData(), mode_t(mode)) == 0);
        // With a mask of 0 the system takes no bits away, so the narrow mode can only come from
        // the backup code. The mask belongs to the whole process and is put back straight after
        // the call.
        const mode_t before = ::umask(0);
        const QString target = elsewhere(QStringLiteral("copy.mdb"));
        BackupDatabase(DatabaseLocation::fromText(beside()), target);
        ::umask(before);
        struct stat copy
        {
        }, original {};
        QVERIFY(::stat(QFile::encodeName(target).constData(), &copy) == 0);
        QVERIFY(::stat(QFile::encodeName(beside()).constData(), &original) == 0);
        // st_mode also holds the file type; the mask keeps the permission bits, so 0100640 becomes
        // 0640.
        QCOMPARE(int(copy.st_mode & 0777), mode);
        // The group must match as well, since 0660 given to another group would open the copy to
        // other people.
        QCOMPARE(copy.st_gid, original.st_gid);
    }

    void backupIntoAnUnwritableFolderFails()
    {
        Schema::createDatabase(beside());
        // The folder is missing, not write-protected, so the failure also occurs for a user such
        // as root, whom permissions do not stop.
        const QString target = m_elsewhere->filePath(QStringLiteral("no/such/folder/copy.mdb"));
        QVERIFY_THROWS_EXCEPTION(DbError, BackupDatabase(DatabaseLocation::fromText(beside()), target));
        // A failed backup must not leave a file that could be taken for a good one.
        QVERIFY(!QFile::exists(target));
    }
};

QTEST_GUILESS_MAIN(TestCurrentDb)
#include "tst_database.moc"
