// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/TeacherRights.h"

#include "core/data/Database.h"
#include "core/services/UserService.h"

#include <algorithm>

namespace {

// Works out which classes a user may see and in which subjects they may enter marks. Load reads
// the user, the subjects and the classes once, and the questions are then answered from those
// lists without the database, so a loaded object doesn't notice later changes. Seeing depends only
// on the class list; entering depends on the level for administrators and on the given rows for
// everyone else.
bool entersEverything(int level)
{
    return level == UserService::SuperAdministrator || level == UserService::Administrator;
}

} // namespace

TeacherRights TeacherRights::Load(Database& db, const QString& userName)
{
    TeacherRights rights;
    const auto user
        = db.query(QStringLiteral("SELECT UserKey, UserLevel FROM tblUser WHERE UserName = ?"), { userName });
    // Without exactly one such user the default object is returned: key 0 and empty lists, so
    // exists(), maySee and mayEnter all answer false.
    if (user->rowCount() != 1)
        return rights;
    rights.m_userKey = user->intAt(0, 0);
    rights.m_level = int(user->intAt(0, 1));
    const auto subjects = db.query(QStringLiteral("SELECT ID FROM tblSubject ORDER BY ID"));
    for (int i = 0; i < subjects->rowCount(); ++i)
        rights.m_allSubjects << subjects->intAt(i, 0);
    if (rights.m_level == UserService::Teacher) {
        // Only what still names a grade, a class and a subject of the school.
        const auto given = db.query(
            QStringLiteral("SELECT t.YearID, t.ClassID, t.SubjectID, y.年级名称, c.班级名称 FROM tblTeacherClass AS t "
                           "JOIN tblYear AS y ON y.ID = t.YearID JOIN tblClass AS c ON c.ID = t.ClassID "
                           "JOIN tblSubject AS s ON s.ID = t.SubjectID WHERE t.UserKey = ? "
                           "ORDER BY t.YearID, t.ClassID, t.SubjectID"),
            { rights.m_userKey });
        for (int i = 0; i < given->rowCount(); ++i) {
            const Given g { given->intAt(i, 0), given->intAt(i, 1), given->intAt(i, 2) };
            rights.m_given << g;
            const Class c { g.grade, g.klass, given->textAt(i, 3), given->textAt(i, 4) };
            // A class comes once per subject given, and Class compares by grade and class keys
            // only. Rows (1, 3, 2) and (1, 3, 5) make two entries in m_given but one class.
            if (!rights.m_classes.contains(c))
                rights.m_classes << c;
        }
    } else {
        // The pairs come from the students, so a class without any isn't listed, and even an
        // administrator can't enter marks for it.
        const auto classes = db.query(
            QStringLiteral("SELECT DISTINCT s.YearID, s.ClassID, y.年级名称, c.班级名称 FROM tblStudent AS s "
                           "JOIN tblYear AS y ON y.ID = s.YearID JOIN tblClass AS c ON c.ID = s.ClassID ORDER BY "
                           "s.YearID, s.ClassID"));
        for (int i = 0; i < classes->rowCount(); ++i)
            rights.m_classes << Class { classes->intAt(i, 0), classes->intAt(i, 1), classes->textAt(i, 2),
                                        classes->textAt(i, 3) };
    }
    return rights;
}

bool TeacherRights::maySee(qint64 grade, qint64 klass) const
{
    return std::any_of(m_classes.cbegin(), m_classes.cend(),
                       [&](const Class& c) { return c.grade == grade && c.klass == klass; });
}

bool TeacherRights::mayEnter(qint64 grade, qint64 klass, qint64 subject) const
{
    if (entersEverything(m_level))
        return maySee(grade, klass) && m_allSubjects.contains(subject);
    // m_given is filled only for teachers, so an ordinary user always gets false here.
    return std::any_of(m_given.cbegin(), m_given.cend(),
                       [&](const Given& g) { return g.grade == grade && g.klass == klass && g.subject == subject; });
}

QList<qint64> TeacherRights::subjectsToEnter(qint64 grade, qint64 klass) const
{
    QList<qint64> subjects;
    // Going through m_allSubjects, which was read by ID, keeps the result in that order whatever
    // the order of the given rows.
    for (qint64 s : m_allSubjects) {
        if (mayEnter(grade, klass, s))
            subjects << s;
    }
    return subjects;
}
