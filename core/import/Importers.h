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
void ImportMarks(Database& db, const Sheet& sheet, const SheetMapping& mapping, const Options& options,
                 const ChangeContext& context, Report& report, Progress* progress);

} // namespace Import
