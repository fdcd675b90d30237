// The database the program starts with: where it is found (command line, settings file, beside
// the program, else asked for) and how it is made ready before the login (upgrade, refusals).

#include "core/app/Banner.h"
#include "core/app/DatabaseChoice.h"
#include "core/app/Settings.h"
#include "core/data/Database.h"
#include "core/data/NewDatabase.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "core/db/sqlite/SqliteEngine.h"
#include "gui/controls/Messages.h"
#include "gui/session/DatabaseStartup.h"
#include "tests/support/ScriptedMessages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestDatabaseStart : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_program; // stands in as the program folder
    std::unique_ptr<QTemporaryDir> m_elsewhere;

    QString beside() const { return QDir::toNativeSeparators(m_program->filePath(QStringLiteral("Data.mdb"))); }
    QString elsewhere(const QString& name = QStringLiteral("school.mdb")) const
    {
        return QDir::toNativeSeparators(m_elsewhere->filePath(name));
    }
    static QString chosen(const QStringList& arguments) { return ChooseDatabaseLocation(arguments).filePath(); }

private slots:
    void init()
    {
        m_program = std::make_unique<QTemporaryDir>();
        m_elsewhere = std::make_unique<QTemporaryDir>();
        SetProgramFolderForTesting(m_program->path());
    }
    void cleanup()
    {
        CloseDatabase();
        Schema::ClearStepsForTesting();
        SetProgramFolderForTesting({});
        m_program.reset();
        m_elsewhere.reset();
    }

    // The command line first, then the remembered file, then the one beside the program.
    void whereTheDatabaseIsFound()
    {
        Schema::createDatabase(beside());
        Schema::createDatabase(elsewhere());
        ScriptedMessages boxes;
        QCOMPARE(chosen({}), beside());
        WriteSetting(QStringLiteral("DataBaseFilePath"), elsewhere());
        QCOMPARE(chosen({}), elsewhere());
        const QString given = elsewhere(QStringLiteral("given.mdb"));
        QCOMPARE(chosen({ QStringLiteral("--database"), given }), given); // need not exist yet
        QCOMPARE(chosen({ QStringLiteral("-d"), given }), given);
        QCOMPARE(chosen({ QStringLiteral("--database=") + given }), given);
        QCOMPARE(chosen({ QStringLiteral("-platform"), QStringLiteral("offscreen") }), elsewhere());
        // A remembered file that is gone counts as nothing remembered.
        WriteSetting(QStringLiteral("DataBaseFilePath"), elsewhere(QStringLiteral("gone.mdb")));
        QCOMPARE(chosen({}), beside());
        QVERIFY(boxes.inputBoxes().isEmpty());
        QCOMPARE(ReadSetting(QStringLiteral("DataBaseFilePath")), elsewhere(QStringLiteral("gone.mdb")));
    }

    void asksUntilAnExistingFileIsNamed()
    {
        Schema::createDatabase(elsewhere());
        QVERIFY(QDir(m_elsewhere->path()).mkdir(QStringLiteral("folder.mdb")));
        WriteSetting(QStringLiteral("DataBaseFilePath"), elsewhere(QStringLiteral("gone.mdb")));
        ScriptedMessages boxes;
        const QString wrong = elsewhere(QStringLiteral("typo.mdb"));
        boxes.input(wrong);
        boxes.input(elsewhere(QStringLiteral("folder.mdb")));
        boxes.input(QStringLiteral("  ") + elsewhere() + QStringLiteral(" "));
        QCOMPARE(chosen({}), elsewhere());
        QCOMPARE(boxes.inputBoxes().size(), 3);
        QCOMPARE(boxes.inputBoxes()[0].prompt, QStringLiteral("程序同一目录下没有对应数据库,请输入数据位置!"));
        QCOMPARE(boxes.inputBoxes()[0].title, AppBanner());
        QCOMPARE(boxes.inputBoxes()[0].text, DatabaseChoice::examplePath());
        QVERIFY(DatabaseChoice::examplePath().startsWith(QLatin1String("\\\\")));
        QVERIFY(DatabaseChoice::examplePath().endsWith(QLatin1String("Data.mdb")));
        QCOMPARE(boxes.inputBoxes()[1].text, wrong);
        QVERIFY(boxes.boxes().isEmpty());
        // Remembered for the next start, which then asks nothing.
        QCOMPARE(ReadSetting(QStringLiteral("DataBaseFilePath")), elsewhere());
        ScriptedMessages next;
        QCOMPARE(chosen({}), elsewhere());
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
        if (!answer.isNull())
            boxes.input(answer);
        try {
            ChooseDatabaseLocation({});
            QFAIL("returned without a database");
        } catch (const ProgramEnded&) {
        }
        QVERIFY(boxes.ended());
        QVERIFY(boxes.boxes().isEmpty()); // no message
        QCOMPARE(ReadSetting(QStringLiteral("DataBaseFilePath")), QString());
    }

    void anOlderFileIsUpgradedAndTheUserTold()
    {
        Schema::createDatabase(beside());
        const int made = Schema::CurrentVersion();
        Schema::AddStepForTesting(QStringLiteral("test-notes"),
                                  QStringLiteral("CREATE TABLE tblTestNote (ID INTEGER)"));
        ScriptedMessages boxes;
        QVERIFY(OpenDatabaseAtStart(DatabaseLocation::fromText(beside())));
        QCOMPARE(boxes.boxes().size(), 1);
        const QString said = boxes.lastPrompt();
        QVERIFY2(said.contains(QStringLiteral("从版本 %1 升级到版本 %2").arg(made).arg(made + 1)), qPrintable(said));
        const QStringList copies
            = QDir(m_program->path()).entryList({ QStringLiteral("Data.mdb.v%1-*.bak").arg(made) });
        QCOMPARE(copies.size(), 1);
        QVERIFY2(said.contains(copies.first()), qPrintable(said));
        QVERIFY(CurrentDb().IsConnected());
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT count(*) FROM tblTestNote")).toInt(), 0);

        // The next start finds it up to date and says nothing.
        CloseDatabase();
        boxes.clear();
        QVERIFY(OpenDatabaseAtStart(DatabaseLocation::fromText(beside())));
        QVERIFY(boxes.boxes().isEmpty());
    }

    void aDatabaseThatCannotBeUsedIsExplained_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("said");
        QTest::newRow("folder") << "folder" << QStringLiteral("是一个文件夹");
        QTest::newRow("missing") << "missing" << QStringLiteral("数据库文件不存在");
        QTest::newRow("newer") << "newer" << QStringLiteral("较新版本的程序");
        QTest::newRow("not ours") << "not ours" << QStringLiteral("不是本程序的数据库");
    }
    void aDatabaseThatCannotBeUsedIsExplained()
    {
        QFETCH(QString, what);
        QFETCH(QString, said);
        QString path = elsewhere();
        if (what == QLatin1String("folder")) {
            QVERIFY(QDir(m_elsewhere->path()).mkdir(QStringLiteral("school.mdb")));
        } else if (what == QLatin1String("newer")) {
            Schema::createDatabase(path);
            auto engine = createSqliteEngine();
            engine->open(path);
            engine->setSchemaVersion(Schema::CurrentVersion() + 1);
        } else if (what == QLatin1String("not ours")) {
            auto engine = createSqliteEngine();
            engine->createNew(path);
            engine->executeScript(QStringLiteral("CREATE TABLE notes (x)"));
        }
        ScriptedMessages boxes;
        QVERIFY(!OpenDatabaseAtStart(DatabaseLocation::fromText(path)));
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().first().title, AppBanner());
        QVERIFY2(boxes.lastPrompt().startsWith(QStringLiteral("打开数据库“%1”失败：\n").arg(path)),
                 qPrintable(boxes.lastPrompt()));
        QVERIFY2(boxes.lastPrompt().contains(said), qPrintable(boxes.lastPrompt()));
        QVERIFY(!CurrentDb().IsConnected());
    }
};

QTEST_MAIN(TestDatabaseStart)
#include "tst_databasestart.moc"
