// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/analysis/DataStamp.h"

#include "core/data/Database.h"
#include "core/db/DbError.h"

namespace DataStamp {

// Decides how much of a working table is out of date by comparing recorded counters with the
// current ones, and records them anew for a rebuild. Compare goes from coarse to fine: the data
// stamp, then recorded exams without a counter, then single exams; either of the first two asks
// for the whole table and ends the check. RecordEverything and RecordExams write the rows Compare
// reads next time.
Status Compare(Database& db, const QString& workTable)
{
    Status s;
    const auto data = db.openRecordSet(
        QStringLiteral("SELECT d.Stamp, w.DataStamp, (SELECT COUNT(*) FROM tblExamStamp) FROM tblDataStamp AS d "
                       "LEFT JOIN tblWorkStamp AS w ON w.WorkTable = ?"),
        { workTable }, Database::Access::ReadOnly);
    // The LEFT JOIN keeps the data row even when the working table has no record, so any other
    // count means the stamp rows themselves are not as expected.
    if (data->RecordCount() != 1)
        throw DbError(DbError::Kind::Other, QStringLiteral("tblDataStamp 应该正好有一行"));
    s.examCount = data->valueAt(0, 2).toInt();
    // A null recorded stamp means nothing was recorded for this table. Any difference counts, so
    // 12 against a recorded 11 is enough.
    if (data->valueAt(0, 1).isNull() || data->valueAt(0, 0).toLongLong() != data->valueAt(0, 1).toLongLong()) {
        s.everything = true;
        return s;
    }
    // A recorded exam whose counter is gone can no longer be compared: the whole table again.
    const QVariant gone
        = db.queryValue(QStringLiteral("SELECT COUNT(*) FROM tblWorkExamStamp AS w WHERE w.WorkTable = ? "
                                       "AND NOT EXISTS (SELECT 1 FROM tblExamStamp AS s WHERE s.ExamID = w.ExamID)"),
                        { workTable });
    if (gone.toLongLong() > 0) {
        s.everything = true;
        return s;
    }
    // Picks exams that are new to the working table as well as those whose counter differs.
    const auto changed
        = db.openRecordSet(QStringLiteral("SELECT s.ExamID FROM tblExamStamp AS s "
                                          "LEFT JOIN tblWorkExamStamp AS w ON w.WorkTable = ? AND w.ExamID = s.ExamID "
                                          "WHERE w.Stamp IS NULL OR w.Stamp <> s.Stamp ORDER BY s.ExamID"),
                           { workTable }, Database::Access::ReadOnly);
    for (int r = 0; r < changed->RecordCount(); ++r)
        s.exams << changed->valueAt(r, 0).toLongLong();
    return s;
}

void RecordEverything(Database& db, const QString& workTable)
{
    db.execute(QStringLiteral("DELETE FROM tblWorkStamp WHERE WorkTable = ?"), { workTable });
    db.execute(QStringLiteral("INSERT INTO tblWorkStamp (WorkTable, DataStamp) SELECT ?, Stamp FROM tblDataStamp"),
               { workTable });
    // Clearing all exam rows also drops exams whose counter is gone; left in place, they would
    // make Compare ask for everything again.
    db.execute(QStringLiteral("DELETE FROM tblWorkExamStamp WHERE WorkTable = ?"), { workTable });
    db.execute(QStringLiteral("INSERT INTO tblWorkExamStamp (WorkTable, ExamID, Stamp) "
                              "SELECT ?, ExamID, Stamp FROM tblExamStamp"),
               { workTable });
}

// Leaves tblWorkStamp alone, so it can't clear a difference in the data stamp; that takes
// RecordEverything.
void RecordExams(Database& db, const QString& workTable, const QList<qint64>& exams)
{
    for (const qint64 exam : exams) {
        db.execute(QStringLiteral("DELETE FROM tblWorkExamStamp WHERE WorkTable = ? AND ExamID = ?"),
                   { workTable, exam });
        db.execute(QStringLiteral("INSERT INTO tblWorkExamStamp (WorkTable, ExamID, Stamp) "
                                  "SELECT ?, ExamID, Stamp FROM tblExamStamp WHERE ExamID = ?"),
                   { workTable, exam });
    }
}

Counters Now(Database& db)
{
    const auto rs = db.openRecordSet(
        QStringLiteral("SELECT (SELECT Stamp FROM tblDataStamp), (SELECT SUM(Stamp) FROM tblExamStamp)"), {},
        Database::Access::ReadOnly);
    // Both subqueries give one value, so row 0 exists; a sum over no exams is null and reads as 0.
    return { rs->valueAt(0, 0).toLongLong(), rs->valueAt(0, 1).toLongLong() };
}

} // namespace DataStamp
