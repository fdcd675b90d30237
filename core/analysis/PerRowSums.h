#pragma once

#include <QString>
#include <QVariant>

// The sums of the per-row rebuild of the working tables (the reference the set-based
// statements are tested against). Throw DbError.

// Sums over the marks of qryExam. Null when no mark matches (also the average: no division).
QVariant StudentExamTotal(qint64 studentId, const QString& exam);
QVariant ClassSubjectTotal(qint64 classId, qint64 yearId, const QString& exam, const QString& subject);
QVariant ClassSubjectAverage(qint64 classId, qint64 yearId, const QString& exam, const QString& subject);
QVariant ClassExamTotal(qint64 classId, qint64 yearId, const QString& exam);
