// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sheets/SheetCell.h"

#include <QString>
#include <QStringView>

// What a cell's number format makes of the number in the cell: a date, a time, or a number
// shown with a fixed count of digits ("000000" keeps the leading zeros of a student number).
// Formats that only decorate a number (thousands separators, percent, currency, colours) show
// it as a general cell does: the readers keep values, not decorations.
class NumberFormat
{
public:
    enum class Kind : quint8 {
        General,
        Date,
        DateTime,
        Time,
        Text, // "@": a number typed into such a cell is still a number
        Digits, // only 0, # and one point: "00000000", "0.00", "#.#"
    };

    // A format code as a workbook's styles give it; only the first section (for positive
    // numbers) decides.
    static NumberFormat fromCode(QStringView code);
    // A built-in format: the file names it by number and gives no code.
    static NumberFormat builtin(int id);

    Kind kind() const { return m_kind; }
    bool isDateOrTime() const { return m_kind == Kind::Date || m_kind == Kind::DateTime || m_kind == Kind::Time; }
    // The text a Digits format shows for `value`; for every other format the general text.
    QString show(double value) const;
    // A number cell of this format: a date, date and time or time when the format shows one
    // and the serial names a day, else a number with the text the format shows.
    SheetCell cell(double value, bool date1904) const;

private:
    Kind m_kind = Kind::General;
    quint8 m_integerZeros = 0;
    quint8 m_minDecimals = 0;
    quint8 m_maxDecimals = 0;
};
