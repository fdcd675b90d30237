#pragma once

#include "core/data/RecordSet.h"

#include <QString>
#include <QStringList>

// "打印明细": copies the rows of a grid's result set (those passing its filter, every column,
// no heading row) into a new workbook under a fresh name in the temporary folder and opens it
// in the desktop's spreadsheet program (OutsideWorld::openWorkbook). An empty result does
// nothing. Every outcome the user must know of — rows past the sheet's limit, a failed write, no
// program for .xlsx files — comes as a message through ShowMessage. The result's current row does not move. The rows
// are written beside the windows (BackgroundWork), which stay usable; the status bar shows the progress with 取消, and
// a stopped export leaves no workbook.
void ExportToExcel(RecordSetPtr rs);
// The same below a heading row (one heading per column), the workbook named after `name`.
void ExportToExcel(RecordSetPtr rs, const QStringList& headings, const QString& name);
