#include "gui/controls/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

SaveFileAsker& saveAsker()
{
    static SaveFileAsker a;
    return a;
}

OpenFileAsker& openAsker()
{
    static OpenFileAsker a;
    return a;
}

QString& lastFolder()
{
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder;
}

} // namespace

QString AskSaveFileName(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filter)
{
    const QString suggested = QDir(lastFolder()).filePath(suggestedName);
    const QString path
        = saveAsker() ? saveAsker()(title, suggested) : QFileDialog::getSaveFileName(parent, title, suggested, filter);
    if (!path.isEmpty())
        lastFolder() = QFileInfo(path).absolutePath();
    return path;
}

void SetSaveFileAsker(SaveFileAsker asker)
{
    saveAsker() = std::move(asker);
}

QString AskOpenFileName(QWidget* parent, const QString& title, const QString& filter)
{
    const QString path = openAsker() ? openAsker()(title, lastFolder())
                                     : QFileDialog::getOpenFileName(parent, title, lastFolder(), filter);
    if (!path.isEmpty())
        lastFolder() = QFileInfo(path).absolutePath();
    return path;
}

void SetOpenFileAsker(OpenFileAsker asker)
{
    openAsker() = std::move(asker);
}

QString FileNameOf(const QString& words)
{
    static const QRegularExpression refused(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString name = words;
    return name.replace(refused, QStringLiteral("_")).trimmed();
}
