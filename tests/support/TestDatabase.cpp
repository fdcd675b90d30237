// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TestDatabase.h"

#include "core/app/Settings.h"
#include "core/data/Database.h"
#include "core/data/EngineFactory.h"
#include "core/data/NewDatabase.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "core/db/ServerPassword.h"
#include "tests/support/TestEngines.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

// Builds a throwaway database for a test, either a file in a temporary folder or a database on a
// server, and makes it the one in use until the object goes. m_serverDatabase decides which: it is
// filled only when the current engine is Postgres, and the methods that give a location branch on
// whether it is empty. Construction depends on its order: the server database is named and created
// first because location() needs the name, then come the schema and the given SQL, and last the
// switch to the new database.
TestDatabase::TestDatabase(const QString& sql)
{
    if (!m_dir.isValid())
        qFatal("no temporary folder");
    if (TestEngines::current() == TestEngines::Kind::Postgres) {
        static int count = 0;
        // The process id keeps test programs running at the same time apart, and the counter the
        // objects within one: process 4321 gets db4321_1, then db4321_2.
        m_serverDatabase = QStringLiteral("db%1_%2").arg(QCoreApplication::applicationPid()).arg(++count);
        ScratchDatabase::createServerDatabase(m_serverDatabase);
    }
    Schema::createDatabase(location().text());
    // The school arrives as a copied school does, its marks without rows in the record of mark
    // changes, which a server would otherwise write for them.
    if (!sql.isEmpty())
        exec(TestEngines::current() == TestEngines::Kind::Postgres
                 ? QStringLiteral("SELECT set_config('veltrane.copy', 'on', true);\n") + sql
                 : sql);
    SetProgramFolderForTesting(m_dir.path());
    UseDatabase(location());
}

TestDatabase::~TestDatabase()
{
    // Closed before the drop below, since PostgreSQL by default refuses to drop a database that
    // still has connections.
    CloseDatabase();
    SetProgramFolderForTesting({});
    if (!m_serverDatabase.isEmpty())
        ScratchDatabase::dropServerDatabase(m_serverDatabase);
}

DatabaseLocation TestDatabase::location() const
{
    if (m_serverDatabase.isEmpty())
        return DatabaseLocation::fromText(filePath());
    return DatabaseLocation::fromText(ScratchDatabase::serverDatabaseLocation(m_serverDatabase));
}

QString TestDatabase::folder() const
{
    // The trailing separator is part of the result; filePath and settingsPath append bare file
    // names to it.
    return QDir::toNativeSeparators(m_dir.path()) + QDir::separator();
}

QString TestDatabase::path() const
{
    if (!m_serverDatabase.isEmpty())
        return location().text();
    return filePath();
}

QString TestDatabase::webServiceLocation() const
{
    if (m_serverDatabase.isEmpty())
        return filePath();
    // What data/postgres/web-role.sql does on a school's server.
    exec(
        QStringLiteral("DO $$ BEGIN EXECUTE format('GRANT %I TO %I', (SELECT \"WebRole\" FROM veltrane_rights), '%1'); "
                       "END $$;")
            .arg(QString::fromLatin1(TestEngines::kWebRole)));
    const QString location
        = TestEngines::serverLocationAs(m_serverDatabase, QString::fromLatin1(TestEngines::kWebRole));
    // Kept before the location is returned, so the password is in place by the time a caller
    // connects with that text.
    ServerPassword::Keep(location, QString::fromLatin1(TestEngines::kWebPassword));
    return location;
}

QString TestDatabase::filePath() const
{
    return folder() + QStringLiteral("Data.mdb");
}

QString TestDatabase::settingsPath() const
{
    return folder() + QStringLiteral("UserDefault.ini");
}

void TestDatabase::exec(const QString& sql) const
{
    // Opens an engine of its own from location(), which lets the constructor run SQL before
    // UseDatabase has been called.
    openEngine(location())->executeScript(sql);
}

QString TestDatabase::smallSchoolSql()
{
    // The marks refer to rows by number while the other inserts give no keys, so the order of the
    // rows matters: (4, 1, 1, 85.5) is the fourth student, 1004, in the first subject and the
    // first exam. Insert new rows at the end of a list, or the marks move to others.
    return QStringLiteral(R"SQL(
INSERT INTO tblYear (年级名称) VALUES ('初一'), ('初二');
INSERT INTO tblClass (班级名称) VALUES ('一班'), ('二班');
INSERT INTO tblSubject (科目) VALUES ('语文'), ('数学');
INSERT INTO tblExamInfo (考试名称) VALUES ('期中'), ('期末');
INSERT INTO tblStudent (学号, 名字, 性别, 年龄, ClassID, YearID, 出生年月日) VALUES
  ('1001', '张三', '男', 13, 1, 1, '2011-03-04'),
  ('1002', '李四', '女', 13, 1, 1, '2011-05-06'),
  ('1003', '王五', '男', 14, 1, 1, NULL),
  ('1004', '赵六', '女', 13, 2, 1, '2011-01-02'),
  ('2001', '钱七', '男', 14, 1, 2, '2010-07-08');
INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES
  (1, 1, 1, 90), (2, 1, 1, 85), (3, 1, 1, 80), (4, 1, 1, 85.5), (5, 1, 1, 70),
  (1, 2, 1, 60), (2, 2, 1, 95.5), (3, 2, 1, 75),
  (1, 1, 2, 88), (2, 1, 2, 92), (3, 1, 2, 79);
)SQL");
}
