// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/analysis/PerRowSums.h"

#include "core/data/Database.h"

// Sums marks straight from qryExam, one statement for each total, with exams and subjects given by
// name. SUM skips rows without a mark and gives null when there is nothing to add, so a null total
// is different from a total of 0.
QVariant StudentExamTotal(Database& db, qint64 studentId, const QString& exam)
{
    return db.queryValue(QStringLiteral("SELECT SUM(Mark) FROM qryExam WHERE ID = ? AND 考试名称 = ?"),
                         { studentId, exam });
}

QVariant ClassSubjectTotal(Database& db, qint64 classId, qint64 yearId, const QString& exam, const QString& subject)
{
    return db.queryValue(QStringLiteral("SELECT SUM(Mark) FROM qryExam "
                                        "WHERE ClassID = ? AND YearID = ? AND 考试名称 = ? AND 科目 = ?"),
                         { classId, yearId, exam, subject });
}

QVariant ClassSubjectAverage(Database& db, qint64 classId, qint64 yearId, const QString& exam, const QString& subject)
{
    // COUNT(*) includes rows without a mark, while the sum skips them: 80, null, 70 average to 150
    // / 3 = 50.
    const QVariant count
        = db.queryValue(QStringLiteral("SELECT COUNT(*) FROM qryExam "
                                       "WHERE ClassID = ? AND YearID = ? AND 考试名称 = ? AND 科目 = ?"),
                        { classId, yearId, exam, subject });
    const QVariant total = ClassSubjectTotal(db, classId, yearId, exam, subject);
    // Without rows or without any mark the average is null, which also keeps the division from a
    // zero count.
    if (count.toLongLong() == 0 || total.isNull())
        return {};
    return total.toDouble() / double(count.toLongLong());
}

QVariant ClassExamTotal(Database& db, qint64 classId, qint64 yearId, const QString& exam)
{
    return db.queryValue(
        QStringLiteral("SELECT SUM(Mark) FROM qryExam WHERE ClassID = ? AND YearID = ? AND 考试名称 = ?"),
        { classId, yearId, exam });
}
