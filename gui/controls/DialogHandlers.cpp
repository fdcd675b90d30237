#include "gui/controls/DialogHandlers.h"

#include "core/app/Banner.h"
#include "core/data/Database.h"
#include "core/db/ServerPassword.h"
#include "gui/controls/Messages.h"
#include "gui/controls/Twips.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

QWidget* dialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

int showMessageBox(const QString& prompt, int style, const QString& title)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText); // prompts may carry names the user typed
    box.setText(prompt);
    switch (style & 0x70) {
    case 16:
        box.setIcon(QMessageBox::Critical);
        break;
    case 32:
        box.setIcon(QMessageBox::Question);
        break;
    case 48:
        box.setIcon(QMessageBox::Warning);
        break;
    case 64:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }

    struct Choice
    {
        QMessageBox::StandardButton button;
        int answer;
    };
    QList<Choice> choices;
    const int buttons = style & 0x0f;
    switch (buttons) {
    case 1:
        choices = { { QMessageBox::Ok, 1 }, { QMessageBox::Cancel, 2 } };
        break;
    case 2:
        choices = { { QMessageBox::Abort, 3 }, { QMessageBox::Retry, 4 }, { QMessageBox::Ignore, 5 } };
        break;
    case 3:
        choices = { { QMessageBox::Yes, 6 }, { QMessageBox::No, 7 }, { QMessageBox::Cancel, 2 } };
        break;
    case 4:
        choices = { { QMessageBox::Yes, 6 }, { QMessageBox::No, 7 } };
        break;
    case 5:
        choices = { { QMessageBox::Retry, 4 }, { QMessageBox::Cancel, 2 } };
        break;
    default:
        choices = { { QMessageBox::Ok, 1 } };
        break;
    }
    QList<QAbstractButton*> made;
    for (const Choice& c : std::as_const(choices))
        made << box.addButton(c.button);
    // The first button is the default unless the style names the second or the third.
    const int defaultIndex = qBound(0, (style & 0x300) >> 8, int(made.size()) - 1);
    box.setDefaultButton(qobject_cast<QPushButton*>(made.at(defaultIndex)));
    for (int i = 0; i < choices.size(); ++i) {
        if (choices.at(i).answer == SafeAnswer(style))
            box.setEscapeButton(made.at(i));
    }
    box.exec();
    for (int i = 0; i < choices.size(); ++i) {
        if (box.clickedButton() == made.at(i))
            return choices.at(i).answer;
    }
    return SafeAnswer(style);
}

std::optional<QString> showInputBox(const QString& prompt, const QString& title, const QString& text)
{
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(title);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(prompt);
    dialog.setTextValue(text);
    dialog.resize(qMax(dialog.sizeHint().width(), TwipsToPixelsX(6000, &dialog)), dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

// The password of a database server, typed unseen; nothing when the user cancels.
std::optional<QString> showServerPasswordBox(const QString& location, bool again)
{
    QInputDialog dialog(dialogParent());
    dialog.setObjectName(QStringLiteral("ServerPasswordBox"));
    dialog.setWindowTitle(AppBanner());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Password);
    // The label would take the "&" of a URI for a shortcut key.
    const QString shown = QString(location).replace(QLatin1Char('&'), QLatin1String("&&"));
    dialog.setLabelText(again ? QStringLiteral("密码不对。请重新输入数据库服务器的密码：\n%1").arg(shown)
                              : QStringLiteral("数据库服务器需要密码，请输入：\n%1").arg(shown));
    dialog.resize(qMax(dialog.sizeHint().width(), TwipsToPixelsX(6000, &dialog)), dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace

void InstallDialogHandlers()
{
    SetMessageHandler(showMessageBox);
    SetInputHandler(showInputBox);
    ServerPassword::SetAsker(showServerPasswordBox);
    SetEndProgramHandler([](int code) {
        CloseDatabase();
        std::fflush(stdout);
        std::fflush(stderr);
        // At once: no window is asked, no event loop runs again.
        std::_Exit(code);
    });
}
