// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/FileDialogs.h"

#include "gui/controls/OutsideWorld.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Both dialogs below share this folder for the program's run; it is returned by reference so that
// they can assign to it.
QString& lastFolder()
{
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder;
}

} // namespace

QString AskSaveFileName(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filter)
{
    // An absolute `suggestedName` passes through filePath unchanged, and the remembered folder is
    // then not used.
    const QString suggested = QDir(lastFolder()).filePath(suggestedName);
    const QString path = outsideWorld().saveFileName(parent, title, suggested, filter);
    // A cancel keeps the folder as it was; saving /a/b/x.txt makes it /a/b.
    if (!path.isEmpty())
        lastFolder() = QFileInfo(path).absolutePath();
    return path;
}

QString AskOpenFileName(QWidget* parent, const QString& title, const QString& filter, const QString& folder)
{
    // A given `folder` wins for this call only, yet the folder of the file picked is still
    // remembered.
    const QString path = outsideWorld().openFileName(parent, title, folder.isEmpty() ? lastFolder() : folder, filter);
    if (!path.isEmpty())
        lastFolder() = QFileInfo(path).absolutePath();
    return path;
}

QString FileNameOf(const QString& words)
{
    static const QRegularExpression refused(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString name = words;
    // Replacing comes before trimming, so a tab at the start becomes "_" and stays: "\tA/B " gives
    // "_A_B". Blank words give an empty name.
    return name.replace(refused, QStringLiteral("_")).trimmed();
}
