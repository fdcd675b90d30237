// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/papers/AnswerKey.h"

#include <algorithm>

namespace AnswerKey {

std::optional<QString> Letters(const QString& text)
{
    QString letters;
    for (const QChar c : text) {
        // Width is folded before case, so ｂ becomes b and then B, and the test for letters needs
        // to know only A to Z.
        char16_t u = c.unicode();
        if (u >= 0xFF21 && u <= 0xFF3A) // Ａ–Ｚ
            u = char16_t(u - 0xFF21 + u'A');
        else if (u >= 0xFF41 && u <= 0xFF5A) // ａ–ｚ
            u = char16_t(u - 0xFF41 + u'a');
        if (u >= u'a' && u <= u'z')
            u = char16_t(u - u'a' + u'A');
        if (u >= u'A' && u <= u'Z') {
            if (!letters.contains(QChar(u)))
                letters += QChar(u);
            continue;
        }
        if (QChar(u).isSpace() || u == 0x3000 || u == u',' || u == u'，' || u == u'、' || u == u'/' || u == u'／')
            continue;
        return std::nullopt;
    }
    if (letters.isEmpty())
        return std::nullopt;
    // Sorted letters let Score() compare an answer with the key as plain strings: "DB" and "BD"
    // both end as "BD".
    std::sort(letters.begin(), letters.end());
    return letters;
}

QString Problem(const Papers::PaperItem& item, const QString& letters)
{
    const int options = item.optionCount();
    for (const QChar c : letters) {
        // With four options D is at 3 and passes, while E is at 4 and is refused.
        if (c.unicode() - u'A' >= options)
            return QStringLiteral("“%1”不是这道题的选项（A 到 %2）。")
                .arg(letters, QChar(char16_t(u'A' + options - 1)));
    }
    return {};
}

double Score(const Papers::PaperItem& item, const QString& letters)
{
    if (item.key.isEmpty() || letters.isEmpty())
        return 0;
    if (letters == item.key)
        return item.full;
    // A key of one letter has no smaller part, so any other answer earns 0.
    if (item.key.size() < 2)
        return 0;
    // Equality was handled above, so what passes here lacks a letter: for the key ACD, AC gets the
    // part mark and AB 0.
    const bool part = std::all_of(letters.begin(), letters.end(), [&](QChar c) { return item.key.contains(c); });
    return part ? item.partialMark() : 0;
}

} // namespace AnswerKey
