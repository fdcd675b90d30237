// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/session/MainWindow.h"

#include "core/app/Banner.h"
#include "core/app/Permissions.h"
#include "core/app/Session.h"
#include "core/backup/DatabaseRestore.h"
#include "core/base/AppPaths.h"
#include "core/base/AtomicFile.h"
#include "core/data/Database.h"
#include "gui/controls/AppIcon.h"
#include "gui/controls/BackgroundWork.h"
#include "gui/controls/FileDialogs.h"
#include "gui/controls/MdiChild.h"
#include "gui/controls/MdiWindows.h"
#include "gui/controls/Messages.h"
#include "gui/controls/OutsideWorld.h"
#include "gui/controls/ProgressPanel.h"
#include "gui/controls/ToolbarIcons.h"
#include "gui/controls/WindowGuards.h"
#include "gui/controls/WindowStateStore.h"
#include "gui/session/AboutDialog.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

namespace {

QHash<QString, MainWindow::Factory>& factories()
{
    static QHash<QString, MainWindow::Factory> f;
    return f;
}

// The menus: top-level menus have no window; an item opens a child window or runs one of
// the main window's own actions.
enum class Command { None, UserManagement, Backup, BackupFolder, Restore, LoginAgain, Exit, About };

struct MenuItem
{
    const char* name;
    const char* caption;
    const char* window = nullptr;
    Command command = Command::None;
    bool ctrlH = false;
};

struct Menu
{
    const char* name;
    const char* caption;
    QList<MenuItem> items;
};

const QList<Menu>& menuTree()
{
    static const QList<Menu> tree = {
        { "mnu_SysTem",
          "系统设置(&F)",
          {
              { "mnu_UserSetting", "用户管理(&U)", "frmUser", Command::UserManagement },
              { "mnuParentAccess", "家长查询设置", "frmParentAccess" },
              { "mnuCopyData", "系统数据备份", nullptr, Command::Backup },
              { "mnuBackupFolder", "打开备份文件夹", nullptr, Command::BackupFolder },
              { "mnuRestore", "恢复数据备份", nullptr, Command::Restore },
              { "mnu_LoginAgain", "重新登录(&R)", nullptr, Command::LoginAgain },
              { "mnu_Exit", "退出系统(&X)", nullptr, Command::Exit },
          } },
        { "mnuAdd",
          "基本信息(&A)",
          {
              { "mnu_AddFolder", "学生信息录入(&M)...", "frmStudent" },
              { "mnu_AddSound", "学生信息查找(&E)", "frmFind", Command::None, true },
              { "mnuClass", "班级信息管理", "frmClass" },
              { "mnuExamInfo", "考试信息", "frmExamInfo" },
              { "mnuYear", "年级信息管理", "frmYear" },
              { "mnuSubject", "科目信息管理", "frmSubject" },
              { "mnuImportStudents", "从表格导入学生信息...", "frmImportStudents" },
          } },
        { "mnubrowse",
          "考试信息(&B)",
          {
              { "mnuMark", "成绩录入", "frmExam" },
              { "mnuMarkSheet", "成绩表录入", "frmMarkSheet" },
              { "mnuImportMarks", "从表格导入成绩...", "frmImportMarks" },
              { "mnuFindClass", "学生成绩查询分析", "frmViewExam" },
              { "学生总成绩查询分析", "学生总成绩查询分析", "frmViewBjZf" },
              { "monuCFx", "班级单科成绩查询分析", "frmViewBjPM" },
              { "班级总成绩查询分析", "班级总成绩查询分析", "frmViewBjhz" },
              { "mnuStatistics", "成绩统计", "frmStatistics" },
              { "mnuScoreSegments", "一分一段表", "frmScoreSegments" },
              { "mnuStudentTrend", "学生成绩走势", "frmStudentTrend" },
              { "mnuClassTrend", "班级成绩走势", "frmClassTrend" },
              { "mnuScoreSlips", "成绩单", "frmScoreSlips" },
              { "mnuPaperAnalysis", "试卷分析", "frmPaperAnalysis" },
              { "mnuMarkLog", "成绩修改记录", "frmMarkLog" },
          } },
    };
    return tree;
}

// The daily tasks on the toolbar: the menu item (by name), its picture, its caption there and
// what its tooltip says.
struct ToolbarItem
{
    const char* action;
    ToolbarIcons::Picture picture;
    const char* caption;
    const char* tip;
};

const QList<ToolbarItem>& toolbarItems()
{
    using P = ToolbarIcons::Picture;
    static const QList<ToolbarItem> items {
        { "mnu_AddFolder", P::Student, "学生信息录入", "学生信息录入：新增、修改和删除学生" },
        { "mnu_AddSound", P::Search, "学生信息查找", "学生信息查找：按学号、姓名或年龄查找学生（Ctrl+H）" },
        { "mnuMark", P::MarkEntry, "成绩录入", "成绩录入：录入一名学生一次考试一个科目的成绩" },
        { "mnuFindClass", P::StudentSubject, "学生成绩查询分析", "学生成绩查询分析：一名学生一个科目的名次和比对" },
        { "学生总成绩查询分析", P::StudentTotal, "学生总成绩查询分析",
          "学生总成绩查询分析：一名学生一次考试总分的名次和比对" },
        { "monuCFx", P::ClassSubject, "班级单科成绩查询分析", "班级单科成绩查询分析：一个班级一个科目的名次和比对" },
        { "班级总成绩查询分析", P::ClassTotal, "班级总成绩查询分析",
          "班级总成绩查询分析：一个班级一次考试总分的名次和比对" },
        { "mnuCopyData", P::Backup, "系统数据备份", "系统数据备份：把数据库复制一份，放在数据库旁边" },
    };
    return items;
}

// What the status bar says of the database in use: the file, or the server and its database.
QString databaseText(const DatabaseLocation& location)
{
    return QStringLiteral("数据库：") + location.displayText();
}

} // namespace

