// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/Passwords.h"
#include "core/app/Session.h"
#include "core/data/Database.h"
#include "core/services/WebLogins.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/Messages.h"
#include "gui/controls/TextField.h"
#include "gui/session/UserWindow.h"
#include "tests/support/RequiredChild.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

// Drives the user administration window through its own widgets and, after an action, compares
// three things: the message boxes shown, the rows of tblUser, and what the grid and the inputs
// display. Qt Test calls init() before and cleanup() after every test function and every data row,
// so each starts with the same three users and an admin session. A test that expects or rules out
// boxes creates its ScriptedMessages before the action and queues answers before the click that
// needs them. Changes from another computer are played by SQL run directly on m_db while the
// window stands open.
class TestFrmUser : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Owns the frames and, through them, the windows that open() hands out, so no test deletes a
    // window itself.
    std::unique_ptr<QMdiArea> m_area;

    // Opened as the main window does: in a frame of the client area, loaded, then shown.
    UserWindow* open()
    {
        auto* w = new UserWindow;
        QMdiSubWindow* frame = m_area->addSubWindow(w);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        // The window only asks to be closed; it is the frame that has to go. With WA_DeleteOnClose
        // the frame then deletes itself and the window inside it.
        connect(w, &MdiChild::closeRequested, frame, &QWidget::close);
        if (!w->Load()) {
            // addSubWindow() made the window a child of the frame, so this deletes both, and the
            // caller gets nullptr rather than a pointer to a deleted window.
            delete frame;
            return nullptr;
        }
        frame->show();
        m_area->setActiveSubWindow(frame);
        return w;
    }
    static TextField* nameBox(QWidget* w) { return RequiredChild<TextField>(w, QStringLiteral("UsrUserName")); }
    static QLineEdit* password(QWidget* w, int i)
    {
        // The two password boxes share a name with an index: 0 is the password, 1 its repetition,
        // so i = 1 looks for "txtPws1(1)".
        return RequiredChild<QLineEdit>(w, QStringLiteral("txtPws1(%1)").arg(i));
    }
    static QComboBox* levelBox(QWidget* w) { return RequiredChild<QComboBox>(w, QStringLiteral("ComUserLevel")); }
    static DataGrid* grid(QWidget* w) { return RequiredChild<DataGrid>(w, QStringLiteral("dgUser")); }
    static void click(QWidget* w, const char* button)
    {
        // click() runs the button's action without a mouse event and does not move the keyboard
        // focus. The box last focused is therefore not left by the click itself, which keeps the
        // checks on leaving a box apart from those of the button.
        RequiredChild<QPushButton>(w, QString::fromLatin1(button))->click();
    }
    static bool hasFocus(QWidget* w)
    {
        QWidget* f = QApplication::focusWidget();
        // A compound control such as TextField has its focus on the line edit inside it, so a
        // focused descendant counts as well. With no focus widget at all the answer is false.
        return f && (f == w || w->isAncestorOf(f));
    }
    static void fill(QWidget* w, const QString& name, const QString& pw1, const QString& pw2, const QString& level)
    {
        nameBox(w)->setText(name);
        password(w, 0)->setText(pw1);
        password(w, 1)->setText(pw2);
        // Sets the text as if typed instead of picking an item, so levels that are not in the
        // list, such as "管理员" or "校长", reach the window's own check.
        levelBox(w)->setEditText(level);
    }
    static int users() { return CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblUser")).toInt(); }
    static QVariant stored(const QString& user, const QString& column)
    {
        // A column name cannot be bound as a parameter and goes into the text; the user name is
        // bound. A user who is not in the table gives a null value, which otherUsersOnlyNeedAnOk()
        // relies on.
        return CurrentDb().queryValue(QStringLiteral("SELECT %1 FROM tblUser WHERE UserName = ?").arg(column),
                                      { user });
    }
    // The grid row showing `user`, or -1.
    static int rowOf(QWidget* w, const QString& user)
    {
        // Compares column 0 exactly, letter case included. Callers that put the result straight
        // into index() need the user to be listed, since -1 gives no valid cell.
        QAbstractItemModel* m = grid(w)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == user)
                return r;
        return -1;
    }

    // The editor of a grid cell, opened as a double-click opens it.
    static QLineEdit* openCell(QWidget* w, const QModelIndex& cell)
    {
        DataGrid* g = grid(w);
        g->setFocus();
        g->setCurrentIndex(cell);
        g->edit(cell);
        // The editor takes the focus as it opens, and that is how it is found here. If the cell
        // opened no editor, the focus widget is no line edit and the result is nullptr, so tests
        // check it before typing.
        return qobject_cast<QLineEdit*>(QApplication::focusWidget());
    }
    // A second super administrator "boss" besides admin, selected in the grid.
    UserWindow* openWithSecondSuperAdministrator()
    {
        // Must run before open(), because the window reads its users while loading. The UserID 1
        // is admin's too: the number follows the level and does not tell users apart, the name
        // does.
        m_db->exec(
            QStringLiteral("INSERT INTO tblUser (UserID, UserName, PassWord, UserLevel) VALUES (1, 'boss', 'x', 1)"));
        UserWindow* w = open();
        grid(w)->setCurrentIndex(grid(w)->model()->index(rowOf(w, QStringLiteral("boss")), 0));
        return w;
    }

