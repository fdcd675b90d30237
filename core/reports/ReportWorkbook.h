// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/reports/ReportTable.h"

#include <QList>
#include <QString>

namespace Reports {

// Writes report sheets into a new .xlsx file: on each sheet its tables one below the other,
// each with its title row, a heading row and its rows; numbers are numeric cells with the
// column's number format (whole, two decimals, percent with two decimals).
//
// Returns an empty text when the file was written; otherwise what went wrong, and no file of
// ours is left behind.
QString WriteReportWorkbook(const QList<ReportSheet>& sheets, const QString& path);

} // namespace Reports
