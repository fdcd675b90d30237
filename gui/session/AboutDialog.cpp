// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/session/AboutDialog.h"

#include "core/app/Banner.h"
#include "core/base/AppPaths.h"
#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "gui/controls/Messages.h"
#include "gui/controls/Twips.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// Lays out the About box at a fixed size and collects the technical details shown by its second
// button. The constructor stacks title, version, licence, description and warning above the two
// buttons, then derives the height from the chosen width. SystemInfoText() is static, so the
// details can be had without a dialog, but it reads the current database and therefore needs its
// location to be set. showSystemInfo() only passes that text to a message box.
AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于 ") + AppTitle());
    setModal(true);

    auto* title = new QLabel(AppTitle(), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont big = title->font();
    // Scales the inherited font instead of setting a size: 9 points become 14.4.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);

    auto* version = new QLabel(QStringLiteral("版本 ") + AppVersion(), this);
    version->setObjectName(QStringLiteral("lblVersion"));

    auto* licence = new QLabel(QStringLiteral("自由软件，依照 GNU 通用公共许可证第 3 版或（由你选择）任何更新的版本"
                                              "（GPL-3.0-or-later）发布：可以使用、修改和分发，不提供任何担保。"),
                               this);
    licence->setObjectName(QStringLiteral("lblLicence"));
    // Wrapping lets the long text fit the fixed width set at the end, and makes the height depend
    // on that width.
    licence->setWordWrap(true);

    auto* description
        = new QLabel(AppBanner()
                         + QStringLiteral(": 管理学生、班级、年级、科目、考试名称和成绩, 统计成绩并排名。"
                                          "数据都保存在一个数据库文件中, 请经常用「系统数据备份」备份数据。"),
                     this);
    description->setObjectName(QStringLiteral("lblDescription"));
    description->setWordWrap(true);

    auto* disclaimer = new QLabel(QStringLiteral("警告: 请定期备份数据。因误操作、使用不当或未及时备份而丢失的数据, "
                                                 "本软件的作者不承担任何责任。"),
                                  this);
    disclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    disclaimer->setWordWrap(true);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* sysInfo = new QPushButton(QStringLiteral("系统信息(&S)..."), this);
    sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // Keeps this button from becoming the default when it takes the focus, so Enter still goes to
    // the OK button.
    sysInfo->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(sysInfo, &QPushButton::clicked, this, &AboutDialog::showSystemInfo);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(version);
    layout->addWidget(licence);
    // 120 twips are a twelfth of an inch, 8 pixels at 96 dpi.
    layout->addSpacing(TwipsToPixelsY(120, this));
    layout->addWidget(description);
    layout->addSpacing(TwipsToPixelsY(120, this));
    layout->addWidget(disclaimer);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(sysInfo);
    layout->addLayout(buttons);

    // The width comes first because the wrapped labels need it to tell their height.
    // heightForWidth() gives -1 when the layout has no such dependence, and then the size hint
    // decides.
    setFixedWidth(TwipsToPixelsX(5730, this));
    setFixedHeight(heightForWidth(width()) > 0 ? heightForWidth(width()) : sizeHint().height());
}

QString AboutDialog::SystemInfoText()
{
    const DatabaseLocation location = CurrentDb().Location();
    QString engine;
    try {
        // Stays empty when this throws, and the text then says that there is no connection.
        engine = CurrentDb().engine().versionText();
    } catch (const DbError&) {
        // Not connected now: the rest still says what the office needs.
    }
    // One arg() call fills all six places in a single pass, so a "%5" inside a path or database
    // name is not taken for a placeholder.
    return QStringLiteral("%1 版本 %2\n数据库：%3\n数据库程序：%4\nQt 版本：%5\n数据文件夹：%6")
        .arg(AppTitle(), AppVersion(), location.displayText(), engine.isEmpty() ? QStringLiteral("（未连接）") : engine,
             QString::fromLatin1(qVersion()), QDir::toNativeSeparators(DataFolder()));
}

void AboutDialog::showSystemInfo()
{
    // What a helper asks an office for, in a box whose text can be copied.
    ShowMessageTitled(SystemInfoText(), MessageStyle::Plain, QStringLiteral("系统信息"));
}
