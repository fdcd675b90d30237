// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

class Database;

// The sums of the per-row rebuild of the working tables (the reference the set-based
// statements are tested against). Throw DbError.

// Sums over the marks of qryExam. Null when no mark matches (also the average: no division).
QVariant StudentExamTotal(Database& db, qint64 studentId, const QString& exam);
QVariant ClassSubjectTotal(Database& db, qint64 classId, qint64 yearId, const QString& exam, const QString& subject);
QVariant ClassSubjectAverage(Database& db, qint64 classId, qint64 yearId, const QString& exam, const QString& subject);
QVariant ClassExamTotal(Database& db, qint64 classId, qint64 yearId, const QString& exam);
