// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/papers/Paper.h"

#include <QString>

#include <optional>

class Database;

// The papers as the database keeps them (tblPaper, tblPaperItem). Everything throws DbError.
namespace PaperStore {

// The paper of the exam and subject (by keys); nothing when it has none.
std::optional<Papers::Paper> Load(Database& db, qint64 examId, qint64 subjectId);
// The sum of the questions' full marks of the exam's paper of the subject; nothing without a paper.
std::optional<double> FullMarkOf(Database& db, qint64 examId, qint64 subjectId);
// How many students have marks for the paper.
qint64 StudentsWithMarks(Database& db, qint64 paperId);

// Stores the paper of `paper.examId` and `paper.subjectId` inside the caller's write
// transaction, and gives it and its questions their keys. A stored paper with the same
// questions, full marks and keys only takes the new knowledge points; one without marks is
// replaced. The paper's full mark becomes the exam's own for the subject where the exam has
// none (with the subject's lines in proportion), or where the one it has was the replaced
// paper's. Returns why it was not stored (nothing was written then): what Paper::problem() says,
// another paper whose students have marks, a full mark of the exam's own that differs, a mark
// stored above the paper's full mark.
QString Save(Database& db, Papers::Paper& paper);
// What Save would refuse, without writing anything (for a dry run).
QString Check(Database& db, const Papers::Paper& paper);

} // namespace PaperStore
