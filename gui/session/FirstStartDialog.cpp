// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/session/FirstStartDialog.h"

#include "core/app/Banner.h"
#include "core/app/DatabaseChoice.h"
#include "core/base/AppPaths.h"
#include "core/data/SchemaCheck.h"
#include "core/school/AdminAccount.h"
#include "core/school/NewSchool.h"
#include "core/services/FieldLimits.h"
#include "core/services/UserService.h"
#include "gui/controls/AppIcon.h"
#include "gui/controls/Messages.h"
#include "gui/controls/OutsideWorld.h"
#include "gui/controls/WindowGuards.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Lets the user pick one of five ways to get a database and closes with Accepted when one has
// worked. The constructor ties each choice to its own group of fields by a shared index; 确定 runs
// act(), which hands the texts to the step for the checked choice. Those steps return true after
// setting m_chosen, which the caller reads once the window has closed. A false return means the
// user was told why or backed out, and the window stays open with its fields. Browsing for an
// existing file takes a shorter way and tries the file at once.
const QString kDatabaseFiles = QStringLiteral("数据库文件 (*.mdb *.db *.sqlite);;所有文件 (*)");

// Making a school takes a moment (the password's hash, the demo's marks): the cursor says so.
class WaitCursor
{
public:
    // Qt keeps override cursors on a stack, so this push needs the matching pop in the destructor,
    // which also runs on an early return.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy's destructor would pop a cursor that the copy had not pushed.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The parent matters beyond ownership: showChoice() and the typing handler find a box by the
// fields widget it lies in. 32767 is QLineEdit's own default limit, so leaving out maxLength sets
// no tighter one.
QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength = 32767)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

QLabel* note(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setEnabled(false); // the lighter text of a hint
    return label;
}

// The data folder is the program's own folder unless the program is installed.
QString dataFolderWords()
{
    return RunsInstalled() ? QStringLiteral("数据文件夹") : QStringLiteral("程序所在的文件夹");
}

QString lookedText()
{
    // Both values go into one arg() call, which replaces them in a single pass. With chained
    // calls, a folder whose name contains %2 would have that part replaced by mistake.
    QString text = QStringLiteral("没有找到要使用的数据库：%1 %2 里没有 Data.mdb")
                       .arg(dataFolderWords(), QDir::toNativeSeparators(DataFolder()));
    if (const QString gone = DatabaseChoice::rememberedFileGone(); !gone.isEmpty())
        text += QStringLiteral("，上次使用的数据库 %1 也不在了").arg(gone);
    return text + QStringLiteral("。请选择怎样开始：");
}

} // namespace

