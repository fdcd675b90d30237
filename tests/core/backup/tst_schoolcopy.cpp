// SPDX-License-Identifier: GPL-3.0-or-later
// A whole school copied to another database and back: on the file engine's run file to file to
// file, on the server's run file to the server and back to a file.

#include "core/backup/SchoolCopy.h"
#include "core/data/EngineFactory.h"
#include "core/data/NewDatabase.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEngines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A school with what a copy must keep: texts that fold and texts that do not, empty values, a
// real mark and a whole one, a date, rows of every table with a key, a deleted top row (its key
// must not come back), the data stamp, a record of mark changes, working tables.
QString schoolSql()
{
    return TestDatabase::smallSchoolSql() + QStringLiteral(R"SQL(
INSERT INTO tblUser (UserID, UserName, PassWord, UserLevel) VALUES (1, 'Admin', '$argon2id$x', 1), (3, 'ＡＢＣ', NULL, 3);
INSERT INTO tblClass (班级名称) VALUES ('Ａ班'), ('a班'), ('A班'), ('É班'), ('走了的班');
INSERT INTO tblSubject (科目) VALUES (char(65279) || '英语');
DELETE FROM tblClass WHERE 班级名称 = '走了的班';
INSERT INTO tblStudent (学号, 名字, 年龄, 出生年月日, 家庭地址) VALUES ('3001', 'O''Brien', 13.5, '2010-02-28', '  两头有空格  ');
INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (4, 2, 1, 0.1), (5, 2, 1, NULL);
INSERT INTO tblStudentHz (考试名称, Mark, ID) VALUES ('期中', 150, 1), ('期中', 150, 1);
INSERT INTO tblMarkLog (时间, 用户, StudentID, ExamID, SubjectID, 原成绩, 新成绩, 来源)
  VALUES ('2024-11-05T09:30:00+08:00', 'admin', 1, 1, 1, NULL, 90, '成绩录入');
)SQL");
}

} // namespace

class TestSchoolCopy : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString file(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    // A school in a file to copy from.
    QString sourceFile(const QString& name)
    {
        const QString path = file(name);
        Schema::createDatabase(path);
        openEngine(DatabaseLocation::fromText(path))->executeScript(schoolSql());
        return path;
    }
    // The other side of the run: a new file, or an empty database on the server.
    QString otherSide(std::unique_ptr<ScratchDatabase>& keep, const QString& name)
    {
        if (TestEngines::current() == TestEngines::Kind::Sqlite)
            return file(name);
        keep = std::make_unique<ScratchDatabase>();
        return keep->location();
    }
    static QList<SchoolCopy::TableFigures> figures(const QString& location)
    {
        return SchoolCopy::Figures(*openEngine(DatabaseLocation::fromText(location)));
    }

private slots:
    void thereAndBackGivesTheSameSchool()
    {
        const QString first = sourceFile(QStringLiteral("first.mdb"));
        std::unique_ptr<ScratchDatabase> server;
        const QString middle = otherSide(server, QStringLiteral("middle.mdb"));
        const QString last = file(QStringLiteral("last.mdb"));

        const auto there = SchoolCopy::Copy(DatabaseLocation::fromText(first), DatabaseLocation::fromText(middle));
        QCOMPARE(there.version, Schema::CurrentVersion());
        const auto back = SchoolCopy::Copy(DatabaseLocation::fromText(middle), DatabaseLocation::fromText(last));
        QCOMPARE(back.tables, there.tables);
        QCOMPARE(figures(last), figures(first));
        QCOMPARE(figures(middle), figures(first));

        // The key counters go on after the highest key ever given, the deleted class's included.
        for (const QString& copy : { middle, last }) {
            auto e = openEngine(DatabaseLocation::fromText(copy));
            QCOMPARE(e->keyCounter(QStringLiteral("tblClass")), 7);
            e->execute(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('新班')"), {});
            QCOMPARE(e->lastInsertKey(), 8);
            QCOMPARE(e->query(QStringLiteral("SELECT COUNT(*) FROM tblClass WHERE 班级名称 = 'a班'"), {})->intAt(0, 0),
                     2); // 'Ａ班' stays apart, 'A' and 'a' fold
            // Every character comes back, a byte order mark at the start of a name too.
            const auto subjects = e->query(QStringLiteral("SELECT 科目 FROM tblSubject ORDER BY ID DESC"), {});
            QCOMPARE(subjects->textAt(0, 0), QChar(0xFEFF) + QStringLiteral("英语"));
        }
    }

    void aTargetThatHoldsDataIsRefusedAndKept()
    {
        const QString source = sourceFile(QStringLiteral("source.mdb"));
        std::unique_ptr<ScratchDatabase> server;
        const QString target = otherSide(server, QStringLiteral("target.mdb"));
        SchoolCopy::Copy(DatabaseLocation::fromText(source), DatabaseLocation::fromText(target));
        const auto before = figures(target);
        openEngine(DatabaseLocation::fromText(source))->execute(QStringLiteral("DELETE FROM tblExam"), {});
        try {
            SchoolCopy::Copy(DatabaseLocation::fromText(source), DatabaseLocation::fromText(target));
            QFAIL("a copy over a school was made");
        } catch (const DbError& e) {
            QVERIFY2(!e.message().isEmpty(), "no reason given");
        }
        QCOMPARE(figures(target), before);
        QVERIFY_THROWS_EXCEPTION(
            DbError, SchoolCopy::Copy(DatabaseLocation::fromText(source), DatabaseLocation::fromText(source)));
    }

    // A row the target cannot take fails the whole copy: no file, no table is left behind.
    void aRowTheTargetRefusesLeavesNothing()
    {
        const QString source = sourceFile(QStringLiteral("refused.mdb"));
        std::unique_ptr<ScratchDatabase> server;
        const QString target = otherSide(server, QStringLiteral("refused-copy.mdb"));
        // On the file engine a second admin (the unique name fails in the target); on the server
        // a birth date that is no date, which the file keeps as text.
        openEngine(DatabaseLocation::fromText(source))
            ->executeScript(
                TestEngines::current() == TestEngines::Kind::Sqlite
                    ? QStringLiteral("DROP INDEX uqUserName; INSERT INTO tblUser (UserName) VALUES ('admin');")
                    : QStringLiteral("UPDATE tblStudent SET 出生年月日 = '不详' WHERE 学号 = '1001';"));
        try {
            SchoolCopy::Copy(DatabaseLocation::fromText(source), DatabaseLocation::fromText(target));
            QFAIL("the copy was reported done");
        } catch (const DbError& e) {
            QVERIFY2(!e.message().isEmpty(), "no reason given");
        }
        if (server) {
            auto e = openEngine(DatabaseLocation::fromText(target));
            QVERIFY(e->schemaObjects().isEmpty());
        } else {
            QVERIFY(!QFile::exists(target));
            QVERIFY(!QFile::exists(target + QStringLiteral("-journal")));
        }
    }
};

QTEST_GUILESS_MAIN(TestSchoolCopy)
#include "tst_schoolcopy.moc"
