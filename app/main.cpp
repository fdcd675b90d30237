#include "AnalysisWindow.h"
#include "AppIcon.h"
#include "Banner.h"
#include "DailyBackupRunner.h"
#include "DatabaseStartup.h"
#include "DialogHandlers.h"
#include "ExamStatisticsWindow.h"
#include "ExitWhenShown.h"
#include "ImportWindow.h"
#include "MarkLogWindow.h"
#include "MarkSheetWindow.h"
#include "MdiWindows.h"
#include "NameListWindow.h"
#include "ScoreSegmentsWindow.h"
#include "ScoreSlipWindow.h"
#include "TrendWindow.h"
#include "VeltraneApplication.h"
#include "clsCurrentDb.h"
#include "frmExam.h"
#include "frmFind.h"
#include "frmLogin.h"
#include "frmStudent.h"
#include "frmUser.h"
#include "mdiFrm.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace {

// ===== The child windows of the main window ========================================
// One line per window: its object name (the menus and ShowChildWindow open it by this name)
// and a factory that makes it.
// Record windows check Gate::RecordWindows in their own Load().
void registerChildWindows()
{
    mdiFrm::registerWindow(QStringLiteral("frmUser"), [](QWidget* p) { return new frmUser(p); });
    mdiFrm::registerWindow(QStringLiteral("frmStudent"), [](QWidget* p) { return new frmStudent(p); });
    mdiFrm::registerWindow(QStringLiteral("frmFind"), [](QWidget* p) { return new frmFind(p); });
    // The four name lists are one window class, told apart by its table of kinds.
    for (const NameListWindow::Kind& kind : NameListWindow::kinds()) {
        const QString name = kind.formName;
        mdiFrm::registerWindow(name, [name](QWidget* p) { return NameListWindow::create(name, p); });
    }
    mdiFrm::registerWindow(QStringLiteral("frmExam"), [](QWidget* p) { return new frmExam(p); });
    mdiFrm::registerWindow(QStringLiteral("frmMarkSheet"), [](QWidget* p) { return new MarkSheetWindow(p); });
    mdiFrm::registerWindow(QStringLiteral("frmMarkLog"), [](QWidget* p) { return new MarkLogWindow(p); });
    // Students and marks from a spreadsheet are one window class, told apart by what they import.
    for (const QString& name : { QStringLiteral("frmImportStudents"), QStringLiteral("frmImportMarks") })
        mdiFrm::registerWindow(name, [name](QWidget* p) { return ImportWindow::create(name, p); });
    // The four analysis windows are one window class, told apart by core's table of kinds.
    for (const AnalysisKind& kind : AnalysisKinds()) {
        const QString name = kind.formName;
        mdiFrm::registerWindow(name, [name](QWidget* p) { return AnalysisWindow::create(name, p); });
    }
    mdiFrm::registerWindow(QStringLiteral("frmStatistics"), [](QWidget* p) { return new ExamStatisticsWindow(p); });
    mdiFrm::registerWindow(QStringLiteral("frmScoreSegments"), [](QWidget* p) { return new ScoreSegmentsWindow(p); });
    for (const TrendWindow::Kind& kind : TrendWindow::kinds()) {
        const QString name = kind.formName;
        mdiFrm::registerWindow(name, [name](QWidget* p) { return TrendWindow::create(name, p); });
    }
    mdiFrm::registerWindow(QStringLiteral("frmScoreSlips"), [](QWidget* p) { return new ScoreSlipWindow(p); });
}
// ===================================================================================

} // namespace

int main(int argc, char** argv)
{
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

    InstallDialogHandlers();
    registerChildWindows();

    // The database is decided here, once, and made ready before anyone logs in.
    if (!OpenDatabaseAtStart(ChooseDatabaseLocation(app.arguments().mid(1))))
        return 1;

    // Today's automatic backup, beside the login and whatever follows it.
    DailyBackupRunner dailyBackup(CurrentDb().Location());

    frmLogin login;
    ExitWhenShown::installIfAsked(&login);
    login.Load();
    if (login.exec() != QDialog::Accepted)
        return 0;

    mdiFrm main;
    main.showAsRemembered();
    return app.exec();
}
