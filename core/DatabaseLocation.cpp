/*
 * Builds a location by trimming the text and resolving it to an absolute path, so that later
 * folder changes don't affect it.
 */
#include "DatabaseLocation.h"

#include <QDir>
#include <QFileInfo>

DatabaseLocation DatabaseLocation::fromText(const QString& text)
{
    DatabaseLocation location;
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        location.m_filePath = QDir::toNativeSeparators(QFileInfo(trimmed).absoluteFilePath());
    return location;
}

QString DatabaseLocation::displayText() const
{
    return m_filePath;
}
