// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/ProgramVersionRecord.h"

#include "core/base/Version.h"
#include "core/db/Engine.h"

namespace ProgramVersionRecord {

namespace {

// Logs which program made or upgraded a database: add() inserts a row, last() fetches the newest
// as an Entry, and describe() turns that into text for people. The name held here serves last()'s
// check that the table exists; the SQL texts spell it out again.
const QString kTable = QStringLiteral("tblProgramVersion");

} // namespace

void add(Engine& engine, int fromVersion, int toVersion, const QDateTime& when)
{
    engine.execute(QStringLiteral("INSERT INTO tblProgramVersion (ProgramVersion, FromVersion, ToVersion, RecordedAt) "
                                  "VALUES (?, ?, ?, ?)"),
                   { ProgramVersion(), fromVersion, toVersion, when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) });
}

std::optional<Entry> last(Engine& engine)
{
    // The schema is looked through first, since a SELECT on an absent table would fail instead of
    // giving nothing. A view of that name does not count.
    bool hasRecord = false;
    for (const Engine::ObjectInfo& object : engine.schemaObjects())
        hasRecord = hasRecord || (!object.isView && object.name.compare(kTable, Qt::CaseInsensitive) == 0);
    if (!hasRecord)
        return std::nullopt;
    // ID decides which row is newest, not RecordedAt, so a computer clock set back does not change
    // the answer.
    const auto rows = engine.query(QStringLiteral("SELECT ProgramVersion, FromVersion, ToVersion, RecordedAt "
                                                  "FROM tblProgramVersion ORDER BY ID DESC LIMIT 1"),
                                   {});
    if (rows->rowCount() == 0)
        return std::nullopt;
    return Entry { rows->textAt(0, 0), int(rows->intAt(0, 1)), int(rows->intAt(0, 2)), rows->textAt(0, 3) };
}

QString describe(const Entry& entry)
{
    const QString what = entry.fromVersion == 0
        ? QStringLiteral("建立")
        : QStringLiteral("从版本 %1 升级到版本 %2").arg(entry.fromVersion).arg(entry.toVersion);
    return QStringLiteral("%1（%2 %3）").arg(entry.programVersion, entry.recordedAt, what);
}

} // namespace ProgramVersionRecord
