// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString& folderOverride()
{
    static QString f;
    return f;
}

QString withSeparator(const QString& folder)
{
    QString native = QDir::toNativeSeparators(folder);
    if (!native.endsWith(QDir::separator()))
        native += QDir::separator();
    return native;
}

} // namespace

QString ProgramFolder()
{
    return withSeparator(folderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : folderOverride());
}

void SetProgramFolderForTesting(const QString& folder)
{
    folderOverride() = folder;
}

bool RunsInstalled()
{
    // The marker's path from the bin folder, e.g. ../share/veltrane/installed, comes from the
    // install rules.
    return QFileInfo(ProgramFolder() + QStringLiteral(VELTRANE_INSTALLED_MARKER)).isFile();
}

QString DataFolder()
{
    if (!RunsInstalled())
        return ProgramFolder();
    // The generic location, not the application's own: the program and veltrane-admin carry
    // different application names and must agree on the folder.
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Veltrane");
    QDir().mkpath(folder);
    return withSeparator(folder);
}
