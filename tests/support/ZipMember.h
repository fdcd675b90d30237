// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The unpacked bytes of one member of a zip archive (a part of an .xlsx file), read with the
// program's own zip reader; empty when the file or the member cannot be read.
QByteArray ZipMember(const QString& file, const QString& member);
