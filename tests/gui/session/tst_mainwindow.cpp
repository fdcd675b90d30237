// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: each menu item's window, Ctrl+H from anywhere, the permission gates per
// level, open once and raise, children fitted into the client area, backup (name, content,
// overwrite, failure, reconnect), re-login, exit, the About box, and the application's
// catch-all for database errors.

#include "core/app/Banner.h"
#include "core/app/Permissions.h"
#include "core/app/Session.h"
#include "core/backup/DailyBackup.h"
#include "core/backup/DatabaseRestore.h"
#include "core/data/Database.h"
#include "core/db/Engine.h"
#include "core/db/sqlite/SqliteEngine.h"
#include "gui/controls/AppIcon.h"
#include "gui/controls/MdiChild.h"
#include "gui/controls/MdiWindows.h"
#include "gui/controls/Messages.h"
#include "gui/controls/TextField.h"
#include "gui/session/DailyBackupRunner.h"
#include "gui/session/LoginDialog.h"
#include "gui/session/MainWindow.h"
#include "gui/session/VeltraneApplication.h"
#include "tests/gui/session/StandInWindow.h"
#include "tests/support/OutsideWorldScope.h"
#include "tests/support/RequiredChild.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>
#include <optional>

#include <unistd.h>

namespace {

// A child that counts its loads and has a box to type into.
class ProbeWindow : public MdiChild
{
public:
    // Static because the windows are made by registered factories, out of the tests' reach. It
    // counts over all probes together, and init() sets it back to 0.
    static inline int loads = 0;
    // The text box gets a fixed object name so that ctrlHFromAnywhere() can find it and put the
    // focus into it.
    explicit ProbeWindow(const QString& caption)
    {
        setWindowTitle(caption);
        auto* layout = new QVBoxLayout(this);
        auto* t = new TextField(this);
        t->setObjectName(QStringLiteral("UsrText1"));
        layout->addWidget(t);
    }
    // Counting here and not in the constructor tells a window that was really loaded from one that
    // was refused or merely raised. FillMdiClient gives the probe the size that
    // childFillsTheClientArea() and the window state test expect.
    bool Load() override
    {
        ++loads;
        FillMdiClient(this);
        return true;
    }
};

// Opens the file with an engine of its own, apart from CurrentDb(), so it sees what is in that
// file whichever database the program is using. The table name is joined into the text because SQL
// cannot bind an identifier; the callers pass fixed names.
int rowCount(const QString& path, const QString& table)
{
    auto e = createSqliteEngine();
    e->open(path);
    return e->query(QStringLiteral("SELECT COUNT(*) FROM ") + table, {})->value(0, 0).toInt();
}

} // namespace

// The tests trigger the main window's actions by object name and look at the MDI area, the
// recorded message boxes and the files on disk. Factories registered once in initTestCase() put
// simple windows in place of the real ones. init() builds a database, a replaceable outside world,
// a session and a shown window for each test, and cleanup() takes them down. Clock, file dialog,
// folder opening and program start go through outsideWorld(), where a test puts its own functions.
class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Optional so that init() can begin a new scope for each test and cleanup() can end it at a
    // chosen moment.
    std::optional<OutsideWorldScope> m_world;
    std::unique_ptr<MainWindow> m_main;
    // The count of caught errors runs on for the whole process, so a test is judged by the
    // difference from this value.
    int m_lastResorts = 0;

    QAction* action(const QString& name) { return RequiredChild<QAction>(m_main.get(), name); }
    // Qt lists the subwindows in the order they were created unless told otherwise, so index 0 is
    // the window opened first, not the active one.
    QList<QMdiSubWindow*> frames() { return m_main->mdiArea()->subWindowList(); }