// Builds the whole window, then connects it and checks the first choice. The five addChoice()
// calls must stay in the order of Choice, because a button's id comes from the enum while a fields
// widget's index comes from the order of the calls.
FirstStartDialog::FirstStartDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFirstStart"));
    setWindowTitle(QStringLiteral("开始使用-") + AppBanner());
    setWindowIcon(AppIcon());

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(64, 64));
    auto* title = new QLabel(QStringLiteral("欢迎使用 ") + AppBanner(), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title->setFont(big);
    auto* looked = new QLabel(lookedText(), this);
    looked->setObjectName(QStringLiteral("lblLooked"));
    looked->setWordWrap(true);
    // Selectable, so that the paths in the text can be copied.
    looked->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* heading = new QVBoxLayout;
    heading->addWidget(title);
    heading->addWidget(looked);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(heading, 1);

    m_choices = new QButtonGroup(this);
    auto* choices = new QVBoxLayout;
    // Adds a radio button in bold with its fields indented below it. The button's id is the enum's
    // value: OpenFile is 2, and its fields must therefore be the third widget appended to
    // m_fields. A choice inserted in the enum but added last here would pair the wrong button and
    // fields.
    const auto addChoice = [&](Choice choice, const char* name, const QString& caption, QWidget* fields) {
        auto* option = new QRadioButton(caption, this);
        option->setObjectName(QLatin1String(name));
        QFont bold = option->font();
        bold.setBold(true);
        option->setFont(bold);
        m_choices->addButton(option, int(choice));
        choices->addSpacing(6);
        choices->addWidget(option);
        auto* indented = new QHBoxLayout;
        indented->addSpacing(24);
        indented->addWidget(fields, 1);
        choices->addLayout(indented);
        m_fields << fields;
    };

    auto* newFields = new QWidget(this);
    m_newPath = lineEdit(newFields, "txtNewPath");
    // With a path already filled in, showChoice() passes over this box and puts the cursor into
    // the first password box.
    m_newPath->setText(QDir::toNativeSeparators(DatabaseChoice::examplePath()));
    auto* newBrowse = new QPushButton(QStringLiteral("浏览..."), newFields);
    newBrowse->setObjectName(QStringLiteral("cmdNewPath"));
    auto* newPathRow = new QHBoxLayout;
    newPathRow->addWidget(m_newPath, 1);
    newPathRow->addWidget(newBrowse);
    m_newPassword = lineEdit(newFields, "txtNewPassword", FieldLimits::Password);
    m_newPassword2 = lineEdit(newFields, "txtNewPassword2", FieldLimits::Password);
    for (QLineEdit* password : { m_newPassword, m_newPassword2 })
        password->setEchoMode(QLineEdit::Password);
    auto* newForm = new QFormLayout(newFields);
    newForm->setContentsMargins(0, 0, 0, 0);
    newForm->addRow(
        note(QStringLiteral("一所新的、空的学校：然后在里面录入或从表格导入年级、班级、学生和成绩。"), newFields));
    newForm->addRow(QStringLiteral("数据库文件:"), newPathRow);
    newForm->addRow(QStringLiteral("管理员 %1 的密码:").arg(AdminAccount::kUserName), m_newPassword);
    newForm->addRow(QStringLiteral("再输入一次:"), m_newPassword2);
    newForm->addRow(note(QStringLiteral("密码至少 %1 个字符；登录时用户名是 %2。")
                             .arg(UserService::MinPasswordLength)
                             .arg(AdminAccount::kUserName),
                         newFields));
    addChoice(Choice::NewSchool, "optNewSchool", QStringLiteral("新建学校数据库"), newFields);

    // This choice has nothing to fill in, so the hint itself serves as its fields widget. It
    // contains no QLineEdit, and showChoice() then leaves the focus alone.
    auto* demoFields = note(QStringLiteral("一所有学生、考试和成绩的示范学校，用来熟悉程序。建在%1里（%2），"
                                           "%3 的密码只显示一次。")
                                .arg(dataFolderWords(), QDir::toNativeSeparators(DatabaseChoice::demoSchoolPath()),
                                     AdminAccount::kUserName),
                            this);
    addChoice(Choice::DemoSchool, "optDemoSchool", QStringLiteral("打开示范学校"), demoFields);

    auto* openFields = new QWidget(this);
    m_openPath = lineEdit(openFields, "txtOpenPath");
    auto* openBrowse = new QPushButton(QStringLiteral("浏览..."), openFields);
    openBrowse->setObjectName(QStringLiteral("cmdOpenPath"));
    auto* openRow = new QHBoxLayout(openFields);
    openRow->setContentsMargins(0, 0, 0, 0);
    openRow->addWidget(m_openPath, 1);
    openRow->addWidget(openBrowse);
    addChoice(Choice::OpenFile, "optOpenFile", QStringLiteral("打开已有的数据库文件"), openFields);

    auto* serverFields = new QWidget(this);
    m_server = lineEdit(serverFields, "txtServer");
    // A placeholder is not text: text() stays empty until something is typed, and showChoice()
    // treats the box as still to be filled.
    m_server->setPlaceholderText(QStringLiteral("service=school"));
    auto* serverForm = new QVBoxLayout(serverFields);
    serverForm->setContentsMargins(0, 0, 0, 0);
    serverForm->addWidget(m_server);
    serverForm->addWidget(note(QStringLiteral("libpq 的服务名 service=名称，或 postgresql://服务器/数据库；"
                                              "密码放在 ~/.pgpass 里（见 server.md）。连接成功后才记住。"),
                               serverFields));
    addChoice(Choice::Server, "optServer", QStringLiteral("连接数据库服务器"), serverFields);

    auto* typedFields = new QWidget(this);
    m_typed = lineEdit(typedFields, "txtTyped");
    m_typed->setText(QDir::toNativeSeparators(DatabaseChoice::examplePath()));
    auto* typedForm = new QVBoxLayout(typedFields);
    typedForm->setContentsMargins(0, 0, 0, 0);
    typedForm->addWidget(m_typed);
    typedForm->addWidget(note(QStringLiteral("数据库文件的完整路径，或数据库服务器的位置。"), typedFields));
    addChoice(Choice::Typed, "optTyped", QStringLiteral("输入数据库的位置"), typedFields);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("cmdQuit"));
    // Without this, 退出 would become the default button while it has the focus, and Enter would end
    // the window instead of pressing 确定.
    quit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(choices);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The wrapped texts need their height at the window's width, which a window's own size hint
    // leaves out: never shorter than that.
    constexpr int kWidth = 600;
    // Works only after every row is in the layout. If the layout's minimum height were 400 and the
    // wrapped texts needed 520 at a width of 600, the window could not be made smaller than 600 by
    // 520.
    setMinimumSize(kWidth, qMax(layout->totalMinimumSize().height(), layout->totalHeightForWidth(kWidth)));
    resize(minimumSize());

    // idClicked comes from a click and not from setChecked(). Code that checks a button itself
    // therefore does not move the focus, and has to do so on its own where that is wanted.
    connect(m_choices, &QButtonGroup::idClicked, this, &FirstStartDialog::showChoice);
    connect(newBrowse, &QPushButton::clicked, this, &FirstStartDialog::browseNewPath);
    connect(openBrowse, &QPushButton::clicked, this, &FirstStartDialog::browseOpenPath);
    connect(ok, &QPushButton::clicked, this, &FirstStartDialog::act);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // Typing into a choice's field chooses it (and leaves the cursor where it is).
    for (QLineEdit* edit : { m_newPath, m_newPassword, m_newPassword2, m_openPath, m_server, m_typed }) {
        // textEdited is sent for the user's edits and not for setText(), so paths filled in by the
        // program do not change the choice.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] {
            // The index i serves both as the place in m_fields and as the button's id, which holds
            // because of the order of the addChoice() calls.
            for (int i = 0; i < m_fields.size(); ++i) {
                if (m_fields[i]->isAncestorOf(edit))
                    m_choices->button(i)->setChecked(true);
            }
        });
    }
    m_choices->button(int(Choice::NewSchool))->setChecked(true);
    // Called by hand because setChecked() sends no idClicked.
    showChoice();
}

