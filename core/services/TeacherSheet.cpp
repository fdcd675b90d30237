// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/TeacherSheet.h"

#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/data/WriteSeeingOthers.h"
#include "core/services/TeacherRights.h"

#include <QSet>

namespace {

// Opens one class's marks of one exam for a user and writes the edited cells back, within what
// TeacherRights allows. Opening loads a MarkSheet limited to the subjects the user may enter.
// Saving needs that same sheet, because each edit names its cell by a row and column of it. Both
// load the rights afresh, so nothing granted on opening carries over to the save.
QString notYours()
{
    return QStringLiteral("你没有这个班级的权限。");
}

} // namespace

std::optional<MarkSheet> TeacherSheet::open(Database& db, const QString& user, qint64 grade, qint64 klass, qint64 exam,
                                            QString* refusal)
{
    const TeacherRights rights = TeacherRights::Load(db, user);
    if (!rights.maySee(grade, klass)) {
        *refusal = notYours();
        return std::nullopt;
    }
    const QString examName = NameLists::nameOf(db, NameLists::List::ExamInfo, exam);
    if (examName.isEmpty()) {
        *refusal = QStringLiteral("这个考试已经不在库中。");
        return std::nullopt;
    }
    return MarkSheet::LoadByKeys(db, grade, klass, exam, examName, rights.subjectsToEnter(grade, klass));
}

MarkSheet::SaveResult TeacherSheet::save(Database& db, const QString& user, qint64 grade, qint64 klass,
                                         MarkSheet& sheet, const QHash<MarkSheet::Cell, MarkSheet::Mark>& edits,
                                         const ChangeContext& context, QString* refusal)
{
    MarkSheet::SaveResult result;
    refusal->clear();
    WriteSeeingOthers(db, [&] {
        // Cleared again inside the block, so that refusal and result come from this run of it
        // alone.
        refusal->clear();
        result = MarkSheet::SaveResult();
        const TeacherRights rights = TeacherRights::Load(db, user);
        QSet<qint64> students;
        for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
            const MarkSheet::Cell& cell = it.key();
            // The bounds are tested first because the rights check indexes the sheet by column.
            // One cell that fails refuses all the edits.
            if (cell.row < 0 || cell.row >= sheet.students().size() || cell.column < 0
                || cell.column >= sheet.subjects().size()
                || !rights.mayEnter(grade, klass, sheet.subjects()[cell.column].id)) {
                *refusal = QStringLiteral("你没有权限录入这个班级的这门科目。");
                return;
            }
            // Two edits in one student's row count once, which the comparison with COUNT(*) relies
            // on.
            students.insert(sheet.students()[cell.row].id);
        }
        if (students.isEmpty())
            return;
        QVariantList ids;
        for (qint64 id : std::as_const(students))
            ids << id;
        // A student moved to another class meanwhile is no longer this class's.
        const auto stillHere = db.queryValue(
            QStringLiteral("SELECT COUNT(*) FROM tblStudent WHERE YearID = ? AND ClassID = ? AND ID IN (%1)")
                .arg(QStringList(ids.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
            QVariantList { grade, klass } + ids);
        if (stillHere.toInt() != students.size()) {
            *refusal = QStringLiteral("有学生已经不在这个班级，请重新打开成绩表。");
            return;
        }
        result = sheet.Save(db, edits, context);
    });
    return result;
}
