// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/marks/MarkState.h"
#include "core/sheets/SheetCell.h"

#include <QDate>
#include <QString>

#include <optional>

// What a cell of an imported sheet means, read the way the office means it: numbers stored as
// text, full-width digits and blanks at the edges read as the number; a 学号 keeps its leading
// zeros; 缺考, 缺 and 缺席 are 缺考, 免考 is 免考; blank or — is no mark (never 0).
namespace Import {

// The cell's text without the blanks at its ends.
QString TextOf(const SheetCell& cell);
// A 学号, 联系电话 or 年龄 as text: a number cell as it was shown ("000123" with a zero-padding
// format), a text with full-width digits made ASCII and blanks at its ends gone.
QString NumberTextOf(const SheetCell& cell);

struct MarkValue
{
    enum class Kind {
        None,
        Number,
        State, // 缺考 or 免考
        Uncomputed, // a formula whose result the file does not hold
        Bad,
    };
    Kind kind = Kind::None;
    double value = 0;
    MarkState state = MarkState::Absent;
    QString text; // what the cell showed, for a message about it
};
// A mark: a number (also typed as text); a State for 缺考, 缺, 缺席 or 免考; None for a blank
// cell or a dash; Uncomputed for a formula without its result; Bad for anything else (a word, a
// date, TRUE, a formula's error).
MarkValue MarkOf(const SheetCell& cell);

// A date: a date cell, or a text or number like 2012-05-03, 2012/5/3, 2012.5.3, 2012年5月3日 or
// 20120503. Nothing for a blank cell; an invalid date when the cell holds something else.
std::optional<QDate> DateOf(const SheetCell& cell);

} // namespace Import
