// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sheets/Sheet.h"

#include <QStringList>

// Rows of cells from the sheets of one file, whatever its format. A reader is made by
// SheetFile::open (or by a reader's own open for bytes at hand); it never throws past this
// interface: a file it cannot read gives an error text for the user instead.
class SheetReader
{
public:
    struct Result
    {
        Sheet sheet;
        // Empty when the sheet was read; otherwise what to tell the user, in Chinese.
        QString error;
        bool ok() const { return error.isEmpty(); }
    };

    virtual ~SheetReader() = default;

    // The sheets in the order of the file; a text file has one, named after the file.
    QStringList sheetNames() const { return m_names; }
    // The sheet a spreadsheet program opens on: the first one that is not hidden.
    int firstSheet() const;
    // Every row of the sheet at `index` (0 … sheetNames().size() - 1).
    Result read(int index);
    Result read(const QString& name);
    Result readFirst() { return read(firstSheet()); }

protected:
    // The readers list their sheets as they open the file.
    void addSheet(const QString& name, bool hidden);
    // `index` is in range.
    virtual Result readAt(int index) = 0;

private:
    QStringList m_names;
    QList<bool> m_hidden;
};
