// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sheets/SheetCell.h"

#include "core/sheets/CellText.h"

#include <cmath>

namespace {

// Builds cells of each kind and converts between workbook serials, days since the epoch, and dates
// and times. A serial goes through SerialDays first, and a result that is not negative can go on
// to fromDays. The text made there and the later answers of date() and time() all rest on split,
// so they start from the same rounding to the millisecond.
constexpr qint64 MsPerDay = 86400000;
// Chosen so that serials of the 1900 system from 61 on need no shift: 61 days after it is
// 1900-03-01.
const QDate Epoch(1899, 12, 30);
// 9999-12-31, the last day a workbook counts, as days since the epoch.
constexpr double LastDay = 2958465;

// The date and the milliseconds of its day, rounded to the millisecond as spreadsheet programs do.
std::pair<QDate, int> split(double days)
{
    // 2.75 days give 237600000 ms, which is day 2 and 64800000 ms: 1900-01-01 at 18:00.
    const qint64 ms = std::llround(days * double(MsPerDay));
    qint64 day = ms / MsPerDay;
    qint64 rest = ms % MsPerDay;
    // Division truncates toward zero, so -0.25 leaves a rest of -21600000; borrowing a day makes
    // it 64800000 on day -1.
    if (rest < 0) {
        rest += MsPerDay;
        --day;
    }
    return { Epoch.addDays(day), int(rest) };
}

} // namespace

QDate SheetCell::date() const
{
    if (kind != Kind::Date && kind != Kind::DateTime)
        return {};
    return split(number).first;
}

QTime SheetCell::time() const
{
    if (kind != Kind::DateTime && kind != Kind::Time)
        return {};
    return QTime::fromMSecsSinceStartOfDay(split(number).second);
}

SheetCell SheetCell::fromText(const QString& text)
{
    SheetCell c;
    if (!text.isEmpty()) {
        c.kind = Kind::Text;
        c.text = text;
    }
    return c;
}

SheetCell SheetCell::fromNumber(double value, const QString& shown)
{
    SheetCell c;
    c.kind = Kind::Number;
    c.number = value;
    c.text = shown.isEmpty() ? CellText::FromNumber(value) : shown;
    return c;
}

SheetCell SheetCell::fromBoolean(bool value)
{
    SheetCell c;
    c.kind = Kind::Boolean;
    c.number = value ? 1 : 0;
    c.text = value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return c;
}

SheetCell SheetCell::fromError(const QString& value)
{
    SheetCell c;
    c.kind = Kind::Error;
    c.text = value;
    return c;
}

SheetCell SheetCell::fromUncomputed(const QString& formula)
{
    SheetCell c;
    c.kind = Kind::Uncomputed;
    c.text = QLatin1Char('=') + formula;
    return c;
}

SheetCell SheetCell::fromDays(double days, Kind kind)
{
    SheetCell c;
    // Any kind other than Date and DateTime is treated as Time.
    c.kind = kind == Kind::Date || kind == Kind::DateTime ? kind : Kind::Time;
    // A time of day is the same time in either date system: only the fraction counts.
    c.number = c.kind == Kind::Time ? days - std::floor(days) : days;
    const auto [date, ms] = split(c.number);
    // Shown to the second, as the usual formats show it.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int((qint64(ms) + 500) / 1000 * 1000 % MsPerDay));
    // From 23:59:59.500 on, rounding to the second wraps the time to 00:00:00, so the shown date
    // must move on a day with it.
    const QDate shownDate = ms >= MsPerDay - 500 && c.kind == Kind::DateTime ? date.addDays(1) : date;
    switch (c.kind) {
    case Kind::Date:
        c.text = date.toString(Qt::ISODate);
        break;
    case Kind::DateTime:
        c.text = shownDate.toString(Qt::ISODate) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
        break;
    default:
        c.text = time.toString(QStringLiteral("HH:mm:ss"));
        break;
    }
    return c;
}

// Serial 59 becomes 60 (1900-02-28) and serial 61 stays 61 (1900-03-01), so the days on both sides
// of the uncounted serial 60 are neighbours.
double SheetCell::SerialDays(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0)
        return -1;
    double days;
    if (date1904)
        days = serial + 1462;
    else if (serial < 60)
        days = serial + 1;
    else if (serial < 61)
        return -1;
    else
        days = serial;
    // Compares with the day after the last, so that any time on 9999-12-31 still passes.
    return days < LastDay + 1 ? days : -1;
}
