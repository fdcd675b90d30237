// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class Engine;

// The database's record of the programs that made and upgraded it (tblProgramVersion): a row
// for each, the newest last.
namespace ProgramVersionRecord {

struct Entry
{
    QString programVersion;
    int fromVersion = 0; // 0: the program made the database
    int toVersion = 0;
    QString recordedAt; // yyyy-MM-dd HH:mm:ss, the computer's local time
};

// Adds this program's row (ProgramVersion()) on the engine's open write transaction, for a
// database it made (fromVersion 0) or upgraded to toVersion, the current schema version.
void add(Engine& engine, int fromVersion, int toVersion, const QDateTime& when);

// The newest row; nothing for a database whose schema is older than the record, or that has no
// row (made by a copy of an older database).
std::optional<Entry> last(Engine& engine);

// "1.2.0（2027-01-02 10:15:00 从版本 6 升级到版本 7）", or "1.0.0（2027-01-02 10:15:00 建立）".
QString describe(const Entry& entry);

} // namespace ProgramVersionRecord
