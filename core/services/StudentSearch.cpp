// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/StudentSearch.h"

#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/services/FieldLimits.h"

#include <cmath>

namespace {

// Reads students from tblStudent: whole lists, lookups by 学号 or key, and the search by class and
// text, number or age. The plain reads hand back a record set or a single value straight from the
// database. The search first turns its input into SQL conditions and bound values, refuses bad
// input, and only then opens a record set.
const QString kSelect = QStringLiteral("SELECT * FROM tblStudent");

} // namespace

RecordSetPtr StudentSearch::all(Database& db)
{
    return db.openRecordSet(kSelect);
}

std::optional<qint64> StudentSearch::keyOfNumber(Database& db, const QString& number)
{
    // Should several rows carry the number, the lowest ID is taken, so repeated calls give the
    // same student.
    const QVariant key
        = db.queryValue(QStringLiteral("SELECT ID FROM tblStudent WHERE 学号 = ? ORDER BY ID LIMIT 1"), { number });
    if (key.isNull())
        return std::nullopt;
    return key.toLongLong();
}

bool StudentSearch::exists(Database& db, qint64 id)
{
    return !db.queryValue(QStringLiteral("SELECT ID FROM tblStudent WHERE ID = ?"), { id }).isNull();
}

RecordSetPtr StudentSearch::withNumber(Database& db, const QString& number)
{
    return db.openRecordSet(kSelect + QStringLiteral(" WHERE 学号 = ?"), { number });
}

RecordSetPtr StudentSearch::allWithClasses(Database& db)
{
    return db.openRecordSet(QStringLiteral("qryStudent"));
}

ServiceResult StudentSearch::find(Database& db, const Query& query, RecordSetPtr* rows)
{
    QStringList where;
    QVariantList params;
    switch (query.by) {
    case By::ClassOnly:
        break;
    case By::Number:
        // The text is a value inside the pattern: it matches anywhere in the number.
        where << QStringLiteral("学号 LIKE '%' || ? || '%'");
        params << query.text;
        break;
    case By::Name:
        // Part of a name, anywhere in it, as a number is found.
        where << QStringLiteral("名字 LIKE '%' || ? || '%'");
        params << query.text;
        break;
    case By::Age: {
        bool ok = false;
        const double age = query.text.toDouble(&ok);
        if (!ok || !std::isfinite(age))
            return ServiceResult::refused(ServiceResult::Refusal::NotANumber,
                                          QStringLiteral("您输入的年龄不是数字,请确认"));
        where << QStringLiteral("年龄 = ?");
        params << age;
        break;
    }
    }
    // A pattern of 100,000 characters is more than the engine will match.
    if (query.by != By::ClassOnly) {
        // Runs before the first database call. An age that is no number has already been refused
        // above, so that message wins over the length one.
        if (ServiceResult r = FieldLimits::check(query.text, FieldLimits::SearchText, QStringLiteral("查找的内容"));
            !r.ok())
            return r;
    }
    if (query.className) {
        if (const auto classId = NameLists::keyOf(db, NameLists::List::Class, *query.className)) {
            where.prepend(QStringLiteral("ClassID = ?"));
            // Condition and value must go to the front together, since placeholders are filled by
            // position. Class key 7 with number text "12" gives "ClassID = ? AND 学号 LIKE ..." with
            // the values 7, "12".
            params.prepend(*classId);
        }
    }
    QString sql = kSelect;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    *rows = db.openRecordSet(sql, params);
    return ServiceResult::done();
}
