// SPDX-License-Identifier: GPL-3.0-or-later
// The login: the check itself (names without regard to case, passwords exactly, hashed and
// plain stored forms, null), the upgrade of a plain password to its hash, and the window:
// the proposed name, placing, focus, Enter, the ten attempts, cancel, database failures.

#include "core/app/Banner.h"
#include "core/app/DatabaseChoice.h"
#include "core/app/Passwords.h"
#include "core/app/Session.h"
#include "core/app/Settings.h"
#include "core/data/Database.h"
#include "core/data/NewDatabase.h"
#include "core/db/Engine.h"
#include "core/services/LoginCheck.h"
#include "gui/controls/Messages.h"
#include "gui/controls/TextField.h"
#include "gui/session/LoginDialog.h"
#include "tests/support/RequiredChild.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Returns rows for the three stored forms: a hash, a plain text and NULL, at levels 1, 2 and 3.
// The hash is pasted between quotes as SQL text, so this holds only while Passwords::hash yields
// no single quote.
QString usersSql()
{
    return QStringLiteral("INSERT INTO tblUser (UserID, UserName, PassWord, UserLevel) VALUES "
                          "(1, 'admin', '%1', 1), (2, 'Plain', 'abc', 2), (3, 'nopass', NULL, 3);")
        .arg(Passwords::hash(QStringLiteral("Secret1")));
}

// Reads the stored form back through the program's own connection. The callers spell the name just
// as the rows do. A NULL password comes back as an empty string, so this cannot tell the two
// apart.
QString storedPassword(const QString& user)
{
    return CurrentDb()
        .queryValue(QStringLiteral("SELECT PassWord FROM tblUser WHERE UserName = ?"), { user })
        .toString();
}

} // namespace

// Each test gets its own database from m_users and ends with a blank session. check() and the
// upgrade test call LoginCheck::Verify directly; the others drive a real LoginDialog with keys and
// clicks, while ScriptedMessages records the boxes it would show. Where the dialog ends the
// program, the test sees a ProgramEnded exception instead.
class TestLogin : public QObject
{
    Q_OBJECT

    QString m_users;
    // Made anew by init() and dropped by cleanup(), so a password rewritten by one test is plain
    // again in the next.
    std::unique_ptr<TestDatabase> m_db;

    // The holder owns the dialog; the returned pointer is good only as long as the holder keeps
    // it. Load() comes before show(), the order in which the window is placed and the first focus
    // is settled.
    LoginDialog* shownLogin(std::unique_ptr<LoginDialog>& holder)
    {
        holder = std::make_unique<LoginDialog>();
        holder->Load();
        holder->show();
        return holder.get();
    }
    // The name box is a TextField around a line edit of its own, so focus is compared with its
    // lineEdit(). The password box is a plain QLineEdit and is compared directly.
    static TextField* nameBox(QWidget* w) { return RequiredChild<TextField>(w, QStringLiteral("TxtUser")); }
    static QLineEdit* passwordBox(QWidget* w) { return RequiredChild<QLineEdit>(w, QStringLiteral("txtPws")); }

private slots:
    // The hash is computed once here; init() reuses the finished text, so the tests share one hash
    // of admin's password.
    void initTestCase() { m_users = usersSql(); }
    // Qt Test calls this before each data row too. The "plain" row of check() may therefore have
    // its password rewritten without changing what the next row finds.
    void init() { m_db = std::make_unique<TestDatabase>(m_users); }
    void cleanup()
    {
        m_db.reset();
        // The session is global. Without this a successful login would leave LoginSucceeded set,
        // and the tests that expect it false would fail depending on their order.
        session() = Session();
    }

