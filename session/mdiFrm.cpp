/*
 * Builds the menus from a static table and opens child windows by name through registered
 * factories. A menu item leads to OpenChild, which raises the window it finds in m_open or else
 * creates, loads and shows a new one. m_open holds guarded pointers, so a window that was closed
 * reads as null and is built again. A window's factory must be registered before it is opened.
 * Backup, re-login and exit let go of the program's database connection before they go on.
 */
#include "mdiFrm.h"

#include "MdiChild.h"
#include "MdiWindows.h"
#include "Messages.h"
#include "Permissions.h"
#include "WindowGuards.h"
#include "clsCurrentDb.h"
#include "frmAbout.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>

namespace {

// Created at its first use, so windows can be registered before any main window exists.
QHash<QString, mdiFrm::Factory>& factories()
{
    static QHash<QString, mdiFrm::Factory> f;
    return f;
}

// Empty unless a test installed a clock; Backup() then reads the system's time. programStarter()
// below works the same way.
std::function<QDateTime()>& backupClock()
{
    static std::function<QDateTime()> c;
    return c;
}

std::function<bool(const QString&)>& programStarter()
{
    static std::function<bool(const QString&)> s;
    return s;
}

// The menus: top-level menus have no window; an item opens a child window or runs one of
// the main window's own actions.
enum class Command { None, UserManagement, Backup, LoginAgain, Exit, About };

// Filled by position in menuTree(), so the order of the fields matters. Items leave out the
// trailing ones they do not need.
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

// The order here is the order on screen. The names become the object names of the menus and
// actions, by which they can be looked up.
const QList<Menu>& menuTree()
{
    static const QList<Menu> tree = {
        { "mnu_SysTem",
          "系统设置(&F)",
          {
              { "mnu_UserSetting", "用户管理(&U)", "frmUser", Command::UserManagement },
              { "mnuCopyData", "系统数据备份", nullptr, Command::Backup },
              { "mnu_LoginAgain", "重新登陆(&R)", nullptr, Command::LoginAgain },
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
              { "mnuMarkLog", "成绩修改记录", "frmMarkLog" },
          } },
    };
    return tree;
}

} // namespace

// Registering a name again replaces its factory; windows already open are not touched.
void mdiFrm::registerWindow(const QString& objectName, Factory factory)
{
    factories().insert(objectName, std::move(factory));
}

bool mdiFrm::isRegistered(const QString& objectName)
{
    return factories().contains(objectName);
}

mdiFrm::mdiFrm(QWidget* parent)
    : QMainWindow(parent)
    , m_area(new QMdiArea(this))
{
    setObjectName(QStringLiteral("mdiFrm"));
    setWindowTitle(QStringLiteral("Veltrane"));
    m_area->setObjectName(QStringLiteral("mdiArea"));
    m_area->setBackground(QColor(239, 239, 239));
    setCentralWidget(m_area);
    buildMenus();

    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* frame) {
        // Only a change of child counts; the program coming back to the front does not.
        if (!frame || frame == m_lastActive)
            return;
        // Set before Activate() runs: if that call causes another activation of the same frame, it
        // is not answered a second time.
        m_lastActive = frame;
        if (auto* child = qobject_cast<MdiChild*>(frame->widget()))
            GuardDb(QString(), [child] { child->Activate(); });
    });
    // Lets code outside this class open a child and point it at an item. An invalid item just
    // opens the window, and nothing is shown when OpenChild returns null.
    SetChildItemOpener(ChildItemOpener([this](const QString& name, const QVariant& item) {
        MdiChild* child = OpenChild(name);
        if (child && item.isValid())
            GuardDb(QString(), [&] { child->ShowItem(item); });
    }));
}

mdiFrm::~mdiFrm()
{
    // The installed opener holds `this`, so it must not outlive the window.
    SetChildItemOpener({});
}

void mdiFrm::buildMenus()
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
            // The handlers below keep their own copy of the name. Items that run a command instead
            // of opening a window have none.
            const QString window = item.window ? QString::fromLatin1(item.window) : QString();
            switch (item.command) {
            case Command::None:
                connect(a, &QAction::triggered, this, [this, window] { OpenChild(window); });
                break;
            case Command::UserManagement:
                connect(a, &QAction::triggered, this, [this, window] {
                    // Asked at each click and before OpenChild, so a refused user does not even
                    // get the window created.
                    if (CheckPermission(Gate::UserManagement))
                        OpenChild(window);
                });
                break;
            case Command::Backup:
                connect(a, &QAction::triggered, this, &mdiFrm::Backup);
                break;
            case Command::LoginAgain:
                connect(a, &QAction::triggered, this, &mdiFrm::LoginAgain);
                break;
            case Command::Exit:
                connect(a, &QAction::triggered, this, &mdiFrm::ExitProgram);
                break;
            case Command::About:
                break;
            }
        }
    }
    // This action sits on the menu bar itself and not inside a menu, so it is added apart from
    // menuTree().
    QAction* about = menuBar()->addAction(QStringLiteral("关于"));
    about->setObjectName(QStringLiteral("mnu_About"));
    connect(about, &QAction::triggered, this, &mdiFrm::ShowAbout);
}

