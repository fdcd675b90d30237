// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/DatabaseLocation.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TextField;

// The login window "用户登录". Controls: imgKey, lblUser0 and lblUser1 (the label array
// lblUser: an array element's object name is the array's name followed by its index),
// TxtUser (a TextField), txtPws, IsBOK, IsBCancel; cboDatabase below them, the database to log
// in to, shown when somebody logged in to another one before (DatabaseChoice::usedBefore): a
// district's office picks a school there instead of typing its location, and the program opens
// it as at its start (checked, upgraded if need be) before anyone logs in.
//
// Creating it proposes the last user name; Load() keeps it on top, puts the banner into its
// caption, places it and makes sure a database is known before it is shown. exec() returns
// Accepted once a user has logged in (the session values are set and the name remembered);
// cancelling, or the tenth failure in a row, ends the program.
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaxAttempts = 10;

    explicit LoginDialog(QWidget* parent = nullptr);

    void Load();
    int failedAttempts() const { return m_failures; }
    // The database logged in to: the one chosen at start, or another picked in cboDatabase.
    DatabaseLocation where() const { return m_where; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeOnScreen();
    // The database picked in cboDatabase, opened as at the start; the one before stays chosen
    // when it cannot be.
    void pickDatabase(int index);
    void logIn();
    void cancel();
    void unload();

    QLabel* m_key;
    TextField* m_user;
    QLineEdit* m_password;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QComboBox* m_database;
    DatabaseLocation m_where; // the database chosen at start
    int m_failures = 0;
    bool m_closing = false;
    bool m_checking = false;
};
