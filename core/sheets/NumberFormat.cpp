// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sheets/NumberFormat.h"

#include "core/sheets/CellText.h"

#include <cmath>

namespace {

// More placeholders than any real format has: such a code is shown as a general number.
constexpr int MaxIntegerZeros = 64;
// Together with MaxIntegerZeros this bound keeps the counts small enough for the quint8 members
// that fromCode casts them to.
constexpr int MaxDecimals = 30;

// Accepts a run of one letter, h, m or s in either case: "hh" counts, while "Red" and "hm" do not.
bool isElapsed(QStringView inBrackets)
{
    if (inBrackets.isEmpty())
        return false;
    const QChar first = inBrackets[0].toLower();
    if (first != u'h' && first != u'm' && first != u's')
        return false;
    for (QChar c : inBrackets) {
        if (c.toLower() != first)
            return false;
    }
    return true;
}

} // namespace

// Walks the first section once, noting which date, time and digit marks occur, and settles the
// kind only after the loop, because an m can be told as month or minutes only when the whole
// section is known. A code that fits no other kind stays General.
NumberFormat NumberFormat::fromCode(QStringView code)
{
    NumberFormat f;
    if (code.compare(u"General", Qt::CaseInsensitive) == 0 || code.isEmpty())
        return f;
    if (code == u"@") {
        f.m_kind = Kind::Text;
        return f;
    }

    bool date = false; // years, days, eras
    bool month = false; // m: a month, or the minutes next to hours and seconds
    bool time = false; // hours, seconds, AM/PM, elapsed time
    bool onlyDigits = true;
    bool point = false;
    int integerZeros = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code[i];
        const char16_t lower = c.toLower().unicode();
        if (c == u';')
            break;
        if (c == u'0' || c == u'#') {
            if (!point)
                integerZeros += c == u'0' ? 1 : 0;
            else {
                ++maxDecimals;
                // Counts just the unbroken zeros right after the point: "0.0#" gives a minimum of
                // 1 and a maximum of 2.
                minDecimals += c == u'0' && minDecimals + 1 == maxDecimals ? 1 : 0;
            }
            continue;
        }
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        // Any character that gets this far, even a quoted literal, rules out Digits, so "#,##0"
        // and "0%" end as General.
        onlyDigits = false;
        if (c == u'"') {
            // Stops on the closing quote, which the loop's own ++i then passes. Letters inside the
            // literal, as in 0" days", must not count as date marks.
            while (++i < n && code[i] != u'"') { }
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // The next character belongs to this mark, so the d in "\d" does not make a date.
            ++i;
        } else if (c == u'[') {
            const qsizetype start = i + 1;
            while (++i < n && code[i] != u']') { }
            // Without a closing bracket i reaches n and the slice runs to the end of the code.
            time = time || isElapsed(code.mid(start, std::min(i, n) - start));
        } else if (lower == u'y' || lower == u'd' || lower == u'g') {
            date = true;
        } else if (lower == u'e') {
            // A year in East Asian formats, an exponent when a sign follows.
            if (i + 1 < n && (code[i + 1] == u'+' || code[i + 1] == u'-'))
                ++i;
            else
                date = true;
        } else if (lower == u'm') {
            month = true;
        } else if (lower == u'h' || lower == u's') {
            time = true;
        } else if (lower == u'a'
                   && (code.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0
                       || code.mid(i, 3).compare(u"A/P", Qt::CaseInsensitive) == 0)) {
            time = true;
            // The loop's ++i adds the last step, so the whole marker is passed and its m is not
            // taken for a month.
            i += code.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0 ? 4 : 2;
        } else if (code.mid(i, 5) == u"上午/下午") {
            time = true;
            i += 4;
        }
    }

    // "mm:ss" has an s, so its m means minutes and the kind is Time; "mmm" alone becomes a Date.
    if (month && !time)
        date = true;
    if (date || time) {
        f.m_kind = date && time ? Kind::DateTime : date ? Kind::Date : Kind::Time;
        return f;
    }
    // A lone "#" has neither a zero nor a point and stays General.
    if (onlyDigits && integerZeros <= MaxIntegerZeros && maxDecimals <= MaxDecimals && (integerZeros || point)) {
        f.m_kind = Kind::Digits;
        f.m_integerZeros = quint8(integerZeros);
        f.m_minDecimals = quint8(minDecimals);
        f.m_maxDecimals = quint8(maxDecimals);
    }
    return f;
}