private slots:
    // The registry belongs to the MainWindow class, not to one window, so it is filled once and
    // serves each main window the tests build. A test that replaces an entry has to put it back.
    void initTestCase()
    {
        // The outer function takes a caption and returns a factory that keeps its own copy of it.
        // The parent offered to the factory is not used.
        const auto probe
            = [](const QString& caption) { return [caption](QWidget*) { return new ProbeWindow(caption); }; };
        MainWindow::registerWindow(QStringLiteral("frmUser"), probe(QStringLiteral("系统用户设置")));
        MainWindow::registerWindow(QStringLiteral("frmFind"), probe(QStringLiteral("学生信息查找")));
        MainWindow::registerWindow(QStringLiteral("frmViewExam"), probe(QStringLiteral("成绩查询")));
        for (const char* name : { "frmStudent", "frmExamInfo", "frmYear", "frmSubject", "frmExam", "frmViewBjZf",
                                  "frmViewBjPM", "frmViewBjhz", "frmStatistics", "frmScoreSegments", "frmStudentTrend",
                                  "frmClassTrend", "frmScoreSlips" })
            MainWindow::registerWindow(QString::fromLatin1(name), probe(QString::fromLatin1(name)));
        // This one carries its own gate, so gates() can cover a refusal by the window itself
        // beside the refusal for frmUser, whose probe has no gate.
        MainWindow::registerWindow(QStringLiteral("frmClass"), [](QWidget* p) {
            return new StandInWindow(QStringLiteral("班级信息管理"), Gate::RecordWindows, p);
        });
    }
    void init()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql());
        m_world.emplace();
        // The file lies in this test's own folder, so a window size remembered by one test cannot
        // reach the next.
        outsideWorld().windowStateFile = m_db->folder() + QStringLiteral("windows.ini");
        // The session is filled before the window is built, since the status bar names the user
        // and level 1 passes the gates.
        session().LoginSucceeded = true;
        session().CurrentUserName = QStringLiteral("admin");
        session().CurrentUserLevel = QStringLiteral("1");
        ProbeWindow::loads = 0;
        m_main = std::make_unique<MainWindow>();
        m_main->resize(1000, 700);
        m_main->show();
        m_main->activateWindow();
        // Focus and shortcuts work only in an active window; without the wait, ctrlHFromAnywhere()
        // could send its keys too early.
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        // Taken last, so that the comparison in cleanup() covers only what happens after the
        // setup.
        m_lastResorts = VeltraneApplication::lastResortCount();
    }
    void cleanup()
    {
        // Every path of the main window shows its failures itself; only the test of the last
        // resort may reach it.
        if (qstrcmp(QTest::currentTestFunction(), "databaseErrorsReachTheUser") != 0)
            QCOMPARE(VeltraneApplication::lastResortCount(), m_lastResorts);
        // The main window goes first, while its database, the session and the outside world still
        // exist. The outside world goes last, because it holds the path of the window state file.
        m_main.reset();
        m_db.reset();
        session() = Session();
        m_world.reset();
    }

    // Each item of the menus opens its own window, once; the items that run a command of the
    // main window itself (backup, re-login, exit, About) are tested with their command below.
    void menuItemOpensItsWindow_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        // Two of the item names are Chinese, so items are converted with fromUtf8; the window
        // names are plain ASCII and Latin-1 is enough.
        const QList<QPair<const char*, const char*>> items {
            { "mnu_UserSetting", "frmUser" },
            { "mnu_AddFolder", "frmStudent" },
            { "mnu_AddSound", "frmFind" },
            { "mnuClass", "frmClass" },
            { "mnuExamInfo", "frmExamInfo" },
            { "mnuYear", "frmYear" },
            { "mnuSubject", "frmSubject" },
            { "mnuMark", "frmExam" },
            { "mnuFindClass", "frmViewExam" },
            { "学生总成绩查询分析", "frmViewBjZf" },
            { "monuCFx", "frmViewBjPM" },
            { "班级总成绩查询分析", "frmViewBjhz" },
            { "mnuStatistics", "frmStatistics" },
            { "mnuScoreSegments", "frmScoreSegments" },
            { "mnuStudentTrend", "frmStudentTrend" },
            { "mnuClassTrend", "frmClassTrend" },
            { "mnuScoreSlips", "frmScoreSlips" },
        };
        for (const auto& [item, window] : items)
            QTest::newRow(item) << QString::fromUtf8(item) << QString::fromLatin1(window);
    }
    // Triggering the same item twice must leave one frame. The window is recognised by its object
    // name, which has to equal the name it was registered under. Level 1 from init() passes the
    // gates, so no message may appear.
    void menuItemOpensItsWindow()
    {
        QFETCH(QString, item);
        QFETCH(QString, window);
        ScriptedMessages messages;
        action(item)->trigger();
        QMdiSubWindow* frame = m_main->mdiArea()->activeSubWindow();
        QVERIFY(frame);
        QCOMPARE(frame->widget()->objectName(), window);
        action(item)->trigger();
        QCOMPARE(frames().size(), 1);
        QVERIFY(messages.boxes().isEmpty());
    }

    // Level 1 may open both gated windows, level 2 only the classes, level 3 neither.
    void gates_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("users");
        QTest::addColumn<bool>("classes");
        QTest::newRow("1") << "1" << true << true;
        QTest::newRow("2") << "2" << false << true;
        QTest::newRow("3") << "3" << false << false;
    }
    void gates()
    {
        QFETCH(QString, level);
        QFETCH(bool, users);
        QFETCH(bool, classes);
        // The main window already exists at this point, so the gates must look at the level when a
        // window is opened, not when the menu is built.
        session().CurrentUserLevel = level;
        ScriptedMessages messages;
        const QString refusal = QStringLiteral("权限不足,无法完成此动作!");

        action(QStringLiteral("mnu_UserSetting"))->trigger();
        // openChild() only looks up a window that is already open and gives null otherwise; it
        // opens nothing itself.
        QCOMPARE(m_main->openChild(QStringLiteral("frmUser")) != nullptr, users);
        QCOMPARE(messages.prompts(), users ? QStringList {} : QStringList { refusal });
        QCOMPARE(ProbeWindow::loads, users ? 1 : 0); // refused before the window is made

        // Cleared so that the exact comparison of prompts below covers this gate alone.
        messages.clear();
        action(QStringLiteral("mnuClass"))->trigger();
        QCOMPARE(m_main->openChild(QStringLiteral("frmClass")) != nullptr, classes);
        QCOMPARE(messages.prompts(), classes ? QStringList {} : QStringList { refusal });

        messages.clear();
        action(QStringLiteral("mnuFindClass"))->trigger(); // no gate
        QVERIFY(m_main->openChild(QStringLiteral("frmViewExam")));
        QVERIFY(messages.boxes().isEmpty());
        // The ungated window plus those allowed: 3 frames at level 1, 2 at level 2 and 1 at level
        // 3. A refused window leaves no empty frame behind.
        QCOMPARE(frames().size(), 1 + int(users) + int(classes));
    }

    // The class window is opened in between so that the first window is no longer active; the
    // second trigger then has to raise it, not just leave it where it is.
    void openOnceAndRaise()
    {
        action(QStringLiteral("mnuFindClass"))->trigger();
        MdiChild* first = m_main->openChild(QStringLiteral("frmViewExam"));
        QVERIFY(first);
        action(QStringLiteral("mnuClass"))->trigger();
        QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("frmClass"));
        action(QStringLiteral("mnuFindClass"))->trigger();
        QCOMPARE(frames().size(), 2);
        // frmClass is not a ProbeWindow and is not counted, so 1 means that the raised window was
        // not loaded again.
        QCOMPARE(ProbeWindow::loads, 1);
        QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget(), first);

        // Closed, it opens anew.
        m_main->mdiArea()->activeSubWindow()->close();
        // The test keeps processing events here, since a closed window may disappear only after
        // control returns to the event loop.
        QTRY_VERIFY(!m_main->openChild(QStringLiteral("frmViewExam")));
        m_main->showChild(QStringLiteral("frmViewExam"));
        QCOMPARE(ProbeWindow::loads, 2);
    }

    void childFillsTheClientArea()
    {
        action(QStringLiteral("mnuFindClass"))->trigger();
        QMdiSubWindow* frame = m_main->mdiArea()->activeSubWindow();
        // The frame is compared in the viewport's coordinates: it starts at (0, 0) and has the
        // viewport's full size, with no margin.
        QCOMPARE(frame->geometry(), QRect(QPoint(0, 0), m_main->mdiArea()->viewport()->size()));
        const QString suffix = QStringLiteral("-") + AppBanner();
        QCOMPARE(frame->windowTitle(), QStringLiteral("成绩查询") + suffix);
        // The main window's title is the banner, once.
        QCOMPARE(m_main->windowTitle(), AppBanner());
    }

    // 窗口 lists the open windows (the active one ticked) and brings one to the front; 层叠 and
    // 平铺 arrange them, 关闭全部 closes them.
    void theWindowMenu()
    {
        auto* menu = RequiredChild<QMenu>(m_main.get(), QStringLiteral("mnuWindow"));
        // The list is brought up to date when the menu is about to show, so the signal is sent by
        // hand before reading it. Only names beginning with mnuWindow are window entries; commands
        // such as mnuTile are left out. A star marks the ticked one.
        const auto listed = [&] {
            emit menu->aboutToShow();
            QStringList texts;
            for (QAction* a : menu->actions()) {
                if (a->objectName().startsWith(QLatin1String("mnuWindow")))
                    texts << (a->isChecked() ? QStringLiteral("*") : QString()) + a->text();
            }
            return texts;
        };
        QCOMPARE(listed(), QStringList());
        QVERIFY(!action(QStringLiteral("mnuTile"))->isEnabled());
        action(QStringLiteral("mnu_AddSound"))->trigger();
        action(QStringLiteral("mnuFindClass"))->trigger();
        // Numbered in the order of opening; the window opened last is active and so carries the
        // star.
        QCOMPARE(listed(), (QStringList { "&1 学生信息查找", "*&2 成绩查询" }));
        // Entry 1 is the window opened first, and it is not active at this moment, so the trigger
        // has a visible effect.
        RequiredChild<QAction>(menu, QStringLiteral("mnuWindow1"))->trigger();
        QCOMPARE(m_main->mdiArea()->activeSubWindow(), frames().front());
        action(QStringLiteral("mnuTile"))->trigger();
        QVERIFY(frames()[0]->geometry() != frames()[1]->geometry());
        // Different rectangles could still overlap, as they do in a cascade; tiled windows must
        // not.
        QVERIFY(!frames()[0]->geometry().intersects(frames()[1]->geometry()));
        action(QStringLiteral("mnuCloseAll"))->trigger();
        QTRY_VERIFY(frames().isEmpty());
    }

    void ctrlHFromAnywhere()
    {
        action(QStringLiteral("mnuFindClass"))->trigger();
        auto* box
            = RequiredChild<TextField>(m_main->openChild(QStringLiteral("frmViewExam")), QStringLiteral("UsrText1"));
        box->setFocus();
        QVERIFY(box->lineEdit()->hasFocus());
        // The key goes to the inner line edit that has the focus, so the shortcut has to work even
        // while a text box is receiving the typing.
        QTest::keyClick(box->lineEdit(), Qt::Key_H, Qt::ControlModifier);
        QVERIFY(m_main->openChild(QStringLiteral("frmFind")));
        QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("frmFind"));
    }

    // The daily tasks on the toolbar are the menus' own items, with their gates; the status bar
    // names the user, the level and the database.
    void toolbarAndStatusBar()
    {
        auto* toolbar = RequiredChild<QToolBar>(m_main.get(), QStringLiteral("tbDaily"));
        QList<QAction*> items;
        for (QAction* a : toolbar->actions())
            if (!a->isSeparator())
                items << a;
        // Pointers are compared, in order: the toolbar must hold the very same QAction objects as
        // the menus, not copies with equal captions. That is how a button shares its item's gate.
        QList<QAction*> expected;
        for (const char* name : { "mnu_AddFolder", "mnu_AddSound", "mnuMark", "mnuFindClass", "学生总成绩查询分析",
                                  "monuCFx", "班级总成绩查询分析", "mnuCopyData" })
            expected << action(QString::fromUtf8(name));
        QCOMPARE(items, expected);
        for (QAction* a : std::as_const(items)) {
            QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
            // The tooltip opens with the button's short caption and a full-width colon, then goes
            // on with the explanation.
            QVERIFY2(a->toolTip().startsWith(a->iconText() + QStringLiteral("：")), qPrintable(a->toolTip()));
            QVERIFY(!a->iconText().contains(u'&'));
        }
        // The search's tooltip names its shortcut; the menus keep their own captions.
        QVERIFY(action(QStringLiteral("mnu_AddSound"))->toolTip().contains(QStringLiteral("Ctrl+H")));
        QCOMPARE(action(QStringLiteral("mnu_AddFolder"))->text(), QStringLiteral("学生信息录入(&M)..."));

        QCOMPARE(RequiredChild<QLabel>(m_main.get(), QStringLiteral("lblUser"))->text(),
                 QStringLiteral("admin（超级管理员）"));
        QCOMPARE(RequiredChild<QLabel>(m_main.get(), QStringLiteral("lblDatabase"))->text(),
                 QStringLiteral("数据库：") + QDir::toNativeSeparators(QFileInfo(m_db->path()).absoluteFilePath()));

        // A toolbar button is its menu item: an ordinary user is refused the record windows there too.
        m_main.reset();
        // The old window is gone before the user changes, and a new one is built afterwards, so
        // its status bar is made for bob.
        session().CurrentUserName = QStringLiteral("bob");
        session().CurrentUserLevel = QStringLiteral("3");
        MainWindow::registerWindow(QStringLiteral("frmStudent"), [](QWidget* p) {
            return new StandInWindow(QStringLiteral("学生信息录入"), Gate::RecordWindows, p);
        });
        m_main = std::make_unique<MainWindow>();
        m_main->show();
        QCOMPARE(RequiredChild<QLabel>(m_main.get(), QStringLiteral("lblUser"))->text(),
                 QStringLiteral("bob（普通用户）"));
        ScriptedMessages messages;
        toolbar = RequiredChild<QToolBar>(m_main.get(), QStringLiteral("tbDaily"));
        // The click goes to the button that the toolbar made for the action, so the whole way from
        // the mouse to the refusal is covered.
        QTest::mouseClick(toolbar->widgetForAction(action(QStringLiteral("mnu_AddFolder"))), Qt::LeftButton);
        QCOMPARE(messages.prompts(), QStringList { QStringLiteral("权限不足,无法完成此动作!") });
        QVERIFY(frames().isEmpty());
        // The registry outlives this test, so the ungated probe is put back for the tests that run
        // after it.
        MainWindow::registerWindow(QStringLiteral("frmStudent"),
                                   [](QWidget*) { return new ProbeWindow(QStringLiteral("frmStudent")); });
    }

    // QIcon has no equality of its own, so the icons are compared as images drawn at the same size
    // of 32 pixels.
    void programIconInEveryTitleBar()
    {
        const QImage own = AppIcon().pixmap(32).toImage();
        QCOMPARE(m_main->windowIcon().pixmap(32).toImage(), own);
        action(QStringLiteral("mnuFindClass"))->trigger();
        QCOMPARE(m_main->mdiArea()->activeSubWindow()->windowIcon().pixmap(32).toImage(), own);
        LoginDialog login;
        QCOMPARE(login.windowIcon().pixmap(32).toImage(), own);
    }

    // The main window's place and size, and the size a user gave a child window, come back for
    // that user when the program starts again; another user gets the windows as they open at first.
    void windowStateSurvivesARestart()
    {
        const QRect placed(60, 40, 700, 480);
        // A geometry set on a maximized window would not be its visible place, so the window is
        // made normal first.
        m_main->showNormal();
        m_main->setGeometry(placed);
        action(QStringLiteral("mnuFindClass"))->trigger();
        // Only this child is resized by hand; the class window opened next stays untouched, to
        // show that just the changed size is remembered.
        m_main->mdiArea()->activeSubWindow()->resize(420, 300);
        action(QStringLiteral("mnuClass"))->trigger(); // left at the size it was given
        // Read back instead of using the requested rectangle, since the window system may have
        // adjusted it.
        const QRect kept = m_main->geometry();
        m_main->close();
        m_main.reset();

        // Stands for a program start: a new main window that is shown through showAsRemembered(),
        // not through show() as in init(), so that the stored state is applied.
        const auto start = [this] {
            m_main = std::make_unique<MainWindow>();
            m_main->showAsRemembered();
            QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        };
        start();
        QCOMPARE(m_main->geometry(), kept);
        QVERIFY(!m_main->isMaximized());
        action(QStringLiteral("mnuFindClass"))->trigger();
        QCOMPARE(m_main->mdiArea()->activeSubWindow()->size(), QSize(420, 300));
        action(QStringLiteral("mnuClass"))->trigger();
        // No size was given to this window before the restart, so it fills the client area as at
        // its first opening.
        QCOMPARE(m_main->mdiArea()->activeSubWindow()->size(), m_main->mdiArea()->viewport()->size());
        m_main->close();
        m_main.reset();

        // The state file is the same as before; only the user differs. What admin left must not be
        // used, so bob's main window is maximized and his child window fills the area.
        session().CurrentUserName = QStringLiteral("bob");
        start();
        QVERIFY(m_main->isMaximized());
        action(QStringLiteral("mnuFindClass"))->trigger();
        QCOMPARE(m_main->mdiArea()->activeSubWindow()->size(), m_main->mdiArea()->viewport()->size());
    }

    void backupIsToldAndItsFolderOpens()
    {
        ScriptedMessages messages;
        const QDateTime when(QDate(2008, 3, 5), QTime(14, 7, 9));
        // A fixed clock makes the backup's file name predictable, so the same moment can be handed
        // to BackupFileName() below.
        outsideWorld().now = [&] { return when; };
        QStringList opened;
        // Takes the place of the file manager: it notes the folder and reports success. Further
        // down it is replaced by one that reports failure.
        outsideWorld().openFolder = [&](const QString& folder) {
            opened << folder;
            return true;
        };
        action(QStringLiteral("mnuCopyData"))->trigger();
        const QString target = QDir::toNativeSeparators(MainWindow::BackupFileName(m_db->path(), when));
        QCOMPARE(RequiredChild<QLabel>(m_main.get(), QStringLiteral("lblTold"))->text(),
                 QStringLiteral("数据库已备份到：") + target);
        QCOMPARE(messages.prompts(), QStringList { QStringLiteral("备份成功!") });
        action(QStringLiteral("mnuBackupFolder"))->trigger();
        QCOMPARE(opened, QStringList { QFileInfo(m_db->path()).absolutePath() });
        // Joins the folder that was opened with the backup's bare file name, to prove that the
        // user is led to where the file really is.
        QVERIFY(QFileInfo(opened.front() + QStringLiteral("/") + QFileInfo(target).fileName()).isFile());
        // The folder is said, where it can be copied from, also when no file manager opened it.
        const QString folder = QDir::toNativeSeparators(opened.front());
        QVERIFY(messages.lastPrompt().contains(folder));
        outsideWorld().openFolder = [](const QString&) { return false; };
        action(QStringLiteral("mnuBackupFolder"))->trigger();
        QVERIFY(messages.lastPrompt().startsWith(QStringLiteral("无法在文件管理器中打开备份文件夹")));
        QVERIFY(messages.lastPrompt().contains(folder));
    }

    // 恢复数据备份: a super administrator's, after the question; the backup's rows replace the
    // database's, the database as it stood is kept aside, the windows close. A refused restore
    // changes nothing and the program goes on with its database (the refusal while another
    // computer holds the file, after the wait, is veltrane-admin restore's test: the same checks).
    void aBackupIsRestored()
    {
        ScriptedMessages messages;
        const QDateTime when(QDate(2027, 1, 2), QTime(9, 0, 0));
        outsideWorld().now = [&] { return when; };
        action(QStringLiteral("mnuCopyData"))->trigger();
        const QString backup = MainWindow::BackupFileName(m_db->path(), when);
        QVERIFY(QFileInfo::exists(backup));
        // Rows are deleted after the backup was made, so the counts can tell the current database
        // from the backup: 0 exam rows now against 11 in the copy.
        m_db->exec(QStringLiteral("DELETE FROM tblExam; DELETE FROM tblStudent WHERE 学号 = '1001'"));
        outsideWorld().openFileName = [&](QWidget*, const QString&, const QString&, const QString&) { return backup; };
        action(QStringLiteral("mnu_AddSound"))->trigger();
        // A file that is no database is refused, and the program goes on with its own.
        const QString notABackup = m_db->path() + QStringLiteral(".txt");
        {
            QFile text(notABackup);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write(QByteArray(4096, 'x'));
        }
        // The file dialog now picks the text file, so the first restore has to be refused.
        outsideWorld().openFileName
            = [&](QWidget*, const QString&, const QString&, const QString&) { return notABackup; };
        // An answer has to be ready before the trigger, because the restore asks its question
        // during that call.
        messages.answer(MessageAnswer::Yes);
        action(QStringLiteral("mnuRestore"))->trigger();
        QVERIFY2(messages.lastPrompt().contains(QStringLiteral("不是数据库文件")), qPrintable(messages.lastPrompt()));
        // Still 0: the refusal left the database as it was after the deletion, and the connection
        // can be used.
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblExam")).toInt(), 0);
        outsideWorld().openFileName = [&](QWidget*, const QString&, const QString&, const QString&) { return backup; };
        messages.answer(MessageAnswer::Yes);
        // A window is opened again, so that the empty list after the restore shows that the
        // restore closes windows.
        action(QStringLiteral("mnu_AddSound"))->trigger();
        action(QStringLiteral("mnuRestore"))->trigger();
        QVERIFY(frames().isEmpty());
        // The 11 exam rows, and below the 5 students with number 1001 among them, can only have
        // come from the backup.
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblExam")).toInt(), 11);
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblStudent")).toInt(), 5);
        // The replaced database is kept under a name derived from its path and the same fixed
        // moment.
        QVERIFY(QFileInfo::exists(DatabaseRestore::AsideName(m_db->path(), when)));

        // No answer is supplied this time: a level 2 user is refused before the question is asked.
        session().CurrentUserLevel = QStringLiteral("2");
        action(QStringLiteral("mnuRestore"))->trigger();
        QCOMPARE(messages.lastPrompt(), QStringLiteral("权限不足,无法完成此动作!"));
    }

    // Today's automatic backup is made beside the start, and the status bar says where it is.
    void dailyBackupIsToldInTheStatusBar()
    {
        const QString today = QDir(DailyBackup::FolderOf(m_db->path()))
                                  .filePath(DailyBackup::FileName(m_db->path(), QDate::currentDate()));
        {
            // The runner gets only the location, not the main window, and yet its result must
            // reach the status bar. It works while events are processed, hence the waiting
            // comparison below.
            DailyBackupRunner runner(CurrentDb().Location());
            auto* told = RequiredChild<QLabel>(m_main.get(), QStringLiteral("lblTold"));
            QTRY_COMPARE(told->text(), QStringLiteral("今天的自动备份已完成：") + QDir::toNativeSeparators(today));
            QVERIFY(!runner.isRunning());
        }
        // The finished file can be opened as a database and holds all 11 exam rows.
        QCOMPARE(rowCount(today, QStringLiteral("tblExam")), 11);
        // A second start that day makes none.
        DailyBackupRunner again(CurrentDb().Location());
        QTRY_VERIFY(!again.isRunning());
        // The file made by the first runner is found again, so the folder still holds exactly one.
        QCOMPARE(QDir(DailyBackup::FolderOf(m_db->path())).entryList(QDir::Files).size(), 1);
    }

    void backup()
    {
        ScriptedMessages messages;
        // Not const, and captured by reference below, so changing it later moves the program's
        // clock.
        QDateTime when(QDate(2008, 3, 5), QTime(14, 7, 9));
        outsideWorld().now = [&] { return when; };
        action(QStringLiteral("mnuCopyData"))->trigger();
        // The name is the full database path followed by year, month, day, hour, minute and
        // second: 5 March 2008, 14:07:09 becomes 20080305140709. It is written out here so that
        // BackupFileName() is checked against a literal.
        const QString target = m_db->path() + QStringLiteral("20080305140709数据库备份.mdb");
        QCOMPARE(MainWindow::BackupFileName(m_db->path(), when), target);
        QVERIFY(QFile::exists(target));
        QCOMPARE(messages.prompts(), QStringList { QStringLiteral("备份成功!") });
        QCOMPARE(rowCount(target, QStringLiteral("tblExam")), 11);

        // The connection is back: the program goes on writing to its own file, not the copy.
        QVERIFY(CurrentDb().IsConnected());
        // Deletes 4 of the 11 rows through the program's connection. The database file then has 7
        // and the copy still 11, which shows which file the connection writes to.
        CurrentDb().execute(QStringLiteral("DELETE FROM tblExam WHERE Mark < 80"));
        QCOMPARE(rowCount(m_db->path(), QStringLiteral("tblExam")), 7);
        QCOMPARE(rowCount(target, QStringLiteral("tblExam")), 11);

        // The same second again replaces that file; a second later gives another one.
        action(QStringLiteral("mnuCopyData"))->trigger();
        // The clock has not moved, so the name is the same. The copy now has 7 rows, which proves
        // that it was replaced and not kept.
        QCOMPARE(rowCount(target, QStringLiteral("tblExam")), 7);
        when = when.addSecs(1);
        action(QStringLiteral("mnuCopyData"))->trigger();
        const QStringList copies = QDir(m_db->folder()).entryList({ QStringLiteral("*数据库备份.mdb") });
        // Three backups under two names: the first two share a second, the third is one second
        // later.
        QCOMPARE(copies.size(), 2);
        QCOMPARE(messages.prompts().size(), 3);
    }

    void backupFailure()
    {
        ScriptedMessages messages;
        const QDateTime when(QDate(2008, 3, 5), QTime(14, 7, 9));
        outsideWorld().now = [&] { return when; };
        // Something that is not a file already holds the backup's name.
        const QString target = MainWindow::BackupFileName(m_db->path(), when);
        // A folder with something in it takes the target's name; it can be neither overwritten as
        // a file nor removed as an empty folder.
        QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
        action(QStringLiteral("mnuCopyData"))->trigger();
        QCOMPARE(messages.boxes().size(), 1);
        QVERIFY2(messages.lastPrompt().startsWith(QStringLiteral("数据库备份失败：\n")),
                 qPrintable(messages.lastPrompt()));
        QVERIFY(messages.lastPrompt().size() > QStringLiteral("数据库备份失败：\n").size()); // with the reason
        QVERIFY(!messages.prompts().contains(QStringLiteral("备份成功!")));
        // The failure must not leave the program without its database: the connection is there and
        // all rows can be read.
        QVERIFY(CurrentDb().IsConnected());
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblExam")).toInt(), 11);
        // No partly written copy may stay in the folder after a failed backup.
        QVERIFY(QDir(m_db->folder()).entryList({ QStringLiteral("*.part*") }).isEmpty());
    }

    void backupIntoReadOnlyFolder()
    {
        // Root writes anywhere; an immutable folder stops root too.
        const QString folder = QDir(m_db->folder()).absolutePath();
        // An ordinary user loses the write permission but keeps read and execute, so files in the
        // folder can still be reached. For root the immutable flag is set with chattr, which not
        // every file system supports.
        const bool locked = ::geteuid() == 0
            ? QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), folder }) == 0
            : QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        if (!locked)
            QSKIP("this machine cannot make a folder unwritable for this user");
        ScriptedMessages messages;
        action(QStringLiteral("mnuCopyData"))->trigger();
        // Results are only collected while the folder is locked and compared once it is open
        // again. A failing QCOMPARE leaves the function at once, and the folder would stay locked.
        const QStringList prompts = messages.prompts();
        const int connected = CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblExam")).toInt();
        if (::geteuid() == 0)
            QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), folder });
        // Gives the owner write access back, so that the test's folder can be changed and removed
        // again.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(prompts.size(), 1);
        QVERIFY2(prompts.first().startsWith(QStringLiteral("数据库备份失败：\n")), qPrintable(prompts.first()));
        // The query ran while the folder was still locked, so the database stays readable after
        // the failed backup.
        QCOMPARE(connected, 11);
    }

    // Re-login starts a second copy of the program and then ends this one, in that order, so a
    // failed start can still be told to the user.
    void loginAgain()
    {
        ScriptedMessages messages;
        QStringList started;
        bool starts = false;
        // The flag is captured by reference: the same function reports failure on the first
        // trigger and success on the second.
        outsideWorld().startProgram = [&](const QString& program) {
            started << program;
            return starts;
        };
        // A program that cannot start again stays; nothing would be left running otherwise.
        action(QStringLiteral("mnu_LoginAgain"))->trigger();
        QCOMPARE(started, QStringList { QCoreApplication::applicationFilePath() });
        QVERIFY(!messages.ended());
        QCOMPARE(messages.boxes().size(), 1);

        starts = true;
        // Once the new copy has started, this one ends, which arrives here as an exception out of
        // trigger(). Returning normally would be the failure.
        try {
            action(QStringLiteral("mnu_LoginAgain"))->trigger();
            QFAIL("re-login did not end this copy");
        } catch (const ProgramEnded&) {
        }
        QVERIFY(messages.ended());
        QCOMPARE(started.size(), 2);
    }

    // A child window is left open on purpose, since exit must neither ask about it nor be held up
    // by it.
    void exitEnds()
    {
        ScriptedMessages messages;
        action(QStringLiteral("mnuFindClass"))->trigger();
        try {
            action(QStringLiteral("mnu_Exit"))->trigger();
            QFAIL("exit did not end the program");
        } catch (const ProgramEnded&) {
        }
        QVERIFY(messages.ended());
        QVERIFY(messages.boxes().isEmpty()); // no question about open windows
    }

    void aboutBox()
    {
        ScriptedMessages messages;
        QString caption, title, version, licence;
        bool closedByEnter = false;
        // The box is modal, so trigger() below returns only when it is closed. The timer is
        // therefore set first and fires inside the box's own event loop, where it reads the labels
        // and closes the box.
        QTimer::singleShot(0, this, [&] {
            QWidget* about = QApplication::activeModalWidget();
            QVERIFY(about);
            caption = about->windowTitle();
            title = RequiredChild<QLabel>(about, QStringLiteral("lblTitle"))->text();
            version = RequiredChild<QLabel>(about, QStringLiteral("lblVersion"))->text();
            licence = RequiredChild<QLabel>(about, QStringLiteral("lblLicence"))->text();
            QVERIFY(about->findChild<QLabel*>(QStringLiteral("lblDescription")));
            QVERIFY(about->findChild<QLabel*>(QStringLiteral("lblDisclaimer")));
            RequiredChild<QPushButton>(about, QStringLiteral("cmdSysInfo"))->click();
            // The system information is a second message on top; it must leave the About box open.
            QVERIFY(about->isVisible());
            QTest::keyClick(about, Qt::Key_Return);
            closedByEnter = !about->isVisible();
        });
        action(QStringLiteral("mnu_About"))->trigger();
        // The flag is set by the last line of the timer function, so it also stays false when a
        // check in there ended it early.
        QVERIFY(closedByEnter);
        QCOMPARE(caption, QStringLiteral("关于 ") + AppTitle());
        QCOMPARE(title, AppTitle());
        QCOMPARE(version, QStringLiteral("版本 ") + AppVersion());
        QVERIFY2(licence.contains(QStringLiteral("GPL-3.0-or-later")), qPrintable(licence));
        // What a helper asks for: the version, the database and its engine, Qt and the data folder.
        const QStringList info = messages.lastPrompt().split(u'\n');
        // value() gives an empty string for a missing line, so a text that is too short fails the
        // comparison instead of reading past the end.
        QCOMPARE(info.value(0), AppTitle() + QStringLiteral(" 版本 ") + AppVersion());
        QCOMPARE(info.value(1), QStringLiteral("数据库：") + CurrentDb().Location().displayText());
        // Either engine may stand here, followed by at least a major and a minor number, as in
        // "SQLite 3.45".
        QVERIFY2(QRegularExpression(QStringLiteral("^数据库程序：(SQLite|PostgreSQL) \\d+\\.\\d+"))
                     .match(info.value(2))
                     .hasMatch(),
                 qPrintable(info.value(2)));
        QCOMPARE(info.value(3), QStringLiteral("Qt 版本：") + QString::fromLatin1(qVersion()));
        QVERIFY(info.value(4).startsWith(QStringLiteral("数据文件夹：")));
        QCOMPARE(messages.lastStyle(), MessageStyle::Plain);
        QCOMPARE(messages.boxes().last().title, QStringLiteral("系统信息"));

        bool closedByEscape = false;
        // The same arrangement again for Escape; this time the box is opened by calling
        // ShowAbout() directly and not through the menu.
        QTimer::singleShot(0, this, [&] {
            QWidget* about = QApplication::activeModalWidget();
            QVERIFY(about);
            QTest::keyClick(about, Qt::Key_Escape);
            closedByEscape = !about->isVisible();
        });
        m_main->ShowAbout();
        QVERIFY(closedByEscape);
    }

    void closeBoxEnds()
    {
        action(QStringLiteral("mnuFindClass"))->trigger();
        // Unlike mnu_Exit, closing the window throws no ProgramEnded: close() returns true and the
        // window is merely hidden, so the test can go on.
        QVERIFY(m_main->close());
        QVERIFY(!m_main->isVisible());
        // The connection was closed; the next use makes a new one.
        QVERIFY(CurrentDb().IsConnected());
    }

    // The button belongs to no window of the program, so no handler of its own stands between the
    // failing statement and the application's catch-all. This is the one test that cleanup() lets
    // raise the count.
    void databaseErrorsReachTheUser()
    {
        ScriptedMessages messages;
        QPushButton button;
        connect(&button, &QPushButton::clicked,
                [] { CurrentDb().execute(QStringLiteral("INSERT INTO 没有这个表 VALUES (1)")); });
        button.show();
        // A mouse event, not click(): the slot then throws while the application is delivering an
        // event, which is where the catch-all can take hold. A direct call would throw into the
        // test itself.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(messages.boxes().size(), 1);
        QVERIFY2(messages.lastPrompt().contains(QStringLiteral("没有这个表")), qPrintable(messages.lastPrompt()));
        QTest::mouseClick(&button, Qt::LeftButton); // and the program goes on
        QCOMPARE(messages.boxes().size(), 2);
        // Each click was caught there once, so the count is exactly two above the value taken in
        // init().
        QCOMPARE(VeltraneApplication::lastResortCount(), m_lastResorts + 2);
    }
};

// Written by hand because QTEST_MAIN would create a plain QApplication, while these tests need
// VeltraneApplication and its catch-all. The application is constructed first, since no widget may
// exist before it.
int main(int argc, char** argv)
{
    VeltraneApplication app(argc, argv);
    TestMainWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