FirstStartDialog::Choice FirstStartDialog::choice() const
{
    // checkedId() would be -1 with no button checked. That does not arise here: the constructor
    // checks one, and an exclusive group keeps one checked.
    return Choice(m_choices->checkedId());
}

QWidget* FirstStartDialog::fieldsOf(Choice choice) const
{
    // An index outside the list gives a null pointer, which showChoice() does not test for; each
    // value of Choice needs its entry in m_fields.
    return m_fields.value(int(choice));
}

// Moves the cursor to where the user has to type next. For a new school with a path but no
// password that is the first password box; with all three filled it is the path again.
void FirstStartDialog::showChoice()
{
    // The chosen choice's first field that is still empty, else its first.
    const QList<QLineEdit*> edits = fieldsOf(choice())->findChildren<QLineEdit*>();
    for (QLineEdit* edit : edits) {
        if (edit->text().isEmpty()) {
            edit->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (!edits.isEmpty())
        edits.front()->setFocus(Qt::OtherFocusReason);
}

// Runs the step for the checked choice and closes the window on true. A new choice needs its case
// here: without one, done stays false and 确定 does nothing.
void FirstStartDialog::act()
{
    bool done = false;
    switch (choice()) {
    case Choice::NewSchool:
        done = makeNewSchool();
        break;
    case Choice::DemoSchool:
        done = openDemoSchool();
        break;
    case Choice::OpenFile:
        done = openFile(m_openPath->text().trimmed());
        break;
    case Choice::Server:
        // The empty last argument means that a location refused for its password is wiped from the
        // box.
        done = openServer(m_server->text().trimmed(), m_server, QString());
        break;
    case Choice::Typed:
        done = openTyped();
        break;
    }
    if (done)
        accept();
}

// Checks the path and both passwords before anything is written, so a refused entry leaves no file
// behind. m_chosen is set after the database has been made, not before.
bool FirstStartDialog::makeNewSchool()
{
    const QString text = m_newPath->text().trimmed();
    const DatabaseLocation location = DatabaseLocation::fromText(text);
    if (text.isEmpty()) {
        ShowMessage(QStringLiteral("请填写新数据库文件的位置。"), MessageStyle::Information);
        m_newPath->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!location.problem().isEmpty()) {
        ShowMessage(location.problem(), MessageStyle::Information);
        return false;
    }
    // exists() follows a symbolic link and is false when the link's target is gone, so the link
    // itself is tested too. The test applies to file locations; another kind goes on to
    // createEmpty() without it.
    if (location.isFile() && (QFileInfo::exists(location.filePath()) || QFileInfo(location.filePath()).isSymLink())) {
        ShowMessage(QStringLiteral("%1 已经存在，不会覆盖它。\n要用它，请选“打开已有的数据库文件”；"
                                   "要新建，请换一个文件名。")
                        .arg(location.displayText()),
                    MessageStyle::Information);
        m_newPath->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // An empty text means that the two passwords are acceptable.
    if (const QString problem = NewSchool::passwordProblem(m_newPassword->text(), m_newPassword2->text());
        !problem.isEmpty()) {
        ShowMessage(problem, MessageStyle::Information);
        m_newPassword->setFocus(Qt::OtherFocusReason);
        m_newPassword->selectAll();
        return false;
    }
    const WaitCursor wait;
    // On failure the path and the passwords stay in their boxes, so the user can try again without
    // typing them anew.
    if (!GuardDb(QStringLiteral("建立学校数据库“%1”").arg(location.displayText()),
                 [&] { NewSchool::createEmpty(location.text(), m_newPassword->text()); }))
        return false;
    // The passwords are not needed once the database exists, so they do not linger in the window.
    m_newPassword->clear();
    m_newPassword2->clear();
    m_chosen = location;
    ShowMessage(QStringLiteral("已建立学校数据库：%1\n登录时用户名是 %2（超级管理员），密码是刚才设定的密码。")
                    .arg(location.displayText(), AdminAccount::kUserName),
                MessageStyle::Information);
    return true;
}

// With a demo school already there the user decides: Yes opens it by the same way as any existing
// file, No makes another under a new path, and any other answer returns to the window. Without
// one, it is made without a question.
bool FirstStartDialog::openDemoSchool()
{
    const QString existing = DatabaseChoice::demoSchoolPath();
    if (QFileInfo(existing).isFile()) {
        const MessageAnswer answer
            = ShowMessage(QStringLiteral("已经有一所示范学校：%1\n\n选“是”打开它（%2 的密码是建立它时显示的那个）；"
                                         "选“否”另建一所新的示范学校。")
                              .arg(QDir::toNativeSeparators(existing), AdminAccount::kUserName),
                          MessageStyle::QuestionYesNoCancel);
        if (answer == MessageAnswer::Yes)
            return openFile(existing);
        if (answer != MessageAnswer::No)
            return false;
    }
    const QString path = DatabaseChoice::newDemoSchoolPath();
    QString password;
    // Starts after the question, so the user does not answer it under a wait cursor; openFile()
    // gets its own from accepted().
    const WaitCursor wait;
    // createDemo() returns the password, which is held in this local variable and passed on to the
    // message below. It is not stored by this window.
    if (!GuardDb(QStringLiteral("建立示范学校“%1”").arg(QDir::toNativeSeparators(path)),
                 [&] { password = NewSchool::createDemo(path); }))
        return false;
    m_chosen = DatabaseLocation::fromText(path);
    // The three values are filled in by one arg() call, so a percent sign followed by a digit in
    // the path or the password is shown as it is.
    ShowMessage(QStringLiteral("已建立示范学校：%1\n\n登录时请用：\n    用户名：%2\n    密码：%3\n\n"
                               "密码只显示这一次，请记下来。")
                    .arg(QDir::toNativeSeparators(path), AdminAccount::kUserName, password),
                MessageStyle::Information);
    return true;
}

bool FirstStartDialog::openFile(const QString& path)
{
    if (path.isEmpty()) {
        ShowMessage(QStringLiteral("请选择一个数据库文件。"), MessageStyle::Information);
        return false;
    }
    // isFile() is false for a folder as well as for a missing path, so both get this message.
    if (!QFileInfo(path).isFile()) {
        ShowMessage(QStringLiteral("找不到数据库文件 %1").arg(QDir::toNativeSeparators(path)),
                    MessageStyle::Information);
        return false;
    }
    return accepted(DatabaseLocation::fromText(path));
}

// Shared by the server choice and the typed one, which is why the box and its starting text are
// passed in. The kind of location is tested first, then its problem, and last whether the program
// can start with it. If that last test fails the text stays, ready to be corrected.
bool FirstStartDialog::openServer(const QString& text, QLineEdit* field, const QString& startAgain)
{
    const DatabaseLocation location = DatabaseLocation::fromText(text);
    if (!location.isServer()) {
        ShowMessage(QStringLiteral("这不是数据库服务器的位置。请写成 service=名称，或 postgresql://服务器/数据库。"),
                    MessageStyle::Information);
        field->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!location.problem().isEmpty()) {
        // A location with a password in it is neither kept nor shown again.
        ShowMessage(location.problem(), MessageStyle::Information);
        // The server choice starts again from an empty box, the typed one from the example path.
        field->setText(startAgain);
        return false;
    }
    return accepted(location);
}

// Sorts the text by its form: service=school goes to openServer(), and D:\school\Data.mdb goes to
// openFile(), as does everything else that is not a server's location.
bool FirstStartDialog::openTyped()
{
    const QString text = m_typed->text().trimmed();
    if (text.isEmpty()) {
        ShowMessage(QStringLiteral("请填写数据库的位置。"), MessageStyle::Information);
        return false;
    }
    if (DatabaseLocation::fromText(text).isServer())
        return openServer(text, m_typed, QDir::toNativeSeparators(DatabaseChoice::examplePath()));
    return openFile(text);
}

// Keeps the location in m_chosen if the check passes, but does not close the window; that is left
// to act() or browseOpenPath(). The name hides QDialog's signal accepted(), so a connection to the
// signal has to name it as &QDialog::accepted.
bool FirstStartDialog::accepted(const DatabaseLocation& location)
{
    const WaitCursor wait;
    if (!GuardDb(QStringLiteral("打开数据库“%1”").arg(location.displayText()),
                 [&] { Schema::checkCanStartWith(location); }))
        return false;
    m_chosen = location;
    return true;
}

// Fills in the path and goes no further, since the passwords are still needed; 确定 makes the
// database. A cancelled dialog gives an empty path and changes nothing.
void FirstStartDialog::browseNewPath()
{
    const QString path = outsideWorld().saveFileName(this, QStringLiteral("新数据库文件的位置"),
                                                     m_newPath->text().trimmed(), kDatabaseFiles);
    if (path.isEmpty())
        return;
    // setText() below sends no textEdited, so the choice has to be checked here.
    m_choices->button(int(Choice::NewSchool))->setChecked(true);
    m_newPath->setText(QDir::toNativeSeparators(path));
    m_newPassword->setFocus(Qt::OtherFocusReason);
}

void FirstStartDialog::browseOpenPath()
{
    const QString path
        = outsideWorld().openFileName(this, QStringLiteral("打开数据库文件"), DataFolder(), kDatabaseFiles);
    if (path.isEmpty())
        return;
    // The choice and the path are set before the file is tried, so after a failure the window
    // shows which file was meant.
    m_choices->button(int(Choice::OpenFile))->setChecked(true);
    m_openPath->setText(QDir::toNativeSeparators(path));
    // This way does not pass through act(), so the window is closed here.
    if (openFile(path))
        accept();
}
