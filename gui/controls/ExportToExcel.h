// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class DataGrid;

// "打印明细": what a grid shows — its columns in view, in their order, under their headings; each
// cell as the grid shows it where the grid shows a value as something else (a key as its name, a
// time as people write it), otherwise the value itself, so that numbers stay numbers; the rows
// as the grid lists them (its filter and order) — into a new workbook under a fresh name in the
// temporary folder, opened in the desktop's spreadsheet program (OutsideWorld::openWorkbook). An
// empty grid does nothing. Every outcome the user must know of — rows past the sheet's limit, a
// failed write, no program for .xlsx files — comes as a message through ShowMessage. The grid's
// current row does not move. The rows are written beside the windows (BackgroundWork), which stay
// usable; the status bar shows the progress with 取消, and a stopped export leaves no workbook.
void ExportGrid(const DataGrid* grid, const QString& name = QStringLiteral("打印明细"));
