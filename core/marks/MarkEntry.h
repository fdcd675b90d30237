// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/app/ChangeContext.h"
#include "core/marks/MarkRange.h"
#include "core/marks/MarkState.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class Database;

// Recording one student's mark, or 缺考 / 免考, for one exam and subject, as the score-entry
// window does it. Names become keys through tblSubject and tblExamInfo; nothing is written when
// a name has no row or the mark is neither a number nor a state. Database failures are thrown as
// DbError.
namespace MarkEntry {

enum class Outcome {
    Inserted,
    Overwritten,
    Declined, // a mark existed and the user kept it
    NotANumber, // the mark text is neither a decimal number ("8.5.5", ".") nor a state
    OutOfRange, // outside the subject's range (RangeOf)
    NoSubject, // no row of tblSubject has this name (an empty name included)
    NoExam, // no row of tblExamInfo has this name
    NoStudent, // the student is no longer in tblStudent (deleted on another computer)
    ByQuestions, // the student has marks per question for the subject: its mark is their sum
};

// The mark as the number it is stored as; nothing when the text is not a plain decimal
// number (digits with at most one decimal point).
std::optional<double> ParseMark(const QString& text);

// The range a mark of the named subject in the named exam must lie in (MarkRanges).
MarkRange RangeOf(Database& db, const QString& subject, const QString& exam);

// `markText` is a mark, or a state as MarkStateOfText reads it (缺考, 免考): the state takes the
// place of a stored mark, and a mark that of a stored state. `confirmOverwrite` is asked only
// when the student already has a mark or a state for that exam and subject; false keeps it. The write is one statement
// that inserts, or updates the one row the unique key allows when another computer recorded the same mark meanwhile,
// and that writes nothing for a student who is gone: a mark never outlives its student. The change is recorded
// (MarkWriter) with `context` in the same transaction.
//
// `written`, when given, is filled for a mark that was written (Inserted, Overwritten): a window
// that shows every mark places the row among its rows by these keys.
struct Written
{
    qint64 subjectId = 0;
    qint64 examId = 0;
    bool overwrote = false;
    // What the place held before an overwrite, as read before asking: a mark (the row of
    // qryExam to take out), or nothing there with previousState the state it held.
    std::optional<QVariant> previousMark;
    std::optional<MarkState> previousState;
    std::optional<MarkState> state; // the state written, instead of a mark
    bool unchanged = false; // the place held this already: nothing was written or recorded
};
Outcome Record(Database& db, const ChangeContext& context, qint64 studentId, const QString& subject,
               const QString& exam, const QString& markText, const std::function<bool()>& confirmOverwrite,
               Written* written = nullptr);

} // namespace MarkEntry
