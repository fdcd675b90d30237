// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/http/HttpText.h"

#include <QStringDecoder>

namespace {

// Turns the raw bytes of a request into checked texts. parseFields cuts a query or form at each &
// and passes names and values through percentDecode, which undoes the escapes and then checks the
// result as UTF-8; one bad field refuses the whole input. parseCookies decodes nothing: it skips
// what it does not accept and keeps the rest.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool tokenChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_'
        || c == '.' || c == '~';
}

} // namespace

std::optional<QString> HttpText::percentDecode(QByteArrayView encoded, bool plusIsSpace)
{
    // An escape spends three bytes on one, so a value of MaxFieldBytes can need 12288 encoded
    // bytes; anything longer is refused before memory is reserved.
    if (encoded.size() > MaxFieldBytes * 3)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '%') {
            // Both digits must be there: for "%4", i + 2 equals the size, 2, and the text is
            // refused.
            if (i + 2 >= encoded.size())
                return std::nullopt;
            const int hi = hexValue(encoded[i + 1]);
            const int lo = hexValue(encoded[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            bytes += char(hi * 16 + lo);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            bytes += ' ';
        } else {
            bytes += c;
        }
    }
    // Decoded only once all bytes are joined, since one character may span several escapes.
    // Stateless makes a sequence cut off at the end an error, and hasError can tell only after the
    // conversion to QString has run.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    // Line breaks and tabs come from text areas and pasted cells; no other control character.
    for (const QChar ch : text) {
        if ((ch.unicode() < 0x20 && ch != u'\n' && ch != u'\r' && ch != u'\t') || ch.unicode() == 0x7f)
            return std::nullopt;
    }
    return text;
}

std::optional<QHash<QString, QString>> HttpText::parseFields(QByteArrayView encoded)
{
    QHash<QString, QString> fields;
    int count = 0;
    qsizetype start = 0;
    // After the last pair start is size + 1, which ends the loop. Empty input gives one empty pair
    // and so an empty hash, not a failure.
    while (start <= encoded.size()) {
        qsizetype end = encoded.indexOf('&', start);
        if (end < 0)
            end = encoded.size();
        const QByteArrayView pair = encoded.sliced(start, end - start);
        start = end + 1;
        if (pair.isEmpty())
            continue;
        if (++count > MaxFields)
            return std::nullopt;
        const qsizetype eq = pair.indexOf('=');
        const auto name = percentDecode(eq < 0 ? pair : pair.first(eq), true);
        const auto value = percentDecode(eq < 0 ? QByteArrayView() : pair.sliced(eq + 1), true);
        if (!name || !value || name->size() > 100 || value->size() > MaxFieldBytes)
            return std::nullopt;
        if (!fields.contains(*name))
            fields.insert(*name, *value);
    }
    return fields;
}

QHash<QString, QString> HttpText::parseCookies(QByteArrayView header)
{
    QHash<QString, QString> cookies;
    qsizetype start = 0;
    int count = 0;
    while (start < header.size() && count < 50) {
        qsizetype end = header.indexOf(';', start);
        if (end < 0)
            end = header.size();
        QByteArrayView pair = header.sliced(start, end - start).trimmed();
        start = end + 1;
        const qsizetype eq = pair.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArrayView name = pair.first(eq);
        const QByteArrayView value = pair.sliced(eq + 1);
        bool plain = value.size() <= 200;
        for (char c : name)
            plain = plain && tokenChar(c);
        for (char c : value)
            plain = plain && tokenChar(c);
        // Cookies left out for their characters or length count towards the 50 too; pairs without
        // a name or = do not.
        ++count;
        if (plain && !cookies.contains(QString::fromLatin1(name)))
            cookies.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    }
    return cookies;
}
