// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/DatabaseLocation.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// What an upgrade did: from which version to which, and where the copy of the old file is.
struct UpgradeReport
{
    int fromVersion = 0;
    int toVersion = 0;
    QString backupPath; // empty when nothing was changed
    QStringList removedStale; // copies of killed upgrades that were removed (AtomicFile)
    bool upgraded() const { return fromVersion != toVersion; }
};

// Brings a database of an older version of the program to Schema::CurrentVersion().
namespace SchemaUpgrade {

// A database at the current version is left alone. A newer one is refused (SchemaVersion).
// An older one is refused when nothing could be saved in it (ReadOnly, saying why) or when
// another computer is using it (Busy: the upgrade needs the database to itself); otherwise,
// with the database held exclusively, a checked copy is made beside it (BackupName) and every
// missing step runs in one transaction with the new version. A failure anywhere leaves the
// database as it was and no copy behind. Throws DbError; `now` names the copy.
UpgradeReport run(const DatabaseLocation& location, const QDateTime& now = QDateTime::currentDateTime());
// On a database whose roles have other rights than the program means them to have (a server's
// after a restore with pg_restore --clean, or a grant made by hand): gives them exactly those, as
// the owner, and returns what differed; empty when nothing did.
QStringList GiveIntendedRights(const DatabaseLocation& location);

// "Data.mdb.v1-20261224153000.bak" beside "Data.mdb", for a file at version 1 copied then.
QString BackupName(const QString& databaseFile, int version, const QDateTime& when);

// The report in words for the user: what was upgraded and where the copy is, or that the
// database is up to date.
QString describe(const UpgradeReport& report);

// How long the upgrade waits for other computers to finish what they are doing.
constexpr int kExclusiveWaitMs = 3000;

} // namespace SchemaUpgrade
