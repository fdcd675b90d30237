// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/app/ChangeContext.h"
#include "core/services/ServiceResult.h"

#include <QString>
#include <QVariant>

#include <optional>

class Database;

// What a student record holds, as the inputs give it. A student must have a 学号, a 名字, a grade
// and a class (StudentService::checkRequired); the rest may stay empty.
struct StudentRecord
{
    QString number; // 学号, unique among students
    QString name; // 名字
    QString sex; // 性别
    QString age; // 年龄 as typed; empty for none
    QString phone; // 联系电话
    QString address; // 家庭地址
    QString nation; // 民族
    QString nativePlace; // 籍贯
    QVariant birthDate; // 出生年月日: a date, or null for none
    QString className; // 班级名称 of an existing class
    QString gradeName; // 年级名称 of an existing grade
};

// The students of tblStudent. Each call checks and writes in one write transaction of
// `db`: a 学号 is never stored for two students, a student is stored only with a class
// that exists, and a student goes together with every mark recorded for it.
class StudentService
{
public:
    // done() carries the new student's ID. Refused: a required field empty (checkRequired), a
    // too long input, an age that is no number, a grade or class name that none has, a 学号
    // another student has.
    static ServiceResult add(Database& db, const StudentRecord& student);
    // The same refusals (a 学号 counts as taken when a student other than this one has it),
    // and a student no longer in the database.
    static ServiceResult update(Database& db, qint64 id, const StudentRecord& student);

    // What remove() would refuse now, without deleting; done().count() is how many marks are
    // recorded for the student: they would go with it.
    static ServiceResult checkRemove(Database& db, qint64 id);
    // Deletes the student and every mark recorded for it, also marks recorded after the
    // count was asked for, each mark with its row in the record of mark changes (`context`);
    // done().count() is how many marks went. Refused: a student no longer in the database.
    static ServiceResult remove(Database& db, qint64 id, const ChangeContext& context);

    // The checks that need no database: the 学号 given, no text longer than its input takes,
    // the age a number. The first refusal, with the column it is about; done() when none.
    static ServiceResult checkInputs(const StudentRecord& student);

    // The one rule of which fields a student must have, for the form, the import and the tool:
    // 学号, 名字, 年级 and 班级. The labels of those that are empty, in that order (学号, 姓名,
    // 年级, 班级), each with the column it is stored in (学号, 名字, YearID, ClassID).
    struct Missing
    {
        QString label;
        QString column;
    };
    static QList<Missing> missingRequired(const StudentRecord& student);
    // Refused (Required) when any is empty: one message naming every one, the column of the
    // first.
    static ServiceResult checkRequired(const StudentRecord& student);

    // The age as the number column stores it (a whole number when it is one; null for an
    // empty text); nullopt when the text is no number.
    static std::optional<QVariant> ageValue(const QString& text);
};
