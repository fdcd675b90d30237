// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sheets/Sheet.h"

#include <algorithm>

// Finds cells by position in rows that may differ in length, and cuts empty cells and rows off the
// ends.
int Sheet::columnCount() const
{
    qsizetype n = 0;
    for (const auto& row : rows)
        n = std::max(n, row.size());
    return int(n);
}

const SheetCell& Sheet::cell(int row, int column) const
{
    // Static because the method returns a reference, which must outlive the call.
    static const SheetCell empty;
    if (row < 0 || row >= rows.size() || column < 0)
        return empty;
    const auto& cells = rows[row];
    return column < cells.size() ? cells[column] : empty;
}

const SheetCell& Sheet::mergedCell(int row, int column) const
{
    for (const MergeRange& m : merges) {
        if (m.contains(row, column))
            return cell(m.firstRow, m.firstColumn);
    }
    return cell(row, column);
}

// Rows are cut first: one holding only empty cells shrinks to length 0, which the second loop then
// recognises as an empty row.
void Sheet::trim()
{
    for (auto& row : rows) {
        qsizetype n = row.size();
        while (n > 0 && row[n - 1].isEmpty())
            --n;
        if (n < row.size())
            row.resize(n);
    }
    qsizetype n = rows.size();
    while (n > 0 && rows[n - 1].isEmpty())
        --n;
    if (n < rows.size())
        rows.resize(n);
}
