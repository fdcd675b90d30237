// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/BatchInsert.h"

#include "core/db/DbError.h"
#include "core/db/Engine.h"

namespace {

// Far below the file engine's 32,766 values per statement and the server's 65,535; more rows
// per statement gain nothing measurable.
constexpr int kMaxValues = 4000;
// Takes over for narrow tables: 5 columns would allow 800 rows and get 500, while 10 columns get
// 400.
constexpr int kMaxRows = 500;

} // namespace

int BatchInsert::rowsPerStatement(int columns)
{
    // The inner qMax prevents a division by zero; the lower bound of 1 still lets a row of more
    // than 4000 columns go out.
    return qBound(1, kMaxValues / qMax(columns, 1), kMaxRows);
}

BatchInsert::BatchInsert(Engine& engine, const QString& table, const QStringList& columns)
    : m_engine(engine)
    , m_columns(int(columns.size()))
    , m_perStatement(rowsPerStatement(int(columns.size())))
{
    QStringList quoted;
    QStringList marks;
    for (const QString& c : columns) {
        quoted << engine.quoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    m_head = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                 .arg(engine.quoteIdentifier(table), quoted.join(QStringLiteral(", ")));
    m_row = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    // Built once, since every batch that add() sends has this size.
    m_fullStatement = statementFor(m_perStatement);
    m_pending.reserve(m_perStatement * m_columns);
}

QString BatchInsert::statementFor(int rows) const
{
    QString sql = m_head;
    sql.reserve(m_head.size() + rows * (m_row.size() + 2));
    for (int i = 0; i < rows; ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += m_row;
    }
    return sql;
}

void BatchInsert::add(QVariantList row)
{
    // Rows lie end to end in m_pending, so one of the wrong length would shift the values of all
    // rows after it and upset the equality test below.
    if (row.size() != m_columns)
        throw DbError(DbError::Kind::Other,
                      QStringLiteral("一行需要 %1 个值, 却给了 %2 个").arg(m_columns).arg(row.size()));
    m_pending.append(std::move(row));
    if (m_pending.size() == m_perStatement * m_columns)
        flush();
}

void BatchInsert::finish()
{
    if (!m_pending.isEmpty())
        flush();
}

void BatchInsert::flush()
{
    const int rows = int(m_pending.size() / m_columns);
    // Only a remainder sent by finish() needs a shorter statement of its own.
    m_engine.execute(rows == m_perStatement ? m_fullStatement : statementFor(rows), m_pending);
    m_written += rows;
    // Cleared after the statement succeeded; if execute() throws, the rows are neither counted nor
    // dropped.
    m_pending.clear();
}