    // The level is compared as text and is empty whenever the login fails, so a refused user gets
    // no level at all.
    void check_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("level");
        QTest::newRow("hashed") << "admin"
                                << "Secret1" << true << "1";
        QTest::newRow("name in other case") << "ADMIN"
                                            << "Secret1" << true << "1";
        QTest::newRow("password in other case") << "admin"
                                                << "secret1" << false << "";
        // The typed name differs in case from the stored 'Plain', so this row covers the name rule
        // for the plain form as well.
        QTest::newRow("plain") << "plain"
                               << "abc" << true << "2";
        QTest::newRow("plain, other case") << "Plain"
                                           << "ABC" << false << "";
        // If a NULL password were read as an empty string, it would equal the empty one typed here
        // and let the user in.
        QTest::newRow("null matches nothing") << "nopass"
                                              << "" << false << "";
        // With no row found there is also no stored password; the empty input makes sure that this
        // absence is not taken for a match.
        QTest::newRow("unknown user") << "nobody"
                                      << "" << false << "";
        QTest::newRow("empty name") << ""
                                    << "" << false << "";
    }
    void check()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, succeeds);
        QFETCH(QString, level);
        const LoginCheck::Result r = LoginCheck::Verify(CurrentDb(), name, password);
        QCOMPARE(r.succeeded, succeeds);
        QCOMPARE(r.userLevel, level);
    }

    // The order matters: the wrong password is tried while the stored form is still plain, then
    // the right one triggers the upgrade, then both spellings are tried against the new hash.
    void plainPasswordIsStoredHashed()
    {
        QVERIFY(!LoginCheck::Verify(CurrentDb(), QStringLiteral("Plain"), QStringLiteral("wrong")).succeeded);
        QCOMPARE(storedPassword(QStringLiteral("Plain")), QStringLiteral("abc")); // a failure changes nothing
        QVERIFY(LoginCheck::Verify(CurrentDb(), QStringLiteral("Plain"), QStringLiteral("abc")).succeeded);
        const QString stored = storedPassword(QStringLiteral("Plain"));
        // Only Verify ran since the plain value was read, so the check itself writes the hash; no
        // separate step is needed after a login.
        QVERIFY2(Passwords::isHashed(stored), qPrintable(stored));
        QVERIFY(!Passwords::needsRehash(stored));
        // The same password must still open the account when it is compared with the hash and no
        // longer with plain text.
        QVERIFY(LoginCheck::Verify(CurrentDb(), QStringLiteral("Plain"), QStringLiteral("abc")).succeeded);
        QVERIFY(!LoginCheck::Verify(CurrentDb(), QStringLiteral("Plain"), QStringLiteral("ABC")).succeeded);
        QCOMPARE(storedPassword(QStringLiteral("Plain")), stored); // a good hash is kept
    }

    void firstStartProposesAdmin()
    {
        // Precondition: with no settings file the name cannot come from an earlier start, so
        // "admin" below is the built-in proposal.
        QVERIFY(!QFile::exists(m_db->settingsPath()));
        std::unique_ptr<LoginDialog> holder;
        LoginDialog* login = shownLogin(holder);
        QCOMPARE(nameBox(login)->Text(), QStringLiteral("admin"));
        // The proposal can be read as a setting too, not just in the box.
        QCOMPARE(ReadSetting(QStringLiteral("UserName")), QStringLiteral("admin"));
        QCOMPARE(passwordBox(login)->text(), QString());
        // With a name already filled in, only the password is missing, so the focus goes there.
        // The opposite case is in loadPlacesTheWindowOnTop().
        QCOMPARE(login->focusWidget(), passwordBox(login));
        QCOMPARE(passwordBox(login)->echoMode(), QLineEdit::Password);
        // These children need only exist under their names; the name is passed as the failure text
        // so that a missing one is told.
        for (const char* name : { "imgKey", "lblUser0", "lblUser1", "IsBOK", "IsBCancel" })
            QVERIFY2(login->findChild<QWidget*>(QLatin1String(name)), name);
        QCOMPARE(RequiredChild<QPushButton>(login, QStringLiteral("IsBOK"))->text(), QStringLiteral("登录"));
    }

    void loadPlacesTheWindowOnTop()
    {
        // Both the setting and the box are emptied, since the constructor has its own proposal and
        // a filled box would send the focus to the password.
        WriteSetting(QStringLiteral("UserName"), QString());
        LoginDialog login;
        nameBox(&login)->setText(QString());
        login.Load();
        QCOMPARE(login.windowTitle(), QStringLiteral("用户登录-") + AppBanner());
        QVERIFY(login.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(login.windowFlags() & Qt::WindowCloseButtonHint));
        const QRect screen = login.screen()->geometry();
        // Centred across, but a quarter of the free height down: on a screen 1080 high, a window
        // 280 high belongs at (1080 - 280) / 4 = 200. One pixel of difference is allowed for
        // rounding.
        QVERIFY(qAbs(login.x() - (screen.width() - login.frameGeometry().width()) / 2) <= 1);
        QVERIFY(qAbs(login.y() - (screen.height() - login.frameGeometry().height()) / 4) <= 1);
        login.show();
        QCOMPARE(login.focusWidget(), nameBox(&login)->lineEdit()); // an empty name box takes the focus
    }

    // Return in the password box alone must complete the login, without a click on the button. The
    // name is typed in another case than the stored 'admin' to show which spelling is kept.
    void loginWithEnterInThePasswordBox()
    {
        ScriptedMessages messages;
        std::unique_ptr<LoginDialog> holder;
        LoginDialog* login = shownLogin(holder);
        nameBox(login)->setText(QStringLiteral("ADMIN"));
        QTest::keyClicks(passwordBox(login), QStringLiteral("Secret1"));
        QTest::keyClick(passwordBox(login), Qt::Key_Return);
        QCOMPARE(login->result(), int(QDialog::Accepted));
        QVERIFY(!login->isVisible());
        QVERIFY(messages.boxes().isEmpty());
        QVERIFY(session().LoginSucceeded);
        QCOMPARE(session().CurrentUserName, QStringLiteral("ADMIN")); // as typed
        QCOMPARE(session().CurrentUserLevel, QStringLiteral("1"));
        QCOMPARE(ReadSetting(QStringLiteral("UserName")), QStringLiteral("ADMIN"));

        // The next start proposes that name as it was typed.
        LoginDialog next;
        // Load() is not called here: the constructor alone already fills in the remembered name.
        QCOMPARE(nameBox(&next)->Text(), QStringLiteral("ADMIN"));
    }

    // The password is wrong only in its case and stays in the box, so each click is one more
    // failure. The dialog counts them across clicks.
    void tenAttempts()
    {
        ScriptedMessages messages;
        std::unique_ptr<LoginDialog> holder;
        LoginDialog* login = shownLogin(holder);
        auto* ok = RequiredChild<QPushButton>(login, QStringLiteral("IsBOK"));
        passwordBox(login)->setText(QStringLiteral("secret1"));
        // The first failure leaves 10 - 1 = 9 tries and the ninth leaves 1, so nine failures are
        // told and the window stays open.
        for (int i = 1; i <= 9; ++i) {
            ok->click();
            QCOMPARE(messages.lastPrompt(),
                     QStringLiteral("您输入的用户名或密码不正确,请重新输入!\n还有%1次机会!").arg(10 - i));
            QCOMPARE(messages.lastStyle(), MessageStyle::Information);
            // The rejected password is left selected and focused, so the next typing replaces it.
            QCOMPARE(passwordBox(login)->selectedText(), QStringLiteral("secret1"));
            QCOMPARE(login->focusWidget(), passwordBox(login));
        }
        QVERIFY(!messages.ended());
        // The tenth failure throws ProgramEnded out of click(). If click() returned normally,
        // QFAIL would record that and leave the test.
        try {
            ok->click();
            QFAIL("the tenth failure did not end the program");
        } catch (const ProgramEnded&) {
        }
        QVERIFY(messages.ended());
        // Nine notes with a remaining count and the final one; the last attempt does not show
        // both.
        QCOMPARE(messages.boxes().size(), 10);
        QCOMPARE(
            messages.lastPrompt(),
            QStringLiteral("连续10次没输入正确的用户名或密码,请重新开启程序运行,若再次无法成功登录,请与管理员联系!"));
        QVERIFY(!session().LoginSucceeded);
    }

    // A QDialog closes on Escape by default; here that must not happen, because only the cancel
    // button ends the program.
    void cancelEndsTheProgram()
    {
        ScriptedMessages messages;
        std::unique_ptr<LoginDialog> holder;
        LoginDialog* login = shownLogin(holder);
        QTest::keyClick(passwordBox(login), Qt::Key_Escape); // Escape is not a way out
        QVERIFY(login->isVisible());
        QVERIFY(!messages.ended());
        try {
            RequiredChild<QPushButton>(login, QStringLiteral("IsBCancel"))->click();
            QFAIL("cancel did not end the program");
        } catch (const ProgramEnded&) {
        }
        QVERIFY(messages.ended());
        // The window is already hidden by the time the exception has left the click.
        QVERIFY(!login->isVisible());
        QVERIFY(!session().LoginSucceeded);
    }

    // A school logged in to before is offered beside the one opened at start (one database alone
    // shows no choice); picked with the keyboard it is opened, and the login is that school's.
    void aSchoolLoggedInToBeforeIsPickedAtTheLogin()
    {
        ScriptedMessages messages;
        {
            LoginDialog alone;
            // The dialog is never shown, so isVisible() would be false in any case. isVisibleTo()
            // asks whether the box would appear along with the dialog.
            QVERIFY(!RequiredChild<QComboBox>(&alone, QStringLiteral("cboDatabase"))->isVisibleTo(&alone));
        }
        // Declared before the dialog's holder, so the folder is removed only after the dialog is
        // destroyed.
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("二中.mdb"));
        // The other school has the same user name with a different password, so the password alone
        // shows which database the login was checked against.
        Schema::createDatabase(other, [](Engine& e) {
            e.execute(QStringLiteral("INSERT INTO tblUser (UserID, UserName, PassWord, UserLevel) VALUES (1, 'admin', "
                                     "?, 1)"),
                      { Passwords::hash(QStringLiteral("Other-pw-1")) });
        });
        // A copy, needed because the current database changes when the other school is picked.
        const DatabaseLocation first = CurrentDb().Location();
        DatabaseChoice::rememberUsed(DatabaseLocation::fromText(other));
        DatabaseChoice::rememberUsed(first);
        // This file is never created, so of the three remembered places only two can be offered.
        DatabaseChoice::rememberUsed(DatabaseLocation::fromText(dir.filePath(QStringLiteral("gone.mdb"))));

        std::unique_ptr<LoginDialog> holder;
        LoginDialog* login = shownLogin(holder);
        auto* schools = RequiredChild<QComboBox>(login, QStringLiteral("cboDatabase"));
        QVERIFY(schools->isVisible());
        QCOMPARE(schools->count(), 2); // the one opened first; a file that is gone is not offered
        QCOMPARE(schools->currentText(), first.displayText());
        schools->setFocus();
        // One key press changes the choice and opens that database at once; where() and
        // CurrentDb() must agree before any login is tried.
        QTest::keyClick(schools, Qt::Key_Down);
        QCOMPARE(schools->currentText(), DatabaseLocation::fromText(other).displayText());
        QCOMPARE(login->where().text(), DatabaseLocation::fromText(other).text());
        QCOMPARE(CurrentDb().Location().text(), DatabaseLocation::fromText(other).text());
        QCOMPARE(login->focusWidget(), passwordBox(login));

        nameBox(login)->setText(QStringLiteral("admin"));
        // Right for the school opened first, wrong for the one picked: a refusal proves that the
        // check moved to the new database.
        QTest::keyClicks(passwordBox(login), QStringLiteral("Secret1")); // the first school's
        QTest::keyClick(passwordBox(login), Qt::Key_Return);
        QCOMPARE(messages.boxes().size(), 1);
        QVERIFY(login->isVisible());
        // Nothing is cleared first: the refused password is still selected, so these keys replace
        // it.
        QTest::keyClicks(passwordBox(login), QStringLiteral("Other-pw-1"));
        QTest::keyClick(passwordBox(login), Qt::Key_Return);
        QCOMPARE(login->result(), int(QDialog::Accepted));
        // Still the one box from the refusal; the successful login adds none.
        QCOMPARE(messages.boxes().size(), 1);
    }

    void notADatabaseKeepsTheWindowUsable()
    {
        ScriptedMessages messages;
        // The connection must go before the file is overwritten, so that the login has to open the
        // file again and meets the wrong content.
        CloseDatabase();
        QFile f(m_db->path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("this is a letter, not a database");
        f.close();
        std::unique_ptr<LoginDialog> holder;
        LoginDialog* login = shownLogin(holder);
        passwordBox(login)->setText(QStringLiteral("Secret1"));
        RequiredChild<QPushButton>(login, QStringLiteral("IsBOK"))->click();
        QCOMPARE(messages.boxes().size(), 1);
        QVERIFY2(messages.lastPrompt().contains(QStringLiteral("不是本程序的数据库")),
                 qPrintable(messages.lastPrompt()));
        QVERIFY(login->isVisible());
        // A database that cannot be read says nothing about the password, so it uses up none of
        // the ten attempts.
        QCOMPARE(login->failedAttempts(), 0);
        QVERIFY(!session().LoginSucceeded);
    }
};

// QTEST_MAIN supplies main() with a QApplication. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
