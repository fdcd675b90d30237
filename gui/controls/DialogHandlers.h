// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "gui/controls/MessageStyle.h"

#include <QString>

#include <functional>
#include <optional>

class QPrinter;
class QWidget;

// The real dialogs behind the program's outside world (OutsideWorld's defaults): Qt's message
// box, input box, file and print dialogs, with Qt's own Chinese standard buttons, each over the
// active modal dialog or window.

// A box answers with the button clicked; Escape, or closing it without a button, gives the style's
// safe answer.
MessageAnswer RealMessageBox(const QString& prompt, MessageStyle style, const QString& title);
std::optional<QString> RealInputBox(const QString& prompt, const QString& title, const QString& text);
QString RealSaveFileDialog(QWidget* parent, const QString& title, const QString& suggestedPath, const QString& filter);
QString RealOpenFileDialog(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
bool RealPrintDialog(QPrinter& printer, QWidget* parent);
bool RealPrintPreview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter* printer)>& paint);

// Gives the core the box that asks for a database server's password, typed unseen
// (ServerPassword::SetAsker); the program installs it at start, tests never do.
void InstallServerPasswordBox();
