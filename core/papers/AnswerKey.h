// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/papers/Paper.h"

#include <QString>

#include <optional>

// Letters given for an objective question, and the mark they earn from the question's key:
// exactly the key gives the question's 满分; a non-empty part of a key of several letters with
// no wrong letter gives its part mark; anything else 0.
namespace AnswerKey {

// The letters of an answer as stored: upper case, in alphabetical order, each once ("db" → "BD",
// "ＡＢ" → "AB", "A,C" → "AC"); nothing when the text holds anything but letters A–Z, blanks and
// the separators , ， 、 / (or no letter at all).
std::optional<QString> Letters(const QString& text);

// Why the letters are no answer to the question (a letter beyond its options); empty when they are.
QString Problem(const Papers::PaperItem& item, const QString& letters);

// The mark `letters` (as Letters gives them) earn on the question.
double Score(const Papers::PaperItem& item, const QString& letters);

} // namespace AnswerKey
