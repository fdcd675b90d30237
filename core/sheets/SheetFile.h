// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sheets/SheetReader.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Opens a spreadsheet file with the reader its contents call for: a zip archive is read as
// .xlsx, a compound file as .xls, text as .csv (also when a program named its text export
// ".xls"). The extension only decides for text: a text file must be named .csv, .tsv, .txt or
// .xls (or have no extension). Anything else is refused with a message for the user.
namespace SheetFile {

enum class Format { Xlsx, Xls, Csv };

struct Opened
{
    std::unique_ptr<SheetReader> reader;
    Format format = Format::Csv;
    // Empty when the file was opened; otherwise what to tell the user, in Chinese.
    QString error;
    bool ok() const { return reader != nullptr; }
};

Opened open(const QString& path);

// The same for a file's contents at hand; `fileName` decides as the path's name would.
Opened openBytes(QByteArray bytes, const QString& fileName);

} // namespace SheetFile
