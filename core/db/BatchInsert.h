// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class Engine;

// Rows of one table written many to a statement (INSERT ... VALUES (...), (...), ...): a
// million marks reach a database server in a few thousand round trips instead of a million,
// and the file takes them as fast as one by one. Every value is a bound parameter.
//
// Rows go out when a statement is full and at finish(); what is not finished is not written.
// Throws DbError from the engine.
class BatchInsert
{
public:
    // `table` and `columns` come from the program, never from a user.
    BatchInsert(Engine& engine, const QString& table, const QStringList& columns);

    void add(QVariantList row);
    void finish();
    qint64 rowsWritten() const { return m_written; }
    // How many rows one statement carries for `columns` columns: as many as keep it under
    // both engines' limits on values per statement.
    static int rowsPerStatement(int columns);

private:
    void flush();
    QString statementFor(int rows) const;

    Engine& m_engine;
    QString m_head; // INSERT INTO table (columns) VALUES
    QString m_row; // (?, ?, ...)
    int m_columns;
    int m_perStatement;
    QString m_fullStatement;
    QVariantList m_pending;
    qint64 m_written = 0;
};
