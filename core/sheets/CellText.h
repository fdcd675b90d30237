// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Texts of cells as the readers and the mapping of columns agree on them.
namespace CellText {

// The shortest text of a number as a spreadsheet program shows it in a general cell: whole
// numbers without a point or an exponent ("20240101"), others to 15 significant digits.
QString FromNumber(double value);

// A number typed as text the way the user means it: full-width digits, point, plus and minus
// (and the minus sign U+2212) become ASCII, blanks at both ends go (spaces, tabs, the
// ideographic space, no-break spaces). Nothing else changes, so "００１２３" gives "00123".
QString NormaliseNumberText(QStringView text);

// The number a text means after NormaliseNumberText: an optional sign, digits with at most one
// point, an optional exponent. Anything else (thousands separators, units, "inf") gives nothing.
std::optional<double> NumberFromText(QStringView text);

// Whether `c` is a blank that the edges of a typed value lose.
bool IsBlank(QChar c);

} // namespace CellText
