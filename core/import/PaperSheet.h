// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/import/ImportReport.h"
#include "core/import/SheetMapping.h"
#include "core/papers/Paper.h"
#include "core/sheets/Sheet.h"

#include <optional>

// A paper as sheets describe it: a paper sheet of its own, or the rows of a sheet of marks per
// question that give each question's 满分, 题型, 答案 and 知识点 below the heading.
namespace Import {

// A paper sheet: a heading row with 题号 and 满分 (and 题型 客观题/主观题, 答案, 知识点, and where
// wanted 部分分 and 选项数), then a row per question in the paper's order. A 题型 left empty is
// 客观题 where the row has an 答案, 主观题 otherwise. Problems go into `report` by row and
// column, or as its failure; the paper holds what could be read (its exam and subject are the
// caller's to set).
Papers::Paper ReadPaperSheet(const Sheet& sheet, Report& report);

// What a row below the heading of a sheet of marks per question describes instead of a student:
// the cell of its 学号, 考号 or 名字 column (or its first cell) says 满分, 题型, 答案, 知识点, 部分分
// or 选项数.
enum class PaperRow { Full, Kind, Key, Point, Partial, Options };
std::optional<PaperRow> PaperRowOf(const Sheet& sheet, const SheetMapping& mapping, int row);

// The paper the sheet of marks per question describes: its question columns in order, each with
// what its rows of 满分, 题型, 答案… say. Nothing when the sheet has no 满分 row. Cells that cannot
// be read are refused in `report`.
std::optional<Papers::Paper> PaperFromSheet(const Sheet& sheet, const SheetMapping& mapping, Report& report);

} // namespace Import
