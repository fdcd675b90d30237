// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sheets/CellText.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace CellText {

namespace {

constexpr qsizetype kShortNumber = 32;

} // namespace

QString FromNumber(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // -0 too
    // Below 10^15 a whole double is exact and shows every digit.
    if (std::abs(value) < 1e15 && value == std::trunc(value))
        return QString::number(qint64(value));
    // Fifteen digits hide binary rounding: 0.1 + 0.2 comes out as "0.3".
    return QString::number(value, 'g', 15);
}

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000' || c == u'\u00A0' || c == u'\u202F' || c == u'\r' || c == u'\n';
}

QString NormaliseNumberText(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    QString out;
    out.reserve(end - begin);
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'０' && c <= u'９')
            out += QChar(u'0' + (c - u'０'));
        else if (c == u'．')
            out += u'.';
        else if (c == u'－' || c == u'\u2212')
            out += u'-';
        else if (c == u'＋')
            out += u'+';
        else
            out += QChar(c);
    }
    return out;
}

std::optional<double> NumberFromText(QStringView text)
{
    const QString s = NormaliseNumberText(text);
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && s[i].unicode() < 128 && s[i].isDigit()) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        qsizetype exponent = 0;
        while (i < n && s[i].unicode() < 128 && s[i].isDigit()) {
            ++i;
            ++exponent;
        }
        if (exponent == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    // The text is plain ASCII now: a short one is read without QLocale, about a tenth of the
    // work for each of the thousands of marks of an imported sheet. A value out of a double's
    // range, or a long text, goes the general way.
    if (n <= kShortNumber) {
        char ascii[kShortNumber];
        for (qsizetype k = 0; k < n; ++k)
            ascii[k] = char(s[k].unicode());
        const char* first = ascii[0] == '+' ? ascii + 1 : ascii;
        double value = 0;
        const auto [end, error] = std::from_chars(first, ascii + n, value);
        if (error == std::errc() && end == ascii + n && std::isfinite(value))
            return value;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(s, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace CellText
