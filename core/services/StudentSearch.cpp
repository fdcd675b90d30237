#include "core/services/StudentSearch.h"

#include "core/data/Database.h"
#include "core/data/Lookup.h"
#include "core/services/FieldLimits.h"

#include <cmath>

namespace {

const QString kSelect = QStringLiteral("SELECT * FROM tblStudent");

} // namespace

RecordSetPtr StudentSearch::all()
{
    return CurrentDb().OpenRecordset(kSelect);
}

RecordSetPtr StudentSearch::withNumber(const QString& number)
{
    return CurrentDb().OpenRecordset(kSelect + QStringLiteral(" WHERE 学号 = ?"), { number });
}

RecordSetPtr StudentSearch::allWithClasses()
{
    return CurrentDb().OpenRecordset(QStringLiteral("qryStudent"));
}

std::optional<qint64> StudentSearch::keyOfNumber(const QString& number)
{
    const QVariant id
        = LookupValue(QStringLiteral("tblStudent"), QStringLiteral("ID"), { { QStringLiteral("学号"), number } });
    if (id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

ServiceResult StudentSearch::find(const Query& query, RecordSetPtr* rows)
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
        where << QStringLiteral("名字 = ?");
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
        if (ServiceResult r = FieldLimits::check(query.text, FieldLimits::SearchText, QStringLiteral("查找的内容"));
            !r.ok())
            return r;
    }
    if (query.className != AllClassesText()) {
        const QVariant classId = LookupValue(QStringLiteral("tblClass"), QStringLiteral("ID"),
                                             { { QStringLiteral("班级名称"), query.className } });
        if (!classId.isNull()) {
            where.prepend(QStringLiteral("ClassID = ?"));
            params.prepend(classId);
        }
    }
    QString sql = kSelect;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    *rows = CurrentDb().OpenRecordset(sql, params);
    return ServiceResult::done();
}

QString AllClassesText()
{
    return QStringLiteral("全部班级");
}
