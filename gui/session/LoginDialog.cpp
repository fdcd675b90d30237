// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/session/LoginDialog.h"

#include "core/app/DatabaseChoice.h"
#include "core/app/Session.h"
#include "core/app/Settings.h"
#include "core/data/Database.h"
#include "core/services/LoginCheck.h"
#include "gui/controls/AppIcon.h"
#include "gui/controls/MdiWindows.h"
#include "gui/controls/Messages.h"
#include "gui/controls/TextField.h"
#include "gui/controls/Twips.h"
#include "gui/controls/WindowGuards.h"
#include "gui/session/DatabaseStartup.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

namespace {

// A brass key, head on the left, drawn rather than shipped as a file.
QPixmap keyPicture(int size, qreal dpr)
{
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(size / 2.0, size / 2.0);
    p.rotate(-35);
    p.translate(-size / 2.0, -size / 2.0);
    const qreal s = size / 32.0;
    const QColor brass(201, 160, 50);
    const QColor edge(120, 88, 20);
    QPainterPath key;
    key.addEllipse(QRectF(2 * s, 9 * s, 14 * s, 14 * s));
    key.addRect(QRectF(14 * s, 14 * s, 16 * s, 4 * s));
    key.addRect(QRectF(23 * s, 18 * s, 3 * s, 5 * s));
    key.addRect(QRectF(27 * s, 18 * s, 3 * s, 4 * s));
    key.setFillRule(Qt::WindingFill);
    QPainterPath hole;
    hole.addEllipse(QRectF(5.5 * s, 13.5 * s, 5 * s, 5 * s));
    p.setPen(QPen(edge, 1.2 * s));
    p.setBrush(brass);
    p.drawPath(key.simplified().subtracted(hole));
    return pm;
}

} // namespace

LoginDialog::LoginDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("用户登录"));
    setWindowIcon(AppIcon());

    m_key = new QLabel(this);
    m_key->setObjectName(QStringLiteral("imgKey"));
    m_key->setPixmap(keyPicture(TwipsToPixelsX(600, this), devicePixelRatioF()));
    m_key->setAlignment(Qt::AlignCenter);

    auto* userLabel = new QLabel(QStringLiteral("用户名:"), this);
    userLabel->setObjectName(QStringLiteral("lblUser0"));
    auto* passwordLabel = new QLabel(QStringLiteral("密码:"), this);
    passwordLabel->setObjectName(QStringLiteral("lblUser1"));

    m_user = new TextField(this);
    m_user->setObjectName(QStringLiteral("TxtUser"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPws"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }")); // "*"
    m_password->installEventFilter(this);
    userLabel->setBuddy(m_user);
    passwordLabel->setBuddy(m_password);

    m_ok = new QPushButton(QStringLiteral("登录"), this);
    m_ok->setObjectName(QStringLiteral("IsBOK"));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("IsBCancel"));
    // Enter belongs to the boxes (next field, log in), never to a default button.
    for (QPushButton* b : { m_ok, m_cancel }) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(TwipsToPixelsX(1000, this));
    }
    m_database = new QComboBox(this);
    m_database->setObjectName(QStringLiteral("cboDatabase"));
    auto* databaseLabel = new QLabel(QStringLiteral("数据库:"), this);
    databaseLabel->setObjectName(QStringLiteral("lblDatabase"));
    databaseLabel->setBuddy(m_database);
    m_where = CurrentDb().Location();
    QList<DatabaseLocation> offered { m_where };
    for (const DatabaseLocation& l : DatabaseChoice::usedBefore()) {
        if (l.text() != m_where.text())
            offered << l;
    }
    for (const DatabaseLocation& l : offered)
        m_database->addItem(l.displayText(), l.text());
    m_database->setToolTip(m_where.displayText());
    connect(m_database, &QComboBox::activated, this, &LoginDialog::pickDatabase);
    connect(m_ok, &QPushButton::clicked, this, &LoginDialog::logIn);
    connect(m_cancel, &QPushButton::clicked, this, &LoginDialog::cancel);

    auto* grid = new QGridLayout;
    grid->addWidget(m_key, 0, 0, 2, 1);
    grid->addWidget(userLabel, 0, 1);
    grid->addWidget(m_user, 0, 2);
    grid->addWidget(passwordLabel, 1, 1);
    grid->addWidget(m_password, 1, 2);
    // Only where there is a choice: one database alone needs no line.
    if (offered.size() > 1) {
        grid->addWidget(databaseLabel, 2, 1);
        grid->addWidget(m_database, 2, 2);
    } else {
        databaseLabel->hide();
        m_database->hide();
    }
    grid->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);

    setTabOrder(m_user, m_password);
    setTabOrder(m_password, m_database);
    setTabOrder(m_database, m_ok);
    setTabOrder(m_ok, m_cancel);

    // Small and fixed: 4125 twips across, or wider when the font needs it.
    QSize size = sizeHint();
    size.setWidth(qMax(size.width(), TwipsToPixelsX(4125, this)));
    setFixedSize(size);

    m_user->setText(ReadSetting(QStringLiteral("UserName"), QStringLiteral("admin")));
}

