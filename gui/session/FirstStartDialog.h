// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/DatabaseLocation.h"

#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The first-start window "开始使用", shown when nothing names a database: it says where the
// program looked and offers a new school, the demo school, a database file, a database server or
// a typed location. 确定 acts on the chosen one; the window closes (Accepted) once a database is
// ready to open: made, or opened and found to be one the program can start with. 退出, Escape and
// the close button reject it.
//
// Controls: lblLooked; the choices optNewSchool, optDemoSchool, optOpenFile, optServer, optTyped;
// txtNewPath with cmdNewPath (a save dialog), txtNewPassword, txtNewPassword2; txtOpenPath with
// cmdOpenPath (a file dialog starting in the data folder, whose choice is acted on at once);
// txtServer; txtTyped; cmdOK, cmdQuit.
class FirstStartDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Choice { NewSchool, DemoSchool, OpenFile, Server, Typed };

    explicit FirstStartDialog(QWidget* parent = nullptr);

    // The database to open once the window was accepted.
    DatabaseLocation chosen() const { return m_chosen; }

private:
    Choice choice() const;
    QWidget* fieldsOf(Choice choice) const;
    void showChoice();
    void act();
    bool makeNewSchool();
    bool openDemoSchool();
    bool openFile(const QString& path);
    // On a location with a password in it, `field` starts again from `startAgain`.
    bool openServer(const QString& text, QLineEdit* field, const QString& startAgain);
    bool openTyped();
    // Tries the location before it is kept: false, with the reason shown, when the program could
    // not start with it.
    bool accepted(const DatabaseLocation& location);
    void browseNewPath();
    void browseOpenPath();

    QButtonGroup* m_choices;
    QList<QWidget*> m_fields; // each choice's fields, in the order of Choice
    QLineEdit* m_newPath;
    QLineEdit* m_newPassword;
    QLineEdit* m_newPassword2;
    QLineEdit* m_openPath;
    QLineEdit* m_server;
    QLineEdit* m_typed;
    DatabaseLocation m_chosen;
};
