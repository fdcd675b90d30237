// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/NameLists.h"

#include "core/data/Database.h"

namespace NameLists {

namespace {

struct Names
{
    const char* table;
    const char* nameColumn;
};

const Names& namesOf(List list)
{
    // Indexed by the value of List, so the rows must stay in the enum's order: Class is 0 and
    // ExamInfo is 3. A new list needs its row here at the same position.
    static const Names all[] = {
        { "tblClass", "班级名称" },
        { "tblSubject", "科目" },
        { "tblYear", "年级名称" },
        { "tblExamInfo", "考试名称" },
    };
    return all[int(list)];
}

} // namespace

QString tableOf(List list)
{
    return QString::fromUtf8(namesOf(list).table);
}

QString nameColumnOf(List list)
{
    return QString::fromUtf8(namesOf(list).nameColumn);
}

std::optional<qint64> keyOf(Database& db, List list, const QString& name)
{
    // Only the fixed names from the table above go into the SQL text; the name searched for is
    // bound.
    const QVariant key = db.queryValue(
        QStringLiteral("SELECT ID FROM %1 WHERE %2 = ? ORDER BY ID LIMIT 1").arg(tableOf(list), nameColumnOf(list)),
        { name });
    if (key.isNull())
        return std::nullopt;
    return key.toLongLong();
}

QString nameOf(Database& db, List list, qint64 key)
{
    // A null result turns into an empty string, so a missing entry and an empty name look alike;
    // hasKey() tells them apart.
    return db
        .queryValue(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(nameColumnOf(list), tableOf(list)), { key })
        .toString();
}

bool hasKey(Database& db, List list, qint64 key)
{
    // Selects the key, not the name, so an entry whose name is null still counts as present.
    return !db.queryValue(QStringLiteral("SELECT ID FROM %1 WHERE ID = ?").arg(tableOf(list)), { key }).isNull();
}

QStringList names(Database& db, List list)
{
    const auto rows = db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(nameColumnOf(list), tableOf(list)));
    QStringList out;
    out.reserve(rows->rowCount());
    for (int i = 0; i < rows->rowCount(); ++i)
        out << rows->textAt(i, 0);
    return out;
}

} // namespace NameLists
