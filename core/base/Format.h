// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

// The default text form of a value: whole numbers without a decimal point, other numbers in
// the shortest form with at most 15 significant digits and "." as the decimal point
// (85.3333333333333, 1550.5, 255), dates as yyyy-MM-dd, a null value as empty text.
QString NumberText(double value);
// A number as a grid shows it: at most two decimals, without trailing zeros (85.33, 82.5, 90).
QString GridNumberText(double value);
QString DefaultText(const QVariant& value);

// A text cell of a CSV or tab-separated file meant for a spreadsheet: a text that begins with "=",
// "+", "-", "@", a tab or a carriage return gets an apostrophe in front, the spreadsheets' own
// mark of a text, so that a name such as =HYPERLINK(…) shows as the text it is instead of running.
QString SpreadsheetText(const QString& text);
// A value as such a cell: a text through SpreadsheetText, anything else as DefaultText.
QString SpreadsheetCell(const QVariant& value);
