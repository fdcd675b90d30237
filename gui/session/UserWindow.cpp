// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/session/UserWindow.h"

#include "core/app/Permissions.h"
#include "core/base/Format.h"
#include "core/data/Database.h"
#include "core/data/RecordEdit.h"
#include "core/services/FieldLimits.h"
#include "core/services/UserService.h"
#include "core/services/WebLogins.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KeyEvents.h"
#include "gui/controls/MdiWindows.h"
#include "gui/controls/Messages.h"
#include "gui/controls/TextField.h"
#include "gui/controls/WindowGuards.h"
#include "gui/session/TeacherClassesPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// Lists the users of the database, adds and deletes them and changes their passwords. The
// constructor builds the widgets without touching the database; Load then opens the record set,
// binds it to the grid and fills the panel of taught classes for the current row. Focus leaving
// the level or name box runs its check through eventFilter, and onAdd repeats both checks before
// it writes. Changes go through UserService, after which the shared m_rs is brought up to date
// where rows came or went. m_closing and m_checking silence the focus checks while the window
// closes or a check is already running.
const QString kSuperAdministrator = LevelName(1);
const QString kAdministrator = LevelName(2);
const QString kOrdinaryUser = LevelName(3);
const QString kTeacher = LevelName(4);

// The editor of a 密码 cell starts empty and hides what is typed; what is typed goes to the
// window, which stores it through the user service. Leaving the editor empty changes nothing,
// so opening a cell by mistake never replaces a password by the mask.
class PasswordCellDelegate : public QStyledItemDelegate
{
public:
    PasswordCellDelegate(std::function<void(int row, const QString& typed)> store, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_store(std::move(store))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The view asks for a fresh editor each time a cell is opened, so the echo mode and length
        // limit are set here. The other two overrides cast the editor to QLineEdit and depend on
        // this type.
        auto* edit = new QLineEdit(parent);
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(FieldLimits::Password);
        return edit;
    }
    // Without this override the base class would load the cell's value into the editor, and
    // committing it unchanged would pass that value on as a new password.
    void setEditorData(QWidget* editor, const QModelIndex&) const override { static_cast<QLineEdit*>(editor)->clear(); }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // The model argument is left unused on purpose: nothing is written to the grid's model, so
        // the typed text only reaches the callback.
        const QString typed = static_cast<QLineEdit*>(editor)->text();
        if (!typed.isEmpty())
            m_store(index.row(), typed);
    }

private:
    std::function<void(int row, const QString& typed)> m_store;
};

QLabel* addLabel(QWidget* parent, int index, const QString& text)
{
    auto* l = new QLabel(text, parent);
    // The index replaces %1, so index 3 gives the object name "lbl(3)".
    l->setObjectName(QStringLiteral("lbl(%1)").arg(index));
    return l;
}

QLineEdit* addPasswordBox(QWidget* parent, int index)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("txtPws1(%1)").arg(index));
    e->setEchoMode(QLineEdit::Password);
    // The same limit as in the grid's password editor, so a password accepted when adding a user
    // can also be typed there.
    e->setMaxLength(FieldLimits::Password);
    return e;
}

QPushButton* addButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // A click does not take the focus from the box being typed in, so leaving that box by a
    // click on a button runs no check of its own; the buttons run theirs. Tab still reaches them.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

} // namespace

QString UserWindow::PasswordMask()
{
    // A fixed text of six asterisks, whatever is stored, so the column does not reveal a
    // password's length.
    return QStringLiteral("******");
}

