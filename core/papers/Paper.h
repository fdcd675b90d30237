// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <optional>

// One exam's paper of one subject, question by question, as it is stored (tblPaper,
// tblPaperItem) and as an import proposes it. The paper's full mark is the sum of its questions'.
namespace Papers {

enum class ItemKind { Objective, Subjective };

// 客观题 / 主观题; nothing for another text.
std::optional<ItemKind> KindFromText(const QString& text);
QString KindText(ItemKind kind);

struct PaperItem
{
    qint64 id = 0; // 0 until stored
    QString number; // 题号 as printed: "1", "13(2)", "二.3"
    double full = 0; // 满分
    ItemKind kind = ItemKind::Subjective;
    QString key; // objective: the letters of the key in alphabetical order ("B", "ACD")
    std::optional<double> partial; // objective, several letters: a part of the key; nothing: the default
    int options = 0; // objective: options A… offered; 0: four, or as many as the key needs
    QString point; // 知识点, free text; empty when the paper names none

    // The mark a part of the key gets: `partial`, or half of 满分 rounded down to a multiple of 0.5.
    double partialMark() const;
    // How many options the question offers (A = 1): `options`, or four, or the key's last letter.
    int optionCount() const;
    bool objective() const { return kind == ItemKind::Objective; }
    bool operator==(const PaperItem& o) const = default;
};

struct Paper
{
    qint64 id = 0; // 0 until stored
    qint64 examId = 0;
    qint64 subjectId = 0;
    QList<PaperItem> items; // in the paper's order

    double full() const;
    // The question whose number means the same as `number` (QuestionNumber::Key); -1 when none.
    int indexOf(const QString& number) const;
    // Whether any question names a knowledge point.
    bool hasPoints() const;
    // What is wrong with the paper as a whole or with one question, for a message; empty when
    // it may be stored: at least one question, numbers not empty and not twice, every 满分 above
    // 0 and the paper's at most 1000, an objective question's key of letters within its options
    // and a part-mark below its 满分, no key on a subjective question.
    QString problem() const;
    // The same questions, marks and keys (ids aside): an import that finds the stored paper.
    bool sameQuestions(const Paper& other) const;
};

// The largest full mark a paper may have (that of a subject's, FullMarkService).
constexpr double kHighestFullMark = 1000;
// The most questions a paper may have.
constexpr int kMostItems = 200;

} // namespace Papers
