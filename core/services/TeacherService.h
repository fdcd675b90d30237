// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/services/ServiceResult.h"

#include <QList>
#include <QString>

class Database;

// The classes and subjects a teacher (a user of level 4, 任课教师) teaches, given in 用户管理 by a
// super administrator: each a grade's class and one subject. Each call checks and writes in one
// write transaction of `db`. Names are compared as the database compares them.
class TeacherService
{
public:
    struct Taught
    {
        qint64 id = 0; // the row of tblTeacherClass
        QString grade;
        QString klass;
        QString subject;
    };

    // What the user teaches, by grade, class and subject in their list order; rows of a grade,
    // class or subject deleted since are left out. Throws DbError.
    static QList<Taught> taught(Database& db, qint64 userKey);

    // done() carries the new row. Refused: a user who is not a teacher (or no longer there), a
    // grade, class or subject that does not exist, a class the grade has no student in, a class
    // and subject the teacher teaches already.
    static ServiceResult add(Database& db, qint64 userKey, const QString& grade, const QString& klass,
                             const QString& subject);
    // Refused: a row no longer there.
    static ServiceResult remove(Database& db, qint64 taughtId);
};