void MainWindow::registerWindow(const QString& objectName, Factory factory)
{
    factories().insert(objectName, std::move(factory));
}

bool MainWindow::isRegistered(const QString& objectName)
{
    return factories().contains(objectName);
}

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_area(new QMdiArea(this))
{
    setObjectName(QStringLiteral("mdiFrm"));
    // The banner is the program's whole name: a child's opening adds nothing to it.
    setWindowTitle(AppBanner());
    m_area->setObjectName(QStringLiteral("mdiArea"));
    m_area->setBackground(QColor(239, 239, 239));
    setCentralWidget(m_area);
    // The program's own picture in the title bar, also where the program was not started by
    // main() (which gives it to every window).
    setWindowIcon(AppIcon());
    buildMenus();
    buildToolbar();
    buildStatusBar();

    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* frame) {
        // Only a change of child counts; the program coming back to the front does not.
        if (!frame || frame == m_lastActive)
            return;
        m_lastActive = frame;
        if (auto* child = qobject_cast<MdiChild*>(frame->widget()))
            GuardDb(QString(), [child] { child->Activate(); });
    });
}

MainWindow::~MainWindow()
{
    BackgroundWork::installStatusDisplay({});
}

void MainWindow::buildToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("常用"));
    m_toolbar->setObjectName(QStringLiteral("tbDaily"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(32, 32));
    for (const ToolbarItem& item : toolbarItems()) {
        auto* a = findChild<QAction*>(QString::fromUtf8(item.action));
        if (!a)
            continue;
        a->setIcon(ToolbarIcons::icon(item.picture));
        a->setIconText(QString::fromUtf8(item.caption));
        a->setToolTip(QString::fromUtf8(item.tip));
        // The menus show their captions only, as before.
        a->setIconVisibleInMenu(false);
        // The backup stands apart from the windows.
        if (item.picture == ToolbarIcons::Picture::Backup)
            m_toolbar->addSeparator();
        m_toolbar->addAction(a);
    }
}

void MainWindow::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    m_told = new QLabel(bar);
    m_told->setObjectName(QStringLiteral("lblTold"));
    m_told->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bar->addWidget(m_told, 1);
    m_progress = new ProgressPanel(bar);
    bar->addPermanentWidget(m_progress);

    const int level = CurrentLevelNumber();
    m_user = new QLabel(bar);
    m_user->setObjectName(QStringLiteral("lblUser"));
    const QString levelName = LevelName(level);
    m_user->setText(levelName.isEmpty() ? session().CurrentUserName
                                        : QStringLiteral("%1（%2）").arg(session().CurrentUserName, levelName));
    m_user->setToolTip(QStringLiteral("登录的用户和级别"));
    // A little room between the parts of the status bar.
    for (QLabel* part : { m_told, m_user })
        part->setContentsMargins(6, 0, 12, 0);
    bar->addPermanentWidget(m_user);

    m_database = new QLabel(bar);
    m_database->setObjectName(QStringLiteral("lblDatabase"));
    const DatabaseLocation location = CurrentDb().Location();
    m_database->setText(databaseText(location));
    m_database->setToolTip(location.displayText());
    m_database->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bar->addPermanentWidget(m_database);

    BackgroundWork::installStatusDisplay({ [this](const ProgressPtr& p) { m_progress->watch(p); },
                                           [this](const QString& text) {
                                               m_told->setText(text);
                                               m_told->setToolTip(text);
                                           },
                                           [this](bool busy) { setBusy(busy); } });
}

