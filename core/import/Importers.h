#pragma once

#include "core/app/ChangeContext.h"
#include "core/import/ImportOptions.h"
#include "core/import/ImportReport.h"
#include "core/import/SheetMapping.h"
#include "core/sheets/Sheet.h"

class Database;
class Progress;

// The two imports behind Import::Run, each checking every row and then writing inside the
// transaction Run holds. `report` starts empty; it gets the counts and the problems by row.
namespace Import {

void ImportStudents(Database& db, const Sheet& sheet, const SheetMapping& mapping, const Options& options,
                    Report& report, Progress* progress);
// Marks are written in a transaction of the marks' kind (Engine::WriteKind::Marks), where a name
// list's name "stored once" is not held: an import that would create names throws
// NamesToCreate there before it writes anything, and runs again as a transaction of rules
// (`mayCreateNames`).
struct NamesToCreate
{
};
void ImportMarks(Database& db, const Sheet& sheet, const SheetMapping& mapping, const Options& options,
                 const ChangeContext& context, Report& report, Progress* progress, bool mayCreateNames);

} // namespace Import
