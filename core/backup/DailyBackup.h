// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/DatabaseLocation.h"

#include <QDate>
#include <QString>
#include <QStringList>

class Progress;

// The automatic backup of a database file, once a day: the first start of the program on a day
// makes one into the folder "backups" beside the database, named after the file and the day
// (Data.mdb20250305自动备份.mdb), and keeps the last 30 of them; other files in that folder are
// never touched. Whether today's backup is made is told by the folder itself, so it holds for
// every computer that uses the file.
//
// The copy is the engine's consistent one (as for 系统数据备份), written to a name of this
// computer's own and then renamed to today's name only when no other computer got there first:
// two computers starting at once make one backup, and nobody ever finds half a file under it.
// A database on a server gets no automatic backup here: that is the server's job.
namespace DailyBackup {

constexpr int kKept = 30;

// <the database's folder>/backups
QString FolderOf(const QString& databaseFile);
// The file name of the day's backup of that database.
QString FileName(const QString& databaseFile, const QDate& day);

struct Result
{
    enum class Outcome {
        Made,
        NotDue, // today's backup is there
        OtherComputer, // another computer made today's backup while this one did
        NotAFile, // a server's database
    };
    Outcome outcome = Outcome::NotDue;
    QString path; // today's backup
    QStringList removed; // backups past the last kKept
    QStringList removedStale; // what backups killed part way left (AtomicFile)
};

// Makes today's backup unless there is one, then removes the backups past the last kKept.
// Throws DbError (nothing left behind) when the copy cannot be made, or when `progress` asked
// it to stop.
Result RunIfDue(const DatabaseLocation& location, const QDate& today, Progress* progress = nullptr);

} // namespace DailyBackup
