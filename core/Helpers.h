#pragma once

#include "RecordSet.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// Look-ups and sums that the data windows share. Table and column names come from the
// program; values are bound parameters. Database failures are thrown as DbError.

// `column` of the first row of `table` where every condition holds; null when none does.
QVariant LookupValue(const QString& table, const QString& column, const Conditions& conditions);

// Every 班级名称 of tblClass, in the order the table returns them (the class combos' list).
QStringList ClassNames();
// The entry of the student search's class combo that stands for every class.
QString AllClassesText();

// Sums over the marks of qryExam. Null when no mark matches (also the average: no division).
QVariant StudentExamTotal(qint64 studentId, const QString& exam);
QVariant ClassSubjectTotal(qint64 classId, qint64 yearId, const QString& exam, const QString& subject);
QVariant ClassSubjectAverage(qint64 classId, qint64 yearId, const QString& exam, const QString& subject);
QVariant ClassExamTotal(qint64 classId, qint64 yearId, const QString& exam);
