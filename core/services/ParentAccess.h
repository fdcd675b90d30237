// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/services/ServiceResult.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Database;

// What parents see in the web service, as the office chooses it: the exams published to them,
// each from a time on (the marks of an exam still being entered stay unseen), and whether the
// school shows ranks (many schools must not: by default none). Each write is one transaction.
namespace ParentAccess {

enum class Ranks {
    None = 0,
    Class = 1, // the rank in the class
    ClassAndGrade = 2, // in the class and in the grade
};
// 不显示名次, 显示班级名次, 显示班级和年级名次.
QString RanksText(Ranks ranks);

struct Exam
{
    qint64 id = 0;
    QString name;
    std::optional<QDateTime> from; // published from then on; nothing: not published
};
// Every exam of the school in the order of ExamsInOrder, with its publication. Throws DbError.
QList<Exam> exams(Database& db);
// The exams parents see at `now`, in that order.
QList<Exam> visible(Database& db, const QDateTime& now);

// Refused: an exam no longer there.
ServiceResult publish(Database& db, qint64 examId, const QDateTime& from);
ServiceResult withdraw(Database& db, qint64 examId);

Ranks ranks(Database& db);
ServiceResult setRanks(Database& db, Ranks ranks);

} // namespace ParentAccess
