// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

class Database;

// The data stamp: counters in the database that triggers move with every write to the tables
// the working tables and the list of marks are built from (tblDataStamp for the students and
// the names, tblExamStamp for each exam's marks), whoever writes. A working table records the
// counters it was built from (tblWorkStamp, tblWorkExamStamp), so that a look at a few small
// rows tells whether it is still current, or which exams' rows are not.
//
// Plain tables and plain statements: every engine keeps them the same way. Failures throw
// DbError.
namespace DataStamp {

// How a working table stands against the data.
struct Status
{
    // Something else than marks changed, or the table was never built with a stamp.
    bool everything = false;
    // The exams whose marks changed since (keys; also exams that have no name any more).
    QList<qint64> exams;
    // How many exams have a stamp at all.
    int examCount = 0;

    bool current() const { return !everything && exams.isEmpty(); }
};

// Compares what `workTable` was built from with the data as it stands. Reads only.
Status Compare(Database& db, const QString& workTable);

// Within the transaction that rebuilds `workTable`, before it reads the data: records the
// counters as they stand, for the whole table or for some exams' rows. Recording first means
// a write that comes between (on an engine whose statements each see the latest data) makes
// the table look older than it is, never newer.
void RecordEverything(Database& db, const QString& workTable);
void RecordExams(Database& db, const QString& workTable, const QList<qint64>& exams);

// All counters in one value: it moves with every write to the students, the names or any mark.
// A window that shows every mark compares it before and after its own write to know whether
// anyone else wrote meanwhile.
struct Counters
{
    qint64 data = 0;
    qint64 marks = 0; // the sum of the exams' counters
    bool operator==(const Counters&) const = default;
};
Counters Now(Database& db);

} // namespace DataStamp
