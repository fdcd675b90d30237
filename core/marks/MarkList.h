// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/data/RecordSet.h"

#include <QVariant>

#include <memory>
#include <optional>

class Database;

class Engine;

// Every mark of the school as qryExam lists it (best mark first, then student, exam and subject
// key), held by a window, and kept in that order as the window records marks: the one row a
// write changed is read and put where qryExam would list it, so the window shows what a read
// of every mark would show without reading a million rows again.
namespace MarkList {

// The keys of one mark and the mark its row showed before the write (nothing for a new mark, or
// one that took the place of a state). After a write of a state the place has no row.
struct Change
{
    qint64 student = 0;
    qint64 exam = 0;
    qint64 subject = 0;
    std::optional<QVariant> previousMark;
};

// Places the mark as the database holds it now among `shown`, which holds every row of qryExam
// as it was before the write (without a value filter; a text filter or a sort may narrow or
// order what it shows): the old row taken out, the new one put in at its place. False, with `shown` as it was, when the
// rows do not allow it (no key columns, a mark that is not a number, the old row not where it belongs): then read them
// all again. Throws DbError when the row cannot be read.
bool Place(Database& db, RecordSet& shown, const Change& change);

// Every row of qryExam, as `SELECT * FROM qryExam` gives them on `engine`: the same columns,
// rows, order, values and kinds of value. Read as the marks' keys and values alone with the few
// names they refer to, joined and ordered here, in one read transaction. Throws DbError.
std::unique_ptr<ResultTable> ReadAll(Engine& engine);

} // namespace MarkList
