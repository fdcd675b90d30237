// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/TeacherService.h"

#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/services/CheckAndWrite.h"
#include "core/services/UserService.h"

namespace {

using Refusal = ServiceResult::Refusal;

// Lists, adds and removes the rows of tblTeacherClass, each of which gives a teacher one subject
// in one grade's class. Names come in from the caller and are turned into keys before anything is
// stored; the list turns the keys back into names. Adding makes its checks and its INSERT inside
// one CheckAndWrite call, so the rows the checks relied on are those the write meets. A name that
// is empty and a name that no row has are refused differently.
ServiceResult unknown(const QString& what, const QString& name)
{
    if (name.isEmpty())
        return ServiceResult::refused(Refusal::Required, QStringLiteral("请选择%1。").arg(what), what);
    return ServiceResult::refused(Refusal::UnknownName, QStringLiteral("没有名为“%1”的%2。").arg(name, what), what);
}

} // namespace

QList<TeacherService::Taught> TeacherService::taught(Database& db, qint64 userKey)
{
    // The row's own ID is read along with the names because remove() needs it to find the row
    // again.
    const auto rows
        = db.query(QStringLiteral("SELECT t.ID, y.年级名称, c.班级名称, s.科目 FROM tblTeacherClass AS t "
                                  "JOIN tblYear AS y ON y.ID = t.YearID JOIN tblClass AS c ON c.ID = t.ClassID "
                                  "JOIN tblSubject AS s ON s.ID = t.SubjectID WHERE t.UserKey = ? "
                                  "ORDER BY t.YearID, t.ClassID, t.SubjectID"),
                   { userKey });
    QList<Taught> list;
    for (int i = 0; i < rows->rowCount(); ++i)
        list << Taught { rows->intAt(i, 0), rows->textAt(i, 1), rows->textAt(i, 2), rows->textAt(i, 3) };
    return list;
}

ServiceResult TeacherService::add(Database& db, qint64 userKey, const QString& grade, const QString& klass,
                                  const QString& subject)
{
    // Built ahead because it serves twice: for the duplicate found by the count below, and as the
    // refusal handed to CheckAndWrite. The three texts go into one arg() call, so a "%1" inside a
    // name isn't replaced in turn.
    const ServiceResult taken = ServiceResult::refused(
        Refusal::Duplicate, QStringLiteral("这位教师已经任教%1%2的%3。").arg(grade, klass, subject));
    return CheckAndWrite(
        db,
        [&] {
            const QVariant level
                = db.queryValue(QStringLiteral("SELECT UserLevel FROM tblUser WHERE UserKey = ?"), { userKey });
            // A null level means there is no such user; that case and a user of another level
            // share one refusal.
            if (level.isNull() || level.toInt() != UserService::Teacher)
                return ServiceResult::refused(Refusal::RowGone, QStringLiteral("只有任课教师才有任教的班级和科目。"));
            // Grade, class and subject are looked up in this order, and the first that fails is
            // the one reported.
            const auto gradeId = NameLists::keyOf(db, NameLists::List::Year, grade);
            if (!gradeId)
                return unknown(QStringLiteral("年级"), grade);
            const auto classId = NameLists::keyOf(db, NameLists::List::Class, klass);
            if (!classId)
                return unknown(QStringLiteral("班级"), klass);
            const auto subjectId = NameLists::keyOf(db, NameLists::List::Subject, subject);
            if (!subjectId)
                return unknown(QStringLiteral("科目"), subject);
            // A class's name and a grade's name can both exist without belonging together. Only
            // the students link them, so at least one must have this YearID and ClassID.
            if (db.queryValue(QStringLiteral("SELECT COUNT(*) FROM tblStudent WHERE YearID = ? AND ClassID = ?"),
                              { *gradeId, *classId })
                    .toInt()
                == 0)
                return ServiceResult::refused(Refusal::UnknownName,
                                              QStringLiteral("%1%2没有学生，请选择有学生的班级。").arg(grade, klass),
                                              QStringLiteral("班级"));
            // All four keys have to match: the same class with another subject, or the same
            // subject in another class, is a new row.
            if (db.queryValue(QStringLiteral("SELECT COUNT(*) FROM tblTeacherClass WHERE UserKey = ? AND YearID = ? "
                                             "AND ClassID = ? AND SubjectID = ?"),
                              { userKey, *gradeId, *classId, *subjectId })
                    .toInt()
                > 0)
                return taken;
            return ServiceResult::done(InsertRow(
                db,
                QStringLiteral("INSERT INTO tblTeacherClass (UserKey, YearID, ClassID, SubjectID) VALUES (?, ?, ?, ?)"),
                { userKey, *gradeId, *classId, *subjectId }));
        },
        taken);
}

ServiceResult TeacherService::remove(Database& db, qint64 taughtId)
{
    return CheckAndWrite(db, [&] {
        // The number of rows deleted is the check itself: zero means the row was already gone, so
        // no separate lookup is needed.
        if (db.execute(QStringLiteral("DELETE FROM tblTeacherClass WHERE ID = ?"), { taughtId }) == 0)
            return ServiceResult::refused(Refusal::RowGone,
                                          QStringLiteral("这一行已经不在库中，可能已在另一台电脑上被删除。"));
        return ServiceResult::done(taughtId);
    });
}