// A closed window leaves its entry in m_open with a null pointer, so the pointer is tested and not
// the presence of the key.
MdiChild* mdiFrm::openChild(const QString& objectName) const
{
    const QPointer<QMdiSubWindow> frame = m_open.value(objectName);
    return frame ? qobject_cast<MdiChild*>(frame->widget()) : nullptr;
}

MdiChild* mdiFrm::OpenChild(const QString& objectName)
{
    // A null pointer, from a name never opened or a window closed since, falls through to creating
    // one; the insert below then overwrites the old entry.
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
    // The factory gets no parent because addSubWindow() puts the child into a frame, which owns it
    // from then on.
    MdiChild* child = (*factory)(nullptr);
    if (!child)
        return nullptr;
    // A name the factory gave is kept. m_open still uses the name asked for.
    if (child->objectName().isEmpty())
        child->setObjectName(objectName);
    QMdiSubWindow* frame = m_area->addSubWindow(child);
    // Closing deletes the frame together with its child, which is what turns the pointers in
    // m_open and m_lastActive null. A frame merely hidden would still count as open.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    connect(child, &MdiChild::closeRequested, frame, &QWidget::close);

    // Stays false when Load() throws, as the assignment is then never reached; a failure and a
    // refusal are handled alike.
    bool loaded = false;
    GuardDb(QStringLiteral("打开窗口"), [&] { loaded = child->Load(); });
    if (!loaded) {
        // A window that refused at its load is never shown.
        delete frame;
        return nullptr;
    }
    // Entered only after a successful load, so a refused window leaves no trace and the next call
    // tries again.
    m_open.insert(objectName, frame);
    frame->show();
    m_area->setActiveSubWindow(frame);
    return child;
}

// The stamp runs from year to second in fixed widths with a 24-hour clock, so backups of one
// database sort by age. Two made within the same second would get the same name.
QString mdiFrm::BackupFileName(const QString& databasePath, const QDateTime& when)
{
    return databasePath + when.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("数据库备份.mdb");
}

void mdiFrm::setClockForTesting(std::function<QDateTime()> c)
{
    backupClock() = std::move(c);
}

void mdiFrm::setProgramStarterForTesting(std::function<bool(const QString&)> starter)
{
    programStarter() = std::move(starter);
}

void mdiFrm::Backup()
{
    // The location is read while the program is still connected, then its own connection is closed
    // for the time of the copy.
    const DatabaseLocation location = CurrentDb().Location();
    CurrentDb().Disconnect();
    const QDateTime now = backupClock() ? backupClock()() : QDateTime::currentDateTime();
    const QString target = BackupFileName(location.filePath(), now);
    // The copy is made from a connection of its own in one read transaction, so it is
    // consistent even while other computers write; a failure says why and is never success.
    if (GuardDb(QStringLiteral("数据库备份"), [&] { BackupDatabase(location, target); }))
        ShowMessage(QStringLiteral("备份成功!"), MsgStyle::Information);
    // In a guard of its own and outside the condition above, so the program connects again whether
    // or not the copy was made.
    GuardDb(QStringLiteral("重新连接数据库"), [] { CurrentDb().Connect(); });
}

void mdiFrm::LoginAgain()
{
    // Closed before the new process starts, so that the two do not hold the database at the same
    // time.
    CloseDatabase();
    const QString program = QCoreApplication::applicationFilePath();
    // Only the start itself is known here, not whether the user then logs in.
    const bool started = programStarter() ? programStarter()(program) : QProcess::startDetached(program, {});
    if (!started) {
        // Ending now would leave no program running at all.
        ShowMessage(QStringLiteral("无法重新启动程序 ") + program, MsgStyle::Information);
        return;
    }
    EndProgram(0);
}

void mdiFrm::ExitProgram()
{
    CloseDatabase();
    EndProgram(0);
}

void mdiFrm::ShowAbout()
{
    // Modal and on the stack: exec() returns when the box is closed, and the box goes with this
    // function.
    frmAbout about(this);
    about.exec();
}

void mdiFrm::closeEvent(QCloseEvent* event)
{
    // Children go without a question; the program ends with this window.
    CloseDatabase();
    QMainWindow::closeEvent(event);
}
