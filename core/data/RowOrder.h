// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/ResultTable.h"

#include <Qt>

#include <vector>

// Orders rows of a result by one column, as a grid's header click does: empty values first, then
// numbers (and dates) by value, then texts in the Chinese collation (pinyin, digits as numbers,
// without regard to letter case); rows that tie keep their order. `rows` are physical rows of
// `table`.
void SortRows(const ResultTable& table, int column, Qt::SortOrder order, std::vector<int>& rows);
