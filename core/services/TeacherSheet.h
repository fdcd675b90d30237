// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/app/ChangeContext.h"
#include "core/marks/MarkSheet.h"

#include <QString>

#include <optional>

class Database;

// 成绩表录入 for a user of the web service: one class's sheet of an exam with the columns of the
// subjects the user enters marks for (TeacherRights), saved through the marks path. The rights
// are asked again inside the save's transaction, so a class taken from a teacher meanwhile is
// refused whole, as is a student no longer in the class.
namespace TeacherSheet {

// The sheet, or nothing with `refusal` saying why: a class the user may not see, an exam or a
// class that is not there. A user who sees the class but enters no subject gets a sheet
// without columns. Throws DbError.
std::optional<MarkSheet> open(Database& db, const QString& user, qint64 grade, qint64 klass, qint64 exam,
                              QString* refusal);

// Saves the edited cells as MarkSheet::Save does (one transaction, a mark changed meanwhile a
// conflict, nothing written then); `refusal` set and nothing written when the user may no longer
// enter one of the cells. Throws DbError.
MarkSheet::SaveResult save(Database& db, const QString& user, qint64 grade, qint64 klass, MarkSheet& sheet,
                           const QHash<MarkSheet::Cell, MarkSheet::Mark>& edits, const ChangeContext& context,
                           QString* refusal);

} // namespace TeacherSheet
