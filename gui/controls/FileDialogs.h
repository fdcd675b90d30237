// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// The file dialogs of the windows: which file to open, where to save one, asked of the
// program's outside world (OutsideWorld.h): Qt's file dialog, or a test's answer.

// The path to save to, or an empty text when the user cancels. `suggestedName` is proposed in
// the folder saved to or opened from last (at first, the user's documents folder).
QString AskSaveFileName(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filter);

// The file to open, or an empty text when the user cancels; the dialog starts in `folder`, or
// without one in the folder used last.
QString AskOpenFileName(QWidget* parent, const QString& title, const QString& filter, const QString& folder = {});

// A file name made of words: characters a file system refuses become "_".
QString FileNameOf(const QString& words);
