// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/RecordEdit.h"

#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"

#include <QStringList>

// Collects the changed values of one row by column, writes them as one INSERT or UPDATE, or
// deletes a row by its key, and then brings the held rows into line. setField() or addNew() sets
// the mode, update() chooses the statement by it, and cancel() takes everything back to None.
// After an insert or update, reread() fetches the row by key and the RecordSet takes it over, so
// it shows what was stored; resync() reuses that half for writes made elsewhere. The constructor
// accepts only an open, updatable result, so the later code can use the key column unchecked.
RecordEdit::RecordEdit(RecordSetPtr rows)
    : m_rows(std::move(rows))
{
    m_rows->requireOpen();
    if (!m_rows->isUpdatable())
        throw DbError(DbError::Kind::ReadOnlyResult, QStringLiteral("这个结果来自查询或多个表, 不能修改"));
}

void RecordEdit::addNew()
{
    m_rows->requireOpen();
    // Values pending from an edit not yet written are dropped here.
    m_values.clear();
    m_row = -1;
    m_mode = Mode::Adding;
}

void RecordEdit::setField(int col, const QVariant& value)
{
    m_rows->requireOpen();
    const ResultTable& t = m_rows->table();
    if (col < 0 || col >= t.columnCount())
        throw DbError(DbError::Kind::Other, QStringLiteral("结果中没有第 %1 列").arg(col));
    const auto& c = t.columns()[col];
    // An expression has no origin and a joined column belongs to another table, so neither can be
    // named in the statement update() builds.
    if (c.table.compare(m_rows->baseTable(), Qt::CaseInsensitive) != 0 || c.origin.isEmpty())
        throw DbError(DbError::Kind::ReadOnlyResult, QStringLiteral("列 %1 不能修改").arg(c.name));
    if (col == m_rows->keyColumn())
        throw DbError(DbError::Kind::ReadOnlyResult, QStringLiteral("主键列 %1 由数据库分配").arg(c.name));
    // Pins the physical row at the first value, so moving the current row afterwards does not
    // redirect the edit. physicalRow() throws without a current row before the mode changes, so no
    // edit is left half begun.
    if (m_mode == Mode::None) {
        m_row = m_rows->physicalRow(); // there must be a row to change
        m_mode = Mode::Editing;
    }
    m_values[col] = value;
}

void RecordEdit::setField(const QString& name, const QVariant& value)
{
    setField(m_rows->columnOrThrow(name), value);
}

QVariant RecordEdit::value(int col) const
{
    if (auto it = m_values.find(col); it != m_values.end())
        return it->second;
    if (m_mode == Mode::Adding)
        return {};
    if (m_mode == Mode::Editing)
        return m_rows->table().value(m_row, col);
    return m_rows->Fields(col);
}

QVariant RecordEdit::value(const QString& name) const
{
    return value(m_rows->columnOrThrow(name));
}

void RecordEdit::cancel()
{
    m_values.clear();
    m_mode = Mode::None;
    m_row = -1;
}

// Selects one item for each column of the result, NULL for those not from the base table, so that
// the fresh row lines up with the held one. For ID, Name and a computed column the list is ID,
// Name, NULL.
std::unique_ptr<ResultTable> RecordEdit::reread(Database& db, const QVariant& key) const
{
    Engine& e = db.engine();
    const ResultTable& t = m_rows->table();
    QStringList select;
    for (const auto& c : t.columns()) {
        if (c.table.compare(m_rows->baseTable(), Qt::CaseInsensitive) == 0 && !c.origin.isEmpty())
            select << e.quoteIdentifier(c.origin);
        else
            select << QStringLiteral("NULL");
    }
    const QString keyName = t.columns()[m_rows->keyColumn()].origin;
    return db.query(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(select.join(QStringLiteral(", ")), e.quoteIdentifier(m_rows->baseTable()), e.quoteIdentifier(keyName)),
        { key });
}

void RecordEdit::update()
{
    if (m_mode == Mode::None)
        return;
    m_rows->requireOpen();
    auto db = m_rows->database();
    const ResultTable& t = m_rows->table();
    const QString keyName = t.columns()[m_rows->keyColumn()].origin;
    std::unique_ptr<ResultTable> fresh;

    // The statement and the reread share the transaction, so a failure in either undoes the write.
    // The pending values and the mode are cleared only after it, which leaves them for another
    // try.
    db->transaction([&] {
        Engine& e = db->engine();
        QStringList names;
        QVariantList values;
        for (const auto& [col, value] : m_values) {
            names << e.quoteIdentifier(t.columns()[col].origin);
            values << value;
        }
        QVariant key;
        const QString table = e.quoteIdentifier(m_rows->baseTable());
        if (m_mode == Mode::Adding) {
            // addNew() with no value set gives no column list to write.
            if (names.isEmpty()) {
                db->execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
            } else {
                QStringList marks;
                for (int i = 0; i < names.size(); ++i)
                    marks << QStringLiteral("?");
                db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                            values);
            }
            key = e.lastInsertKey();
        } else {
            key = t.value(m_row, m_rows->keyColumn());
            if (!names.isEmpty()) {
                QStringList sets;
                for (const QString& n : names)
                    sets << n + QStringLiteral(" = ?");
                // The key goes last to match the ? of the WHERE: with two columns set, three
                // values are bound.
                values << key;
                const qint64 changed
                    = db->execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                      .arg(table, sets.join(QStringLiteral(", ")), e.quoteIdentifier(keyName)),
                                  values);
                if (changed == 0)
                    throw DbError(DbError::Kind::RowGone, QStringLiteral("这条记录已经被其他用户删除, 无法保存"));
            }
        }
        fresh = reread(*db, key);
    });

    // Copied first, because cancel() resets both.
    const Mode mode = m_mode;
    const int row = m_row;
    cancel();
    if (!fresh || fresh->rowCount() == 0)
        return;
    if (mode == Mode::Adding)
        m_rows->appendFetched(*fresh);
    else
        m_rows->replaceFetched(row, *fresh);
}

void RecordEdit::remove()
{
    m_rows->requireOpen();
    if (m_mode == Mode::Adding) {
        cancel();
        return;
    }
    // Pending values of an edit are dropped, and the row deleted is the current one, even when the
    // edit had pinned another.
    cancel();
    const int row = m_rows->physicalRow();
    const QVariant key = m_rows->table().value(row, m_rows->keyColumn());
    auto db = m_rows->database();
    const QString table = db->engine().quoteIdentifier(m_rows->baseTable());
    const QString keyName = db->engine().quoteIdentifier(m_rows->table().columns()[m_rows->keyColumn()].origin);
    db->execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, keyName), { key });
    m_rows->removeRow(row);
}

void RecordEdit::resync(const RecordSetPtr& rows, const QVariant& key)
{
    const RecordEdit edit(rows);
    auto db = rows->database();
    const std::unique_ptr<ResultTable> fresh = edit.reread(*db, key);
    int row = -1;
    // Searches the live rows, not the visible ones, so a row hidden by a filter is replaced in
    // place and not appended a second time.
    for (int r : rows->m_shared->live) {
        if (rows->table().matches(r, rows->keyColumn(), key)) {
            row = r;
            break;
        }
    }
    if (fresh->rowCount() == 0) {
        if (row >= 0)
            rows->removeRow(row);
    } else if (row >= 0) {
        rows->replaceFetched(row, *fresh);
    } else {
        rows->appendFetched(*fresh);
    }
}
