// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/app/ChangeContext.h"
#include "core/import/ImportOptions.h"
#include "core/import/ImportReport.h"
#include "core/import/SheetMapping.h"
#include "core/sheets/Sheet.h"

#include <functional>

class Database;
class Progress;

// The imports behind Import::Run, each checking every row and then writing inside the
// transaction Run holds. `report` starts empty; it gets the counts and the problems by row.
namespace Import {

void ImportStudents(Database& db, const Sheet& sheet, const SheetMapping& mapping, const Options& options,
                    Report& report, Progress* progress);
// Marks alone are written in a transaction of the marks' kind (Engine::WriteKind::Marks), where
// neither a name list's name "stored once" nor "a mark or a state at a place" is held: an import
// that would create names or write states, and may not (`mayCreateNames` false), throws
// NeedsRules before it writes anything, to run again as a transaction of rules over marks.
struct NeedsRules
{
};
void ImportMarks(Database& db, const Sheet& sheet, const SheetMapping& mapping, const Options& options,
                 const ChangeContext& context, Report& report, Progress* progress, bool mayCreateNames);
// Marks per question (ItemImport.cpp).
void ImportItems(Database& db, const Sheet& sheet, const SheetMapping& mapping, const Options& options,
                 const ChangeContext& context, Report& report, Progress* progress);

// A mark (or a student's marks per question) that the sheet would change, as the user chose to
// treat one: counted as replaced (true: to be written), as kept, or refused through `refuse` with
// `what` and the choices the user has.
bool TakeExisting(Report& report, OnExisting onExisting, const QString& what,
                  const std::function<void(const QString&)>& refuse);

} // namespace Import
