// SPDX-License-Identifier: GPL-3.0-or-later
// veltrane-admin's verbs on a database of the engine of the run: a file, or a database on the
// throwaway server. What only a file has (a file that exists, a damaged file, the terminal) is
// tested in tst_admintool.

#include "core/backup/SchoolCopy.h"
#include "core/base/AppPaths.h"
#include "core/base/Version.h"
#include "core/data/Database.h"
#include "core/data/EngineFactory.h"
#include "core/data/NewDatabase.h"
#include "core/data/ProgramVersionRecord.h"
#include "core/data/SchemaCheck.h"
#include "core/data/SchemaUpgrade.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "core/services/LoginCheck.h"
#include "tests/support/TestEngines.h"
#include "tests/support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

class TestToolVerbs : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScratchDatabase> m_db;

    QString file(const QString& name) const { return m_dir->filePath(name); }
    QString where() const { return m_db->location(); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<ScratchDatabase>();
        SetProgramFolderForTesting(m_dir->path());
    }
    void cleanup()
    {
        CloseDatabase();
        SetProgramFolderForTesting({});
        m_db.reset();
        m_dir.reset();
    }

    void initMakesADatabaseToLogInToAndRefusesASecond()
    {
        QFile pw(file(QStringLiteral("pw.txt")));
        QVERIFY(pw.open(QIODevice::WriteOnly));
        pw.write("Geheim-2024\n");
        pw.close();
        const ToolRun made
            = RunTool({ QStringLiteral("init"), where(), QStringLiteral("--password-file"), pw.fileName() });
        QVERIFY2(made.code == 0, qPrintable(made.err));
        const ToolRun checked = RunTool({ QStringLiteral("check"), where() });
        QVERIFY2(checked.code == 0, qPrintable(checked.out + checked.err));
        // The database names the program that made it.
        QVERIFY2(checked.out.contains(QStringLiteral("最后建立或升级它的程序: %1（").arg(ProgramVersion()))
                     && checked.out.contains(QStringLiteral(" 建立）")),
                 qPrintable(checked.out));
        UseDatabase(DatabaseLocation::fromText(where()));
        QVERIFY(LoginCheck::Verify(CurrentDb(), QStringLiteral("ADMIN"), QStringLiteral("Geheim-2024")).succeeded);
        CloseDatabase();
        // On a server the super administrator also has a login of their own, with that password.
        if (TestEngines::current() == TestEngines::Kind::Postgres) {
            QString people = where();
            people.remove(QStringLiteral("&user=postgres"));
            DatabaseLocation personal;
            QVERIFY(LoginCheck::LogInAsPerson(DatabaseLocation::fromText(people), QStringLiteral("admin"),
                                              QStringLiteral("Geheim-2024"), &personal)
                        .succeeded);
            QVERIFY(personal.namesUser());

            // A right more, given by hand, is named by check, and upgrade takes it away again.
            openEngine(DatabaseLocation::fromText(where()))
                ->executeScript(QStringLiteral("GRANT UPDATE ON \"tblMarkLog\" TO PUBLIC"));
            const ToolRun more = RunTool({ QStringLiteral("check"), where() });
            QCOMPARE(more.code, 1);
            QVERIFY2(more.out.contains(QStringLiteral("角色 PUBLIC 对表 tblMarkLog：多出权限 UPDATE")),
                     qPrintable(more.out));
            const ToolRun upgraded = RunTool({ QStringLiteral("upgrade"), where() });
            QVERIFY2(upgraded.code == 0 && upgraded.out.contains(QStringLiteral("权限已恢复")),
                     qPrintable(upgraded.out + upgraded.err));
            const ToolRun sound = RunTool({ QStringLiteral("check"), where() });
            QVERIFY2(sound.code == 0, qPrintable(sound.out));
        }

        const ToolRun again
            = RunTool({ QStringLiteral("init"), where(), QStringLiteral("--password-file"), pw.fileName() });
        QCOMPARE(again.code, 1);
        QVERIFY(!again.err.isEmpty());
        QCOMPARE(openEngine(DatabaseLocation::fromText(where()))
                     ->query(QStringLiteral("SELECT COUNT(*) FROM tblUser"), {})
                     ->intAt(0, 0),
                 1);
    }

    // The same school gives the same analyses on either engine: the demo school on the engine
    // of the run against the same demo school in a file.
    void aDemoSchoolAnalysesAsInAFile()
    {
        const QString inFile = file(QStringLiteral("demo.mdb"));
        for (const QString& location : { where(), inFile }) {
            const ToolRun r
                = RunTool({ QStringLiteral("demo"), location, QStringLiteral("--seed"), QStringLiteral("11") });
            QVERIFY2(r.code == 0, qPrintable(r.err));
        }
        QCOMPARE(RunTool({ QStringLiteral("check"), where() }).code, 0);
        const QList<QStringList> analyses {
            { "class-total", "--grade", "初二", "--class", "三班", "--exam", "2024学年上学期期中考试", "--compare",
              "2024学年上学期期末考试", "--rows" },
            { "class-subject", "--grade", "初一", "--class", "一班", "--exam", "2024学年上学期期末考试", "--subject",
              "数学", "--rows" },
        };
        for (const QStringList& a : analyses) {
            const ToolRun here = RunTool(QStringList { QStringLiteral("analyse"), a.front(), where() } + a.mid(1));
            const ToolRun there = RunTool(QStringList { QStringLiteral("analyse"), a.front(), inFile } + a.mid(1));
            QVERIFY2(here.code == 0, qPrintable(here.err));
            QCOMPARE(here.out, there.out);
            QVERIFY(here.out.count(QLatin1Char('\n')) > 5);
        }
        // Every table alike, but the users (each demo gets a password of its own), the salt of the
        // parents' codes (each school's own), the counters
        // of the data stamp, which the server moves once per statement and the file per row, and
        // the record of the program that made each (at a time of its own).
        const auto dataOf = [](const QString& location) {
            QList<SchoolCopy::TableFigures> out;
            for (const auto& t : SchoolCopy::Figures(*openEngine(DatabaseLocation::fromText(location)))) {
                if (t.table != QLatin1String("tblUser") && t.table != QLatin1String("tblParentSetting")
                    && !t.table.endsWith(QLatin1String("Stamp")) && t.table != QLatin1String("tblProgramVersion"))
                    out << t;
            }
            return out;
        };
        QCOMPARE(dataOf(where()), dataOf(inFile));
    }

    // On a server a backup goes back into a new, empty database, whole, with the intended
    // rights; a database that holds anything, or a file that is no backup, is refused and nothing
    // is written.
    void aServersBackupIsRestoredIntoAnEmptyDatabase()
    {
        if (TestEngines::current() != TestEngines::Kind::Postgres) {
            qInfo("a server's backup: the server engine only");
            return;
        }
        QVERIFY(RunTool({ QStringLiteral("demo"), where(), QStringLiteral("--scale"), QStringLiteral("small") }).code
                == 0);
        const QString dump = file(QStringLiteral("school.dump"));
        QCOMPARE(RunTool({ QStringLiteral("backup"), where(), dump }).code, 0);
        ScratchDatabase empty;
        // Every table's rows, in the order of their names (a restore makes them in its own).
        const auto tablesOf = [](const QString& location) {
            auto figures = SchoolCopy::Figures(*openEngine(DatabaseLocation::fromText(location)));
            std::sort(figures.begin(), figures.end(), [](const auto& a, const auto& b) { return a.table < b.table; });
            return figures;
        };
        const QString notADump = file(QStringLiteral("notes.txt"));
        QFile notes(notADump);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("学号,语文\n");
        notes.close();
        const ToolRun refused = RunTool({ QStringLiteral("restore"), notADump, empty.location() });
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("不是数据库服务器的备份文件")), qPrintable(refused.err));

        const ToolRun restored = RunTool({ QStringLiteral("restore"), dump, empty.location() });
        QVERIFY2(restored.code == 0, qPrintable(restored.out + restored.err));
        QCOMPARE(tablesOf(empty.location()), tablesOf(where()));
        QCOMPARE(openEngine(DatabaseLocation::fromText(empty.location()))->rightsProblems(), QStringList());
        QCOMPARE(RunTool({ QStringLiteral("check"), empty.location() }).code, 0);

        const ToolRun again = RunTool({ QStringLiteral("restore"), dump, where() });
        QCOMPARE(again.code, 1);
        QVERIFY2(again.err.contains(QStringLiteral("不是空的")), qPrintable(again.err));
        QCOMPARE(tablesOf(where()), tablesOf(empty.location()));
    }

    void backupWritesACopyAndNothingOnFailure()
    {
        Schema::createDatabase(where());
        const QString target = file(QStringLiteral("backup"));
        const ToolRun done = RunTool({ QStringLiteral("backup"), where(), target });
        QVERIFY2(done.code == 0, qPrintable(done.err));
        QVERIFY(QFileInfo(target).size() > 0);
        const ToolRun failed = RunTool({ QStringLiteral("backup"), where(), file(QStringLiteral("no/folder/backup")) });
        QCOMPARE(failed.code, 1);
        QVERIFY(!failed.err.isEmpty());
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList { QStringLiteral("backup") });
    }

    // A database of version 1 comes up to the program's version with its rows, after a copy
    // kept beside it (for a server, in the data folder); a second run changes nothing.
    void upgradeBringsAnOldDatabaseUp()
    {
        Schema::createDatabaseAt(where(), 1);
        openEngine(DatabaseLocation::fromText(where()))
            ->executeScript(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('一班');"));
        // A database older than the record has none until its upgrade writes the upgrading program's.
        QVERIFY(!ProgramVersionRecord::last(*openEngine(DatabaseLocation::fromText(where()))));
        const QDateTime when(QDate(2026, 12, 24), QTime(15, 30));
        const UpgradeReport report = SchemaUpgrade::run(DatabaseLocation::fromText(where()), when);
        QCOMPARE(report.fromVersion, 1);
        QCOMPARE(report.toVersion, Schema::CurrentVersion());
        QVERIFY2(QFileInfo(report.backupPath).size() > 0, qPrintable(report.backupPath));
        QCOMPARE(report.backupPath,
                 QDir::toNativeSeparators(
                     SchemaUpgrade::BackupName(DatabaseLocation::fromText(where()).backupBase(), 1, when)));
        auto e = openEngine(DatabaseLocation::fromText(where()));
        QCOMPARE(e->schemaVersion(), Schema::CurrentVersion());
        QCOMPARE(Schema::problems(*e), QStringList());
        QCOMPARE(e->query(QStringLiteral("SELECT 班级名称 FROM tblClass"), {})->textAt(0, 0), QStringLiteral("一班"));
        const auto upgradedBy = ProgramVersionRecord::last(*e);
        QVERIFY(upgradedBy);
        QCOMPARE(upgradedBy->programVersion, ProgramVersion());
        QCOMPARE(upgradedBy->fromVersion, 1);
        QCOMPARE(upgradedBy->toVersion, Schema::CurrentVersion());
        QCOMPARE(upgradedBy->recordedAt, QStringLiteral("2026-12-24 15:30:00"));
        QVERIFY(!SchemaUpgrade::run(DatabaseLocation::fromText(where()), when.addSecs(60)).upgraded());
        const ToolRun checked = RunTool({ QStringLiteral("check"), where() });
        QVERIFY2(checked.code == 0 || checked.out.contains(QStringLiteral("超级管理员")), qPrintable(checked.out));
        QVERIFY2(checked.out.contains(
                     QStringLiteral("最后建立或升级它的程序: %1（2026-12-24 15:30:00 从版本 1 升级到版本 %2）")
                         .arg(ProgramVersion())
                         .arg(Schema::CurrentVersion())),
                 qPrintable(checked.out));
    }
};

QTEST_GUILESS_MAIN(TestToolVerbs)
#include "tst_toolverbs.moc"
