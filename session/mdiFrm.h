#pragma once

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class MdiChild;
class QMdiArea;
class QMdiSubWindow;

// The main window: a multiple-document frame with the program's menus. Every child window
// exists at most once; opening one that is open only brings it to the front.
//
// Children are known by object name ("frmStudent", "frmClass"...) through the factories that
// the program registers before the main window opens (app/main.cpp).
class mdiFrm : public QMainWindow
{
    Q_OBJECT
public:
    using Factory = std::function<MdiChild*(QWidget* parent)>;
    static void registerWindow(const QString& objectName, Factory factory);
    static bool isRegistered(const QString& objectName);

    explicit mdiFrm(QWidget* parent = nullptr);
    ~mdiFrm() override;

    // Brings the named child to the front, or creates it and runs its Load(). Returns the
    // window, or nullptr when none is registered or its Load() refused.
    MdiChild* OpenChild(const QString& objectName);
    // The open child of that name, or nullptr.
    MdiChild* openChild(const QString& objectName) const;
    QMdiArea* mdiArea() const { return m_area; }

    // The menu actions.
    void Backup();
    void LoginAgain();
    void ExitProgram();
    void ShowAbout();

    // The backup's file: the database path itself followed by the 14-digit local time stamp
    // and "数据库备份.mdb", so it lies beside the database.
    static QString BackupFileName(const QString& databasePath, const QDateTime& when);

    // Seams for tests: the clock the backup reads, and how re-login starts the program again
    // (returns whether it started).
    static void setClockForTesting(std::function<QDateTime()> clock);
    static void setProgramStarterForTesting(std::function<bool(const QString& program)> starter);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();

    QMdiArea* m_area;
    QHash<QString, QPointer<QMdiSubWindow>> m_open;
    QPointer<QMdiSubWindow> m_lastActive;
};
