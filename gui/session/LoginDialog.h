#pragma once

#include "core/db/DatabaseLocation.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TextField;

// The login window "用户登录". Controls: imgKey, lblUser0 and lblUser1 (the label array
// lblUser: an array element's object name is the array's name followed by its index),
// TxtUser (a TextField), txtPws, IsBOK, IsBCancel.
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

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeOnScreen();
    void logIn();
    void cancel();
    void unload();

    QLabel* m_key;
    TextField* m_user;
    QLineEdit* m_password;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    DatabaseLocation m_where; // the database chosen at start
    int m_failures = 0;
    bool m_closing = false;
    bool m_checking = false;
};
