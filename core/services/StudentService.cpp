// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/StudentService.h"

#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/marks/MarkWriter.h"
#include "core/services/CheckAndWrite.h"
#include "core/services/FieldLimits.h"

#include <cmath>

namespace {

using Refusal = ServiceResult::Refusal;

// Checks, stores and deletes the students of tblStudent. Adding and updating share one path: the
// inputs are checked without the database, then CheckAndWrite runs the lookups of class, number
// and grade together with the INSERT or UPDATE. Deleting takes the student's marks and parent code
// along with the student's row. The first check that fails decides the refusal, so the order of
// the checks is also the order in which a user meets the messages.
const QString kNumberColumn = QStringLiteral("学号");

ServiceResult duplicateNumber(const QString& number)
{
    return ServiceResult::refused(Refusal::Duplicate,
                                  QStringLiteral("库中已经存在 ") + number + QStringLiteral(" 学号的信息! 无法保存..."),
                                  kNumberColumn);
}

ServiceResult studentGone()
{
    return ServiceResult::refused(Refusal::RowGone,
                                  QStringLiteral("这名学生已经不在库中，可能已在另一台电脑上被删除。"));
}

bool exists(Database& db, qint64 id)
{
    return db.queryValue(QStringLiteral("SELECT COUNT(*) FROM tblStudent WHERE ID = ?"), { id }).toLongLong() > 0;
}

} // namespace

ServiceResult StudentService::checkInputs(const StudentRecord& s)
{
    if (s.number.isEmpty())
        return ServiceResult::refused(Refusal::Required, QStringLiteral("必填项,不允许为空!"), kNumberColumn);
    // The members refer to the strings of `s` instead of copying them, so the table must not
    // outlive the record. Label and column differ where the window's word isn't the database's:
    // the name is shown as 姓名 but stored in 名字. The order of the rows decides which too long text
    // is reported first.
    const struct
    {
        const QString& text;
        int limit;
        const char16_t* label;
        const char16_t* column;
    } inputs[] = {
        { s.number, FieldLimits::StudentNo, u"学号", u"学号" },
        { s.name, FieldLimits::Name, u"姓名", u"名字" },
        { s.sex, FieldLimits::Short, u"性别", u"性别" },
        { s.age, FieldLimits::Short, u"年龄", u"年龄" },
        { s.phone, FieldLimits::Phone, u"联系电话", u"联系电话" },
        { s.address, FieldLimits::FreeText, u"家庭地址", u"家庭地址" },
        { s.nation, FieldLimits::Name, u"民族", u"民族" },
        { s.nativePlace, FieldLimits::Name, u"籍贯", u"籍贯" },
    };
    for (const auto& input : inputs) {
        ServiceResult r = FieldLimits::check(input.text, input.limit, QString::fromUtf16(input.label),
                                             QString::fromUtf16(input.column));
        if (!r.ok())
            return r;
    }
    // An empty age passes: ageValue then returns an optional that holds a null QVariant, which
    // still counts as true here. Only nullopt, for a text that is no finite number, is refused.
    if (!ageValue(s.age))
        return ServiceResult::refused(Refusal::NotANumber, QStringLiteral("您输入的年龄不是数字,请确认"),
                                      QStringLiteral("年龄"));
    return ServiceResult::done();
}

QList<StudentService::Missing> StudentService::missingRequired(const StudentRecord& s)
{
    QList<Missing> missing;
    const struct
    {
        const QString& text;
        const char16_t* label;
        const char16_t* column;
    } required[] = {
        { s.number, u"学号", u"学号" },
        { s.name, u"姓名", u"名字" },
        { s.gradeName, u"年级", u"YearID" },
        { s.className, u"班级", u"ClassID" },
    };
    for (const auto& r : required) {
        // Trimmed for the test only, so a field of nothing but blanks counts as missing.
        if (r.text.trimmed().isEmpty())
            missing << Missing { QString::fromUtf16(r.label), QString::fromUtf16(r.column) };
    }
    return missing;
}

ServiceResult StudentService::checkRequired(const StudentRecord& s)
{
    const QList<Missing> missing = missingRequired(s);
    if (missing.isEmpty())
        return ServiceResult::done();
    QStringList labels;
    for (const Missing& m : missing)
        labels << m.label;
    // With name and class empty the message lists "姓名、班级" and the field is 名字, the column of the
    // first one missing.
    return ServiceResult::refused(Refusal::Required,
                                  QStringLiteral("必填项不允许为空：%1。").arg(labels.join(QStringLiteral("、"))),
                                  missing.first().column);
}

