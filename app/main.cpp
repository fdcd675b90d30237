#include "Banner.h"
#include "NameListWindow.h"
#include "PlaceholderWindow.h"
#include "VeltraneApplication.h"
#include "WindowSupport.h"
#include "frmFind.h"
#include "frmLogin.h"
#include "frmStudent.h"
#include "frmUser.h"
#include "mdiFrm.h"

#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>

namespace {

// A stand-in for a window that is not built yet: its caption and its load gate.
mdiFrm::Factory placeholder(const QString& caption, std::optional<Gate> gate = std::nullopt)
{
    return [caption, gate](QWidget* parent) { return new PlaceholderWindow(caption, gate, parent); };
}

// ===== The child windows of the main window ========================================
// One line per window: its object name (the menus and ShowChildWindow open it by this name)
// and a factory that makes it. Replace a placeholder by the real window here, e.g.
//     mdiFrm::registerWindow(QStringLiteral("frmClass"), [](QWidget* p) { return new frmClass(p); });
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
    mdiFrm::registerWindow(QStringLiteral("frmExam"), placeholder(QStringLiteral("考试信息管理"), Gate::RecordWindows));
    mdiFrm::registerWindow(QStringLiteral("frmViewExam"), placeholder(QStringLiteral("成绩查询")));
    mdiFrm::registerWindow(QStringLiteral("frmViewBjZf"), placeholder(QStringLiteral("总成绩查看分析")));
    mdiFrm::registerWindow(QStringLiteral("frmViewBjPM"), placeholder(QStringLiteral("班级总成绩查看分析")));
    mdiFrm::registerWindow(QStringLiteral("frmViewBjhz"), placeholder(QStringLiteral("总成绩年组查看分析")));
}
// ===================================================================================

} // namespace

int main(int argc, char** argv)
{
    VeltraneApplication app(argc, argv);
    app.setApplicationName(AppTitle());
    app.setApplicationVersion(AppVersion());

    // Qt's own standard buttons and dialogs in Chinese (确定, 取消, 是(&Y), 否(&N)).
    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslations);

    InstallDialogHandlers();
    registerChildWindows();

    frmLogin login;
    login.Load();
    if (login.exec() != QDialog::Accepted)
        return 0;

    mdiFrm main;
    // Where no window manager maximises (a bare X server), the window still fills the screen.
    if (const QScreen* screen = main.screen())
        main.setGeometry(screen->availableGeometry());
    main.showMaximized();
    return app.exec();
}
