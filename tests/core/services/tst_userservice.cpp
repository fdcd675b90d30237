// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/Passwords.h"
#include "core/data/Database.h"
#include "core/services/LoginCheck.h"
#include "core/services/UserService.h"
#include "tests/support/ServiceRace.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

#include <memory>

using Refusal = ServiceResult::Refusal;
// Lets addRefuses_data() keep the expected refusal as a typed column.
Q_DECLARE_METATYPE(Refusal)

namespace {

// UserKey 1 admin (level 1), 2 teacher (2), 3 clerk (3).
const QString kUsers = QStringLiteral(R"SQL(
INSERT INTO tblUser (UserID, UserName, PassWord, UserLevel) VALUES
  (1, 'admin', 'secret', 1), (2, 'teacher', 'chalk', 2), (3, 'clerk', 'paper', 3);
)SQL");

// Counts every user, whatever the level; the tests compare it with the three initial users to see
// whether a call added or removed a row.
int users()
{
    return CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblUser")).toInt();
}

} // namespace

// UserService is tried here on a database holding just three users, one each of levels 1 to 3.
// What it stores is checked in two ways: by reading tblUser, and by logging in through LoginCheck,
// which must accept the new password and reject the old. The remaining tests guard two rules, that
// a name exists once and that one super administrator is left, first with single calls and then
// with two worker processes competing.
class TestUserService : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    // The users get keys 1 to 3 in a fresh table, and the tests address them by these numbers, so
    // no test may inherit rows from another.
    void init() { m_db = std::make_unique<TestDatabase>(kUsers); }
    void cleanup() { m_db.reset(); }

    void addStoresTheUserHashed()
    {
        const ServiceResult r = UserService::add(CurrentDb(), QStringLiteral("新用户"), QStringLiteral("pa55 word"), 2);
        QVERIFY2(r.ok(), qPrintable(r.message()));
        // Looks the row up by UserKey, the key that add() returns. UserID is a different column,
        // which repeats the level: both are 2 for this user.
        const RecordSetPtr row = CurrentDb().openRecordSet(
            QStringLiteral("SELECT UserID, UserLevel, PassWord FROM tblUser WHERE UserKey = ?"), { r.key() });
        QCOMPARE(row->RecordCount(), 1);
        QCOMPARE(row->Fields(0).toInt(), 2);
        QCOMPARE(row->Fields(1).toInt(), 2);
        QVERIFY(Passwords::isHashed(row->Fields(2).toString()));
        // Shows that the stored hash belongs to this password. The level comes back as text, not
        // as a number.
        QCOMPARE(LoginCheck::Verify(CurrentDb(), QStringLiteral("新用户"), QStringLiteral("pa55 word")).userLevel,
                 QStringLiteral("2"));
    }

    void addRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("level");
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message"); // empty: not compared
        QTest::newRow("name in other letter case") << "ADMIN"
                                                   << "password" << 3 << Refusal::Duplicate << "UserName"
                                                   << "库里已经有该用户名,请输入新的用户名称!";
        QTest::newRow("empty name") << ""
                                    << "password" << 3 << Refusal::Required << "UserName"
                                    << "必填项,不允许为空!";
        QTest::newRow("empty password") << "new"
                                        << "" << 3 << Refusal::Required << "PassWord"
                                        << "必填项,不允许为空!";
        // Seven is one below the minimum of 8. The upper limits are tested likewise with 51 and
        // 129 characters, and addAcceptsWhatTheDatabaseCallsAnotherName() has the longest values
        // still accepted, 50 and 128.
        QTest::newRow("password of 7 characters") << "new"
                                                  << "1234567" << 3 << Refusal::TooShort << "PassWord"
                                                  << "密码至少要 8 个字符，您输入了 7 个，请输入长一些的密码。";
        QTest::newRow("name of 51 characters")
            << QString(51, u'名') << "password" << 3 << Refusal::TooLong << "UserName"
            << "用户名最多 50 个字符，您输入了 51 个，请改短一些。";
        QTest::newRow("password of 129 characters")
            << "new" << QString(129, u'p') << 3 << Refusal::TooLong << "PassWord"
            << "";
        // 0 and 5 lie just outside the valid levels. The refusal names no field, so the expected
        // field is empty.
        QTest::newRow("level 0") << "new"
                                 << "password" << 0 << Refusal::InvalidLevel << ""
                                 << "请选择合法的职位!";
        QTest::newRow("level 5") << "new"
                                 << "password" << 5 << Refusal::InvalidLevel << ""
                                 << "请选择合法的职位!";
    }

    void addRefuses()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, level);
        QFETCH(Refusal, refusal);
        QFETCH(QString, field);
        QFETCH(QString, message);
        const ServiceResult r = UserService::add(CurrentDb(), name, password, level);
        QCOMPARE(r.refusal(), refusal);
        QCOMPARE(r.field(), field);
        if (!message.isEmpty())
            QCOMPARE(r.message(), message);
        // The three users from the start; a refused add must not leave a row behind.
        QCOMPARE(users(), 3);
    }

    // The database compares names: A-Z without regard to case, every other letter exactly.
    void addAcceptsWhatTheDatabaseCallsAnotherName()
    {
        m_db->exec(
            QStringLiteral("INSERT INTO tblUser (UserID, UserName, PassWord, UserLevel) VALUES (3, 'Ärger', 'x', 3)"));
        QVERIFY(UserService::nameTaken(CurrentDb(), QStringLiteral("TEACHER")));
        // ärger and Ärger differ only in a letter outside A-Z, so they are two names and both may
        // exist.
        QVERIFY(UserService::add(CurrentDb(), QStringLiteral("ärger"), QStringLiteral("12345678"), 3).ok());
        QVERIFY(UserService::add(CurrentDb(), QString(50, u'名'), QString(128, u'p'), 1).ok());
        // Three users from the start, Ärger inserted directly and two added by the service.
        QCOMPARE(users(), 6);
    }

    void removeKeepsTheLastSuperAdministrator()
    {
        // The second super administrator gets key 4. While there are two, either may go.
        m_db->exec(
            QStringLiteral("INSERT INTO tblUser (UserID, UserName, PassWord, UserLevel) VALUES (1, 'boss', 'x', 1)"));
        QVERIFY(UserService::checkRemove(CurrentDb(), 4).ok());
        QVERIFY(UserService::remove(CurrentDb(), 4).ok());
        // admin is now the only one left. The check made beforehand and the removal itself must
        // refuse alike, because the number of super administrators can change between the two
        // calls.
        for (const ServiceResult& r :
             { UserService::checkRemove(CurrentDb(), 1), UserService::remove(CurrentDb(), 1) }) {
            QCOMPARE(r.refusal(), Refusal::LastSuperAdministrator);
            QCOMPARE(r.message(), QStringLiteral("不能删除唯一一个超级管理员!"));
        }
        // The rule protects level 1 only: a user of level 2 can be removed, once, after which the
        // row is reported as gone.
        QVERIFY(UserService::remove(CurrentDb(), 2).ok());
        QCOMPARE(UserService::remove(CurrentDb(), 2).refusal(), Refusal::RowGone);
        QCOMPARE(UserService::checkRemove(CurrentDb(), 2).refusal(), Refusal::RowGone);
        QCOMPARE(users(), 2);
    }

    void changePasswordStoresItHashed()
    {
        // Three characters are too few here as well: the length rules for a new user also hold for
        // a changed password.
        QCOMPARE(UserService::changePassword(CurrentDb(), 3, QStringLiteral("n3w")).refusal(), Refusal::TooShort);
        QVERIFY(UserService::changePassword(CurrentDb(), 3, QStringLiteral("n3w-pass")).ok());
        QVERIFY(LoginCheck::Verify(CurrentDb(), QStringLiteral("clerk"), QStringLiteral("n3w-pass")).succeeded);
        // paper was stored as plain text at the start; after the change it must no longer open the
        // account.
        QVERIFY(!LoginCheck::Verify(CurrentDb(), QStringLiteral("clerk"), QStringLiteral("paper")).succeeded);
        QCOMPARE(UserService::changePassword(CurrentDb(), 3, QString()).refusal(), Refusal::Required);
        QCOMPARE(UserService::changePassword(CurrentDb(), 3, QString(129, u'p')).refusal(), Refusal::TooLong);
        QCOMPARE(UserService::changePassword(CurrentDb(), 99, QStringLiteral("n3w-pass")).refusal(), Refusal::RowGone);
        // Repeated after the three refusals above, to show that none of them touched the stored
        // password.
        QVERIFY(LoginCheck::Verify(CurrentDb(), QStringLiteral("clerk"), QStringLiteral("n3w-pass")).succeeded);
    }

    // Two computers each delete one of the last two super administrators at the same moment:
    // one of them stays.
    void racingDeletesKeepASuperAdministrator()
    {
        // A single round might happen to run one delete after the other, so the race is repeated.
        // Every round first deletes the survivor of the last one, which frees keys 10 and 11 for
        // the new pair.
        for (int round = 0; round < 3; ++round) {
            m_db->exec(QStringLiteral("DELETE FROM tblUser WHERE UserLevel = 1; "
                                      "INSERT INTO tblUser (UserKey, UserID, UserName, PassWord, UserLevel) VALUES "
                                      "(10, 1, 'boss1', 'x', 1), (11, 1, 'boss2', 'x', 1);"));
            const QList<WorkerRun> runs
                = RaceWorkers(m_db->location().text(), { { "remove-user", "10" }, { "remove-user", "11" } });
            // A refusal is a normal outcome for a worker: both must end with exit code 0, and only
            // the printed lines tell who won.
            QCOMPARE(runs[0].exitCode, 0);
            QCOMPARE(runs[1].exitCode, 0);
            const QStringList outcomes = runs[0].lines + runs[1].lines;
            // Either delete may come first, so the lines are joined before counting: one success
            // and one refusal, never two successes.
            QCOMPARE(outcomes.filter(QRegularExpression("^ok ")).size(), 1);
            QCOMPARE(outcomes.filter(QStringLiteral("不能删除唯一一个超级管理员!")).size(), 1);
            QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblUser WHERE UserLevel = 1")).toInt(),
                     1);
        }
    }

    void racingAddsStoreANameOnce()
    {
        // The two names differ only in the case of A-Z letters and are thus one name to the
        // database. The levels differ, but that does not make them separate users.
        const QList<WorkerRun> runs = RaceWorkers(m_db->location().text(),
                                                  { { "add-user", "Newcomer", "3" }, { "add-user", "NEWCOMER", "2" } });
        const QStringList outcomes = runs[0].lines + runs[1].lines;
        QCOMPARE(outcomes.filter(QRegularExpression("^ok ")).size(), 1);
        QCOMPARE(outcomes.filter(QStringLiteral("库里已经有该用户名")).size(), 1);
        // Three users from the start and the one winner.
        QCOMPARE(users(), 4);
    }
};

// The .moc file included below holds the meta-object code of the test class, through which Qt Test
// finds the slots to run.
QTEST_MAIN(TestUserService)
#include "tst_userservice.moc"
