// SPDX-License-Identifier: GPL-3.0-or-later
// The login window on a server whose people log in with logins of their own: the name and the
// password are the person's login, checked by the server; a wrong one is an attempt like any other,
// and nobody is asked for a password in a box of its own.

#include "core/app/Session.h"
#include "core/data/Database.h"
#include "core/db/ServerPassword.h"
#include "gui/controls/TextField.h"
#include "gui/session/LoginDialog.h"
#include "tests/support/RequiredChild.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestEngines.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("Admin-pw-1");

} // namespace

class TestServerLogin : public QObject
{
    Q_OBJECT

    QString m_name;
    int m_asked = 0; // passwords asked for in a box

    static TextField* nameBox(QWidget* w) { return RequiredChild<TextField>(w, QStringLiteral("TxtUser")); }
    static QLineEdit* passwordBox(QWidget* w) { return RequiredChild<QLineEdit>(w, QStringLiteral("txtPws")); }

    void type(LoginDialog& login, const QString& name, const QString& password)
    {
        nameBox(&login)->setText(name);
        passwordBox(&login)->clear();
        QTest::keyClicks(passwordBox(&login), password);
        QTest::keyClick(passwordBox(&login), Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        m_name = QStringLiteral("login%1").arg(QCoreApplication::applicationPid());
        TestEngines::schoolWithLogins(m_name, kPassword);
        ServerPassword::SetAsker([this](const QString&, bool) -> std::optional<QString> {
            ++m_asked;
            return std::nullopt;
        });
    }
    void cleanupTestCase()
    {
        CloseDatabase();
        ServerPassword::SetAsker({});
        TestEngines::dropSchoolWithLogins(m_name, { QStringLiteral("admin") });
    }

    void aPersonLogsInWithTheirOwnLogin()
    {
        session() = Session();
        ChooseDatabase(DatabaseLocation::fromText(TestEngines::serverLocationOfPeople(m_name)));
        ScriptedMessages messages;
        LoginDialog login;
        login.Load();
        login.show();

        type(login, QStringLiteral("admin"), QStringLiteral("wrong-password"));
        QCOMPARE(messages.lastPrompt(), QStringLiteral("您输入的用户名或密码不正确,请重新输入!\n还有9次机会!"));
        QCOMPARE(login.failedAttempts(), 1);
        QVERIFY(login.isVisible());

        type(login, QStringLiteral("ADMIN"), kPassword);
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(messages.boxes().size(), 1);
        QCOMPARE(m_asked, 0);
        QVERIFY(session().LoginSucceeded);
        QCOMPARE(session().CurrentUserName, QStringLiteral("admin")); // as the school knows the person
        QCOMPARE(session().CurrentUserLevel, QStringLiteral("1"));
        // The program's connection is the person's login itself.
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT session_user")).toString(),
                 m_name + QStringLiteral(".admin"));
    }
};

QTEST_MAIN(TestServerLogin)
#include "tst_serverlogin.moc"
