// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/import/ImportReport.h"
#include "core/import/SheetMapping.h"

#include <functional>

class Progress;

// The rows of a sheet as the two imports read them: the cells by what their column is read as.
namespace Import {

// The cells of one row, by what their column is read as.
class MappedRow
{
public:
    MappedRow(const Sheet& sheet, const SheetMapping& mapping, int row);

    // The row number as the spreadsheet program shows it (from 1).
    int number() const { return m_row + 1; }
    const SheetCell& cell(Field field) const;
    const SheetCell& cellAt(int column) const;
    int columnNumber(Field field) const; // from 1; 0 when no column is read as `field`
    QString heading(Field field) const;
    // No column that is read holds anything.
    bool blank() const;
    // Refuses the row, at the column read as `field`.
    void refuse(Report& report, Field field, const QString& message) const;

private:
    const Sheet& m_sheet;
    const SheetMapping& m_mapping;
    int m_row;
};

// Calls `each` for every row below the heading row that holds something in a column that is read,
// telling `progress` (when given) how far it got.
void ForEachRow(const Sheet& sheet, const SheetMapping& mapping, Progress* progress,
                const std::function<void(const MappedRow&)>& each);
// Every so many steps of the writes: tells `progress` and throws when it asks to stop.
void WriteStep(Progress* progress, qint64 done, qint64 steps);
// Throws the import's stop (a DbError that says nothing was written) when `progress` asks to stop.
void StopWhenAsked(Progress* progress);

} // namespace Import
