// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/papers/QuestionNumber.h"

#include <QStringList>

namespace QuestionNumber {

namespace {

// Reduces the many spellings of a question's number to one key. Key folds the text to plain signs,
// strips the words around the number, splits the rest into parts and joins them with dots. Printed
// and MatchKey build on it and fall back on the text when the key is empty. Chinese numerals have
// a test of their own because Qt counts characters such as 一 as letters, which Key would otherwise
// refuse at the start of a number.
bool isChineseNumeral(QChar c)
{
    static const QString numerals = QStringLiteral("一二三四五六七八九十百零〇");
    return numerals.contains(c);
}

// Full-width letters, digits and signs as ASCII, the ideographic and other brackets as ( ),
// circled numbers as digits in brackets, blanks gone.
QString folded(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (c.isSpace() || u == 0x3000 || u == 0x00A0)
            continue;
        // The full-width signs run parallel to ASCII, so one shift serves them all: （ becomes (
        // and ２ becomes 2.
        if (u >= 0xFF01 && u <= 0xFF5E)
            out += QChar(char16_t(u - 0xFF01 + 0x21));
        else if (u == u'【' || u == u'〔' || u == u'[')
            out += u'(';
        else if (u == u'】' || u == u'〕' || u == u']')
            out += u')';
        else if (u == u'．' || u == u'。')
            out += u'.';
        else if (u >= 0x2460 && u <= 0x2473) // ① … ⑳
            out += QStringLiteral("(%1)").arg(u - 0x2460 + 1);
        else
            out += c;
    }
    return out;
}

// Words that stand before the number of a question of a kind ("选择1", "填空题13").
const QStringList& kindWords()
{
    // Each longer word stands before its short form, as Key strips only the first that fits: with
    // 选择 first, "选择题1" would leave "题1", which is no number.
    static const QStringList words { QStringLiteral("选择题"), QStringLiteral("选择"),   QStringLiteral("填空题"),
                                     QStringLiteral("填空"),   QStringLiteral("判断题"), QStringLiteral("判断"),
                                     QStringLiteral("解答题"), QStringLiteral("解答"),   QStringLiteral("单选题"),
                                     QStringLiteral("单选"),   QStringLiteral("多选题"), QStringLiteral("多选"),
                                     QStringLiteral("客观题"), QStringLiteral("主观题"), QStringLiteral("小题"),
                                     QStringLiteral("题") };
    return words;
}

} // namespace

QString Key(const QString& text)
{
    QString t = folded(text);
    // 第…题, …题, …小题
    bool wrapped = false;
    if (t.startsWith(u'第')) {
        t.remove(0, 1);
        wrapped = true;
    }
    // Tested before 题 alone, which would leave a 小 behind and make the whole text no number.
    if (t.endsWith(QStringLiteral("小题"))) {
        t.chop(2);
        wrapped = true;
    } else if (t.endsWith(u'题')) {
        t.chop(1);
        wrapped = true;
    }
    // T1, Q1, 选择1
    if (t.size() > 1 && (t[0] == u'T' || t[0] == u't' || t[0] == u'Q' || t[0] == u'q') && t[1].isDigit()) {
        t.remove(0, 1);
    } else {
        for (const QString& word : kindWords()) {
            if (t.startsWith(word) && t.size() > word.size()) {
                t.remove(0, word.size());
                break;
            }
        }
    }
    // Parts: digits, Chinese numerals or (after the first) one letter, between ( ) . 、
    QStringList parts;
    QString part;
    const auto endPart = [&] {
        if (!part.isEmpty())
            parts << part;
        part.clear();
    };
    enum class Run { None, Digits, Numerals, Letter } run = Run::None;
    for (const QChar c : std::as_const(t)) {
        Run now = Run::None;
        if (c >= u'0' && c <= u'9')
            now = Run::Digits;
        else if (isChineseNumeral(c))
            now = Run::Numerals;
        else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            now = Run::Letter;
        else if (c == u'(' || c == u')' || c == u'.' || c == u'、') {
            endPart();
            run = Run::None;
            continue;
        } else {
            return {};
        }
        // A change of kind ends a part even with no sign between, and a letter is always a part by
        // itself: "13a" gives 13 and a, "2ab" gives 2, a and b.
        if (now != run || now == Run::Letter)
            endPart();
        run = now;
        part += c;
    }
    endPart();
    if (parts.isEmpty() || parts.size() > 4)
        return {};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString& p = parts[i];
        const QChar first = p[0];
        // A letter may follow a number but not lead: "13A" becomes "13.a", while "A1" has no key.
        if (first.isLetter() && !isChineseNumeral(first)) {
            if (i == 0 || p.size() != 1)
                return {};
            p = p.toLower();
        } else if (first.isDigit()) {
            // "01" and "1" become one key; the test of the size keeps a lone "0".
            while (p.size() > 1 && p[0] == u'0')
                p.remove(0, 1);
        }
    }
    // A Chinese numeral alone heads a part of the paper ("一"), unless it is written as a question.
    if (isChineseNumeral(parts[0][0]) && parts.size() == 1 && !wrapped)
        return {};
    return parts.join(u'.');
}

QString Printed(const QString& text)
{
    const QStringList parts = Key(text).split(u'.', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return text.trimmed();
    QString printed = parts.front();
    for (qsizetype i = 1; i < parts.size(); ++i)
        printed += u'(' + parts[i] + u')';
    return printed;
}

QString MatchKey(const QString& text)
{
    const QString key = Key(text);
    // A key begins with a digit or a Chinese numeral, so the "=" keeps a fallback text from ever
    // equalling one.
    return key.isEmpty() ? QStringLiteral("=") + folded(text).toLower() : key;
}

} // namespace QuestionNumber
