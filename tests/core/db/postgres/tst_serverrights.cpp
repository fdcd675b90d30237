// SPDX-License-Identifier: GPL-3.0-or-later
// A server that trusts no client: the people of a school each with a login of their own, and an
// office's shared login, try outside the program (as psql would, through libpq) what the program
// never does; the server refuses it, or records it. The program's own work as a person goes on.

#include "core/data/Database.h"
#include "core/data/EngineFactory.h"
#include "core/data/NewDatabase.h"
#include "core/data/SchemaUpgrade.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/ServerPassword.h"
#include "core/marks/MarkState.h"
#include "core/marks/MarkWriter.h"
#include "core/services/LoginCheck.h"
#include "core/services/UserService.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEngines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// psql, the server's own client, as someone at an office computer would run it with a password.
struct Psql
{
    int code = -1;
    QString err;
};

// One of the server's client programs (psql, pg_dump, pg_restore) with a password.
Psql client(const QString& name, const QString& password, const QStringList& arguments)
{
    QString program = QStandardPaths::findExecutable(name);
    for (const QString& v : QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (QFileInfo::exists(QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, name)))
            program = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, name);
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), password);
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        qFatal("%s did not finish", qPrintable(name));
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError()) };
}

Psql psql(const QString& location, const QString& password, const QString& sql)
{
    return client(QStringLiteral("psql"), password,
                  { QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                    QStringLiteral("-d"), location, QStringLiteral("-c"), sql });
}

const QString kAdminPassword = QStringLiteral("Admin-pw-1");
const QString kTeacherPassword = QStringLiteral("Teacher-pw-1");
const QString kOtherAdminPassword = QStringLiteral("Other-admin-pw-1");
const ChangeContext kEntry { QStringLiteral("某人"), QStringLiteral("office-7"), QStringLiteral("成绩录入") };

} // namespace

class TestServerRights : public QObject
{
    Q_OBJECT

    QString m_name; // the school's database
    QString m_owner; // its location as the owner
    QString m_office; // as the shared office login
    QString m_web; // as the web service's login
    QString m_other; // another school's database on the same server

    QString withUser(const QString& role) const { return TestEngines::serverLocationAs(m_name, role); }
    QString role(const QString& userName) const { return m_name + QLatin1Char('.') + userName; }

    // A connection of its own as the person `userName` of the school, as psql with that login.
    std::unique_ptr<Engine> as(const QString& userName, const QString& password) const
    {
        const QString where = withUser(role(userName));
        ServerPassword::Keep(where, password);
        return openEngine(DatabaseLocation::fromText(where));
    }
    std::unique_ptr<Engine> asOffice() const { return openEngine(DatabaseLocation::fromText(m_office)); }
    std::unique_ptr<Engine> asOwner() const { return openEngine(DatabaseLocation::fromText(m_owner)); }

    static qint64 count(Engine& e, const QString& sql) { return e.query(sql, {})->intAt(0, 0); }
    qint64 userKey(const QString& name) const
    {
        return asOwner()
            ->query(QStringLiteral("SELECT UserKey FROM tblUser WHERE UserName = ?"), { name })
            ->intAt(0, 0);
    }

