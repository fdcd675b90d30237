// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// One cell as a reader found it in a file: the kind of value the file stored, the value, and
// the text the user saw in the spreadsheet program. The mapping of columns decides what a cell
// means; a reader only says what is there.
struct SheetCell
{
    enum class Kind : quint8 {
        Empty,
        Text,
        Number,
        Date, // a number cell with a date format, or a date the file stored as such
        DateTime,
        Time,
        Boolean,
        Error, // a formula's error value, "#DIV/0!", "#N/A" …
        // A formula whose result the file does not hold (or holds as empty, as programs that
        // write formulas without working them out store them): what it shows is unknown.
        Uncomputed,
    };

    // Text: as stored. Number: as shown, "20240101" rather than "2.0240101e7", zero-padded when
    // the cell's format pads ("000123"). Date "yyyy-MM-dd", DateTime "yyyy-MM-dd HH:mm:ss",
    // Time "HH:mm:ss", Boolean "TRUE" or "FALSE", Error the error value, Uncomputed the formula
    // ("=C2+D2"). Empty for an empty cell.
    QString text;
    // Number: the value. Boolean: 1 or 0. Date, DateTime: days since 1899-12-30 with the time of
    // day as the fraction, whichever date system the file counts in. Time: the fraction alone.
    double number = 0;
    Kind kind = Kind::Empty;

    bool isEmpty() const { return kind == Kind::Empty; }
    bool isDateOrTime() const { return kind == Kind::Date || kind == Kind::DateTime || kind == Kind::Time; }
    // Date and DateTime cells; otherwise an invalid date.
    QDate date() const;
    // DateTime and Time cells; otherwise an invalid time.
    QTime time() const;

    // A text of no characters is an empty cell.
    static SheetCell fromText(const QString& text);
    // `shown` is the text the cell's format shows; without it the number's own shortest text.
    static SheetCell fromNumber(double value, const QString& shown = {});
    static SheetCell fromBoolean(bool value);
    static SheetCell fromError(const QString& value);
    // `formula` without its "=".
    static SheetCell fromUncomputed(const QString& formula);
    // `kind` is Date, DateTime or Time; `days` counts from 1899-12-30 and must lie in 1900 … 9999
    // for a Date or DateTime (see SerialDays).
    static SheetCell fromDays(double days, Kind kind);

    // A serial date number of a workbook as days since 1899-12-30, or a negative number when it
    // names no day: in the 1900 system serial 1 is 1900-01-01 and serial 60 the 29th of February
    // 1900, a day that never was but that the system counts; in the 1904 system serial 0 is
    // 1904-01-01. Serials after 9999-12-31 name no day either.
    static double SerialDays(double serial, bool date1904);
};
