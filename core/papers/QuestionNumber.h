// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Question numbers as papers print them and as sheets head their columns. A question is known by
// its key: "13(2)", "13（2）", "13.2" and "第13(2)题" are one question, as are "1", "第1题",
// "1题", "T1", "Q1" and "选择1"; "一(1)" and "一.1" the first of part 一. Keys compare exactly.
namespace QuestionNumber {

// The key of a question's number ("13(2)" → "13.2", "第1题" → "1", "一、1" → "一.1"); empty for a
// text that is no question number ("学号", "总分", "一").
QString Key(const QString& text);

// The number as a paper prints it, from a heading in any spelling: "第13(2)题" → "13(2)",
// "T1" → "1", "一、1" → "一(1)"; a text that is no question number stays as it is.
QString Printed(const QString& text);

// What a question's number is matched by: its key, or for a number that has none ("作文") the
// text itself without blanks, A-Z folded.
QString MatchKey(const QString& text);

// Whether a column heading names a question.
inline bool IsQuestion(const QString& heading)
{
    return !Key(heading).isEmpty();
}

} // namespace QuestionNumber
