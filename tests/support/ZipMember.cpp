// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ZipMember.h"

#include "core/sheets/ZipArchive.h"

#include <QFile>

// Loads the whole archive into memory and collects the member piece by piece; a failure gives an
// empty array, which looks the same as a member with no content.
QByteArray ZipMember(const QString& file, const QString& member)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString error;
    const auto zip = ZipArchive::open(f.readAll(), file, &error);
    if (!zip)
        return {};
    QByteArray out;
    if (!zip->read(
            member,
            [&out](QByteArrayView piece) {
                out.append(piece);
                return true;
            },
            &error))
        return {};
    return out;
}
