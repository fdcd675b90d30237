// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/papers/Paper.h"

#include "core/base/Format.h"
#include "core/base/ScoreKey.h"
#include "core/papers/AnswerKey.h"
#include "core/papers/QuestionNumber.h"

#include <QHash>

#include <cmath>

namespace Papers {

// The whole trimmed text must match one of the known words. Both words KindText() returns are
// among them, so a kind written out can be read back.
std::optional<ItemKind> KindFromText(const QString& text)
{
    const QString t = text.trimmed();
    if (t == QStringLiteral("客观题") || t == QStringLiteral("客观") || t == QStringLiteral("选择题"))
        return ItemKind::Objective;
    if (t == QStringLiteral("主观题") || t == QStringLiteral("主观"))
        return ItemKind::Subjective;
    return std::nullopt;
}

QString KindText(ItemKind kind)
{
    return kind == ItemKind::Objective ? QStringLiteral("客观题") : QStringLiteral("主观题");
}

double PaperItem::partialMark() const
{
    // A part mark of 0 counts as set and is returned; only an absent one falls through to the
    // default.
    if (partial)
        return *partial;
    // A 满分 of 5 gives 2.5 and one of 3.5 gives floor(3.5) / 2 = 1.5. The small addend keeps a
    // value just under a whole number from losing a full point.
    return std::floor(full + 1e-9) / 2;
}

int PaperItem::optionCount() const
{
    // A stated number wins even when the key reaches beyond it; AnswerKey::Problem() then reports
    // the key.
    if (options > 0)
        return options;
    // Without a stated number, the key "B" still means four options, while "AF" means six.
    int last = 4;
    for (const QChar c : key)
        last = std::max(last, int(c.unicode() - u'A') + 1);
    return last;
}

double Paper::full() const
{
    double sum = 0;
    for (const PaperItem& i : items)
        sum += i.full;
    return RoundedScore(sum);
}

int Paper::indexOf(const QString& number) const
{
    // Both sides go through MatchKey(), so different spellings of one number meet. The first match
    // is returned, and problem() refuses papers with two.
    const QString key = QuestionNumber::MatchKey(number);
    for (int i = 0; i < items.size(); ++i) {
        if (QuestionNumber::MatchKey(items[i].number) == key)
            return i;
    }
    return -1;
}

bool Paper::hasPoints() const
{
    for (const PaperItem& i : items) {
        if (!i.point.isEmpty())
            return true;
    }
    return false;
}

QString Paper::problem() const
{
    if (items.isEmpty())
        return QStringLiteral("试卷没有题目。");
    if (items.size() > kMostItems)
        return QStringLiteral("试卷有 %1 道题，最多只能有 %2 道。").arg(items.size()).arg(kMostItems);
    QHash<QString, int> seen;
    for (int i = 0; i < items.size(); ++i) {
        const PaperItem& item = items[i];
        const QString at = QStringLiteral("第 %1 题（题号 %2）").arg(i + 1).arg(item.number);
        if (item.number.trimmed().isEmpty())
            return QStringLiteral("第 %1 题没有题号。").arg(i + 1);
        const QString key = QuestionNumber::MatchKey(item.number);
        // `seen` holds positions from 0, so the message adds 1.
        if (const auto other = seen.constFind(key); other != seen.cend())
            return QStringLiteral("题号“%1”和第 %2 题的“%3”是同一道题，一份试卷里每道题只能有一个题号。")
                .arg(item.number)
                .arg(*other + 1)
                .arg(items[*other].number);
        seen.insert(key, i);
        // Written as a negation so that NaN, for which each comparison is false, is refused too;
        // isfinite() stops infinity.
        if (!(item.full > 0) || !std::isfinite(item.full))
            return at + QStringLiteral("的满分应大于 0。");
        if (item.objective()) {
            // An objective question may have no key yet; AnswerKey::Score() then gives 0 for any
            // answer.
            if (!item.key.isEmpty()) {
                const std::optional<QString> letters = AnswerKey::Letters(item.key);
                // The key must already be in the form Letters() produces: "CA" is refused because
                // it would come back as "AC", and Score() compares the strings as they are.
                if (!letters || *letters != item.key)
                    return at + QStringLiteral("的答案“%1”应是字母 A 到 Z。").arg(item.key);
                if (const QString bad = AnswerKey::Problem(item, item.key); !bad.isEmpty())
                    return at + QStringLiteral("：答案") + bad;
            }
            // 0 passes, as it stands for the default number of options.
            if (item.options < 0 || item.options > 26)
                return at + QStringLiteral("的选项数应在 1 到 26 之间。");
            if (item.partial && !(*item.partial >= 0 && *item.partial < item.full))
                return at + QStringLiteral("的部分分应不小于 0，且小于这道题的满分 %1。").arg(NumberText(item.full));
        } else if (!item.key.isEmpty()) {
            return at + QStringLiteral("是主观题，不能有答案。");
        }
    }
    if (full() > kHighestFullMark)
        return QStringLiteral("试卷的满分（各题满分之和）是 %1，不能超过 %2。")
            .arg(NumberText(full()), NumberText(kHighestFullMark));
    return {};
}

bool Paper::sameQuestions(const Paper& other) const
{
    if (items.size() != other.items.size())
        return false;
    for (int i = 0; i < items.size(); ++i) {
        // Copies are compared with the default operator== after the id and the point are made
        // equal, so a field added to PaperItem later counts as a difference unless it is levelled
        // here too.
        PaperItem a = items[i];
        PaperItem b = other.items[i];
        a.id = b.id = 0;
        a.point = b.point; // a knowledge point may change at any time
        if (!(a == b))
            return false;
    }
    return true;
}

} // namespace Papers