void MainWindow::setBusy(bool busy)
{
    // While the user waits for work (a backup, a window's preparation) no other begins from here.
    menuBar()->setEnabled(!busy);
    m_toolbar->setEnabled(!busy);
}

void MainWindow::showAsRemembered()
{
    const QByteArray geometry = WindowStateStore::mainWindowGeometry();
    if (!geometry.isEmpty() && restoreGeometry(geometry)) {
        restoreState(WindowStateStore::mainWindowState());
        show();
        return;
    }
    // Where no window manager maximises (a bare X server), the window still fills the screen.
    if (const QScreen* s = screen())
        setGeometry(s->availableGeometry());
    showMaximized();
}

void MainWindow::saveWindowState()
{
    WindowStateStore::saveMainWindow(saveGeometry(), saveState());
    for (QMdiSubWindow* frame : m_area->subWindowList())
        RememberChildSize(frame);
}

void MainWindow::beforeTheEnd()
{
    saveWindowState();
    BackgroundWork::stopAll();
}

void MainWindow::buildMenus()
{
    for (const Menu& menu : menuTree()) {
        QMenu* m = menuBar()->addMenu(QString::fromUtf8(menu.caption));
        m->setObjectName(QString::fromUtf8(menu.name));
        m->menuAction()->setObjectName(QString::fromUtf8(menu.name));
        for (const MenuItem& item : menu.items) {
            QAction* a = m->addAction(QString::fromUtf8(item.caption));
            a->setObjectName(QString::fromUtf8(item.name));
            if (item.ctrlH) {
                a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
                // From anywhere in the main window, children and their boxes included.
                a->setShortcutContext(Qt::WindowShortcut);
            }
            const QString window = item.window ? QString::fromLatin1(item.window) : QString();
            switch (item.command) {
            case Command::None:
                connect(a, &QAction::triggered, this, [this, window] { OpenChild(window); });
                break;
            case Command::UserManagement:
                connect(a, &QAction::triggered, this, [this, window] {
                    if (CheckPermission(Gate::UserManagement))
                        OpenChild(window);
                });
                break;
            case Command::Backup:
                connect(a, &QAction::triggered, this, &MainWindow::Backup);
                break;
            case Command::BackupFolder:
                connect(a, &QAction::triggered, this, &MainWindow::OpenBackupFolder);
                break;
            case Command::Restore:
                connect(a, &QAction::triggered, this, [this] {
                    if (CheckPermission(Gate::Restore))
                        RestoreBackup();
                });
                break;
            case Command::LoginAgain:
                connect(a, &QAction::triggered, this, &MainWindow::LoginAgain);
                break;
            case Command::Exit:
                connect(a, &QAction::triggered, this, &MainWindow::ExitProgram);
                break;
            case Command::About:
                break;
            }
        }
    }
    buildWindowMenu();
    QAction* about = menuBar()->addAction(QStringLiteral("关于"));
    about->setObjectName(QStringLiteral("mnu_About"));
    connect(about, &QAction::triggered, this, &MainWindow::ShowAbout);
}

void MainWindow::buildWindowMenu()
{
    QMenu* menu = menuBar()->addMenu(QStringLiteral("窗口(&W)"));
    menu->setObjectName(QStringLiteral("mnuWindow"));
    menu->menuAction()->setObjectName(QStringLiteral("mnuWindow"));
    QList<QAction*> arranging;
    const auto item = [&](const char* name, const QString& caption, const std::function<void()>& slot) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        arranging << a;
    };
    item("mnuCascade", QStringLiteral("层叠(&C)"), [this] { m_area->cascadeSubWindows(); });
    item("mnuTile", QStringLiteral("平铺(&T)"), [this] { m_area->tileSubWindows(); });
    item("mnuCloseAll", QStringLiteral("关闭全部(&A)"), [this] { m_area->closeAllSubWindows(); });
    QAction* separator = menu->addSeparator();
    // The open windows, each to bring to the front, the active one ticked; listed anew each time
    // the menu opens.
    auto* open = new QActionGroup(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu, open, separator, arranging] {
        qDeleteAll(open->actions());
        const QList<QMdiSubWindow*> windows = m_area->subWindowList();
        separator->setVisible(!windows.isEmpty());
        for (QAction* a : arranging)
            a->setEnabled(!windows.isEmpty());
        for (int i = 0; i < windows.size(); ++i) {
            QMdiSubWindow* frame = windows[i];
            const QString title = frame->widget() ? frame->widget()->windowTitle() : frame->windowTitle();
            // Without the banner every caption ends with.
            QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(title.section(u'-', 0, 0)));
            a->setObjectName(QStringLiteral("mnuWindow%1").arg(i + 1));
            a->setCheckable(true);
            a->setChecked(frame == m_area->activeSubWindow());
            open->addAction(a);
            connect(a, &QAction::triggered, this, [this, frame = QPointer<QMdiSubWindow>(frame)] {
                if (!frame)
                    return;
                if (frame->isMinimized())
                    frame->showNormal();
                m_area->setActiveSubWindow(frame);
            });
        }
    });
}