UserWindow::UserWindow(QWidget* parent)
    : MdiChild(parent)
{
    setObjectName(QStringLiteral("frmUser"));
    setWindowTitle(QStringLiteral("用户管理"));

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->addWidget(frame);

    // Qt's default tab order follows creation order: name, password, repeat, level, then the
    // buttons. Enter is turned into a Tab in eventFilter, so creating these widgets in another
    // order also changes where Enter leads.
    m_userName = new TextField(frame);
    m_userName->setObjectName(QStringLiteral("UsrUserName"));
    m_userName->setText(QString());
    m_userName->lineEdit()->setMaxLength(FieldLimits::Name);
    m_password = addPasswordBox(frame, 0);
    m_password2 = addPasswordBox(frame, 1);
    // The list type is spelled out because TextField and QLineEdit pointers would not deduce to
    // one common type. The level box is not in the list; checkLevel covers it.
    for (QWidget* field : std::initializer_list<QWidget*> { m_userName, m_password, m_password2 })
        m_required.add(field);
    m_levelBox = new QComboBox(frame);
    m_levelBox->setObjectName(QStringLiteral("ComUserLevel"));
    // Because free text can be typed here, the level is taken from the text by checkLevel and not
    // from the list index. NoInsert keeps Enter from adding the typed text to the list.
    m_levelBox->setEditable(true);
    m_levelBox->setInsertPolicy(QComboBox::NoInsert);
    // "管理员" is accepted when typed but is not offered.
    m_levelBox->addItems({ kOrdinaryUser, kSuperAdministrator, kTeacher });
    m_levelBox->setEditText(kOrdinaryUser);

    auto* inputs = new QGridLayout;
    inputs->addWidget(addLabel(frame, 0, QStringLiteral("用户名:")), 0, 0);
    inputs->addWidget(m_userName, 0, 1);
    inputs->addWidget(addLabel(frame, 1, QStringLiteral("用户密码:")), 1, 0);
    inputs->addWidget(m_password, 1, 1);
    inputs->addWidget(addLabel(frame, 2, QStringLiteral("再输入一次:")), 2, 0);
    inputs->addWidget(m_password2, 2, 1);
    inputs->addWidget(addLabel(frame, 3, QStringLiteral("用户级别:")), 3, 0);
    inputs->addWidget(m_levelBox, 3, 1);
    inputs->setColumnMinimumWidth(1, 180);

    m_add = addButton(frame, QStringLiteral("IsBAddUser"), QStringLiteral("添加"));
    m_delete = addButton(frame, QStringLiteral("IsBDel"), QStringLiteral("删除"));
    m_cancel = addButton(frame, QStringLiteral("IsBCancel"), QStringLiteral("取消"));
    auto* webLogins = addButton(frame, QStringLiteral("cmdWebLogins"), QStringLiteral("网页登录记录"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_cancel);
    buttons->addWidget(webLogins);
    buttons->addStretch();

    auto* left = new QVBoxLayout;
    left->addLayout(inputs);
    left->addLayout(buttons);
    left->addWidget(addLabel(frame, 4, QStringLiteral("您可以直接修改表格中的密码来更改对应用户的密码!")));
    left->addStretch();

    auto* explanation = new QLabel(frame);
    explanation->setObjectName(QStringLiteral("lblLabel1"));
    // Plain text keeps the leading spaces and the line breaks that join puts between the entries.
    explanation->setTextFormat(Qt::PlainText);
    explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    explanation->setText(QStringList {
        QStringLiteral("简单说明:"),
        QStringLiteral("  为保证数据的安全性,该系统采用三种用户级别来判定级别."),
        QString(),
        QStringLiteral("  超级管理员 : 添加删除用户,修改删除库中数据,查看数据!"),
        QStringLiteral("  管理员     : 修改删除数据,查看数据!"),
        QStringLiteral("  普通用户   : 查看数据!"),
        QStringLiteral("  任课教师   : 只在网页上录入所教班级和科目的成绩!"),
        QString(),
        QStringLiteral("(由于系统功能不是很多所以没加入更多的权限设定)"),
    }
                             .join(u'\n'));

    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addSpacing(24);
    top->addWidget(explanation, 1);

    auto* caption = new QLabel(QStringLiteral("系统用户信息设置"), frame);
    caption->setObjectName(QStringLiteral("dgUserCaption"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setFrameShape(QFrame::StyledPanel);
    m_grid = new DataGrid(frame);
    m_grid->setObjectName(QStringLiteral("dgUser"));
    // Users come in no meaningful order: a click on a heading sorts them.
    m_grid->setSortable(true);

    m_taught = new TeacherClassesPanel(frame);
    auto* lower = new QHBoxLayout;
    // The stretch factors 3 and 2 share the width between the grid and the panel, about three
    // fifths to two fifths.
    lower->addWidget(m_grid, 3);
    lower->addWidget(m_taught, 2);

    auto* inside = new QVBoxLayout(frame);
    inside->addLayout(top);
    inside->addWidget(caption);
    inside->addLayout(lower, 1);

    // The filter sits on the inner line edit, as that is the object eventFilter compares against
    // for the name box; installed on the TextField itself it would not match.
    m_userName->lineEdit()->installEventFilter(this);
    m_levelBox->installEventFilter(this);
    m_password->installEventFilter(this);
    m_password2->installEventFilter(this);

    connect(m_add, &QPushButton::clicked, this, &UserWindow::onAdd);
    connect(m_delete, &QPushButton::clicked, this, &UserWindow::onDelete);
    connect(m_cancel, &QPushButton::clicked, this, &UserWindow::onCancel);
    connect(webLogins, &QPushButton::clicked, this, &UserWindow::showWebLogins);

    resize(900, 560);
}

UserWindow::~UserWindow()
{
    // Set before anything is torn down, so that focus moving away during destruction starts no
    // check. m_rs is still null when Load was not run or could not open the users.
    m_closing = true;
    if (m_rs)
        m_rs->Close();
}

bool UserWindow::Load()
{
    // Outside an MDI area the cast gives null and the window keeps its flags.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // A fixed border without minimise and maximise buttons.
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                            | Qt::WindowCloseButtonHint);
    }
    FillMdiClient(this);
    // When reading fails, Load stops before the grid is bound, so the code below can rely on m_rs.
    const bool opened = GuardDb(QStringLiteral("读取用户"), [this] { m_rs = UserService::all(CurrentDb()); });
    if (!opened)
        return false;
    // UserKey is not among the shown columns, yet delete, password change and the panel read it
    // from the record set to identify the user.
    m_grid->setRecordSet(m_rs,
                         { { QStringLiteral("UserName"), QStringLiteral("用户名") },
                           { QStringLiteral("PassWord"), QStringLiteral("密码") },
                           { QStringLiteral("UserLevel"), QStringLiteral("用户级别") } });
    RecordSetModel* model = m_grid->recordSetModel();
    // The stored value of a password never reaches the screen; a typed one is stored hashed
    // by the service, never through the grid's own write.
    model->setDisplayOverride(QStringLiteral("PassWord"), [](const QVariant&) { return QVariant(PasswordMask()); });
    model->setDisplayOverride(QStringLiteral("UserLevel"), [](const QVariant& level) {
        // A level without a name is shown as its stored value instead of an empty cell.
        const QString name = LevelName(level.toInt());
        return QVariant(name.isEmpty() ? level.toString() : name);
    });
    // Only passwords can be changed in the grid; names and levels cannot.
    model->setEditable(QStringLiteral("PassWord"), true);
    // The position of PassWord in the column list above, counted from 0. Reordering that list
    // without changing this would put the password editor on another column.
    const int passwordColumn = 1;
    m_grid->setItemDelegateForColumn(
        passwordColumn,
        new PasswordCellDelegate([this](int row, const QString& typed) { changePassword(row, typed); }, m_grid));
    m_taught->reloadChoices();
    // Connected only after the grid is bound, so the panel gets its first content from the direct
    // call below and later content from row changes.
    connect(m_grid, &DataGrid::RowColChange, this, &UserWindow::showTaught);
    showTaught();
    return true;
}

bool UserWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool isPasswordBox = watched == m_password || watched == m_password2;
    if (event->type() == QEvent::KeyPress && (watched == m_levelBox || isPasswordBox)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter is swallowed and a Tab posted in its place. Moving on from the level box this way
        // also sends it a FocusOut, which runs checkLevel below.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            KeyEvents::postTab();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn && isPasswordBox) {
        // The timer is tied to the box, so nothing runs if the box is destroyed before the event
        // loop gets to it.
        auto* box = static_cast<QLineEdit*>(watched);
        // After a click has placed the cursor, not before.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    }
    if (event->type() == QEvent::FocusOut && (watched == m_levelBox || watched == m_userName->lineEdit())) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Only a move to another control of this window leaves the box: not the combo's own
        // list popping up, not another window or program becoming active, and not the focus
        // being cleared because the window closes.
        QWidget* next = QApplication::focusWidget();
        const bool leaves
            = reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && next && isAncestorOf(next);
        if (leaves && !m_closing && !m_checking && isVisible()) {
            if (watched == m_levelBox)
                checkLevel();
            else
                checkName();
        }
    }
    return MdiChild::eventFilter(watched, event);
}

