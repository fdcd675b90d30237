// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sheets/Sheet.h"

#include <QString>

// A sheet as lines of text, for comparing a whole sheet in one QCOMPARE: one line per cell that is
// not empty, "C4 Date 2012-05-03" (line breaks in a text as "\n"), then one line per block of
// merged cells, "merge A1:F1".
QString SheetDump(const Sheet& sheet);
// "AB12" for row 11, column 27 (both from 0).
QString CellName(int row, int column);
