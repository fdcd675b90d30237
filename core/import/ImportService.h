// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/app/ChangeContext.h"
#include "core/base/Progress.h"
#include "core/import/ImportField.h"
#include "core/import/ImportOptions.h"
#include "core/import/ImportReport.h"
#include "core/import/SheetMapping.h"
#include "core/sheets/Sheet.h"

#include <QString>
#include <QStringList>

class Database;

// Students, marks and marks per question from a spreadsheet. The rows come from a reader (core/sheets/SheetFile):
// nothing here knows a file format. Every row is checked before anything is written, and everything is written in one
// transaction: one refused row, any failure, a crash or a full disk leaves the database as it was. The import windows
// and `veltrane-admin import` call these and nothing else.
namespace Import {

// A sheet of a file, read for an import.
struct ReadSheet
{
    Sheet sheet;
    QStringList sheetNames; // every sheet of the file
    QString error; // empty when read; otherwise what to tell the user
    bool ok() const { return error.isEmpty(); }
};
// Reads the sheet named `sheetName` of the file, or the one a spreadsheet program opens on.
ReadSheet ReadFile(const QString& path, const QString& sheetName = {});

// The school's subject names, for recognising the columns of a sheet of marks. Throws DbError.
QStringList SchoolSubjects(Database& db);
// The mapping proposed for the sheet (SheetMapping::Detect with the school's subjects).
SheetMapping Propose(Database& db, const Sheet& sheet, Kind kind);

// The mapping proposed for a sheet of marks per question: its question columns by the numbers of
// `paper` where one is known, else by the spellings of question numbers.
SheetMapping ProposeItems(const Sheet& sheet, const std::optional<Papers::Paper>& paper);
// The stored paper of the exam and subject (by name); nothing when there is none. Throws DbError.
std::optional<Papers::Paper> StoredPaper(Database& db, const QString& exam, const QString& subject);

// The first `rows` rows below the heading row, one text per column, as the import will read
// them: a 学号 with its zeros, a mark as a number, "缺考" and "免考" as states, blanks as nothing, a date as
// 2012-05-03, and "（不是数字：…）" where a cell cannot be read as its column says.
QList<QStringList> Preview(const Sheet& sheet, const SheetMapping& mapping, int rows);

// Checks every row and, unless it is a dry run or a row was refused, writes them all in one
// transaction; marks through MarkWriter, so that every change is recorded with `context`.
// Failures of the engine are thrown as DbError and leave the database as it was. `progress`,
// when given, hears how far the rows are; a stop it asks for throws DbError before the
// transaction commits, which leaves the database as it was too.
Report Run(Database& db, const Sheet& sheet, const SheetMapping& mapping, const Options& options,
           const ChangeContext& context, Progress* progress = nullptr);

// A sheet with the mapping its rows are read by.
struct SheetToRead
{
    Sheet sheet;
    SheetMapping mapping;
};
// The same for several sheets of one file (a school's sheet per class), all in the one
// transaction; each problem names its sheet.
Report Run(Database& db, const QList<SheetToRead>& sheets, const Options& options, const ChangeContext& context,
           Progress* progress = nullptr);

// The other sheets of the file at `path` whose columns are those of `sheet` (the same headings in
// the same columns, the heading row where it may be), each read by `mapping` as the user has it,
// from its own heading row; in the file's order. A sheet the readers cannot read is none of them.
QList<SheetToRead> SheetsAlike(Database& db, const QString& path, const Sheet& sheet, const SheetMapping& mapping);

// Whether two reads of a sheet hold the same cells (a file changed since it was read does not).
bool SameCells(const Sheet& a, const Sheet& b);

// The headings the import reads, for a template: the students' columns, or 学号, 姓名 and the
// school's subjects. Throws DbError.
QStringList TemplateHeadings(Database& db, Kind kind);
// A new workbook at `path` with those headings as its first row; empty when written, otherwise
// what went wrong. Throws DbError.
QString WriteTemplate(Database& db, Kind kind, const QString& path);

} // namespace Import