MdiChild* MainWindow::openChild(const QString& objectName) const
{
    const QPointer<QMdiSubWindow> frame = m_open.value(objectName);
    return frame ? qobject_cast<MdiChild*>(frame->widget()) : nullptr;
}

MdiChild* MainWindow::OpenChild(const QString& objectName)
{
    if (QPointer<QMdiSubWindow> frame = m_open.value(objectName)) {
        if (frame->isMinimized())
            frame->showNormal();
        m_area->setActiveSubWindow(frame);
        frame->raise();
        return qobject_cast<MdiChild*>(frame->widget());
    }
    const auto factory = factories().constFind(objectName);
    if (factory == factories().cend()) {
        qWarning("no window is registered as %s", qUtf8Printable(objectName));
        return nullptr;
    }
    // Asked for again while its load waits for work beside the windows: that one will show.
    if (m_loading.contains(objectName))
        return nullptr;
    MdiChild* child = (*factory)(nullptr);
    if (!child)
        return nullptr;
    if (child->objectName().isEmpty())
        child->setObjectName(objectName);
    QMdiSubWindow* frame = m_area->addSubWindow(child);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowIcon(AppIcon());
    connect(child, &MdiChild::closeRequested, frame, &QWidget::close);

    bool loaded = false;
    m_loading.insert(objectName);
    GuardDb(QStringLiteral("打开窗口"), [&] { loaded = child->Load(); });
    m_loading.remove(objectName);
    if (!loaded) {
        // A window that refused at its load is never shown.
        delete frame;
        return nullptr;
    }
    m_open.insert(objectName, frame);
    frame->show();
    m_area->setActiveSubWindow(frame);
    return child;
}

void MainWindow::showChild(const QString& objectName, const QVariant& item)
{
    MdiChild* child = OpenChild(objectName);
    if (child && item.isValid())
        GuardDb(QString(), [&] { child->ShowItem(item); });
}

QString MainWindow::BackupFileName(const QString& databasePath, const QDateTime& when)
{
    return databasePath + when.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("数据库备份.mdb");
}

void MainWindow::Backup()
{
    const DatabaseLocation location = CurrentDb().Location();
    CurrentDb().Disconnect();
    const QDateTime now = outsideWorld().now();
    // A server's copy is pg_dump's archive (pg_restore reads it back), named after its database
    // in the data folder; a file's is a database file beside it.
    const QString target = location.isServer()
        ? location.backupBase() + now.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("数据库备份.dump")
        : BackupFileName(location.filePath(), now);
    // The copy is made from a connection of its own in one read transaction, so it is
    // consistent even while other computers write; a failure says why and is never success.
    // It runs beside the windows, which stay usable; a stop leaves no file behind.
    const auto progress = std::make_shared<Progress>(QStringLiteral("正在备份数据库……"), true);
    // What a backup killed part way left in that folder goes first.
    const QStringList stale
        = AtomicFile::removeStale(QFileInfo(target).absolutePath(), QStringLiteral("*数据库备份.*"));
    BackgroundWork::Outcome outcome = BackgroundWork::Outcome::Stopped;
    const bool done = GuardDb(QStringLiteral("数据库备份"), [&] {
        outcome = BackgroundWork::run(progress, [&] { BackupDatabase(location, target, progress.get()); });
    });
    if (done && outcome == BackgroundWork::Outcome::Done) {
        QString told = QStringLiteral("数据库已备份到：%1").arg(QDir::toNativeSeparators(target));
        if (const QString removed = AtomicFile::describeRemoved(stale); !removed.isEmpty())
            told += QStringLiteral("；") + removed;
        BackgroundWork::tell(told);
        ShowMessage(QStringLiteral("备份成功!"), MessageStyle::Information);
    } else if (done) {
        BackgroundWork::tell(QStringLiteral("备份已取消，没有留下备份文件。"));
    } else {
        BackgroundWork::tell(QStringLiteral("备份没有成功。"));
    }
    GuardDb(QStringLiteral("重新连接数据库"), [] { CurrentDb().Connect(); });
}

