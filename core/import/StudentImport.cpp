// SPDX-License-Identifier: GPL-3.0-or-later
// Students from a sheet: a new 学号 is a new student (学号, 名字, 年级 and 班级 required); a 学号
// the school has updates that student from the cells that hold something: a blank cell never
// erases what is stored.
#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/import/CellValues.h"
#include "core/import/Importers.h"
#include "core/import/MappedRow.h"
#include "core/import/NameIndex.h"
#include "core/services/StudentService.h"

#include <QHash>

namespace Import {

namespace {

// The columns of tblStudent a sheet's field is stored in, in the table's order.
struct StoredColumn
{
    Field field;
    const char16_t* column;
};
constexpr StoredColumn kColumns[] = {
    { Field::Name, u"名字" },        { Field::Sex, u"性别" },
    { Field::Age, u"年龄" },         { Field::Phone, u"联系电话" },
    { Field::Address, u"家庭地址" }, { Field::Nation, u"民族" },
    { Field::NativePlace, u"籍贯" }, { Field::BirthDate, u"出生年月日" },
    { Field::Class, u"ClassID" },    { Field::Grade, u"YearID" },
};

struct Stored
{
    qint64 id = 0;
    // Values as the query returned them; under Class and Grade these are the ClassID and YearID
    // keys, not names.
    QHash<Field, QVariant> values;
};

// What one row writes: the columns it gives, with their values (a planned name's key below 0).
struct Planned
{
    std::optional<qint64> id; // empty for a new student
    QString number;
    QList<QPair<Field, QVariant>> values;
};

// Compares by the type of the given value, as the stored one may come back as another type. Null
// equals only null. Text must match exactly, so a change of case counts as a change although
// FoldName() takes both spellings for one name. Numbers and keys are compared as doubles.
bool sameValue(const QVariant& stored, const QVariant& given)
{
    if (stored.isNull() || given.isNull())
        return stored.isNull() && given.isNull();
    if (given.typeId() == QMetaType::QDate)
        return stored.toDate() == given.toDate();
    if (given.typeId() == QMetaType::QString)
        return stored.toString() == given.toString();
    return stored.toDouble() == given.toDouble();
}

// Reads the whole table in one query, so no row of the sheet needs a lookup of its own. Of two
// numbers that fold alike, the one read later stays.
QHash<QString, Stored> storedStudents(Database& db)
{
    QStringList columns { QStringLiteral("ID"), QStringLiteral("学号") };
    for (const StoredColumn& c : kColumns)
        columns << QString::fromUtf16(c.column);
    const auto rows = db.query(QStringLiteral("SELECT %1 FROM tblStudent").arg(columns.join(QStringLiteral(", "))), {});
    QHash<QString, Stored> students;
    students.reserve(rows->rowCount());
    for (int r = 0; r < rows->rowCount(); ++r) {
        Stored s;
        s.id = rows->intAt(r, 0);
        // The offset 2 skips ID and 学号. The rest of the select list was built from kColumns in the
        // same order, so kColumns[0], 名字, is result column 2.
        for (int c = 0; c < int(std::size(kColumns)); ++c)
            s.values.insert(kColumns[c].field, rows->value(r, c + 2));
        students.insert(FoldName(rows->textAt(r, 1)), s);
    }
    return students;
}

// Field of the StudentService's refusal (a column name of tblStudent).
Field fieldOfColumn(const QString& column)
{
    // 学号 is tested apart because kColumns leaves it out: it identifies the student and is written
    // only by the INSERT.
    if (column == QStringLiteral("学号"))
        return Field::StudentNo;
    for (const StoredColumn& c : kColumns) {
        if (column == QString::fromUtf16(c.column))
            return c.field;
    }
    return Field::None;
}

} // namespace

// Works in two passes. The first checks the rows and collects what to write without touching a
// student; the second writes, and only if the report is still ok and this is no dry run. A report
// that stops being ok at the last row thus keeps the first row from being written too.
void ImportStudents(Database& db, const Sheet& sheet, const SheetMapping& mapping, const Options& options,
                    Report& report, Progress* progress)
{
    // Both indexes serve all rows, so a name planned for one row is found by the rows after it.
    NameIndex grades(db, NameListService::List::Year);
    NameIndex classes(db, NameListService::List::Class);
    const QHash<QString, Stored> stored = storedStudents(db);
    QHash<QString, int> firstRow; // folded 学号 → the row it first came in
    QList<Planned> planned;

    ForEachRow(sheet, mapping, progress, [&](const MappedRow& row) {
        const auto refuse = [&](Field f, const QString& message) { row.refuse(report, f, message); };
        StudentRecord record;
        record.number = NumberTextOf(row.cell(Field::StudentNo));
        if (record.number.isEmpty()) {
            refuse(Field::StudentNo, QStringLiteral("没有学号。"));
            return;
        }
        const QString folded = FoldName(record.number);
        if (const auto seen = firstRow.constFind(folded); seen != firstRow.cend()) {
            refuse(Field::StudentNo, QStringLiteral("学号 %1 在第 %2 行已经出现过。").arg(record.number).arg(*seen));
            return;
        }
        // Noted before the other checks: a number whose row is refused further down still counts
        // as seen, and a second row with it is refused. Folding makes "a01" and "A01" one number.
        firstRow.insert(folded, row.number());
        record.name = TextOf(row.cell(Field::Name));
        record.sex = TextOf(row.cell(Field::Sex));
        record.age = NumberTextOf(row.cell(Field::Age));
        record.phone = NumberTextOf(row.cell(Field::Phone));
        record.address = TextOf(row.cell(Field::Address));
        record.nation = TextOf(row.cell(Field::Nation));
        record.nativePlace = TextOf(row.cell(Field::NativePlace));
        record.gradeName = TextOf(row.cell(Field::Grade));
        record.className = TextOf(row.cell(Field::Class));
        // The options stand in for a blank cell of an existing student too: with a grade set
        // there, a student of another grade whose cell is blank is moved to it.
        if (record.gradeName.isEmpty())
            record.gradeName = options.grade;
        if (record.className.isEmpty())
            record.className = options.className;
        // A refusal here ends the row at once. The checks further down set `refused` and go on
        // instead, so one row can report several problems.
        if (const ServiceResult r = StudentService::checkInputs(record); !r.ok()) {
            refuse(fieldOfColumn(r.field()), r.message());
            return;
        }

        const auto existing = stored.constFind(folded);
        const bool isNew = existing == stored.cend();
        bool refused = false;
        if (isNew) {
            // The rule of the form: 学号, 名字, 年级 and 班级, the missing ones in one message.
            const QList<StudentService::Missing> missing = StudentService::missingRequired(record);
            if (!missing.isEmpty()) {
                QStringList labels;
                for (const StudentService::Missing& m : missing)
                    labels << m.label;
                // A refusal takes a single field, so it is placed on the first missing column
                // while the message lists all of them.
                refuse(fieldOfColumn(missing.first().column),
                       QStringLiteral("新学生 %1 没有%2。").arg(record.number, labels.join(QStringLiteral("、"))));
                refused = true;
            }
        }
        Planned plan;
        plan.number = record.number;
        if (!isNew)
            plan.id = existing->id;
        const auto give = [&](Field f, const QVariant& v) { plan.values << qMakePair(f, v); };
        // Blank texts stay out of the plan, so an UPDATE does not touch their columns.
        for (const auto& [field, text] :
             { qMakePair(Field::Name, record.name), qMakePair(Field::Sex, record.sex),
               qMakePair(Field::Phone, record.phone), qMakePair(Field::Address, record.address),
               qMakePair(Field::Nation, record.nation), qMakePair(Field::NativePlace, record.nativePlace) }) {
            if (!text.isEmpty())
                give(field, text);
        }
        // Dereferenced without a test, which relies on checkInputs() having let through only ages
        // that ageValue() can convert.
        if (!record.age.isEmpty())
            give(Field::Age, *StudentService::ageValue(record.age));
        // There are three outcomes: no value leaves the date out of the plan, an invalid date
        // refuses the row, and a valid one is stored.
        if (const std::optional<QDate> born = DateOf(row.cell(Field::BirthDate))) {
            if (born->isValid()) {
                give(Field::BirthDate, *born);
            } else {
                refuse(Field::BirthDate,
                       QStringLiteral("“%1”不是日期（例如 2012-05-03）。").arg(TextOf(row.cell(Field::BirthDate))));
                refused = true;
            }
        }
        for (auto [field, index, name] :
             { std::tuple<Field, NameIndex*, QString>(Field::Grade, &grades, record.gradeName),
               std::tuple<Field, NameIndex*, QString>(Field::Class, &classes, record.className) }) {
            if (name.isEmpty())
                continue;
            std::optional<qint64> key = index->find(name);
            if (!key && options.createMissing) {
                // plan() returns a reason when it turns the name down and an empty string
                // otherwise; the second find() then gives the temporary key below 0. The
                // `continue` goes on to the class, so a bad grade does not hide a bad class.
                if (const QString why = index->plan(name); !why.isEmpty()) {
                    refuse(field, why);
                    refused = true;
                    continue;
                }
                key = index->find(name);
            }
            if (!key) {
                refuse(field,
                       QStringLiteral("没有名为“%1”的%2。请先在%2信息中添加，或勾选“新建缺少的名称”（veltrane-admin 用 "
                                      "--create-missing）。")
                           .arg(name, FieldName(field)));
                refused = true;
                continue;
            }
            give(field, *key);
        }
        // Must come before the counters, so that a refused row is counted neither as added nor as
        // changed or unchanged.
        if (refused)
            return;
        if (isNew) {
            ++report.studentsAdded;
        } else {
            // Keeps only what differs from the stored values: if the sheet gives a name and a
            // phone and only the phone is new, the UPDATE sets 联系电话 alone. A planned class or
            // grade has a key below 0 and so differs from a stored positive key.
            QList<QPair<Field, QVariant>> changed;
            for (const auto& v : std::as_const(plan.values)) {
                if (!sameValue(existing->values.value(v.first), v.second))
                    changed << v;
            }
            plan.values = changed;
            // Leaving here also keeps an empty column list from reaching the UPDATE, which would
            // not be valid SQL.
            if (changed.isEmpty()) {
                ++report.studentsUnchanged;
                return;
            }
            ++report.studentsChanged;
        }
        planned << plan;
    });
    // Filled in before the dry run returns, so a dry run also reports the names that would be
    // created.
    report.namesCreated << grades.plannedNames() << classes.plannedNames();
    if (!report.ok() || options.dryRun)
        return;

    // The names must be created before the students, whose rows need the real keys. Each map leads
    // from a temporary key to the stored one.
    const QHash<qint64, qint64> gradeKeys = grades.create(db);
    const QHash<qint64, qint64> classKeys = classes.create(db);
    Engine& e = db.engine();
    for (qsizetype i = 0; i < planned.size(); ++i) {
        WriteStep(progress, i, planned.size());
        const Planned& p = planned[i];
        QStringList columns;
        QVariantList values;
        for (const auto& [field, value] : p.values) {
            QVariant v = value;
            // If create() mapped -1 to 12, a planned -1 is written as 12; keys of 0 or more were
            // found in the database and pass unchanged.
            if (field == Field::Grade && v.toLongLong() < 0)
                v = gradeKeys.value(v.toLongLong());
            if (field == Field::Class && v.toLongLong() < 0)
                v = classKeys.value(v.toLongLong());
            // Each planned field has exactly one entry in kColumns, which keeps `columns` and
            // `values` the same length and in step.
            for (const StoredColumn& c : kColumns) {
                if (c.field == field)
                    columns << QString::fromUtf16(c.column);
            }
            values << v;
        }
        if (p.id) {
            // The ID goes last because its placeholder is the last one. The join puts " = ?" after
            // every column but the last, whose own comes from the template: 名字 and 性别 give "名字 =
            // ?, 性别 = ?".
            values << *p.id;
            e.execute(
                QStringLiteral("UPDATE tblStudent SET %1 = ? WHERE ID = ?").arg(columns.join(QStringLiteral(" = ?, "))),
                values);
        } else {
            // Number and column are both put in front, so they stay paired. The placeholders are
            // counted afterwards: 学号 plus three columns makes four.
            columns.prepend(QStringLiteral("学号"));
            values.prepend(p.number);
            e.execute(QStringLiteral("INSERT INTO tblStudent (%1) VALUES (%2)")
                          .arg(columns.join(QStringLiteral(", ")),
                               QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                      values);
        }
    }
}

} // namespace Import