private slots:
    void init()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral(R"SQL(
INSERT INTO tblUser (UserID, UserName, PassWord, UserLevel) VALUES
  (1, 'admin', 'secret', 1), (2, 'teacher', 'chalk', 2), (3, 'clerk', 'paper', 3);
)SQL"));
        // The session is shared by the whole process, so it is replaced before the logged-in user
        // is set; otherwise values left by an earlier test would carry over.
        session() = Session {};
        session().CurrentUserName = QStringLiteral("admin");
        session().CurrentUserLevel = QStringLiteral("1");
        m_area = std::make_unique<QMdiArea>();
        m_area->resize(1000, 700);
        m_area->show();
        m_area->activateWindow();
        // QApplication::focusWidget() is null while no window of the program is active, so
        // hasFocus() and openCell() would fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(m_area.get()));
    }
    void cleanup()
    {
        // The windows go first, while the database their record sets were read from still exists.
        m_area.reset();
        m_db.reset();
    }

    void showsEveryUserWithMaskedPasswords()
    {
        ScriptedMessages boxes;
        UserWindow* w = open();
        QVERIFY(w);
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("用户管理")));
        QCOMPARE(RequiredChild<QLabel>(w, QStringLiteral("lbl(2)"))->text(), QStringLiteral("再输入一次:"));
        QVERIFY(
            RequiredChild<QLabel>(w, QStringLiteral("lblLabel1"))
                ->text()
                .startsWith(QStringLiteral("简单说明:\n  为保证数据的安全性,该系统采用三种用户级别来判定级别.\n\n")));
        QCOMPARE(password(w, 0)->echoMode(), QLineEdit::Password);
        QVERIFY(w->requiredFields().contains(password(w, 1)));
        // A new user starts as an ordinary one. The list offers three levels, though the window
        // knows four: "管理员" is missing from it and can only be typed.
        QCOMPARE(levelBox(w)->currentText(), QStringLiteral("普通用户"));
        QCOMPARE(levelBox(w)->count(), 3);
        QCOMPARE(levelBox(w)->itemText(1), QStringLiteral("超级管理员"));
        QCOMPARE(levelBox(w)->itemText(2), QStringLiteral("任课教师"));

        QAbstractItemModel* m = grid(w)->model();
        QCOMPARE(m->columnCount(), 3);
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("用户名"));
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("密码"));
        QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("用户级别"));
        QCOMPARE(m->rowCount(), 3);
        for (int r = 0; r < 3; ++r) {
            // Both roles are checked, since a value hidden on display could still come out through
            // the edit role. The mask is the same for "secret" and "chalk", so it does not give
            // away the length either.
            QCOMPARE(m->index(r, 1).data().toString(), UserWindow::PasswordMask());
            QCOMPARE(m->index(r, 1).data(Qt::EditRole).toString(), UserWindow::PasswordMask());
            // Names and levels cannot be changed in the grid; passwords can.
            QVERIFY(!(m->flags(m->index(r, 0)) & Qt::ItemIsEditable));
            QVERIFY(m->flags(m->index(r, 1)) & Qt::ItemIsEditable);
            QVERIFY(!(m->flags(m->index(r, 2)) & Qt::ItemIsEditable));
        }
        // Only the user "teacher" has level 2, so this is that user's row: the level reads "管理员"
        // whatever the user is called. "任课教师" is level 4.
        QCOMPARE(m->index(1, 2).data().toString(), QStringLiteral("管理员")); // the level by its name
        QVERIFY(boxes.boxes().isEmpty());
    }

    void addsAUserWithAHashedPassword_data()
    {
        QTest::addColumn<QString>("levelText");
        QTest::addColumn<int>("level");
        QTest::newRow("超级管理员") << "超级管理员" << 1;
        // The one level that is not in the list: it must be accepted when typed and stored as 2.
        QTest::newRow("管理员 typed") << "管理员" << 2;
        QTest::newRow("普通用户") << "普通用户" << 3;
        QTest::newRow("任课教师") << "任课教师" << 4;
    }

    void addsAUserWithAHashedPassword()
    {
        QFETCH(QString, levelText);
        QFETCH(int, level);
        ScriptedMessages boxes;
        UserWindow* w = open();
        fill(w, QStringLiteral("新用户"), QStringLiteral("pa55 word"), QStringLiteral("pa55 word"), levelText);
        click(w, "IsBAddUser");
        QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.prompts().join(u'|')));
        QCOMPARE(users(), 4);
        QCOMPARE(stored(QStringLiteral("新用户"), QStringLiteral("UserLevel")).toInt(), level);
        // UserID is given the level's number, not a running one. The "管理员" row thus stores 2,
        // which "teacher" already has.
        QCOMPARE(stored(QStringLiteral("新用户"), QStringLiteral("UserID")).toInt(), level);
        const QString hash = stored(QStringLiteral("新用户"), QStringLiteral("PassWord")).toString();
        QVERIFY(Passwords::isHashed(hash));
        // isHashed() only tells that the stored text has the form of a hash; matches() shows that
        // it belongs to the password typed.
        QVERIFY(Passwords::matches(QStringLiteral("pa55 word"), hash));
        // The inputs are emptied, the level box keeps its text, the grid lists the new user.
        QCOMPARE(nameBox(w)->Text(), QString());
        QCOMPARE(password(w, 0)->text(), QString());
        QCOMPARE(password(w, 1)->text(), QString());
        QCOMPARE(levelBox(w)->currentText(), levelText);
        QCOMPARE(grid(w)->model()->rowCount(), 4);
        QVERIFY(rowOf(w, QStringLiteral("新用户")) >= 0);
        QCOMPARE(grid(w)->model()->index(rowOf(w, QStringLiteral("新用户")), 1).data().toString(),
                 UserWindow::PasswordMask());
    }

    // A teacher made in the window gets the classes and subjects taught, chosen beside the grid;
    // another level has none to choose.
    void aTeacherIsGivenClassesAndSubjects()
    {
        // Brings in the grades, classes and subjects picked below, and comes before open() so that
        // the window finds them.
        m_db->exec(TestDatabase::smallSchoolSql());
        ScriptedMessages boxes;
        UserWindow* w = open();
        fill(w, QStringLiteral("王老师"), QStringLiteral("pa55 word"), QStringLiteral("pa55 word"),
             QStringLiteral("任课教师"));
        click(w, "IsBAddUser");
        QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.prompts().join(u'|')));
        auto* panel = RequiredChild<QWidget>(w, QStringLiteral("fraTaught"));
        auto* add = RequiredChild<QPushButton>(panel, QStringLiteral("cmdAddTaught"));
        auto* list = RequiredChild<QListWidget>(panel, QStringLiteral("lstTaught"));
        // "clerk" has level 3 and gets no button, the new user with level 4 does. The seeded
        // "teacher" would not do for the second half, being level 2 despite the name.
        grid(w)->setCurrentIndex(grid(w)->model()->index(rowOf(w, QStringLiteral("clerk")), 0));
        QVERIFY(!add->isEnabled());
        grid(w)->setCurrentIndex(grid(w)->model()->index(rowOf(w, QStringLiteral("王老师")), 0));
        QVERIFY(add->isEnabled());
        const auto choose = [&](const char* box, const QString& text) {
            auto* c = RequiredChild<QComboBox>(panel, QString::fromLatin1(box));
            // findText() gives -1 for a missing text, which clears the choice; the comparison
            // after it then reports the entry that was not offered.
            c->setCurrentIndex(c->findText(text));
            QCOMPARE(c->currentText(), text);
        };
        choose("cboTaughtGrade", QStringLiteral("初一"));
        choose("cboTaughtClass", QStringLiteral("二班"));
        choose("cboTaughtSubject", QStringLiteral("数学"));
        QTest::mouseClick(add, Qt::LeftButton);
        choose("cboTaughtClass", QStringLiteral("一班"));
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(list->count(), 2);
        // "二班" was added first, yet "一班" stands at the top: the list has an order of its own, not
        // that of adding. The blank before the subject is a full-width one.
        QCOMPARE(list->item(0)->text(), QStringLiteral("初一 一班　数学"));
        // The same class and subject again, and a class the grade has no student in: refused.
        QTest::mouseClick(add, Qt::LeftButton);
        choose("cboTaughtGrade", QStringLiteral("初二"));
        // "二班" can still be chosen under "初二", so the class box is not narrowed to classes with
        // students. The refusal comes only on adding, and makes the second box after the one for
        // the duplicate.
        choose("cboTaughtClass", QStringLiteral("二班"));
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(boxes.boxes().size(), 2);
        QCOMPARE(list->count(), 2);
        list->setCurrentRow(1);
        QTest::mouseClick(RequiredChild<QPushButton>(panel, QStringLiteral("cmdRemoveTaught")), Qt::LeftButton);
        QCOMPARE(list->count(), 1);
        // Two were added, two refused and one removed, so one row is left: the table follows the
        // list at once, with no separate save.
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblTeacherClass")).toInt(), 1);
    }

    // The web service's logins, newest first, as the record keeps them.
    void theWebLoginsAreShown()
    {
        const QDateTime at(QDate(2025, 3, 5), QTime(8, 0));
        WebLogins::record(CurrentDb(), QStringLiteral("teacher"), WebLogins::Outcome::WrongPassword, at);
        // Recorded a minute after the wrong password, so it has to appear in row 0, above the
        // older entry.
        WebLogins::record(CurrentDb(), QStringLiteral("teacher"), WebLogins::Outcome::LoggedIn, at.addSecs(60));
        ScriptedMessages boxes;
        UserWindow* w = open();
        click(w, "cmdWebLogins");
        auto* table = RequiredChild<QTableWidget>(w, QStringLiteral("tblWebLogins"));
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("teacher"));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("登录"));
        QCOMPARE(table->item(1, 2)->text(), QStringLiteral("密码错误"));
        QVERIFY(boxes.boxes().isEmpty());
    }

    void refusedAdditionsWriteNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pw1");
        QTest::addColumn<QString>("pw2");
        QTest::addColumn<QString>("levelText");
        QTest::addColumn<QString>("message");
        // Object name of the box that must have the focus after the refusal, so that the user can
        // correct the input there.
        QTest::addColumn<QString>("focus");
        QTest::newRow("passwords differ") << "x"
                                          << "abc"
                                          << "abd"
                                          << "普通用户"
                                          << "输入的密码二次不一致,请确认!"
                                          << "txtPws1(0)";
        QTest::newRow("empty name") << ""
                                    << "abc"
                                    << "abc"
                                    << "普通用户"
                                    << "必填项,不允许为空!"
                                    << "UsrUserName";
        QTest::newRow("empty passwords") << "x"
                                         << ""
                                         << ""
                                         << "普通用户"
                                         << "必填项,不允许为空!"
                                         << "txtPws1(0)";
        // The level is compared as typed, without trimming: "管理员" is accepted, the same word with
        // a blank after it is not.
        QTest::newRow("level with a trailing blank") << "x"
                                                     << "abc"
                                                     << "abc"
                                                     << "管理员 "
                                                     << "请选择合法的职位!"
                                                     << "ComUserLevel";
        QTest::newRow("unknown level") << "x"
                                       << "abc"
                                       << "abc"
                                       << "校长"
                                       << "请选择合法的职位!"
                                       << "ComUserLevel";
        // The other rows with a password use three characters too, yet only this one expects to
        // hear about the length. Differing passwords, an empty name, a bad level and a taken name
        // are thus all reported before it.
        QTest::newRow("password shorter than 8") << "x"
                                                 << "abc"
                                                 << "abc"
                                                 << "普通用户"
                                                 << "密码至少要 8 个字符，您输入了 3 个，请输入长一些的密码。"
                                                 << "txtPws1(0)";
        // Names that differ only in letter case count as the same user, so "ADMIN" collides with
        // the seeded "admin".
        QTest::newRow("name in other letter case") << "ADMIN"
                                                   << "abc"
                                                   << "abc"
                                                   << "普通用户"
                                                   << "库里已经有该用户名,请输入新的用户名称!"
                                                   << "UsrUserName";
    }

    void refusedAdditionsWriteNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, pw1);
        QFETCH(QString, pw2);
        QFETCH(QString, levelText);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ScriptedMessages boxes;
        UserWindow* w = open();
        fill(w, name, pw1, pw2, levelText);
        click(w, "IsBAddUser");
        // Comparing the whole list also proves that there was just one box: moving the focus back
        // to the faulty input must not set off a second message.
        QCOMPARE(boxes.prompts(), QStringList { message });
        QCOMPARE(boxes.lastStyle(), MessageStyle::Information);
        // Looked up as a plain QWidget because the name may belong to a TextField, a QLineEdit or
        // a QComboBox.
        QVERIFY(hasFocus(w->findChild<QWidget*>(focus)));
        QCOMPARE(users(), 3);
        // A refusal leaves the inputs as they were, unlike a successful addition, which empties
        // them.
        QCOMPARE(nameBox(w)->Text(), name);
        QCOMPARE(password(w, 1)->text(), pw2);
    }

    void leavingTheBoxesChecksAtOnce()
    {
        ScriptedMessages boxes;
        UserWindow* w = open();
        nameBox(w)->setFocus();
        QVERIFY(hasFocus(nameBox(w)));
        nameBox(w)->setText(QStringLiteral("Teacher"));
        // Moving the focus away is what starts the check; no button is involved. "Teacher" differs
        // from the stored "teacher" only in its first letter.
        password(w, 0)->setFocus();
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("库里已经有该用户名,请输入新的用户名称!") });
        QVERIFY(hasFocus(nameBox(w)));
        // The look-up does not narrow the grid.
        QCOMPARE(grid(w)->model()->rowCount(), 3);
        QCOMPARE(w->recordSet()->RecordCount(), 3);

        nameBox(w)->setText(QStringLiteral("newcomer"));
        levelBox(w)->setFocus();
        // Still one box: a free name is left without a message.
        QCOMPARE(boxes.boxes().size(), 1);
        levelBox(w)->setEditText(QStringLiteral("经理"));
        password(w, 1)->setFocus();
        QCOMPARE(boxes.boxes().size(), 2);
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("请选择合法的职位!"));
        QVERIFY(hasFocus(levelBox(w)));
        // 0 means that the text names no level. Once it is corrected to "管理员", level() gives 2 and
        // leaving the box stays silent.
        QCOMPARE(w->level(), 0);
        levelBox(w)->setEditText(QStringLiteral("管理员"));
        password(w, 1)->setFocus();
        QCOMPARE(boxes.boxes().size(), 2);
        QCOMPARE(w->level(), 2);
    }

    void enterMovesOnFromTheLevelAndPasswordBoxes()
    {
        UserWindow* w = open();
        password(w, 0)->setFocus();
        QTest::keyClick(password(w, 0), Qt::Key_Return);
        // Polled, since the focus may move only after the key event has been handled.
        QTRY_VERIFY(hasFocus(password(w, 1)));
        QTest::keyClick(password(w, 1), Qt::Key_Return);
        QTRY_VERIFY(hasFocus(levelBox(w)));
    }

    void lastSuperAdministratorStays()
    {
        ScriptedMessages boxes;
        UserWindow* w = openWithSecondSuperAdministrator();
        boxes.answer(MessageAnswer::Ok);
        click(w, "IsBDel");
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("您确认要删除 用户:boss的相关信息?") });
        QCOMPARE(boxes.lastStyle(), MessageStyle::QuestionOkCancel);
        // Three seeded users and "boss" make four; one deleted leaves three. This is allowed
        // because admin is still a super administrator.
        QCOMPARE(users(), 3);
        QCOMPARE(rowOf(w, QStringLiteral("boss")), -1);

        grid(w)->setCurrentIndex(grid(w)->model()->index(rowOf(w, QStringLiteral("admin")), 0));
        boxes.answer(MessageAnswer::Ok);
        click(w, "IsBDel");
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("不能删除唯一一个超级管理员!"));
        QCOMPARE(boxes.lastStyle(), MessageStyle::Information);
        // One box from each click: the question for "boss", then the refusal for admin. With a
        // single super administrator left, the window refuses without asking first.
        QCOMPARE(boxes.boxes().size(), 2);
        QCOMPARE(users(), 3);
    }

    // The question stands open while another computer deletes the other super administrator:
    // the delete itself still refuses.
    void lastSuperAdministratorStaysAlsoWhenAnotherGoesMeanwhile()
    {
        ScriptedMessages boxes;
        UserWindow* w = openWithSecondSuperAdministrator();
        // Runs while the question is open. Two super administrators existed at the click, so the
        // question was asked; one is left when Ok arrives, so a check made only before asking
        // would let the last one go.
        boxes.whenAsked([this] { m_db->exec(QStringLiteral("DELETE FROM tblUser WHERE UserName = 'admin'")); });
        boxes.answer(MessageAnswer::Ok);
        click(w, "IsBDel");
        QCOMPARE(boxes.prompts(),
                 (QStringList { QStringLiteral("您确认要删除 用户:boss的相关信息?"),
                                QStringLiteral("不能删除唯一一个超级管理员!") }));
        QCOMPARE(stored(QStringLiteral("boss"), QStringLiteral("UserLevel")).toInt(), 1);
        QVERIFY(rowOf(w, QStringLiteral("boss")) >= 0);
    }

    // Deleted on another computer since the window opened: deleting or changing the password
    // says so, and the grid drops the row.
    void userGoneMeanwhile()
    {
        ScriptedMessages boxes;
        UserWindow* w = open();
        m_db->exec(QStringLiteral("DELETE FROM tblUser WHERE UserName IN ('teacher', 'clerk')"));
        // The window has not read the table again, so the deleted user still has a row to select.
        grid(w)->setCurrentIndex(grid(w)->model()->index(rowOf(w, QStringLiteral("teacher")), 0));
        click(w, "IsBDel");
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("这个用户已经不在库中，可能已在另一台电脑上被删除。") });
        QCOMPARE(rowOf(w, QStringLiteral("teacher")), -1);

        // "clerk" is gone from the table as well but must still be listed here: the failed delete
        // drops only the row it was about. Otherwise there would be no cell to open.
        const QModelIndex cell = grid(w)->model()->index(rowOf(w, QStringLiteral("clerk")), 1);
        QLineEdit* editor = openCell(w, cell);
        QVERIFY(editor);
        QCOMPARE(editor->maxLength(), 128);
        QTest::keyClicks(editor, QStringLiteral("n3w-pass"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(boxes.boxes().size(), 2);
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("这个用户已经不在库中，可能已在另一台电脑上被删除。"));
        QTRY_COMPARE(rowOf(w, QStringLiteral("clerk")), -1);
        // Three less the two deleted: the attempt to set a password did not bring "clerk" back.
        QCOMPARE(users(), 1);
    }

    void inputsAreBounded()
    {
        UserWindow* w = open();
        QCOMPARE(nameBox(w)->lineEdit()->maxLength(), 50);
        QCOMPARE(password(w, 0)->maxLength(), 128);
        QCOMPARE(password(w, 1)->maxLength(), 128);
        nameBox(w)->setText(QString(60, u'名'));
        // Text set by the program is cut as well as typed text: of 60 characters the first 50
        // stay.
        QCOMPARE(nameBox(w)->Text().size(), 50);
    }

    void otherUsersOnlyNeedAnOk()
    {
        ScriptedMessages boxes;
        UserWindow* w = open();
        // Column 2 is chosen on purpose: the delete goes by the current row, whichever of its
        // cells is selected.
        grid(w)->setCurrentIndex(grid(w)->model()->index(rowOf(w, QStringLiteral("teacher")), 2));
        click(w, "IsBDel"); // Cancel
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("您确认要删除 用户:teacher的相关信息?"));
        QCOMPARE(users(), 3);
        // The first click had no answer queued and counted as Cancel, so all three users stayed;
        // with Ok queued, the same click deletes.
        boxes.answer(MessageAnswer::Ok);
        click(w, "IsBDel");
        QCOMPARE(users(), 2);
        QVERIFY(stored(QStringLiteral("teacher"), QStringLiteral("UserLevel")).isNull());
        QCOMPARE(grid(w)->model()->rowCount(), 2);
    }

    void passwordTypedIntoTheGridIsStoredHashed()
    {
        ScriptedMessages boxes;
        UserWindow* w = open();
        // Used again after the password is saved, so saving must not reset the model or move its
        // rows; a plain QModelIndex does not survive that.
        const QModelIndex cell = grid(w)->model()->index(rowOf(w, QStringLiteral("clerk")), 1);
        QLineEdit* editor = openCell(w, cell);
        QVERIFY(editor);
        QCOMPARE(editor->text(), QString()); // never the stored value, nor the mask
        QCOMPARE(editor->echoMode(), QLineEdit::Password);
        QTest::keyClicks(editor, QStringLiteral("n3w-pass"));
        QTest::keyClick(editor, Qt::Key_Return); // the delegate commits once the key is handled
        // The seeded password is plain text, so the wait ends only when the new value has been
        // written.
        QTRY_VERIFY(Passwords::isHashed(stored(QStringLiteral("clerk"), QStringLiteral("PassWord")).toString()));
        const QString hash = stored(QStringLiteral("clerk"), QStringLiteral("PassWord")).toString();
        QVERIFY(Passwords::matches(QStringLiteral("n3w-pass"), hash));
        QCOMPARE(cell.data().toString(), UserWindow::PasswordMask());

        // Opening a cell and leaving it empty changes nothing.
        editor = openCell(w, cell);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor may be deleted by now; its pointer is only compared, not followed.
        QTRY_VERIFY(QApplication::focusWidget() != editor);
        QCOMPARE(stored(QStringLiteral("clerk"), QStringLiteral("PassWord")).toString(), hash);
        QVERIFY(boxes.boxes().isEmpty());
    }

    void cancelClosesWithoutChecks()
    {
        ScriptedMessages boxes;
        UserWindow* w = open();
        nameBox(w)->setFocus();
        nameBox(w)->setText(QStringLiteral("admin"));
        // A taken name and an unknown level: each would bring up a box if its check ran, so
        // silence shows that cancelling skips both.
        levelBox(w)->setEditText(QStringLiteral("乱写"));
        click(w, "IsBCancel");
        // The frame is deleted through the event loop after closing, so the list empties a little
        // later.
        QTRY_VERIFY(m_area->subWindowList().isEmpty());
        QVERIFY(boxes.boxes().isEmpty());

        // Closed by its frame with a bad level in the focused box: nothing is asked either.
        w = open();
        // The focus matters here: closing takes it away from the level box, which would normally
        // start the check on leaving.
        levelBox(w)->setFocus();
        levelBox(w)->setEditText(QStringLiteral("乱写"));
        // The parent is the frame that addSubWindow() put around the window, so this closes it
        // without the Cancel button.
        w->parentWidget()->close();
        QTRY_VERIFY(m_area->subWindowList().isEmpty());
        QVERIFY(boxes.boxes().isEmpty());
    }
};

// Supplies main() with a QApplication, which the widgets need. The class is declared in a source
// file, so its moc output has to be included after it.
QTEST_MAIN(TestFrmUser)
#include "tst_userwindow.moc"