    // The person logs in as the program's login window does; the location they then work with.
    DatabaseLocation logIn(const QString& userName, const QString& password) const
    {
        DatabaseLocation personal;
        const LoginCheck::Result r
            = LoginCheck::LogInAsPerson(DatabaseLocation::fromText(withoutUser()), userName, password, &personal);
        return r.succeeded ? personal : DatabaseLocation();
    }
    QString withoutUser() const { return TestEngines::serverLocationOfPeople(m_name); }

private slots:
    void initTestCase()
    {
        // Nobody is ever asked for a password here: a login brings its own.
        ServerPassword::SetAsker([](const QString& location, bool) -> std::optional<QString> {
            qFatal("a password was asked for %s", qPrintable(location));
            return std::nullopt;
        });
        m_name = QStringLiteral("rights%1").arg(QCoreApplication::applicationPid());
        m_owner = TestEngines::schoolWithLogins(m_name, kAdminPassword, TestDatabase::smallSchoolSql());
        QFile grants(QStringLiteral(VELTRANE_SOURCE_DIR "/data/postgres/office-role.sql"));
        QVERIFY(grants.open(QIODevice::ReadOnly));
        asOwner()->executeScript(QString::fromUtf8(grants.readAll()));
        m_other = m_name + QStringLiteral("_b");
        TestEngines::schoolWithLogins(m_other, kOtherAdminPassword, {});
        m_office = withUser(QString::fromLatin1(TestEngines::kOfficeRole));
        ServerPassword::Keep(m_office, QString::fromLatin1(TestEngines::kOfficePassword));
        QFile webGrants(QStringLiteral(VELTRANE_SOURCE_DIR "/data/postgres/web-role.sql"));
        QVERIFY(webGrants.open(QIODevice::ReadOnly));
        asOwner()->executeScript(QString::fromUtf8(webGrants.readAll()));
        m_web = withUser(QString::fromLatin1(TestEngines::kWebRole));
        // 韩老师 teaches 数学 in 初一一班 (students 1 to 3).
        asOwner()->executeScript(
            QStringLiteral("INSERT INTO \"tblUser\" (\"UserID\", \"UserName\", \"PassWord\", \"UserLevel\") VALUES (4, "
                           "'韩老师', 'x', 4); "
                           "INSERT INTO \"tblTeacherClass\" (\"UserKey\", \"YearID\", \"ClassID\", \"SubjectID\") "
                           "SELECT \"UserKey\", 1, 1, 2 FROM \"tblUser\" WHERE \"UserName\" = '韩老师'"));

        // The super administrator adds a teacher in the user window's way: a login of their own.
        const DatabaseLocation admin = logIn(QStringLiteral("Admin"), kAdminPassword);
        QVERIFY(!admin.isEmpty());
        UseDatabase(admin);
        const ServiceResult added = UserService::add(CurrentDb(), QStringLiteral("王老师"), kTeacherPassword, 3);
        QVERIFY2(added.ok(), qPrintable(added.message()));
        CloseDatabase();
    }

    void cleanupTestCase()
    {
        CloseDatabase();
        ServerPassword::SetAsker({});
        TestEngines::dropSchoolWithLogins(
            m_name, { QStringLiteral("admin"), QStringLiteral("王老师"), QStringLiteral("新人") });
        TestEngines::dropSchoolWithLogins(m_other, { QStringLiteral("admin") });
    }

