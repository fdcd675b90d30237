// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import/MappedRow.h"

#include "core/base/Progress.h"
#include "core/db/DbError.h"
#include "core/import/CellValues.h"
#include "core/import/Importers.h"

namespace Import {

// Walks the rows of a sheet for an import and decides what to do about marks already stored.
// ForEachRow wraps each row below the heading in a MappedRow, skips blank ones and hands the rest
// to the import's callback, which finds cells through the mapping and refuses rows into the
// report. A MappedRow keeps references to the sheet and mapping, so both must outlive it. A stop
// travels as a DbError thrown by StopWhenAsked, through ForEachRow while checking and through
// WriteStep while writing.
MappedRow::MappedRow(const Sheet& sheet, const SheetMapping& mapping, int row)
    : m_sheet(sheet)
    , m_mapping(mapping)
    , m_row(row)
{
}

const SheetCell& MappedRow::cell(Field field) const
{
    return m_sheet.cell(m_row, m_mapping.columnOf(field));
}

const SheetCell& MappedRow::cellAt(int column) const
{
    return m_sheet.cell(m_row, column);
}

int MappedRow::columnNumber(Field field) const
{
    return m_mapping.columnOf(field) + 1;
}

QString MappedRow::heading(Field field) const
{
    const int c = m_mapping.columnOf(field);
    // The sheet column serves as the index into columns(), so that list has to follow the order of
    // the sheet's columns.
    return c >= 0 && c < m_mapping.columns().size() ? m_mapping.columns()[c].heading : QString();
}

bool MappedRow::blank() const
{
    for (const MappedColumn& c : m_mapping.columns()) {
        if (c.field != Field::None && c.field != Field::NotASubject && !TextOf(cellAt(c.index)).isEmpty())
            return false;
    }
    return true;
}

void MappedRow::refuse(Report& report, Field field, const QString& message) const
{
    report.refuse(number(), columnNumber(field), heading(field), message);
}

namespace {

// Work between two looks at the progress.
constexpr int kProgressEvery = 256;

} // namespace

void StopWhenAsked(Progress* progress)
{
    if (progress && progress->stopRequested())
        throw DbError(DbError::Kind::Other, QStringLiteral("导入已取消，没有写入任何数据。"));
}

void ForEachRow(const Sheet& sheet, const SheetMapping& mapping, Progress* progress,
                const std::function<void(const MappedRow&)>& each)
{
    if (progress)
        progress->setStep(QStringLiteral("检查每一行"), sheet.rowCount());
    for (int r = mapping.headingRow() + 1; r < sheet.rowCount(); ++r) {
        // `r` is the sheet's row, not a count from the heading: with the heading in row 0 the
        // first look comes at r = 256.
        if (r % kProgressEvery == 0) {
            StopWhenAsked(progress);
            if (progress)
                progress->setDone(r);
        }
        const MappedRow row(sheet, mapping, r);
        if (!row.blank())
            each(row);
    }
}

void WriteStep(Progress* progress, qint64 done, qint64 steps)
{
    // `done` has to land on multiples of 256 to be heard, so callers write in parts of 256 or a
    // multiple of it.
    if (!progress || done % kProgressEvery != 0)
        return;
    StopWhenAsked(progress);
    // The total is set only by the call with `done` 0, so a loop of writes has to start there.
    if (done == 0)
        progress->setStep(QStringLiteral("写入数据库"), steps);
    progress->setDone(done);
}

bool TakeExisting(Report& report, OnExisting onExisting, const QString& what,
                  const std::function<void(const QString&)>& refuse)
{
    switch (onExisting) {
    case OnExisting::Stop:
        refuse(what + QStringLiteral("。要用表中的成绩替换，请选择“替换”；要保留库中的，请选择“保留”。"));
        return false;
    case OnExisting::Keep:
        // Counted here, so callers raise marksAdded only where they did not ask TakeExisting.
        ++report.marksKept;
        return false;
    case OnExisting::Replace:
        ++report.marksReplaced;
        return true;
    }
    return false;
}

} // namespace Import
