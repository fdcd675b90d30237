// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/data/RecordSet.h"
#include "core/services/ServiceResult.h"
#include "gui/controls/MdiChild.h"
#include "gui/controls/RequiredFields.h"

class DataGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class TeacherClassesPanel;
class TextField;

// User management (level 1 only, which the main window checks): every user of tblUser in the
// grid "dgUser" with the passwords masked, adding a user with a hashed password, changing a
// password in the grid, and deleting a user, never the last super administrator; for a teacher
// (任课教师) of the current row, the classes and subjects taught (fraTaught).
class UserWindow : public MdiChild
{
    Q_OBJECT
public:
    explicit UserWindow(QWidget* parent = nullptr);
    ~UserWindow() override;

    bool Load() override;

    RecordSetPtr recordSet() const { return m_rs; }
    // The level chosen: 1-4, 0 while none valid was given.
    int level() const { return m_level; }
    const RequiredFields& requiredFields() const { return m_required; }

    // The mask the 密码 column shows for every user.
    static QString PasswordMask();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The checks run on leaving the level box and the name box; false when they refused
    // (message shown, focus back in the box).
    bool checkLevel();
    bool checkName();
    void onAdd();
    void onDelete();
    void onCancel();
    void showTaught();
    // The record of the web service's logins, newest first (dlgWebLogins).
    void showWebLogins();
    // Stores a password typed into the grid's row `row`.
    void changePassword(int row, const QString& typed);
    // Shows a refusal of the service; one about an input puts the focus there.
    void showRefusal(const ServiceResult& refusal);

    RecordSetPtr m_rs;
    RequiredFields m_required { this };
    int m_level = 0;
    bool m_nameAcceptable = false;
    bool m_closing = false;
    // Set while a check shows its message and puts the focus back, so that the focus moving
    // out of another box meanwhile does not start that box's check as well.
    bool m_checking = false;

    TextField* m_userName; // UsrUserName
    QLineEdit* m_password; // txtPws1(0)
    QLineEdit* m_password2; // txtPws1(1)
    QComboBox* m_levelBox; // ComUserLevel
    QPushButton* m_add; // IsBAddUser
    QPushButton* m_delete; // IsBDel
    QPushButton* m_cancel; // IsBCancel
    DataGrid* m_grid; // dgUser
    TeacherClassesPanel* m_taught; // fraTaught
};
