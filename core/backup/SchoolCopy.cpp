// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/backup/SchoolCopy.h"

#include "core/data/EngineFactory.h"
#include "core/data/NewDatabase.h"
#include "core/data/SchemaCheck.h"
#include "core/db/BatchInsert.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"

#include <QCryptographicHash>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

namespace SchoolCopy {

namespace {

// A table of the schema with the columns both sides have.
struct Table
{
    QString name;
    QStringList columns;
    QString key; // empty for a working table without one
};

QList<Table> tablesOf(Engine& engine)
{
    QList<Table> out;
    for (const Engine::ObjectInfo& o : engine.schemaObjects()) {
        if (!o.isView)
            out << Table { o.name, o.columns, engine.primaryKeyOf(o.name) };
    }
    return out;
}

std::unique_ptr<ResultTable> rowsOf(Engine& engine, const Table& t)
{
    QStringList columns;
    for (const QString& c : t.columns)
        columns << engine.quoteIdentifier(c);
    QString sql
        = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), engine.quoteIdentifier(t.name));
    if (!t.key.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + engine.quoteIdentifier(t.key);
    return engine.query(sql, {});
}

// One cell as canonical text: the kind, then the value. A whole number is the same number as a
// real number of that value, whichever the engine gave.
void appendCell(QByteArray& out, const ResultTable& t, int row, int col)
{
    switch (t.kind(row, col)) {
    case ResultTable::Kind::Null:
        out += 'N';
        return;
    case ResultTable::Kind::Int:
        out += '#' + QByteArray::number(t.intAt(row, col));
        return;
    case ResultTable::Kind::Real: {
        const double v = t.realAt(row, col);
        if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.2e18)
            out += '#' + QByteArray::number(qint64(v));
        else
            out += '#' + QString::number(v, 'g', QLocale::FloatingPointShortest).toLatin1();
        return;
    }
    case ResultTable::Kind::Text: {
        // The bytes the engine gave, not a decoded and encoded again text: a character that a
        // decoding drops on one side (a leading U+FEFF) shows as a difference.
        quint64 scratch = 0;
        const QByteArrayView utf8 = t.storedBytes(row, col, &scratch);
        out += 'T' + QByteArray::number(utf8.size()) + ':';
        out += utf8;
        return;
    }
    case ResultTable::Kind::Date:
        out += 'D' + t.value(row, col).toDate().toString(Qt::ISODate).toLatin1();
        return;
    case ResultTable::Kind::DateTime:
        out += 'S' + t.value(row, col).toDateTime().toString(Qt::ISODateWithMs).toLatin1();
        return;
    case ResultTable::Kind::Blob:
        out += 'B' + t.value(row, col).toByteArray().toHex();
        return;
    }
}

TableFigures figuresOf(Engine& engine, const Table& t)
{
    const auto rows = rowsOf(engine, t);
    std::vector<QByteArray> texts(size_t(rows->rowCount()));
    for (int r = 0; r < rows->rowCount(); ++r) {
        for (int c = 0; c < rows->columnCount(); ++c) {
            if (c > 0)
                texts[size_t(r)] += '\x1f';
            appendCell(texts[size_t(r)], *rows, r, c);
        }
    }
    // Rows with a key come in key order already; the others in the order of their text.
    if (t.key.isEmpty())
        std::sort(texts.begin(), texts.end());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QByteArray& text : texts) {
        hash.addData(text);
        hash.addData(QByteArrayView("\x1e", 1));
    }
    return { t.name, qint64(texts.size()), hash.result() };
}

void copyRowsOf(Engine& from, Engine& to, const Table& t)
{
    const auto rows = rowsOf(from, t);
    // The rows the schema itself made (the first data stamp) give way to the source's.
    to.execute(QStringLiteral("DELETE FROM %1").arg(to.quoteIdentifier(t.name)), {});
    BatchInsert insert(to, t.name, t.columns);
    QVariantList row;
    for (int r = 0; r < rows->rowCount(); ++r) {
        row.clear();
        for (int c = 0; c < rows->columnCount(); ++c)
            row << rows->value(r, c);
        insert.add(row);
    }
    insert.finish();
}

void copyRows(Engine& from, Engine& to, const Table& t)
{
    try {
        copyRowsOf(from, to, t);
    } catch (const DbError& e) {
        throw DbError(e.kind(), QStringLiteral("复制表 %1 时: %2").arg(t.name, e.message()), e.engineCode(),
                      e.statement());
    }
}