void LoginDialog::pickDatabase(int index)
{
    const DatabaseLocation picked = DatabaseLocation::fromText(m_database->itemData(index).toString());
    if (picked.text() == m_where.text())
        return;
    if (!OpenDatabaseAtStart(picked)) {
        // It has said why; the database before is opened again and stays chosen.
        OpenDatabaseAtStart(m_where);
        m_database->setCurrentIndex(m_database->findData(m_where.text()));
        return;
    }
    m_where = picked;
    m_database->setToolTip(m_where.displayText());
    m_password->setFocus(Qt::OtherFocusReason);
    m_password->selectAll();
}

void LoginDialog::Load()
{
    SetTopMost(this, -1);
    ApplyTitleBanner();
    placeOnScreen();
}

void LoginDialog::placeOnScreen()
{
    const QScreen* s = screen();
    if (!s)
        return;
    move(DesignedScreenPlace(s->geometry(), frameGeometry().size(), this));
}

void LoginDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (m_user->Text().isEmpty())
        m_user->setFocus(Qt::OtherFocusReason);
    else
        m_password->setFocus(Qt::OtherFocusReason);
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_password) {
        if (event->type() == QEvent::FocusIn) {
            m_password->selectAll();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                logIn();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LoginDialog::logIn()
{
    if (m_checking || m_closing)
        return;
    m_checking = true;
    const QString name = m_user->Text();
    LoginCheck::Result result;
    // On a server that keeps its people's logins the name and password are the person's own login
    // there; anywhere else they are checked against the program's users.
    DatabaseLocation personal;
    bool answered = GuardDb(QStringLiteral("登录"), [&] {
        result = LoginCheck::PersonalLogins(m_where)
            ? LoginCheck::LogInAsPerson(m_where, name, m_password->text(), &personal)
            : LoginCheck::Verify(CurrentDb(), name, m_password->text());
    });
    // The person's own connection from now on; one that cannot work with the database (an older
    // one, to be upgraded by its owner) has said why, and the window stays.
    if (answered && result.succeeded && !personal.isEmpty()
        && !GuardDb(QStringLiteral("打开数据库"), [&] { UseDatabase(personal); })) {
        ChooseDatabase(m_where);
        answered = false;
    }
    m_checking = false;
    if (!answered) {
        // The database could not be asked: not an attempt of the user's. The window stays.
        m_password->setFocus(Qt::OtherFocusReason);
        m_password->selectAll();
        return;
    }
    if (result.succeeded) {
        Session& s = session();
        if (!s.LoginSucceeded) { // the session values are set once per run of the program
            s.LoginSucceeded = true;
            s.CurrentUserName = personal.isEmpty() ? name : result.userName;
            s.CurrentUserLevel = result.userLevel;
        }
        // A login shared by an office acts for this user on the server.
        if (personal.isEmpty())
            CurrentDb().setActingUser(s.CurrentUserName);
        unload();
        return;
    }
    ++m_failures;
    if (m_failures >= MaxAttempts) {
        ShowMessage(
            QStringLiteral("连续10次没输入正确的用户名或密码,请重新开启程序运行,若再次无法成功登录,请与管理员联系!"),
            MessageStyle::Information);
        EndProgram(0);
    }
    ShowMessage(QStringLiteral("您输入的用户名或密码不正确,请重新输入!") + QLatin1Char('\n') + QStringLiteral("还有")
                    + QString::number(MaxAttempts - m_failures) + QStringLiteral("次机会!"),
                MessageStyle::Information);
    m_password->setFocus(Qt::OtherFocusReason);
    m_password->selectAll();
}

void LoginDialog::cancel()
{
    m_closing = true;
    QDialog::reject();
    EndProgram(0);
}

void LoginDialog::unload()
{
    WriteSetting(QStringLiteral("UserName"), m_user->Text());
    m_closing = true;
    accept();
}

void LoginDialog::reject()
{
    // Escape does not close the login: it ends only through 登录 or 取消.
}

void LoginDialog::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        QDialog::closeEvent(event);
        return;
    }
    // The window has no close box; a close from the window system (Alt+F4) is a cancel.
    event->ignore();
    cancel();
}
