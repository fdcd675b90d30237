// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/NameListService.h"

#include "core/base/Format.h"
#include "core/data/Database.h"
#include "core/services/CheckAndWrite.h"
#include "core/services/FieldLimits.h"

#include <optional>

namespace {

using Refusal = ServiceResult::Refusal;

ServiceResult checkName(const NameListService::Definition& d, const QString& name)
{
    if (name.isEmpty())
        return ServiceResult::refused(Refusal::Required, QStringLiteral("必填项,不允许为空!"), d.nameColumn);
    return FieldLimits::check(name, FieldLimits::Name, d.noun + QStringLiteral("名称"), d.nameColumn);
}

ServiceResult duplicate(const NameListService::Definition& d)
{
    return ServiceResult::refused(Refusal::Duplicate, d.duplicateMessage, d.nameColumn);
}

ServiceResult rowGone(const QString& doing)
{
    return ServiceResult::refused(Refusal::RowGone,
                                  QStringLiteral("要%1的名称已经不在库中，请在列表中重新选择！").arg(doing));
}

// Whether a row (other than `exceptId`) has the name, in the database's own comparison.
bool nameTaken(Database& db, const NameListService::Definition& d, const QString& name,
               std::optional<qint64> exceptId = {})
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(d.table, d.nameColumn);
    QVariantList params { name };
    if (exceptId) {
        sql += QStringLiteral(" AND ID <> ?");
        params << *exceptId;
    }
    return db.queryValue(sql, params).toLongLong() > 0;
}

ServiceResult removeRefusal(Database& db, const NameListService::Definition& d, qint64 id)
{
    const RecordSetPtr row
        = db.openRecordSet(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(d.nameColumn, d.table), { id });
    if (row->RecordCount() == 0)
        return rowGone(QStringLiteral("删除"));
    const qint64 users
        = db.queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(d.usersTable, d.usersColumn), { id })
              .toLongLong();
    if (users > 0)
        return ServiceResult::refused(Refusal::InUse,
                                      QStringLiteral("%1“%2”还有 %3，不能删除。")
                                          .arg(d.noun, DefaultText(row->Fields(0)), d.usersCounted.arg(users)));
    return ServiceResult::done();
}

} // namespace

const NameListService::Definition& NameListService::definition(List list)
{
    // The entries must stand in the order of the List enum, whose value is the index: List::Year
    // is 2 and picks tblYear. A new list needs its entry at the matching place.
    static const Definition all[] = {
        { QStringLiteral("tblClass"), QStringLiteral("班级名称"), QStringLiteral("班级"),
          QStringLiteral("您选择的班级信息重复"), QStringLiteral("tblStudent"), QStringLiteral("ClassID"),
          QStringLiteral("%1 名学生") },
        { QStringLiteral("tblSubject"), QStringLiteral("科目"), QStringLiteral("科目"),
          QStringLiteral("您选择的科目信息重复"), QStringLiteral("tblExam"), QStringLiteral("SubjectID"),
          QStringLiteral("%1 条成绩") },
        { QStringLiteral("tblYear"), QStringLiteral("年级名称"), QStringLiteral("年级"),
          QStringLiteral("您选择的年级信息重复"), QStringLiteral("tblStudent"), QStringLiteral("YearID"),
          QStringLiteral("%1 名学生") },
        { QStringLiteral("tblExamInfo"), QStringLiteral("考试名称"), QStringLiteral("考试"),
          QStringLiteral("您选择的考试信息重复"), QStringLiteral("tblExam"), QStringLiteral("ExamID"),
          QStringLiteral("%1 条成绩") },
    };
    return all[int(list)];
}

RecordSetPtr NameListService::all(Database& db, List list)
{
    return db.openRecordSet(QStringLiteral("SELECT * From ") + definition(list).table);
}

QStringList NameListService::names(Database& db, List list)
{
    const Definition& d = definition(list);
    const RecordSetPtr rs = db.openRecordSet(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(d.nameColumn, d.table),
                                             {}, Database::Access::ReadOnly);
    QStringList out;
    for (int i = 0; i < rs->RecordCount(); ++i) {
        const QString name = rs->textAt(i, 0);
        if (!name.isEmpty() && !out.contains(name))
            out << name;
    }
    return out;
}

QStringList NameListService::entries(Database& db, List list)
{
    const Definition& d = definition(list);
    const auto rows = db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(d.nameColumn, d.table));
    QStringList out;
    for (int i = 0; i < rows->rowCount(); ++i) {
        const QString name = DefaultText(rows->value(i, 0));
        if (!name.isEmpty())
            out << name;
    }
    return out;
}

QHash<qint64, QString> NameListService::namesById(Database& db, List list)
{
    const Definition& d = definition(list);
    const auto rows = db.query(QStringLiteral("SELECT ID, %1 FROM %2").arg(d.nameColumn, d.table));
    QHash<qint64, QString> names;
    for (int r = 0; r < rows->rowCount(); ++r)
        names.insert(rows->value(r, 0).toLongLong(), rows->textAt(r, 1));
    return names;
}

ServiceResult NameListService::add(Database& db, List list, const QString& name)
{
    const Definition& d = definition(list);
    if (ServiceResult r = checkName(d, name); !r.ok())
        return r;
    return CheckAndWrite(db, [&] {
        if (nameTaken(db, d, name))
            return duplicate(d);
        return ServiceResult::done(
            InsertRow(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(d.table, d.nameColumn), { name }));
    });
}

ServiceResult NameListService::rename(Database& db, List list, qint64 id, const QString& name)
{
    const Definition& d = definition(list);
    if (ServiceResult r = checkName(d, name); !r.ok())
        return r;
    return CheckAndWrite(db, [&] {
        if (nameTaken(db, d, name, id))
            return duplicate(d);
        if (db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(d.table, d.nameColumn), { name, id })
            == 0)
            return rowGone(QStringLiteral("修改"));
        return ServiceResult::done(id);
    });
}

ServiceResult NameListService::checkRemove(Database& db, List list, qint64 id)
{
    return removeRefusal(db, definition(list), id);
}

ServiceResult NameListService::remove(Database& db, List list, qint64 id)
{
    const Definition& d = definition(list);
    // An exam or subject is refused while marks use it: none may be written meanwhile.
    return CheckAndWrite(
        db,
        [&] {
            if (ServiceResult r = removeRefusal(db, d, id); !r.ok())
                return r;
            db.execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(d.table), { id });
            return ServiceResult::done(id);
        },
        std::nullopt, Engine::WriteKind::RulesOverMarks);
}