void MainWindow::OpenBackupFolder()
{
    const DatabaseLocation location = CurrentDb().Location();
    if (location.isServer()) {
        // The server's own backups are its administrator's; 系统数据备份 leaves its copies in the
        // data folder.
        ShowMessage(QStringLiteral("数据库在服务器上（%1），由服务器的管理员备份和恢复（见 docs/server.md）。\n"
                                   "用“系统数据备份”做的备份在这个文件夹：\n%2")
                        .arg(location.displayText(), QDir::toNativeSeparators(DataFolder())),
                    MessageStyle::Information);
        return;
    }
    const QString folder = QFileInfo(location.filePath()).absolutePath();
    // A desktop without a file manager may report the folder opened when nothing opened: the
    // path is always said, where it can be copied from.
    const bool opened = outsideWorld().openFolder(folder);
    ShowMessage(QStringLiteral("%1\n%2\n自动备份在其中的 backups 文件夹里。")
                    .arg(opened ? QStringLiteral("备份文件夹在这里（文件管理器没有打开它的话，可以复制这个路径）：")
                                : QStringLiteral("无法在文件管理器中打开备份文件夹，它在这里："),
                         QDir::toNativeSeparators(folder)),
                MessageStyle::Information);
}

void MainWindow::RestoreBackup()
{
    const DatabaseLocation location = CurrentDb().Location();
    if (location.isServer()) {
        ShowMessage(QStringLiteral("数据库在服务器上（%1）。服务器的备份由服务器的管理员用服务器自己的工具恢复"
                                   "（pg_restore，见 docs/server.md 的“Backups and restoring”）：先建一个新的空数据库，"
                                   "把备份读进去，再让各台电脑使用它。")
                        .arg(location.displayText()),
                    MessageStyle::Information);
        return;
    }
    // The backups lie beside the database, the automatic ones in its backups folder.
    const QString backup
        = AskOpenFileName(this, QStringLiteral("选择要恢复的备份"), QStringLiteral("数据库备份 (*.mdb);;所有文件 (*)"),
                          QFileInfo(location.filePath()).absolutePath());
    if (backup.isEmpty())
        return;
    const QString database = QDir::toNativeSeparators(location.filePath());
    if (ShowMessage(
            QStringLiteral("用备份\n%1\n替换现在的数据库\n%2\n吗？现在的数据库会另存为 %3。\n"
                           "其他电脑必须先退出本程序；本程序打开的窗口都会关闭。")
                .arg(QDir::toNativeSeparators(backup), database,
                     QFileInfo(DatabaseRestore::AsideName(location.filePath(), outsideWorld().now())).fileName()),
            MessageStyle::QuestionYesNoSecondDefault)
        != MessageAnswer::Yes)
        return;
    // The windows show rows of the database that goes: they close first, and this program's own
    // connection with them, so that only other computers can keep the file busy.
    m_area->closeAllSubWindows();
    if (!m_area->subWindowList().isEmpty())
        return; // a window kept its unsaved changes
    CurrentDb().Disconnect();
    const auto progress = std::make_shared<Progress>(QStringLiteral("正在恢复数据备份……"), false);
    DatabaseRestore::Report report;
    const bool done = GuardDb(QStringLiteral("恢复数据备份"), [&] {
        BackgroundWork::run(progress, [&] { report = DatabaseRestore::Run(backup, location, outsideWorld().now()); });
    });
    GuardDb(QStringLiteral("重新连接数据库"), [] { CurrentDb().Connect(); });
    if (!done)
        return;
    BackgroundWork::tell(QStringLiteral("已恢复数据备份：%1").arg(QDir::toNativeSeparators(backup)));
    ShowMessage(DatabaseRestore::Describe(report, backup, location), MessageStyle::Information);
}

void MainWindow::LoginAgain()
{
    beforeTheEnd();
    CloseDatabase();
    const QString program = QCoreApplication::applicationFilePath();
    if (!outsideWorld().startProgram(program)) {
        // Ending now would leave no program running at all.
        ShowMessage(QStringLiteral("无法重新启动程序 ") + program, MessageStyle::Information);
        return;
    }
    EndProgram(0);
}

void MainWindow::ExitProgram()
{
    beforeTheEnd();
    CloseDatabase();
    EndProgram(0);
}

void MainWindow::ShowAbout()
{
    AboutDialog about(this);
    about.exec();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Children go without a question; the program ends with this window.
    beforeTheEnd();
    CloseDatabase();
    QMainWindow::closeEvent(event);
}
