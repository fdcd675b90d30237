// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/data/SchemaUpgrade.h"
#include "core/db/DatabaseLocation.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Puts a backup back in the place of a database file (`veltrane-admin restore`). Before anything
// is replaced the backup is checked: a sound database of this program (the engine's integrity
// check), of this program's version or an older one. The database must be free: when another
// computer is using it the restore is refused and nothing changes. The database as it stood is
// kept aside (Data.mdb.replaced-yyyyMMddHHmmss, beside it), then the backup's contents replace
// it all or nothing; a backup of an older version is upgraded afterwards, as an upgrade does
// (with its own copy before). A database file that is no database any more (damaged beyond
// opening) is put aside by name and the backup copied into its place.
//
// On a database server the backup (pg_dump's custom format, as `backup` writes it) goes into a
// new, empty database that the server's administrator made for it (a database that holds
// anything is refused), in one transaction; an older one is upgraded, and the roles get exactly
// the rights the program means them to have.
namespace DatabaseRestore {

struct Report
{
    int backupVersion = 0;
    QString aside; // where the replaced database is kept; empty when there was none
    QStringList removedStale; // what restores killed part way left, removed (AtomicFile)
    UpgradeReport upgrade;
    QStringList rightsGiven; // a server's: the roles' rights that differed from the intended ones
};

// Throws DbError, saying why, when it refuses or fails; the database is then as it was.
Report Run(const QString& backupFile, const DatabaseLocation& database,
           const QDateTime& now = QDateTime::currentDateTime());

// "Data.mdb.replaced-20250305143000" beside "Data.mdb".
QString AsideName(const QString& databaseFile, const QDateTime& when);
// What was done, for the user.
QString Describe(const Report& report, const QString& backupFile, const DatabaseLocation& database);

// How long the restore waits for other computers to finish what they are doing.
constexpr int kExclusiveWaitMs = 3000;

} // namespace DatabaseRestore