bool UserWindow::checkLevel()
{
    m_checking = true;
    const QString text = m_levelBox->currentText();
    // Reset first, so a refused text leaves 0 and not the level of an earlier check. The
    // comparison is exact: typing 管理员 gives 2, while the same word with an extra space matches
    // nothing and is refused.
    m_level = 0;
    if (text == kSuperAdministrator)
        m_level = 1;
    else if (text == kAdministrator)
        m_level = 2;
    else if (text == kOrdinaryUser)
        m_level = 3;
    else if (text == kTeacher)
        m_level = 4;
    if (m_level == 0) {
        ShowMessage(QStringLiteral("请选择合法的职位!"), MessageStyle::Information);
        m_levelBox->setFocus();
    }
    // Cleared only after setFocus, which delivers its focus events at once; cleared earlier, the
    // box losing the focus could start its own check.
    m_checking = false;
    return m_level != 0;
}

bool UserWindow::checkName()
{
    m_checking = true;
    m_nameAcceptable = true;
    // Asked of the database, which compares names as the unique index does; the grid keeps
    // showing every user.
    bool taken = false;
    // If the lookup fails, taken stays false and the name passes here; in onAdd the service still
    // checks it during the write.
    GuardDb(QStringLiteral("检查用户名"), [&] { taken = UserService::nameTaken(CurrentDb(), m_userName->Text()); });
    if (taken) {
        ShowMessage(QStringLiteral("库里已经有该用户名,请输入新的用户名称!"), MessageStyle::Information);
        m_userName->setFocus();
        m_nameAcceptable = false;
    }
    m_checking = false;
    return m_nameAcceptable;
}

