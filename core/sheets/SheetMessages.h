// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the readers tell the user when a file cannot be read. `file` is the file's name as the
// user chose it; `detail` says what was wrong, for the office or for whoever helps them.
namespace SheetMessages {

QString CannotOpen(const QString& file, const QString& reason);
QString NotASpreadsheet(const QString& file);
QString OtherFormat(const QString& file, const QString& format);
QString Damaged(const QString& file, const QString& detail);
QString Encrypted();
QString TooLarge(const QString& file, const QString& detail);
QString UnknownEncoding(const QString& file);
QString NoSuchSheet(const QString& name);
QString NoSheets(const QString& file);
QString EmptyFile(const QString& file);
// "第 12 行第 3 列" style positions inside details; rows and columns count from 1.
QString Position(qint64 row, qint64 column = 0);

} // namespace SheetMessages