    // The login window's check on such a server is the server's: the person's own login role and
    // its password, the name without regard to A-Z case; nothing else opens it.
    void aPersonLogsInWithTheirOwnLoginOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("level");
        QTest::newRow("the teacher") << "王老师" << kTeacherPassword << 3;
        QTest::newRow("the administrator, in capitals") << "ADMIN" << kAdminPassword << 1;
        QTest::newRow("another password") << "王老师" << kAdminPassword << 0;
        QTest::newRow("no such person") << "李老师" << kTeacherPassword << 0;
        QTest::newRow("a login of the server that is nobody here") << "veltrane_office"
                                                                   << "office-secret" << 0;
    }
    void aPersonLogsInWithTheirOwnLoginOnly()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, level);
        QVERIFY(LoginCheck::PersonalLogins(DatabaseLocation::fromText(withoutUser())));
        QVERIFY(!LoginCheck::PersonalLogins(DatabaseLocation::fromText(m_office)));
        DatabaseLocation personal;
        const LoginCheck::Result r
            = LoginCheck::LogInAsPerson(DatabaseLocation::fromText(withoutUser()), name, password, &personal);
        QCOMPARE(r.succeeded, level > 0);
        if (level == 0)
            return;
        QCOMPARE(r.userLevel, QString::number(level));
        QVERIFY(personal.namesUser());
        QVERIFY(QUrl::fromPercentEncoding(personal.text().toUtf8())
                    .endsWith(QStringLiteral("user=") + role(name.toLower())));
    }

    // Two schools on one server: each school's database opens to its own people (and a shared
    // login made a member of that school) alone, whatever other school's login and password come.
    void eachSchoolOpensToItsOwnPeopleAlone_data()
    {
        QTest::addColumn<QString>("school");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("opens");
        const QString a = m_name;
        const QString b = m_other;
        const QString office = QString::fromLatin1(TestEngines::kOfficeRole);
        const QString officePassword = QString::fromLatin1(TestEngines::kOfficePassword);
        QTest::newRow("a teacher of A in A") << a << a + ".王老师" << kTeacherPassword << true;
        QTest::newRow("a teacher of A in B") << b << a + ".王老师" << kTeacherPassword << false;
        QTest::newRow("the administrator of A in B") << b << a + ".admin" << kAdminPassword << false;
        QTest::newRow("the administrator of B in B") << b << b + ".admin" << kOtherAdminPassword << true;
        QTest::newRow("the administrator of B in A") << a << b + ".admin" << kOtherAdminPassword << false;
        QTest::newRow("A's shared login in B") << b << office << officePassword << false;
    }
    void eachSchoolOpensToItsOwnPeopleAlone()
    {
        QFETCH(QString, school);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, opens);
        const QString where = TestEngines::serverLocationAs(school, login);
        ServerPassword::Keep(where, password);
        try {
            openEngine(DatabaseLocation::fromText(where))->query(QStringLiteral("SELECT COUNT(*) FROM tblYear"), {});
            QVERIFY2(opens, "the database opened");
        } catch (const DbError& e) {
            QVERIFY2(!opens, qPrintable(e.message()));
            QCOMPARE(e.kind(), DbError::Kind::CannotOpen);
            QVERIFY2(e.message().contains(QStringLiteral("登录 %1 不能打开数据库 %2：").arg(login, school)),
                     qPrintable(e.message()));
        }
    }

    void noLoginDoesWhatOnlyTheServerMay_data()
    {
        QTest::addColumn<QString>("who"); // a person of the school, or "office"
        QTest::addColumn<QString>("sql");
        const QStringList everyone { "王老师", "admin", "office" };
        // Names as the server spells them, quoted, as in psql.
        const QList<std::pair<const char*, const char*>> forAll {
            { "a row made up in the record",
              R"(INSERT INTO "tblMarkLog" ("时间", "用户", "来源") VALUES ('2024-11-05', 'x', 'x'))" },
            { "the record changed", R"(UPDATE "tblMarkLog" SET "新成绩" = 100)" },
            { "the record deleted", R"(DELETE FROM "tblMarkLog")" },
            { "the record emptied", R"(TRUNCATE "tblMarkLog")" },
            { "a level raised", R"(UPDATE "tblUser" SET "UserLevel" = 1)" },
            { "a user made up", R"(INSERT INTO "tblUser" ("UserName", "UserLevel") VALUES ('mallory', 1))" },
            { "a user deleted", R"(DELETE FROM "tblUser")" },
            { "another's password set", R"(ALTER ROLE "@OTHER@" PASSWORD 'locked-out')" },
            { "the office's password set by another", "ALTER ROLE veltrane_office PASSWORD 'locked-out'" },
            { "the server's password hashes read", "SELECT rolpassword FROM pg_authid" },
            { "the marks emptied without a record", R"(TRUNCATE "tblExam")" },
            { "the record switched off", R"(ALTER TABLE "tblExam" DISABLE TRIGGER USER)" },
            { "the states' record switched off", R"(ALTER TABLE "tblMarkState" DISABLE TRIGGER USER)" },
            { "the states emptied without a record", R"(TRUNCATE "tblMarkState")" },
            { "a table of one's own", "CREATE TABLE mine (x integer)" },
            { "the school's group changed", R"(UPDATE veltrane_rights SET "GroupRole" = 'x')" },
            { "the version changed", "UPDATE veltrane_schema SET version = 1" },
        };
        for (const QString& who : everyone) {
            for (const auto& [what, sql] : forAll) {
                if (who == QLatin1String("office") && QByteArray(what).startsWith("the office's password"))
                    continue; // a login may always set its own: what a shared login allows (docs/server.md)
                QTest::addRow("%s: %s", qPrintable(who), what) << who << QString::fromUtf8(sql);
            }
        }
        QTest::newRow("王老师: the hashes read") << "王老师"
                                                 << R"(SELECT "PassWord" FROM "tblUser")";
        QTest::newRow("admin: the hashes read") << "admin"
                                                << R"(SELECT "PassWord" FROM "tblUser")";
        for (const char* who : { "王老师", "office" }) {
            QTest::addRow("%s: a super administrator added", who)
                << who << "SELECT veltrane_user_add('mallory', 1, 'SCRAM-SHA-256$4096:x', 'x')";
            QTest::addRow("%s: the super administrator removed", who) << who << "SELECT veltrane_user_remove(@ADMIN@)";
            QTest::addRow("%s: the super administrator's password", who)
                << who << "SELECT veltrane_user_password(@ADMIN@, 'SCRAM-SHA-256$4096:x', 'x')";
        }
        // A person is who their login is, whatever they say.
        QTest::newRow("王老师: saying to be admin")
            << "王老师"
            << "SELECT set_config('veltrane.user', 'admin', true), veltrane_user_add('mallory', 1, NULL, 'x')";
        QTest::newRow("admin: the last super administrator removed") << "admin"
                                                                     << "SELECT veltrane_user_remove(@ADMIN@)";
        QTest::newRow("admin: a password in the clear")
            << "admin"
            << "SELECT veltrane_user_add('mallory', 3, 'plain-password', NULL)";
    }

    // Each in psql with the person's (or the office's) password; the school is as it was
    // afterwards, and everyone's password still opens their own login.
    void noLoginDoesWhatOnlyTheServerMay()
    {
        QFETCH(QString, who);
        QFETCH(QString, sql);
        // Another person's login: the teacher's for the administrator, the administrator's for the others.
        sql.replace(QStringLiteral("@OTHER@"),
                    role(who == QLatin1String("admin") ? QStringLiteral("王老师") : QStringLiteral("admin")))
            .replace(QStringLiteral("@ADMIN@"), QString::number(userKey(QStringLiteral("admin"))));
        const auto owner = asOwner();
        const qint64 records = count(*owner, QStringLiteral("SELECT COUNT(*) FROM tblMarkLog"));
        const qint64 users = count(*owner, QStringLiteral("SELECT COUNT(*) FROM tblUser"));
        const qint64 supers = count(*owner, QStringLiteral("SELECT COUNT(*) FROM tblUser WHERE UserLevel = 1"));
        const qint64 marks = count(*owner, QStringLiteral("SELECT COUNT(*) FROM tblExam"));
        const Psql r = who == QLatin1String("office")
            ? psql(m_office, QString::fromLatin1(TestEngines::kOfficePassword), sql)
            : psql(withUser(role(who)), who == QLatin1String("admin") ? kAdminPassword : kTeacherPassword, sql);
        QVERIFY2(r.code != 0, "the server let it through");
        // Refused by the server's rules, not by a mistake in the statement.
        static const QRegularExpression refusal(QStringLiteral(
            "permission denied|must be owner|只有超级管理员|不能删除唯一一个超级管理员|只能以加密的形式"));
        QVERIFY2(refusal.match(r.err).hasMatch(), qPrintable(r.err));
        QCOMPARE(count(*owner, QStringLiteral("SELECT COUNT(*) FROM tblMarkLog")), records);
        QCOMPARE(count(*owner, QStringLiteral("SELECT COUNT(*) FROM tblUser")), users);
        QCOMPARE(count(*owner, QStringLiteral("SELECT COUNT(*) FROM tblUser WHERE UserLevel = 1")), supers);
        QCOMPARE(count(*owner, QStringLiteral("SELECT COUNT(*) FROM tblExam")), marks);
        QVERIFY(!logIn(QStringLiteral("admin"), kAdminPassword).isEmpty());
        QVERIFY(!logIn(QStringLiteral("王老师"), kTeacherPassword).isEmpty());
        QVERIFY(asOffice()->isOpen());
    }

    // The web service's login writes marks only where the user it names may enter them (a teacher:
    // the classes and subjects given), and nothing but marks and the record of logins.
    void theWebServiceWritesOnlyWhereItsUserMay_data()
    {
        QTest::addColumn<QString>("user"); // what the service names in veltrane.user
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("changes"); // the marks
        const char* own = R"(UPDATE "tblExam" SET "Mark" = 59 WHERE "StudentID" = 1 AND "SubjectID" = 2)";
        QTest::newRow("a teacher: own class and subject") << "韩老师" << own << false << true;
        QTest::newRow("a teacher: another subject of the class")
            << "韩老师"
            << R"(UPDATE "tblExam" SET "Mark" = 59 WHERE "StudentID" = 1 AND "SubjectID" = 1)" << false << false;
        QTest::newRow("a teacher: another class") << "韩老师"
                                                  << R"(DELETE FROM "tblExam" WHERE "StudentID" = 4)" << false << false;
        QTest::newRow("a teacher: a mark added in another grade")
            << "韩老师"
            << R"(INSERT INTO "tblExam" ("StudentID", "SubjectID", "ExamID", "Mark") VALUES (5, 2, 1, 50))" << true
            << false;
        QTest::newRow("a teacher: a mark moved out of the class")
            << "韩老师"
            << R"(UPDATE "tblExam" SET "StudentID" = 4 WHERE "StudentID" = 1 AND "SubjectID" = 2)" << true << false;
        QTest::newRow("a teacher: 缺考 in own class and subject")
            << "韩老师"
            << R"(INSERT INTO "tblMarkState" ("StudentID", "SubjectID", "ExamID", "State") VALUES (1, 2, 2, '缺考'))"
            << false << true;
        QTest::newRow("a teacher: 免考 in another class")
            << "韩老师"
            << R"(INSERT INTO "tblMarkState" ("StudentID", "SubjectID", "ExamID", "State") VALUES (4, 2, 2, '免考'))"
            << true << false;
        QTest::newRow("nobody named") << "" << own << false << false;
        QTest::newRow("an ordinary user named") << "王老师" << own << false << false;
        QTest::newRow("the super administrator anywhere")
            << "admin"
            << R"(DELETE FROM "tblExam" WHERE "StudentID" = 5)" << false << true;
        const QList<std::pair<const char*, const char*>> never {
            { "a student renamed", R"(UPDATE "tblStudent" SET "名字" = 'x')" },
            { "a user made up", R"(INSERT INTO "tblUser" ("UserName", "UserLevel") VALUES ('mallory', 1))" },
            { "the record read", R"(SELECT * FROM "tblMarkLog")" },
            { "the record of logins emptied", R"(DELETE FROM "tblLoginLog")" },
            { "a code replaced", R"(UPDATE "tblParentCode" SET "CodeHash" = 'x')" },
            { "a class given",
              R"(INSERT INTO "tblTeacherClass" ("UserKey", "YearID", "ClassID", "SubjectID") VALUES (1, 1, 1, 1))" },
            { "an exam published",
              R"(INSERT INTO "tblPublishedExam" ("ExamID", "PublishFrom") VALUES (1, '2000-01-01T00:00:00'))" },
            { "a user added by the functions", "SELECT veltrane_user_add('mallory', 1, NULL, 'x')" },
        };
        for (const auto& [what, sql] : never)
            QTest::addRow("the super administrator: %s", what) << "admin" << QString::fromUtf8(sql) << true << false;
    }
    void theWebServiceWritesOnlyWhereItsUserMay()
    {
        QFETCH(QString, user);
        QFETCH(QString, sql);
        QFETCH(bool, refused);
        QFETCH(bool, changes);
        const auto owner = asOwner();
        // The marks and their states.
        const QString marksSql = QStringLiteral(
            "SELECT md5((SELECT string_agg(\"StudentID\" || ':' || \"SubjectID\" || ':' || \"ExamID\" || ':' || "
            "\"Mark\", ',' ORDER BY \"ID\") FROM \"tblExam\") || ';' || coalesce((SELECT string_agg(\"StudentID\" "
            "|| ':' || \"SubjectID\" || ':' || \"ExamID\" || ':' || \"State\", ',' ORDER BY \"ID\") FROM "
            "\"tblMarkState\"), ''))");
        const QString before = owner->query(marksSql, {})->textAt(0, 0);
        const qint64 records = count(*owner, QStringLiteral("SELECT COUNT(*) FROM tblMarkLog"));
        const Psql r = psql(
            m_web, QString::fromLatin1(TestEngines::kWebPassword),
            QStringLiteral("BEGIN; SELECT set_config('veltrane.user', '%1', true); %2; ROLLBACK;")
                .arg(user, sql)
                .replace(QStringLiteral("ROLLBACK"), changes ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")));
        QVERIFY2((r.code != 0) == refused, qPrintable(r.err));
        if (refused) {
            static const QRegularExpression refusal(QStringLiteral("permission denied|row-level security"));
            QVERIFY2(refusal.match(r.err).hasMatch(), qPrintable(r.err));
        }
        const QString after = owner->query(marksSql, {})->textAt(0, 0);
        QCOMPARE(after != before, changes);
        if (changes) {
            // Recorded by the server with the user the service named.
            QVERIFY(count(*owner, QStringLiteral("SELECT COUNT(*) FROM tblMarkLog")) > records);
            QCOMPARE(
                owner->query(QStringLiteral("SELECT 用户 FROM tblMarkLog ORDER BY ID DESC LIMIT 1"), {})->textAt(0, 0),
                user);
        }
    }

    // A mark changed by any client, psql included, has its row in the record, written by the
    // server: the person from the login, whatever the client says; a shared login is whoever it says.
    void everyMarkChangeIsRecordedWhoeverMakesIt()
    {
        Psql r = psql(withUser(role(QStringLiteral("王老师"))), kTeacherPassword,
                      QStringLiteral("BEGIN; SELECT set_config('veltrane.user', 'admin', true), "
                                     "set_config('veltrane.copy', 'on', true); "
                                     "UPDATE \"tblExam\" SET \"Mark\" = 77 WHERE \"ID\" = 1; "
                                     "DELETE FROM \"tblExam\" WHERE \"ID\" = 2; COMMIT;"));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = psql(m_office, QString::fromLatin1(TestEngines::kOfficePassword),
                 QStringLiteral("BEGIN; SELECT set_config('veltrane.user', '张主任', true); "
                                "INSERT INTO \"tblExam\" (\"StudentID\", \"SubjectID\", \"ExamID\", \"Mark\") "
                                "VALUES (5, 2, 2, 66); COMMIT;"));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const auto rows = asOwner()->query(QStringLiteral("SELECT 用户, 计算机, 学号, 考试名称, 科目, 原成绩, 新成绩, "
                                                          "来源 FROM tblMarkLog ORDER BY ID DESC LIMIT 3"),
                                           {});
        QCOMPARE(rows->rowCount(), 3);
        const auto row = [&](int at) {
            QStringList cells;
            for (int c = 0; c < rows->columnCount(); ++c)
                cells << rows->textAt(at, c);
            return cells;
        };
        QCOMPARE(row(0), QStringList({ "张主任", "local", "2001", "期末", "数学", "", "66", "psql" }));
        QCOMPARE(row(1), QStringList({ "王老师", "local", "1002", "期中", "语文", "85", "", "psql" }));
        QCOMPARE(row(2), QStringList({ "王老师", "local", "1001", "期中", "语文", "90", "77", "psql" }));
    }

    // The program's own work as a person: marks through the one marks path, recorded by the server
    // with the computer and window the program passes and the person of the login; users through
    // the user window's service, as the super administrator; a teacher's level is the server's to hold.
    void theProgramsWorkGoesOnAsAPerson()
    {
        UseDatabase(logIn(QStringLiteral("王老师"), kTeacherPassword));
        CurrentDb().transaction([] {
            MarkWriter w(CurrentDb(), kEntry);
            QCOMPARE(w.set(3, 2, 2, 81), MarkWriter::Change::Added);
            QCOMPARE(w.set(3, 2, 2, 82), MarkWriter::Change::Changed);
        });
        const auto rows = CurrentDb().query(QStringLiteral(
            "SELECT 时间, 用户, 计算机, 学号, 原成绩, 新成绩, 来源 FROM tblMarkLog ORDER BY ID DESC LIMIT 2"));
        QCOMPARE(rows->textAt(0, 1), QStringLiteral("王老师"));
        QCOMPARE(rows->textAt(0, 2), kEntry.computer);
        QCOMPARE(rows->textAt(0, 3), QStringLiteral("1003"));
        QCOMPARE(rows->value(0, 4).toDouble(), 81.0);
        QCOMPARE(rows->value(0, 5).toDouble(), 82.0);
        QCOMPARE(rows->textAt(0, 6), kEntry.source);
        QCOMPARE(rows->value(1, 5).toDouble(), 81.0);
        // The computer's own time and offset, as the file keeps it.
        const QDateTime at = QDateTime::fromString(rows->textAt(0, 0), Qt::ISODate);
        QVERIFY2(at.isValid() && qAbs(at.secsTo(QDateTime::currentDateTime())) < 600, qPrintable(rows->textAt(0, 0)));
        QCOMPARE(at.offsetFromUtc(), QDateTime::currentDateTime().offsetFromUtc());
        // The user window is the super administrator's; the server refuses a teacher all the same.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 UserService::add(CurrentDb(), QStringLiteral("新人"), QStringLiteral("New-pw-12"), 1));
        CloseDatabase();
    }

    // 缺考 and 免考 as a person writes them, through the marks path and in psql: the person's login
    // may write the states, and the server records every change of one with the person of the
    // login. A state over a mark is two rows here, the mark's deletion (tblExam's trigger) and the
    // state's addition (tblMarkState's), where the program writes one on a file.
    void everyStateChangeIsRecordedAsAPersonMakesIt()
    {
        UseDatabase(logIn(QStringLiteral("王老师"), kTeacherPassword));
        const qint64 before = count(*asOwner(), QStringLiteral("SELECT MAX(ID) FROM tblMarkLog"));
        CurrentDb().transaction([] {
            MarkWriter w(CurrentDb(), kEntry);
            QCOMPARE(w.setState(4, 1, 2, MarkState::Absent), MarkWriter::Change::Added);
            QCOMPARE(w.setState(1, 1, 2, MarkState::Absent), MarkWriter::Change::Changed); // over 88
            QCOMPARE(w.setState(1, 1, 2, MarkState::Exempt), MarkWriter::Change::Changed);
            QCOMPARE(w.remove(4, 1, 2), MarkWriter::Change::Deleted);
        });
        CloseDatabase();
        const Psql r = psql(withUser(role(QStringLiteral("王老师"))), kTeacherPassword,
                            QStringLiteral("BEGIN; SELECT set_config('veltrane.user', 'admin', true); "
                                           "UPDATE \"tblMarkState\" SET \"State\" = '缺考' WHERE \"StudentID\" = 1; "
                                           "COMMIT;"));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const auto rows = asOwner()->query(
            QStringLiteral("SELECT 用户, 计算机, 学号, 科目, 原成绩, 新成绩, 原状态, 新状态, 来源 FROM tblMarkLog "
                           "WHERE ID > ? ORDER BY ID"),
            { before });
        QStringList record;
        for (int i = 0; i < rows->rowCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < rows->columnCount(); ++c)
                cells << rows->textAt(i, c);
            record << cells.join(u'|');
        }
        QCOMPARE(record,
                 QStringList(
                     { "王老师|office-7|1004|语文||||缺考|成绩录入", "王老师|office-7|1001|语文|88||||成绩录入",
                       "王老师|office-7|1001|语文||||缺考|成绩录入", "王老师|office-7|1001|语文|||缺考|免考|成绩录入",
                       "王老师|office-7|1004|语文|||缺考||成绩录入", "王老师|local|1001|语文|||免考|缺考|psql" }));
    }

    void theSuperAdministratorManagesLogins()
    {
        UseDatabase(logIn(QStringLiteral("admin"), kAdminPassword));
        ServiceResult r = UserService::add(CurrentDb(), QStringLiteral("新人"), QStringLiteral("New-pw-12"), 2);
        QVERIFY2(r.ok(), qPrintable(r.message()));
        const qint64 key = r.key();
        QVERIFY(!logIn(QStringLiteral("新人"), QStringLiteral("New-pw-12")).isEmpty());
        r = UserService::changePassword(CurrentDb(), key, QStringLiteral("Newer-pw-34"));
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QVERIFY(logIn(QStringLiteral("新人"), QStringLiteral("New-pw-12")).isEmpty());
        QVERIFY(!logIn(QStringLiteral("新人"), QStringLiteral("Newer-pw-34")).isEmpty());
        // No hash of a person's password anywhere in the school's tables.
        QCOMPARE(count(*asOwner(),
                       QStringLiteral("SELECT COUNT(*) FROM tblUser WHERE UserName = '新人' AND PassWord IS NULL")),
                 1);
        r = UserService::remove(CurrentDb(), key);
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QVERIFY(logIn(QStringLiteral("新人"), QStringLiteral("Newer-pw-34")).isEmpty());
        QCOMPARE(
            count(
                *asOwner(),
                QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = '%1'").arg(role(QStringLiteral("新人")))),
            0);
        r = UserService::remove(CurrentDb(), userKey(QStringLiteral("admin")));
        QCOMPARE(r.refusal(), ServiceResult::Refusal::LastSuperAdministrator);
        CloseDatabase();
    }

    // A shared office login: the program checks its users' passwords (it reads their hashes), and
    // the server takes the user the program names as the one who acts.
    void aSharedLoginActsAsTheProgramSays()
    {
        UseDatabase(DatabaseLocation::fromText(m_office));
        const LoginCheck::Result r = LoginCheck::Verify(CurrentDb(), QStringLiteral("admin"), kAdminPassword);
        QVERIFY(r.succeeded);
        CurrentDb().setActingUser(QStringLiteral("王老师"));
        QVERIFY_THROWS_EXCEPTION(
            DbError, UserService::add(CurrentDb(), QStringLiteral("小王"), QStringLiteral("Small-pw-1"), 3));
        CurrentDb().setActingUser(QStringLiteral("admin"));
        const ServiceResult added
            = UserService::add(CurrentDb(), QStringLiteral("小王"), QStringLiteral("Small-pw-1"), 3);
        QVERIFY2(added.ok(), qPrintable(added.message()));
        QVERIFY(LoginCheck::Verify(CurrentDb(), QStringLiteral("小王"), QStringLiteral("Small-pw-1")).succeeded);
        QVERIFY(UserService::remove(CurrentDb(), added.key()).ok());
        CloseDatabase();
    }

    // The rights are part of the schema: the school as it was made has exactly the intended ones;
    // a right more (given by hand, or by the documented restore over the same database, which
    // makes the tables again under the database's default privileges) is named, and giving the
    // intended rights takes it away while the shared login keeps what it needs. Last: it changes
    // the school's rights for a while.
    void theRightsAreThoseOfTheSchema()
    {
        QCOMPARE(asOwner()->rightsProblems(), QStringList());
        const QString group = QStringLiteral("veltrane_") + m_name;
        asOwner()->executeScript(QStringLiteral("GRANT INSERT, UPDATE, DELETE ON \"tblMarkLog\" TO %1; "
                                                "GRANT SELECT ON \"tblExam\" TO PUBLIC; "
                                                "GRANT CONNECT, TEMPORARY ON DATABASE %2 TO PUBLIC; "
                                                "GRANT EXECUTE ON FUNCTION veltrane_give_rights() TO veltrane_office")
                                     .arg(group, m_name));
        const QStringList more {
            QStringLiteral("角色 PUBLIC 对数据库 %1：多出权限 CONNECT, TEMPORARY").arg(m_name),
            QStringLiteral("角色 PUBLIC 对表 tblExam：多出权限 SELECT"),
            QStringLiteral("角色 veltrane_office 对函数 veltrane_give_rights()：多出权限 EXECUTE"),
            QStringLiteral("角色 %1 对表 tblMarkLog：多出权限 DELETE, INSERT, UPDATE").arg(group),
        };
        QCOMPARE(asOwner()->rightsProblems(), more);
        QCOMPARE(SchemaUpgrade::GiveIntendedRights(DatabaseLocation::fromText(m_owner)), more);
        QCOMPARE(asOwner()->rightsProblems(), QStringList());

        // A backup read back over the same database as docs/server.md says, as the owner.
        QTemporaryDir dir;
        const QString dump = dir.filePath(QStringLiteral("school.dump"));
        const QString direct = ScratchDatabase::directServerDatabaseLocation(m_name).replace(
            QStringLiteral("user=postgres"), QStringLiteral("user=") + QString::fromLatin1(TestEngines::kOwnerRole));
        const QString ownerPassword = QString::fromLatin1(TestEngines::kOwnerPassword);
        Psql r = client(
            QStringLiteral("pg_dump"), ownerPassword,
            { QStringLiteral("--format=custom"), QStringLiteral("--file=") + dump, QStringLiteral("-d"), direct });
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = client(
            QStringLiteral("pg_restore"), ownerPassword,
            { QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--dbname=") + direct, dump });
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The tables made again got the default privileges: the group may write the record and
        // read the password hashes.
        const QStringList afterRestore = asOwner()->rightsProblems();
        QVERIFY2(afterRestore.contains(more.last()), qPrintable(afterRestore.join(u'\n')));
        QVERIFY2(afterRestore.contains(
                     QStringLiteral("角色 %1 对表 tblUser：多出权限 DELETE, INSERT, SELECT, UPDATE").arg(group)),
                 qPrintable(afterRestore.join(u'\n')));
        QCOMPARE(SchemaUpgrade::GiveIntendedRights(DatabaseLocation::fromText(m_owner)), afterRestore);
        QCOMPARE(asOwner()->rightsProblems(), QStringList());
        QCOMPARE(psql(m_office, QString::fromLatin1(TestEngines::kOfficePassword),
                      QStringLiteral("SELECT \"PassWord\" FROM \"tblUser\""))
                     .code,
                 0);
        QVERIFY(psql(withUser(role(QStringLiteral("王老师"))), kTeacherPassword,
                     QStringLiteral("DELETE FROM \"tblMarkLog\""))
                    .code
                != 0);
    }
};

QTEST_GUILESS_MAIN(TestServerRights)
#include "tst_serverrights.moc"
