// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sheets/Sheet.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Sheets for the tests of the import, in memory and as files written the way other programs
// write them.
namespace TestSheets {

// A sheet of text cells, one row per entry; an empty text is an empty cell, a row written as
// "a|b|c" is three cells.
Sheet FromLines(const QStringList& lines);

// One cell of a workbook: a QString is a text cell, a number a number cell, a QDate a date cell;
// a Padded a number shown with leading zeros ("000123").
struct Padded
{
    double value;
    int digits;
};
using Row = QList<QVariant>;
// Writes an .xlsx with libxlsxwriter, one sheet per entry (name, rows). False when it failed.
bool WriteXlsx(const QString& path, const QList<QPair<QString, QList<Row>>>& sheets);

// The text in an encoding ("UTF-8", "GB18030"), with a byte order mark when asked for.
QByteArray Encoded(const QString& text, const char* encoding, bool byteOrderMark = false);
bool WriteFile(const QString& path, const QByteArray& bytes);

} // namespace TestSheets

Q_DECLARE_METATYPE(TestSheets::Padded)