void UserWindow::onAdd()
{
    // Two empty boxes are equal and pass this test; they are left to the required-field check that
    // follows.
    if (m_password->text() != m_password2->text()) {
        ShowMessage(QStringLiteral("输入的密码二次不一致,请确认!"), MessageStyle::Information);
        m_password->setFocus();
        return;
    }
    if (!m_required.check())
        return;
    // Needed even if the level box was never visited: m_level starts at 0 and only checkLevel sets
    // it, so the preset level would otherwise be sent as 0. From here on it is 1 to 4.
    if (!checkLevel())
        return;
    if (!checkName())
        return;
    GuardDb(QStringLiteral("添加用户"), [this] {
        // The service checks the name again, in the write itself: another computer may have
        // added it since the box was left.
        const ServiceResult result = UserService::add(CurrentDb(), m_userName->Text(), m_password->text(), m_level);
        // After a refusal the inputs stay filled, so the user can correct them and try again.
        if (!result.ok()) {
            showRefusal(result);
            return;
        }
        RecordEdit::resync(m_rs, result.key());
        // The level box is not reset, so several users of the same level can be added one after
        // another.
        m_userName->setText(QString());
        m_password->clear();
        m_password2->clear();
    });
}

void UserWindow::showRefusal(const ServiceResult& refusal)
{
    // The message comes first because its box takes the focus; the input is focused once it is
    // closed. A refusal about any other field moves no focus.
    ShowMessage(refusal.message(), MessageStyle::Information);
    if (refusal.field() == QLatin1String("UserName"))
        m_userName->setFocus();
    else if (refusal.field() == QLatin1String("PassWord"))
        m_password->setFocus();
}

