/*
 * Tests how the program finds, opens, checks and backs up its database file. Each test gets two
 * fresh temporary folders, one posing as the program folder, and places database files or junk in
 * them before the code under test looks there. Questions to the user are answered by
 * ScriptedMessages, which also records what was asked. CurrentDb() is shared by the whole process,
 * so cleanup has to close it before the next test points the program at another folder.
 */
#include "Banner.h"
#include "DbError.h"
#include "Engine.h"
#include "Schema.h"
#include "ScriptedMessages.h"
#include "Settings.h"
#include "clsCurrentDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestCurrentDb : public QObject
{
    Q_OBJECT

    QTemporaryDir* m_program = nullptr; // stands in as the program folder
    // Files here are found only through the remembered setting or a typed path.
    QTemporaryDir* m_elsewhere = nullptr;

    QString beside() const { return m_program->filePath(QStringLiteral("Data.mdb")); }
    QString elsewhere(const QString& name = QStringLiteral("school.mdb")) const { return m_elsewhere->filePath(name); }

    // A failed QVERIFY returns from this helper only; the test is marked as failed but its
    // remaining lines still run.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The QFile destructor flushes and closes the file on return, so the caller finds all the
        // bytes on disk.
        f.write(bytes);
    }

private slots:
    void init()
    {
        m_program = new QTemporaryDir;
        m_elsewhere = new QTemporaryDir;
        SetProgramFolderForTesting(m_program->path());
    }
    void cleanup()
    {
        // The connection is closed before the folders go, since some systems refuse to delete a
        // file that is still open.
        CloseDatabase();
        SetProgramFolderForTesting({});
        // Deleting a QTemporaryDir also removes the folder and everything in it.
        delete m_program;
        delete m_elsewhere;
    }

    void databaseBesideTheProgramWins()
    {
        Schema::createDatabase(beside());
        Schema::createDatabase(elsewhere());
        // Both candidates exist and the remembered one is valid, so the result can only come from
        // precedence.
        WriteSetting(QStringLiteral("DataBaseFilePath"), elsewhere());
        ScriptedMessages boxes;
        QCOMPARE(GetDatabasePath(), QDir::toNativeSeparators(beside()));
        QVERIFY(boxes.inputBoxes().isEmpty());
    }

    void rememberedPathIsUsedWithoutAsking()
    {
        Schema::createDatabase(elsewhere());
        WriteSetting(QStringLiteral("DataBaseFilePath"), elsewhere());
        ScriptedMessages boxes;
        // The remembered path comes back exactly as stored, while the one beside the program is
        // expected with native separators.
        QCOMPARE(GetDatabasePath(), elsewhere());
        QVERIFY(boxes.inputBoxes().isEmpty());
    }

    void asksUntilAnExistingFileIsNamed()
    {
        Schema::createDatabase(elsewhere());
        WriteSetting(QStringLiteral("DataBaseFilePath"), elsewhere(QStringLiteral("gone.mdb"))); // no longer there
        ScriptedMessages boxes;
        const QString wrong = elsewhere(QStringLiteral("typo.mdb"));
        // Answers are queued beforehand and used in order: first a file that does not exist, then
        // the right one.
        boxes.input(wrong);
        // The blanks around the path must be trimmed, because the result is compared with the bare
        // path.
        boxes.input(QStringLiteral("  ") + elsewhere() + QStringLiteral(" "));
        QCOMPARE(GetDatabasePath(), elsewhere());
        QCOMPARE(boxes.inputBoxes().size(), 2);
        QCOMPARE(boxes.inputBoxes()[0].prompt, QStringLiteral("程序同一目录下没有对应数据库,请输入数据位置!"));
        QCOMPARE(boxes.inputBoxes()[0].title, AppBanner());
        QCOMPARE(boxes.inputBoxes()[0].text, ExampleDatabasePath());
        // The escaped literal is two backslashes, the start of a network share path.
        QVERIFY(ExampleDatabasePath().startsWith(QLatin1String("\\\\")));
        QVERIFY(ExampleDatabasePath().endsWith(QLatin1String("Data.mdb")));
        // The second box offers the rejected answer again, so a typing error can be corrected in
        // place.
        QCOMPARE(boxes.inputBoxes()[1].text, wrong);
        // Remembered for the next start, which then asks nothing.
        QCOMPARE(ReadSetting(QStringLiteral("DataBaseFilePath")), elsewhere());
        ScriptedMessages next;
        QCOMPARE(GetDatabasePath(), elsewhere());
        QVERIFY(next.inputBoxes().isEmpty());
    }

    void emptyAnswerEndsTheProgram_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("spaces only") << "   ";
        QTest::newRow("cancel") << QString();
    }
    void emptyAnswerEndsTheProgram()
    {
        QFETCH(QString, answer);
        ScriptedMessages boxes;
        // A null answer queues nothing, and an input box without a scripted answer counts as
        // cancelled. The three spaces are queued and become empty once trimmed.
        if (!answer.isNull())
            boxes.input(answer);
        try {
            GetDatabasePath();
            QFAIL("GetDatabasePath returned without a database");
        } catch (const ProgramEnded&) {
        }
        QVERIFY(boxes.ended());
        QVERIFY(boxes.boxes().isEmpty()); // no message
        // Giving up must not store an empty path for the next start.
        QCOMPARE(ReadSetting(QStringLiteral("DataBaseFilePath")), QString());
    }

    void firstUseConnects()
    {
        Schema::createDatabase(beside());
        // Nothing called Connect before this; CurrentDb() itself finds the file and opens it.
        QVERIFY(CurrentDb().IsConnected());
        QCOMPARE(CurrentDb().DatabasePath(), QDir::toNativeSeparators(beside()));
        CloseDatabase();
        // A later use makes a new connection.
        QCOMPARE(CurrentDb().OpenRecordset(QStringLiteral("tblUser"))->RecordCount(), 0);
    }

    void foreignFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("kind");
        QTest::newRow("text file") << QByteArray("名字,学号\n张三,1001\n") << int(DbError::Kind::NotADatabase);
        // SQLite accepts a file of zero bytes as an empty database, so this one is refused for its
        // missing tables and not for its format.
        QTest::newRow("empty file") << QByteArray() << int(DbError::Kind::NotOurSchema);
        // The length is given because the zero byte would otherwise end the text: 16 bytes of
        // header plus 7 of "garbage" make 23.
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
        ScriptedMessages boxes;
        // A separate object with an explicit Connect lets the error reach the test directly,
        // whereas CurrentDb() holds it back until the first statement.
        clsCurrentDb db;
        try {
            db.Connect();
            QFAIL("a foreign file was taken as connected");
        } catch (const DbError& e) {
            QCOMPARE(int(e.kind()), kind);
            QVERIFY2(e.message().contains(QStringLiteral("不是本程序的数据库")), qPrintable(e.message()));
        }
        QVERIFY(!db.IsConnected());
        // An empty file must stay at 0 bytes, which shows that no tables were created in it while
        // it was being checked.
        QCOMPARE(QFile(beside()).size(), qint64(content.size())); // left as it was
    }

    void databaseWithoutOurTablesIsRefused()
    {
        // The bare engine makes a valid SQLite file without the tables that Schema would add.
        auto engine = createSqliteEngine();
        engine->createNew(beside());
        // One expected table is present, so finding tblUser alone must not be enough; the message
        // has to name the absent tblExam.
        engine->executeScript(QStringLiteral("CREATE TABLE tblUser (UserName TEXT); CREATE TABLE other (x)"));
        engine->close();
        // CurrentDb is made all the same; the failure comes with the first statement.
        QVERIFY(!CurrentDb().IsConnected());
        try {
            CurrentDb().OpenRecordset(QStringLiteral("tblUser"));
            QFAIL("statement ran on a foreign database");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbError::Kind::NotOurSchema);
            QVERIFY(e.message().contains(QLatin1String("tblExam")));
        }
    }

    void failingStatementCarriesTheEngineWords()
    {
        Schema::createDatabase(beside());
        try {
            CurrentDb().OpenRecordset(QStringLiteral("SELECT nonsense FROM tblUser"));
            QFAIL("bad statement succeeded");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QLatin1String("no such column")), qPrintable(e.message()));
            QCOMPARE(e.statement(), QStringLiteral("SELECT nonsense FROM tblUser"));
        }
        QVERIFY(CurrentDb().IsConnected()); // still usable
        QCOMPARE(CurrentDb().OpenRecordset(QStringLiteral("tblUser"))->RecordCount(), 0);
    }

    void transactionKeepsAllOrNothing()
    {
        Schema::createDatabase(beside());
        try {
            CurrentDb().Transaction([] {
                // This insert succeeds by itself, so a count of 0 afterwards proves that the
                // failure of the next one undid it.
                CurrentDb().ExeSql(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('一班')"));
                CurrentDb().ExeSql(QStringLiteral("INSERT INTO tblNoSuchTable VALUES (1)"));
            });
            QFAIL("failed transaction reported as success");
        } catch (const DbError&) {
        }
        QCOMPARE(CurrentDb().Scalar(QStringLiteral("SELECT COUNT(*) FROM tblClass")).toInt(), 0);
    }

    void backupIsACheckedCopyThatReplacesTheTarget()
    {
        Schema::createDatabase(beside());
        CurrentDb().ExeSql(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('一班')"));
        // The suffix follows the full name, giving "Data.mdb2008…" in the same folder as the
        // database.
        const QString target = beside() + QStringLiteral("20080305140709数据库备份.mdb");
        // The old target is not a database at all, so opening it later succeeds only if it was
        // really replaced.
        writeFile(target, "an older backup of the same second");
        BackupDatabaseFile(beside(), target);
        auto copy = createSqliteEngine();
        copy->open(target);
        // An empty string means that the integrity check found nothing wrong.
        QCOMPARE(copy->integrityCheck(), QString());
        QCOMPARE(copy->query(QStringLiteral("SELECT 班级名称 FROM tblClass"), {})->textAt(0, 0),
                 QStringLiteral("一班"));
        // The two files are the database and its backup; a leftover temporary would make three.
        QCOMPARE(QDir(m_program->path()).entryList(QDir::Files).size(), 2); // no temporary left
    }

    void backupIntoAnUnwritableFolderFails()
    {
        Schema::createDatabase(beside());
        const QString target = m_elsewhere->filePath(QStringLiteral("no/such/folder/copy.mdb"));
        QVERIFY_THROWS_EXCEPTION(DbError, BackupDatabaseFile(beside(), target));
        // The failed backup must not leave a partial file under the target name.
        QVERIFY(!QFile::exists(target));
    }
};

QTEST_GUILESS_MAIN(TestCurrentDb)
#include "tst_currentdb.moc"
