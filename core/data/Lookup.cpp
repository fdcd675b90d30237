/*
 * Builds a SELECT for one value from a table, a column and a list of conditions, and runs it on
 * the current connection.
 */
#include "core/data/Lookup.h"

#include "core/data/Database.h"
#include "core/db/Engine.h"

QVariant LookupValue(const QString& table, const QString& column, const Conditions& conditions)
{
    Engine& e = CurrentDb().engine();
    QStringList where;
    QVariantList values;
    // Placeholders and values grow in step, so the n-th ? takes the n-th value.
    for (const auto& c : conditions) {
        where << e.quoteIdentifier(c.first) + QStringLiteral(" = ?");
        values << c.second;
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(e.quoteIdentifier(column), e.quoteIdentifier(table));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // Without an ORDER BY the database decides which of several matching rows comes first.
    sql += QStringLiteral(" LIMIT 1");
    return CurrentDb().Scalar(sql, values);
}