void UserWindow::onDelete()
{
    // Without a current row there is nobody to delete.
    if (!m_rs || m_rs->State() == 0 || m_rs->AbsolutePosition() < 0)
        return;
    GuardDb(QStringLiteral("删除用户"), [this] {
        // Key and name are read once, before the question opens, so the question, the delete and
        // the resync all mean the same user even if the current row changes meanwhile.
        const QVariant key = m_rs->Fields(QStringLiteral("UserKey"));
        const QString name = DefaultText(m_rs->Fields(QStringLiteral("UserName")));
        // Refused before the question when it would be refused anyway; asked again in the
        // delete itself, as the question may have stood open while another computer deleted
        // the other super administrator.
        ServiceResult result = UserService::checkRemove(CurrentDb(), key.toLongLong());
        // The question is asked only if the first check passed. Cancel leaves the lambda, so
        // nothing is deleted and no further message appears.
        if (result.ok()
            && ShowMessage(QStringLiteral("您确认要删除 用户:") + name + QStringLiteral("的相关信息?"),
                           MessageStyle::QuestionOkCancel)
                == MessageAnswer::Cancel)
            return;
        // The same variable carries either the first refusal or the outcome of the delete, so one
        // message below serves both cases.
        if (result.ok())
            result = UserService::remove(CurrentDb(), key.toLongLong());
        if (!result.ok())
            ShowMessage(result.message(), MessageStyle::Information);
        // RowGone means the user no longer exists, so the grid is resynced as after a successful
        // delete. After other refusals the user is still there and the row stays.
        if (result.ok() || result.refusal() == ServiceResult::Refusal::RowGone)
            RecordEdit::resync(m_rs, key);
    });
}

void UserWindow::changePassword(int row, const QString& typed)
{
    GuardDb(QStringLiteral("修改密码"), [&] {
        // The key comes from the edited row and not from the current one. It is captured by value
        // in the timer below, which runs after this function has returned; tying the timer to the
        // window drops it if the window is destroyed first.
        const QVariant key = m_rs->valueAt(row, m_rs->FieldIndex(QStringLiteral("UserKey")));
        const ServiceResult result = UserService::changePassword(CurrentDb(), key.toLongLong(), typed);
        if (!result.ok())
            ShowMessage(result.message(), MessageStyle::Information);
        // The row leaves the grid once the cell's editor is closed, not while it commits.
        if (result.refusal() == ServiceResult::Refusal::RowGone)
            QTimer::singleShot(
                0, this, [this, key] { GuardDb(QStringLiteral("读取用户"), [&] { RecordEdit::resync(m_rs, key); }); });
    });
}

void UserWindow::showWebLogins()
{
    QList<WebLogins::Entry> entries;
    // The entries are read before any dialog exists, so a failed read leaves no empty window
    // behind.
    if (!GuardDb(QStringLiteral("读取网页登录记录"), [&] { entries = WebLogins::latest(CurrentDb(), 1000); }))
        return;
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("dlgWebLogins"));
    // The dialog is shown without blocking and nobody keeps a pointer to it, so it deletes itself
    // when closed. As a child of this window it also goes when the window does.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("网页登录记录（最近 1000 条）"));
    auto* table = new QTableWidget(int(entries.size()), 3, dialog);
    table->setObjectName(QStringLiteral("tblWebLogins"));
    table->setHorizontalHeaderLabels({ QStringLiteral("时间"), QStringLiteral("用户名"), QStringLiteral("结果") });
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < entries.size(); ++r) {
        const WebLogins::Entry& e = entries[r];
        // Works on a copy, as replace changes the string in place and the entry is const. A time
        // part such as T09:30 is then shown after a space instead of the T.
        const QStringList cells { QString(e.time).replace(u'T', u' '), e.user, e.outcome };
        for (int c = 0; c < cells.size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Done after the cells are filled, because the widths are measured from their contents.
    table->resizeColumnsToContents();
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(table);
    dialog->resize(520, 480);
    dialog->show();
}

void UserWindow::showTaught()
{
    // Covers a record set that was not opened, one that is closed and one without a current row.
    // The panel is then given key 0, an empty name and level 0, which is none of the four levels.
    if (!m_rs || m_rs->State() == 0 || m_rs->AbsolutePosition() < 0) {
        m_taught->setUser(0, QString(), 0);
        return;
    }
    m_taught->setUser(m_rs->Fields(QStringLiteral("UserKey")).toLongLong(),
                      DefaultText(m_rs->Fields(QStringLiteral("UserName"))),
                      m_rs->Fields(QStringLiteral("UserLevel")).toInt());
}

void UserWindow::onCancel()
{
    // Set before closing, since closing takes the focus from the box being typed in, and a
    // half-typed name or level would otherwise be checked and bring up a message.
    m_closing = true;
    CloseWindow();
}
