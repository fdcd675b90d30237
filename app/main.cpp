// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ExitWhenShown.h"
#include "core/app/Banner.h"
#include "core/app/DatabaseChoice.h"
#include "core/app/Settings.h"
#include "core/base/AppPaths.h"
#include "core/data/Database.h"
#include "gui/controls/AppIcon.h"
#include "gui/controls/DialogHandlers.h"
#include "gui/controls/MdiWindows.h"
#include "gui/import/ImportWindow.h"
#include "gui/masterdata/NameListWindow.h"
#include "gui/masterdata/StudentRecordsWindow.h"
#include "gui/masterdata/StudentSearchWindow.h"
#include "gui/reports/ExamStatisticsWindow.h"
#include "gui/reports/PaperAnalysisWindow.h"
#include "gui/reports/ParentAccessWindow.h"
#include "gui/reports/ScoreSegmentsWindow.h"
#include "gui/reports/ScoreSlipWindow.h"
#include "gui/reports/TrendWindow.h"
#include "gui/scores/AnalysisWindow.h"
#include "gui/scores/MarkEntryWindow.h"
#include "gui/scores/MarkLogWindow.h"
#include "gui/scores/MarkSheetWindow.h"
#include "gui/session/DailyBackupRunner.h"
#include "gui/session/DatabaseStartup.h"
#include "gui/session/LoginDialog.h"
#include "gui/session/MainWindow.h"
#include "gui/session/UserWindow.h"
#include "gui/session/VeltraneApplication.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTranslator>

#include <cstring>

namespace {

// `--version` and `--help` are answered on standard output without a window, so that they work
// where there is no display; -1 when the command line asks for neither.
int answerInformationOptions(int argc, char** argv)
{
    bool version = false;
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        version = version || std::strcmp(argv[i], "--version") == 0;
        help = help || std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
    }
    if (!version && !help)
        return -1;
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (version) {
        out << QStringLiteral("veltrane %1\n").arg(AppVersion());
        return 0;
    }
    out << QStringLiteral("用法: veltrane [--database 位置] [Qt 的选项]\n\n"
                          "  -d, --database 位置  这次启动用的数据库: 数据库文件的路径, 或数据库服务器\n"
                          "                       (service=名称, postgresql://...); 不记住\n"
                          "  --version            显示版本\n"
                          "  -h, --help           显示这段说明\n\n"
                          "没有给出数据库时, 用 UserDefault.ini 记住的数据库, 否则数据文件夹里的 Data.mdb;\n"
                          "都没有时, 程序打开“开始使用”窗口。\n"
                          "数据文件夹: %1\n\n"
                          "退出码: 0 正常结束, 1 数据库无法使用\n"
                          "说明文档: man veltrane, /usr/share/doc/veltrane/docs/user.md\n")
               .arg(DataFolder());
    return 0;
}

// ===== The child windows of the main window ========================================
// One line per window: its object name (the menus and ShowChildWindow open it by this name)
// and a factory that makes it.
// Record windows check Gate::RecordWindows in their own Load().
void registerChildWindows()
{
    MainWindow::registerWindow(QStringLiteral("frmUser"), [](QWidget* p) { return new UserWindow(p); });
    MainWindow::registerWindow(QStringLiteral("frmParentAccess"), [](QWidget* p) { return new ParentAccessWindow(p); });
    MainWindow::registerWindow(QStringLiteral("frmStudent"), [](QWidget* p) { return new StudentRecordsWindow(p); });
    MainWindow::registerWindow(QStringLiteral("frmFind"), [](QWidget* p) { return new StudentSearchWindow(p); });
    // The four name lists are one window class, told apart by its table of kinds.
    for (const NameListWindow::Kind& kind : NameListWindow::kinds()) {
        const QString name = kind.formName;
        MainWindow::registerWindow(name, [name](QWidget* p) { return NameListWindow::create(name, p); });
    }
    MainWindow::registerWindow(QStringLiteral("frmExam"), [](QWidget* p) { return new MarkEntryWindow(p); });
    MainWindow::registerWindow(QStringLiteral("frmMarkSheet"), [](QWidget* p) { return new MarkSheetWindow(p); });
    MainWindow::registerWindow(QStringLiteral("frmMarkLog"), [](QWidget* p) { return new MarkLogWindow(p); });
    // Students and marks from a spreadsheet are one window class, told apart by what they import.
    for (const QString& name : { QStringLiteral("frmImportStudents"), QStringLiteral("frmImportMarks") })
        MainWindow::registerWindow(name, [name](QWidget* p) { return ImportWindow::create(name, p); });
    // The four analysis windows are one window class, told apart by core's table of kinds.
    for (const AnalysisKind& kind : AnalysisKinds()) {
        const QString name = kind.formName;
        MainWindow::registerWindow(name, [name](QWidget* p) { return AnalysisWindow::create(name, p); });
    }
    MainWindow::registerWindow(QStringLiteral("frmStatistics"), [](QWidget* p) { return new ExamStatisticsWindow(p); });
    MainWindow::registerWindow(QStringLiteral("frmScoreSegments"),
                               [](QWidget* p) { return new ScoreSegmentsWindow(p); });
    for (const TrendWindow::Kind& kind : TrendWindow::kinds()) {
        const QString name = kind.formName;
        MainWindow::registerWindow(name, [name](QWidget* p) { return TrendWindow::create(name, p); });
    }
    MainWindow::registerWindow(QStringLiteral("frmScoreSlips"), [](QWidget* p) { return new ScoreSlipWindow(p); });
    MainWindow::registerWindow(QStringLiteral("frmPaperAnalysis"),
                               [](QWidget* p) { return new PaperAnalysisWindow(p); });
}
// ===================================================================================

} // namespace

int main(int argc, char** argv)
{
    if (const int answered = answerInformationOptions(argc, argv); answered >= 0)
        return answered;
    VeltraneApplication app(argc, argv);
    app.setApplicationName(AppTitle());
    app.setApplicationVersion(AppVersion());
    app.setWindowIcon(AppIcon());
    // Lets the desktop match the windows to veltrane.desktop and its icon.
    app.setDesktopFileName(QStringLiteral("veltrane"));

    // Qt's own standard buttons and dialogs in Chinese (确定, 取消, 是(&Y), 否(&N)).
    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslations);

    InstallServerPasswordBox();
    ApplyProcessSettings();
    registerChildWindows();

    // The database is decided here, once, and made ready before anyone logs in.
    const DatabaseLocation chosenAtStart = ChooseDatabaseLocation(app.arguments().mid(1));
    if (!OpenDatabaseAtStart(chosenAtStart))
        return 1;

    // Today's automatic backup, beside the login and whatever follows it.
    DailyBackupRunner dailyBackup(CurrentDb().Location());

    LoginDialog login;
    ExitWhenShown::installIfAsked(&login);
    login.Load();
    if (login.exec() != QDialog::Accepted)
        return 0;
    DatabaseChoice::rememberGiven(app.arguments().mid(1));
    // The next start opens the database picked at the login, which is offered first from now on.
    if (login.where().text() != chosenAtStart.text())
        DatabaseChoice::remember(login.where());
    DatabaseChoice::rememberUsed(login.where());

    MainWindow main;
    main.showAsRemembered();
    return app.exec();
}
