// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/controls/ChildWindowHost.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <functional>

class MdiChild;
class ProgressPanel;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;

// The main window: a multiple-document frame with the program's menus. Every child window
// exists at most once; opening one that is open only brings it to the front.
//
// Children are known by object name ("frmStudent", "frmClass"...) through the factories that
// the program registers before the main window opens (app/main.cpp). A child shows another by
// that name through the main window as its host (ChildWindowHost).
//
// Around the menus: a toolbar with the daily tasks (the menus' own actions, so every gate
// applies as in the menus), and a status bar with the user and level, the database in use, the
// progress of long work and what it came to (BackgroundWork). Its size, place and state are
// remembered for each user (WindowStateStore).
class MainWindow : public QMainWindow, public ChildWindowHost
{
    Q_OBJECT
public:
    using Factory = std::function<MdiChild*(QWidget* parent)>;
    static void registerWindow(const QString& objectName, Factory factory);
    static bool isRegistered(const QString& objectName);

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Brings the named child to the front, or creates it and runs its Load(). Returns the
    // window, or nullptr when none is registered or its Load() refused.
    MdiChild* OpenChild(const QString& objectName);
    // The open child of that name, or nullptr.
    MdiChild* openChild(const QString& objectName) const;
    // OpenChild, then the item handed to the window.
    void showChild(const QString& objectName, const QVariant& item = {}) override;
    QMdiArea* mdiArea() const { return m_area; }
    ProgressPanel* progressPanel() const { return m_progress; }

    // Shows the window as the user left it last time, else maximised over the screen.
    void showAsRemembered();
    // Remembers the window's and the open children's sizes now (before the program ends).
    void saveWindowState();

    // The menu actions.
    void Backup();
    void LoginAgain();
    void ExitProgram();
    void ShowAbout();
    // Opens the folder the backups go to (the database's) in the desktop's file manager and says
    // where it is; on a server, where the backups are.
    void OpenBackupFolder();
    // 恢复数据备份 (level 1): a backup chosen, checked and put in the database file's place as
    // `veltrane-admin restore` does, refused while another computer uses the file; on a server,
    // how its backups are restored.
    void RestoreBackup();

    // The backup's file: the database path itself followed by the 14-digit local time stamp
    // and "数据库备份.mdb", so it lies beside the database.
    static QString BackupFileName(const QString& databasePath, const QDateTime& when);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    // 窗口: 层叠, 平铺, 关闭全部 and the open windows.
    void buildWindowMenu();
    void buildToolbar();
    void buildStatusBar();
    void setBusy(bool busy);
    // Everything that must happen before the program ends this instance.
    void beforeTheEnd();

    QMdiArea* m_area;
    QToolBar* m_toolbar = nullptr; // tbDaily
    ProgressPanel* m_progress = nullptr;
    QLabel* m_told = nullptr; // lblTold: what long work came to
    QLabel* m_user = nullptr; // lblUser
    QLabel* m_database = nullptr; // lblDatabase
    // Children whose Load() is running (a load may wait for background work).
    QSet<QString> m_loading;
    QHash<QString, QPointer<QMdiSubWindow>> m_open;
    QPointer<QMdiSubWindow> m_lastActive;
};
