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
