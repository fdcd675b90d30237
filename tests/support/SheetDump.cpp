// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/SheetDump.h"

// Turns a sheet into text that can be compared, going row by row and then through the merges in
// their stored order, with CellName labelling both cells and merge corners.
QString CellName(int row, int column)
{
    QString letters;
    // These letters have no zero, hence the minus one at each step: column 27 gives c = 28, 27 %
    // 26 = 1 is B, then c = 1 gives A, so "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

QString SheetDump(const Sheet& sheet)
{
    // Indexed by the integer value of the cell's kind, so the order here must follow that enum.
    static const char* const kinds[]
        = { "Empty", "Text", "Number", "Date", "DateTime", "Time", "Boolean", "Error", "Uncomputed" };
    QStringList lines;
    for (int r = 0; r < sheet.rowCount(); ++r) {
        for (int c = 0; c < sheet.rows[r].size(); ++c) {
            const SheetCell& cell = sheet.rows[r][c];
            if (cell.isEmpty())
                continue;
            QString text = cell.text;
            text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
            lines << CellName(r, c) + QLatin1Char(' ') + QLatin1String(kinds[int(cell.kind)]) + QLatin1Char(' ') + text;
        }
    }
    for (const MergeRange& m : sheet.merges)
        lines << QStringLiteral("merge %1:%2")
                     .arg(CellName(m.firstRow, m.firstColumn), CellName(m.lastRow, m.lastColumn));
    return lines.join(QLatin1Char('\n'));
}
