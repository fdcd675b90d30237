// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sheets/SheetCell.h"

#include <QList>
#include <QString>

// A block of merged cells; rows and columns count from 0, both ends included.
struct MergeRange
{
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    bool contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    bool operator==(const MergeRange&) const = default;
};

// Every row of one sheet, as the file has it: rows[r][c] is the cell in row r + 1 and column
// c + 1 of the spreadsheet program. Empty rows stay (row numbers keep their meaning); a row ends
// at its last cell that is not empty and the sheet at its last row that has one.
struct Sheet
{
    QString name;
    QList<QList<SheetCell>> rows;
    QList<MergeRange> merges;

    int rowCount() const { return int(rows.size()); }
    // The length of the longest row.
    int columnCount() const;
    // An empty cell outside the rows.
    const SheetCell& cell(int row, int column) const;
    // The cell, or for a cell inside a block of merged cells the block's first cell, which holds
    // what the spreadsheet program shows across the whole block (a heading over two columns).
    // Looks through every block: meant for heading rows, not for every cell of a large sheet.
    const SheetCell& mergedCell(int row, int column) const;

    // Drops empty cells at the end of each row and empty rows at the end of the sheet.
    void trim();
};
