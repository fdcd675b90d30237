#pragma once

#include <QString>

#include <functional>

class QWidget;

// The file dialogs of the windows: which file to open, where to save one. The program shows
// Qt's file dialog; tests install answers of their own (as they answer message boxes).

// The path to save to, or an empty text when the user cancels. `suggestedName` is proposed in
// the folder saved to or opened from last (at first, the user's documents folder).
QString AskSaveFileName(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filter);
using SaveFileAsker = std::function<QString(const QString& title, const QString& suggestedPath)>;
// An empty asker restores the file dialog.
void SetSaveFileAsker(SaveFileAsker asker);

// The file to open, or an empty text when the user cancels; the dialog starts in the folder
// used last.
QString AskOpenFileName(QWidget* parent, const QString& title, const QString& filter);
using OpenFileAsker = std::function<QString(const QString& title, const QString& folder)>;
void SetOpenFileAsker(OpenFileAsker asker);

// A file name made of words: characters a file system refuses become "_".
QString FileNameOf(const QString& words);