// For dates and times the codes below only select the kind, since fromCode keeps nothing of their
// layout. Ids not listed are General.
NumberFormat NumberFormat::builtin(int id)
{
    switch (id) {
    case 1:
        return fromCode(u"0");
    case 2:
        return fromCode(u"0.00");
    case 14:
    case 15:
    case 16:
    case 17:
    // East Asian built-in dates: 年月日 and 月日 forms.
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 36:
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 57:
    case 58:
        return fromCode(u"yyyy-mm-dd");
    case 18:
    case 19:
    case 20:
    case 21:
    case 32:
    case 33:
    case 34:
    case 35:
    case 45:
    case 46:
    case 47:
    case 55:
    case 56:
        return fromCode(u"hh:mm:ss");
    case 22:
        return fromCode(u"yyyy-mm-dd hh:mm:ss");
    case 49:
        return fromCode(u"@");
    default:
        return {};
    }
}

QString NumberFormat::show(double value) const
{
    if (m_kind != Kind::Digits || !std::isfinite(value) || std::abs(value) >= 1e15)
        return CellText::FromNumber(value);
    // Works without the sign, so that trimming and padding see digits only; the last line puts it
    // back.
    QString digits = QString::number(std::abs(value), 'f', m_maxDecimals);
    const qsizetype pointAt = digits.indexOf(u'.');
    if (pointAt >= 0) {
        // Optional decimals (#) that are zero go, then the point if no decimal is left.
        qsizetype end = digits.size();
        // With "0.0#", 1.5 arrives as "1.50" and is cut to "1.5"; with "#.##", 2 goes from "2.00"
        // to "2." and then to "2".
        while (end - pointAt - 1 > m_minDecimals && digits[end - 1] == u'0')
            --end;
        if (end - pointAt - 1 == 0)
            --end;
        digits.truncate(end);
    }
    // The cut above never reaches the integer part, so pointAt is still its length. Under
    // "000000", 123 has 3 digits and gets three zeros in front.
    const qsizetype integerDigits = pointAt < 0 ? digits.size() : pointAt;
    if (integerDigits == 1 && digits[0] == u'0' && m_integerZeros == 0)
        digits.remove(0, 1); // "#.##" shows 0.5 as ".5"
    else if (integerDigits < m_integerZeros)
        digits.prepend(QString(m_integerZeros - integerDigits, u'0'));
    // Looks at the rounded digits, not the value: -0.001 under "0.00" shows as "0.00" without a
    // minus.
    bool zero = true;
    for (QChar c : std::as_const(digits))
        zero = zero && (c == u'0' || c == u'.');
    // Zero under "#.##" has lost its decimals, its point and its only integer digit by now.
    if (digits.isEmpty())
        digits = QStringLiteral("0");
    return value < 0 && !zero ? QLatin1Char('-') + digits : digits;
}

SheetCell NumberFormat::cell(double value, bool date1904) const
{
    if (!isDateOrTime())
        return SheetCell::fromNumber(value, show(value));
    // Brings both date systems to one day count; a negative result means that the serial names no
    // day.
    const double days = SheetCell::SerialDays(value, date1904);
    if (days >= 0) {
        const auto kind = m_kind == Kind::Date ? SheetCell::Kind::Date
            : m_kind == Kind::Time             ? SheetCell::Kind::Time
                                               : SheetCell::Kind::DateTime;
        return SheetCell::fromDays(days, kind);
    }
    // The 29th of February 1900 that the 1900 system counts: shown as the user saw it, so that
    // a check of dates can name it.
    if (!date1904 && value >= 60 && value < 61 && m_kind != Kind::Time)
        return SheetCell::fromText(QStringLiteral("1900-02-29"));
    return SheetCell::fromNumber(value);
}
