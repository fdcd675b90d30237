// SPDX-License-Identifier: GPL-3.0-or-later
// The database the program starts with: where it is found (command line, settings file, beside
// the program, else the first-start window) and how it is made ready before the login (upgrade,
// refusals).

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
#include "tests/support/RequiredChild.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/Watchdog.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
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

    // Acts on the first-start window once it shows, modal, as a user would.
    static void whenTheWindowShows(const std::function<void(QDialog*)>& act)
    {
        auto* poll = new QTimer;
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
            auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!window || window->objectName() != QLatin1String("frmFirstStart") || !window->isVisible())
                return;
            poll->deleteLater();
            act(window);
        });
        poll->start();
    }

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

    // The location the command line named is remembered once the user has logged in to it, so
    // that the next start opens it without the option; what cannot be opened or read back whole
    // is not.
    void theCommandLinesLocationIsRememberedAfterTheLogin_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("remembered");
        QTest::newRow("a service") << QStringList { "--database", "service=school" } << true;
        QTest::newRow("settings, -d") << QStringList { "-d", "host=db.school.example dbname=school" } << true;
        QTest::newRow("--database=") << QStringList { "--database=service=school2" } << true;
        QTest::newRow("none") << QStringList { "-platform", "offscreen" } << false;
        QTest::newRow("a password") << QStringList { "-d", "service=school password=secret" } << false;
        QTest::newRow("a word libpq does not know") << QStringList { "-d", "hots=db.school" } << false;
        QTest::newRow("longer than the file gives back")
            << QStringList { "-d", "host=db.school.example dbname=school user=" + QString(60, u'x') } << false;
    }
    void theCommandLinesLocationIsRememberedAfterTheLogin()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, remembered);
        WriteSetting(QStringLiteral("DataBaseFilePath"), elsewhere());
        DatabaseChoice::rememberGiven(arguments);
        QCOMPARE(ReadSetting(QStringLiteral("DataBaseFilePath")),
                 remembered ? DatabaseChoice::fromArguments(arguments).text() : elsewhere());
        if (remembered)
            QCOMPARE(DatabaseChoice::find({}).text(), DatabaseChoice::fromArguments(arguments).text());
    }

    // With nothing found the first-start window asks; what it gives is remembered for the next
    // start, which then asks nothing.
    void theFirstStartWindowsChoiceIsRemembered()
    {
        Schema::createDatabase(elsewhere());
        WriteSetting(QStringLiteral("DataBaseFilePath"), elsewhere(QStringLiteral("gone.mdb")));
        ScriptedMessages boxes;
        int shown = 0;
        whenTheWindowShows([&](QDialog* window) {
            ++shown;
            auto* typed = RequiredChild<QLineEdit>(window, QStringLiteral("txtTyped"));
            typed->setFocus();
            typed->selectAll();
            QTest::keyClicks(typed, elsewhere());
            QTest::mouseClick(RequiredChild<QPushButton>(window, QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        const Watchdog watchdog("the first-start window", std::chrono::seconds(60));
        QCOMPARE(chosen({}), elsewhere());
        QCOMPARE(shown, 1);
        QVERIFY(boxes.boxes().isEmpty());
        QVERIFY(boxes.inputBoxes().isEmpty());
        QCOMPARE(ReadSetting(QStringLiteral("DataBaseFilePath")), elsewhere());
        QCOMPARE(chosen({}), elsewhere());
        QCOMPARE(shown, 1);
    }

    void leavingTheFirstStartWindowEndsTheProgram_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("退出") << false;
        QTest::newRow("Escape") << true;
    }
    void leavingTheFirstStartWindowEndsTheProgram()
    {
        QFETCH(bool, escape);
        ScriptedMessages boxes;
        whenTheWindowShows([&](QDialog* window) {
            if (escape)
                QTest::keyClick(window, Qt::Key_Escape);
            else
                QTest::mouseClick(RequiredChild<QPushButton>(window, QStringLiteral("cmdQuit")), Qt::LeftButton);
        });
        const Watchdog watchdog("the first-start window", std::chrono::seconds(60));
        try {
            ChooseDatabaseLocation({});
            QFAIL("returned without a database");
        } catch (const ProgramEnded& e) {
            QCOMPARE(e.code, 0);
        }
        QVERIFY(boxes.ended());
        QVERIFY(boxes.boxes().isEmpty()); // no message
        QCOMPARE(ReadSetting(QStringLiteral("DataBaseFilePath")), QString());
        QVERIFY(QDir(m_program->path()).entryList({ QStringLiteral("*.mdb") }).isEmpty());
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
