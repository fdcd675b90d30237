// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

class Database;

// What a user of the web service may see and enter. A super administrator and an administrator
// see every class and enter marks in every class and subject, as in the program's windows; an
// ordinary user sees every class and enters nothing; a teacher (任课教师) sees the classes given
// to them in 用户管理 and enters marks only for the subjects given with each. A class is a
// grade's class (YearID, ClassID), as the students have them. Every page and every save of the
// web service asks this, in the same transaction as what it reads or writes.
class TeacherRights
{
public:
    struct Class
    {
        qint64 grade = 0;
        qint64 klass = 0;
        QString gradeName;
        QString className;
        bool operator==(const Class& o) const { return grade == o.grade && klass == o.klass; }
    };

    // The user of that name as the database compares names; a user who is not there (deleted
    // meanwhile) may do nothing. Throws DbError.
    static TeacherRights Load(Database& db, const QString& userName);

    bool exists() const { return m_userKey != 0; }
    qint64 userKey() const { return m_userKey; }
    int level() const { return m_level; }
    bool maySee(qint64 grade, qint64 klass) const;
    bool mayEnter(qint64 grade, qint64 klass, qint64 subject) const;
    // The subjects of the class the user enters marks for, in the subjects' list order; every
    // subject for an administrator, none for an ordinary user.
    QList<qint64> subjectsToEnter(qint64 grade, qint64 klass) const;
    // The classes the user sees, by grade and class in their list order: for a teacher those
    // given, for the others every class that has students.
    QList<Class> classes() const { return m_classes; }

private:
    struct Given
    {
        qint64 grade;
        qint64 klass;
        qint64 subject;
    };
    qint64 m_userKey = 0;
    int m_level = 0;
    QList<Given> m_given;
    QList<qint64> m_allSubjects;
    QList<Class> m_classes;
};