QString describe(const TableFigures& f)
{
    return QStringLiteral("%1 行, SHA-256 %2").arg(f.rows).arg(QString::fromLatin1(f.sha256.toHex().left(16)));
}

} // namespace

QList<TableFigures> Figures(Engine& engine)
{
    QList<TableFigures> out;
    for (const Table& t : tablesOf(engine))
        out << figuresOf(engine, t);
    return out;
}

Report Copy(const DatabaseLocation& source, const DatabaseLocation& target)
{
    if (source == target)
        throw DbError(DbError::Kind::CannotOpen,
                      QStringLiteral("源数据库和目标是同一个: %1").arg(source.displayText()));
    auto from = openEngine(source);
    Report report;
    report.version = Schema::versionOf(*from);
    if (report.version > Schema::CurrentVersion())
        Schema::checkUsable(*from); // says that a newer program made it

    from->beginRead();
    try {
        Schema::createDatabaseAt(target.text(), report.version, [&](Engine& to) {
            // The record of mark changes comes with the school; a server adds no rows of its own.
            to.fillsWholeSchool();
            const QList<Table> tables = tablesOf(to);
            // The indexes are made again once the rows are in: faster than keeping them up to date
            // row by row.
            QList<Engine::IndexInfo> indexes;
            for (const Table& t : tables) {
                for (const Engine::IndexInfo& index : to.indexesOf(t.name)) {
                    to.execute(QStringLiteral("DROP INDEX %1").arg(to.quoteIdentifier(index.name)), {});
                    indexes << index;
                }
            }
            for (const Table& t : tables)
                copyRows(*from, to, t);
            for (const Engine::IndexInfo& index : std::as_const(indexes))
                to.execute(index.sql, {});
            for (const Table& t : tables) {
                if (t.key.isEmpty())
                    continue;
                const QVariant highest = to.query(QStringLiteral("SELECT MAX(%1) FROM %2")
                                                      .arg(to.quoteIdentifier(t.key), to.quoteIdentifier(t.name)),
                                                  {})
                                             ->value(0, 0);
                to.raiseKeyCounter(t.name, std::max(from->keyCounter(t.name), highest.toLongLong()));
            }

            // A rule of the schema that writes one table when another is written (the data stamp)
            // has moved rows copied before: those tables are copied again, now that nothing
            // writes them any more, until both sides hold the same.
            QHash<QString, TableFigures> wanted;
            for (const Table& t : tables)
                wanted.insert(t.name, figuresOf(*from, t));
            QStringList differing;
            for (int pass = 0; pass < 3; ++pass) {
                differing.clear();
                for (const Table& t : tables) {
                    if (figuresOf(to, t) == wanted.value(t.name))
                        continue;
                    differing << t.name;
                    copyRows(*from, to, t);
                }
                if (differing.isEmpty())
                    break;
            }
            QStringList wrong;
            for (const Table& t : tables) {
                const TableFigures have = figuresOf(to, t);
                if (have != wanted.value(t.name)) {
                    wrong << QStringLiteral("%1: 源 %2, 目标 %3")
                                 .arg(t.name, describe(wanted.value(t.name)), describe(have));
                }
                report.tables << have;
            }
            if (!wrong.isEmpty())
                throw DbError(DbError::Kind::Other,
                              QStringLiteral("复制后的数据和源数据库不一致, 没有保存:\n")
                                  + wrong.join(QLatin1Char('\n')));
        });
    } catch (...) {
        from->rollback();
        throw;
    }
    from->rollback();
    // Fresh figures for the planner. On a server only of the program's own tables: a bare
    // ANALYZE walks the whole database and warns of every system table the owner may not
    // analyse.
    const std::unique_ptr<Engine> analysed = openEngine(target);
    if (analysed->dialect() != Engine::Dialect::Postgres) {
        analysed->executeScript(QStringLiteral("ANALYZE"));
        return report;
    }
    QStringList own;
    for (const Engine::ObjectInfo& o : analysed->schemaObjects()) {
        if (!o.isView)
            own << analysed->quoteIdentifier(o.name);
    }
    if (!own.isEmpty())
        analysed->executeScript(QStringLiteral("ANALYZE ") + own.join(QStringLiteral(", ")));
    return report;
}

} // namespace SchoolCopy
