// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/DialogHandlers.h"

#include "core/app/Banner.h"
#include "core/db/ServerPassword.h"
#include "gui/controls/MessageStyle.h"
#include "gui/controls/Twips.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <optional>

namespace {

QWidget* dialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QMessageBox::Icon iconOf(MessageStyle style)
{
    switch (IconOf(style)) {
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

struct Choice
{
    QMessageBox::StandardButton button;
    MessageAnswer answer;
};

QList<Choice> choicesOf(MessageStyle style)
{
    using A = MessageAnswer;
    switch (ButtonsOf(style)) {
    case MessageButtons::OkCancel:
        return { { QMessageBox::Ok, A::Ok }, { QMessageBox::Cancel, A::Cancel } };
    case MessageButtons::AbortRetryIgnore:
        return { { QMessageBox::Abort, A::Abort },
                 { QMessageBox::Retry, A::Retry },
                 { QMessageBox::Ignore, A::Ignore } };
    case MessageButtons::YesNoCancel:
        return { { QMessageBox::Yes, A::Yes }, { QMessageBox::No, A::No }, { QMessageBox::Cancel, A::Cancel } };
    case MessageButtons::YesNo:
        return { { QMessageBox::Yes, A::Yes }, { QMessageBox::No, A::No } };
    case MessageButtons::RetryCancel:
        return { { QMessageBox::Retry, A::Retry }, { QMessageBox::Cancel, A::Cancel } };
    case MessageButtons::Ok:
        break;
    }
    return { { QMessageBox::Ok, A::Ok } };
}

} // namespace

MessageAnswer RealMessageBox(const QString& prompt, MessageStyle style, const QString& title)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText); // prompts may carry names the user typed
    box.setText(prompt);
    // A path, a name or an error the user may want to pass on can be copied from the box.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.setIcon(iconOf(style));

    const QList<Choice> choices = choicesOf(style);
    QList<QAbstractButton*> made;
    for (const Choice& c : choices)
        made << box.addButton(c.button);
    // The first button is the default unless the style names the second or the third.
    const int defaultIndex = qBound(0, DefaultButtonOf(style), int(made.size()) - 1);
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

std::optional<QString> RealInputBox(const QString& prompt, const QString& title, const QString& text)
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

QString RealSaveFileDialog(QWidget* parent, const QString& title, const QString& suggestedPath, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, suggestedPath, filter);
}

QString RealOpenFileDialog(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

bool RealPrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    return dialog.exec() == QDialog::Accepted;
}

bool RealPrintPreview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter* printer)>& paint)
{
    // The preview only shows the pages: printing them is the caller's, after the print dialog,
    // so that a printout into a file is written whole or not at all as every file is.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgPrintPreview"));
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* pages = new QPrintPreviewWidget(&printer, &dialog);
    QObject::connect(pages, &QPrintPreviewWidget::paintRequested, &dialog, paint);
    layout->addWidget(pages, 1);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("打印..."), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // A page's height where the screen has room, never taller than the screen, so that the buttons
    // stay in sight.
    QSize size(900, 1000);
    if (const QScreen* screen = dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    dialog.resize(size);
    return dialog.exec() == QDialog::Accepted;
}

namespace {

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

void InstallServerPasswordBox()
{
    ServerPassword::SetAsker(showServerPasswordBox);
}
