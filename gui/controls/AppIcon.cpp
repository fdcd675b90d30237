// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/AppIcon.h"

#include <QDir>

// Gathers the matching PNG files of the resource folder into one QIcon, which picks among their
// sizes.
QIcon AppIcon()
{
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString& file : sizes.entryList({ QStringLiteral("veltrane-*.png") }))
        icon.addFile(sizes.filePath(file));
    return icon;
}
