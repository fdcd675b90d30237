// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class Progress;
class RecordSet;

// Writes the rows of a result set into a new .xlsx file: row r of the sheet holds the r-th row
// that passes the result's filter, column c its c-th column, with no heading row. Numbers are
// numeric cells, dates are date cells with a date format, texts are strings and an empty
// value leaves its cell empty. The result's current row does not move.
//
// The sheet takes at most MaxRows rows. A longer result gets its first MaxRows rows written
// and the report says how many were left out; the caller must tell the user.
namespace Workbook {

constexpr int MaxRows = 32767;
constexpr int MaxColumns = 16384; // the last column of a sheet, XFD

struct Report
{
    int rowsWritten = 0;
    int rowsNotWritten = 0; // rows past MaxRows, not in the file
    // Empty when the file was written; otherwise what went wrong, and no file is left behind.
    QString error;
    bool stopped = false; // the progress asked it to stop (error says so)
    bool ok() const { return error.isEmpty(); }
};

// With a progress, the rows written are told to it and a stop it asks for ends the writing,
// with no file left behind.
Report write(const RecordSet& rs, const QString& path, Progress* progress = nullptr);
// The same below a heading row of `headings` (one per column of the result), so that the sheet
// says what each column is; the heading row counts towards MaxRows.
Report write(const RecordSet& rs, const QString& path, const QStringList& headings, Progress* progress = nullptr);

// Whether the file is a whole zip archive (ends with its central directory): the zip writer
// does not see every failed write of a full disk, and a file that is not whole is no workbook.
bool IsWholeZip(const QString& path);

} // namespace Workbook