namespace {

// Writes the student: a new row when `id` is empty. Runs inside the caller's transaction.
ServiceResult write(Database& db, std::optional<qint64> id, const StudentRecord& s)
{
    // Asked first, so that a student deleted meanwhile is reported as such and not as a wrong
    // class or a taken number.
    if (id && !exists(db, *id))
        return studentGone();
    const auto classKey = NameLists::keyOf(db, NameLists::List::Class, s.className);
    if (!classKey)
        return ServiceResult::refused(Refusal::UnknownName, QStringLiteral("您选择的班级信息错误,请确认"),
                                      QStringLiteral("ClassID"));
    // An update leaves the student's own row out of the search; otherwise saving with the 学号
    // unchanged would be refused as a duplicate.
    const QVariant other = id
        ? db.queryValue(QStringLiteral("SELECT ID FROM tblStudent WHERE 学号 = ? AND ID <> ?"), { s.number, *id })
        : db.queryValue(QStringLiteral("SELECT ID FROM tblStudent WHERE 学号 = ?"), { s.number });
    if (!other.isNull())
        return duplicateNumber(s.number);
    const auto yearKey = NameLists::keyOf(db, NameLists::List::Year, s.gradeName);
    if (!yearKey)
        return ServiceResult::refused(Refusal::UnknownName, QStringLiteral("您选择的年级信息错误,请确认"),
                                      QStringLiteral("YearID"));
    const QVariant classId = *classKey;
    const QVariant yearId = *yearKey;

    // The names here and the values below are matched by position: a column added to one list
    // needs its value at the same place in the other. Both the INSERT and the UPDATE are built
    // from them.
    const QStringList columns { QStringLiteral("学号"),    QStringLiteral("名字"),     QStringLiteral("性别"),
                                QStringLiteral("年龄"),    QStringLiteral("联系电话"), QStringLiteral("家庭地址"),
                                QStringLiteral("民族"),    QStringLiteral("籍贯"),     QStringLiteral("出生年月日"),
                                QStringLiteral("ClassID"), QStringLiteral("YearID") };
    // Dereferencing the age relies on save() having run checkInputs on the same record, which
    // refuses a text ageValue can't read. An empty age arrives here as a null QVariant.
    QVariantList values { s.number,    s.name,    s.sex,    *StudentService::ageValue(s.age),
                          s.phone,     s.address, s.nation, s.nativePlace,
                          s.birthDate, classId,   yearId };
    if (!id) {
        const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "));
        return ServiceResult::done(InsertRow(
            db,
            QStringLiteral("INSERT INTO tblStudent (%1) VALUES (%2)").arg(columns.join(QStringLiteral(", ")), marks),
            values));
    }
    // The key goes last because the UPDATE's final placeholder is the one in WHERE ID = ?.
    values << *id;
    // The separator carries " = ?" for each column but the last, which gets it from the pattern:
    // "学号 = ?, 名字 = ?, ... YearID = ?". No row changed means the student is gone.
    if (db.execute(
            QStringLiteral("UPDATE tblStudent SET %1 = ? WHERE ID = ?").arg(columns.join(QStringLiteral(" = ?, "))),
            values)
        == 0)
        return studentGone();
    return ServiceResult::done(*id);
}

ServiceResult save(Database& db, std::optional<qint64> id, const StudentRecord& student)
{
    // Has to come before write(), which takes the age as readable; a refusal here ends the call
    // without reaching the database.
    if (ServiceResult r = StudentService::checkInputs(student); !r.ok())
        return r;
    // The unique index refuses a number that another computer stored first.
    return CheckAndWrite(
        db, [&] { return write(db, id, student); }, duplicateNumber(student.number));
}

} // namespace

// Three outcomes: a null QVariant for an empty text, a number, or nullopt for a text that is none.
// Callers must tell the first from the last.
std::optional<QVariant> StudentService::ageValue(const QString& text)
{
    if (text.isEmpty())
        return QVariant();
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    // Whole values become integers: "12.0" is stored as 12, while "12.5" stays a double. Below
    // 1e15 a double holds whole numbers exactly and the cast fits qint64; larger values stay
    // doubles, as casting one out of range would be undefined.
    if (v == std::floor(v) && std::abs(v) < 1e15)
        return QVariant(qint64(v));
    return QVariant(v);
}

ServiceResult StudentService::add(Database& db, const StudentRecord& student)
{
    return save(db, std::nullopt, student);
}

ServiceResult StudentService::update(Database& db, qint64 id, const StudentRecord& student)
{
    return save(db, id, student);
}

ServiceResult StudentService::checkRemove(Database& db, qint64 id)
{
    if (!exists(db, id))
        return studentGone();
    // Only a count at this moment; marks may be added or removed before remove() is called, which
    // returns its own count.
    return ServiceResult::done(
        id, db.queryValue(QStringLiteral("SELECT COUNT(*) FROM tblExam WHERE StudentID = ?"), { id }).toLongLong());
}

ServiceResult StudentService::remove(Database& db, qint64 id, const ChangeContext& context)
{
    // No mark is written for the student between the read of its marks and their deletion.
    return CheckAndWrite(
        db,
        [&] {
            if (!exists(db, id))
                return studentGone();
            // The marks go before the student's row and through MarkWriter with `context`, not by
            // a plain DELETE, so that their removal is recorded as a change. The number removed
            // becomes the result's count.
            const qint64 marks = MarkWriter(db, context).removeStudent(id);
            db.execute(QStringLiteral("DELETE FROM tblStudent WHERE ID = ?"), { id });
            // The parent code is deleted in the same write, so none stays behind for a student who
            // no longer exists.
            db.execute(QStringLiteral("DELETE FROM tblParentCode WHERE StudentID = ?"), { id });
            return ServiceResult::done(id, marks);
        },
        std::nullopt, Engine::WriteKind::RulesOverMarks);
}
