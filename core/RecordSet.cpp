/*
 * Keeps a query result in memory as a list of records with a current position, and writes edits
 * back to the one base table behind it. Field changes gather in m_edit until Update() stores them,
 * rereads the row by key and copies it into the table. Clones share the table and the list of live
 * rows but have their own position, filter and pending edit. A generation counter tells a filtered
 * set that rows came or went through another clone. Signals go out only from the set that made the
 * change, in pairs around an insertion, a removal or a reset.
 */
#include "RecordSet.h"

#include "DbError.h"
#include "Engine.h"
#include "clsCurrentDb.h"

RecordSet::RecordSet(std::shared_ptr<Shared> shared, std::weak_ptr<clsCurrentDb> db)
    : m_shared(std::move(shared))
    , m_db(std::move(db))
{
    m_pos = rows().empty() ? -1 : 0;
}

RecordSetPtr RecordSet::create(std::unique_ptr<ResultTable> table, const QString& baseTable, int keyColumn,
                               std::weak_ptr<clsCurrentDb> db)
{
    auto shared = std::make_shared<Shared>();
    // live lists physical table rows in display order. Deleting a record erases only its entry
    // here and leaves the table row, so physical numbers held elsewhere stay valid.
    shared->live.resize(size_t(table->rowCount()));
    for (int i = 0; i < table->rowCount(); ++i)
        shared->live[size_t(i)] = i;
    shared->table = std::move(table);
    shared->baseTable = baseTable;
    shared->keyColumn = keyColumn;
    return RecordSetPtr(new RecordSet(std::move(shared), std::move(db)));
}

RecordSetPtr RecordSet::ReadOnly(std::unique_ptr<ResultTable> table)
{
    return create(std::move(table), {}, -1, {});
}

// Maps positions to physical rows: m_pos is an index into this list. Without a filter it is the
// shared list itself, otherwise a cached one that is rebuilt only when the generation differs. The
// reference shows later insertions and removals, so take positions from it before changing the
// rows.
const std::vector<int>& RecordSet::rows() const
{
    if (m_filter.isEmpty())
        return m_shared->live;
    if (m_visibleGeneration != m_shared->generation) {
        // The rows changed through a clone: filter them again.
        const ResultTable& t = *m_shared->table;
        QVector<int> cols;
        for (const auto& c : m_filter)
            cols << t.indexOf(c.first);
        m_visible.clear();
        for (int r : m_shared->live) {
            bool pass = true;
            for (int i = 0; i < m_filter.size() && pass; ++i)
                pass = t.matches(r, cols[i], m_filter[i].second);
            if (pass)
                m_visible.push_back(r);
        }
        m_visibleGeneration = m_shared->generation;
    }
    return m_visible;
}

int RecordSet::RecordCount() const
{
    return m_open ? int(rows().size()) : 0;
}

bool RecordSet::atEOF() const
{
    return !m_open || m_pos >= RecordCount() || RecordCount() == 0;
}

bool RecordSet::atBOF() const
{
    return !m_open || m_pos < 0 || RecordCount() == 0;
}

// Position -1 is BOF and n is EOF: with 5 rows, 9 is clamped to 5 and -3 to -1. An empty set is at
// both. Callers save a pending edit first, because Update() finds its row through m_pos.
void RecordSet::setPosition(int position)
{
    const int n = RecordCount();
    position = std::clamp(position, -1, n);
    if (n == 0)
        position = -1;
    if (position == m_pos)
        return;
    m_pos = position;
    emit currentChanged(AbsolutePosition());
}

void RecordSet::commitPendingEdit()
{
    if (m_editMode != EditMode::None)
        Update();
}

void RecordSet::MoveFirst()
{
    commitPendingEdit();
    setPosition(0);
}

void RecordSet::MoveNext()
{
    commitPendingEdit();
    if (m_pos < RecordCount())
        setPosition(m_pos + 1);
}

void RecordSet::MovePrevious()
{
    commitPendingEdit();
    if (m_pos >= 0)
        setPosition(m_pos - 1);
}

void RecordSet::MoveLast()
{
    commitPendingEdit();
    setPosition(RecordCount() - 1);
}

int RecordSet::AbsolutePosition() const
{
    return (atBOF() || atEOF()) ? -1 : m_pos;
}

void RecordSet::setAbsolutePosition(int position)
{
    if (position == m_pos)
        return;
    commitPendingEdit();
    if (position < 0 || position >= RecordCount())
        return;
    setPosition(position);
}

int RecordSet::FieldCount() const
{
    return m_shared->table->columnCount();
}

QString RecordSet::FieldName(int col) const
{
    return m_shared->table->columns().value(col).name;
}

int RecordSet::FieldIndex(const QString& name) const
{
    return m_shared->table->indexOf(name);
}

int RecordSet::columnOrThrow(const QString& name) const
{
    const int col = FieldIndex(name);
    if (col < 0)
        throw DbError(DbError::Kind::Other, QStringLiteral("结果中没有列 %1").arg(name));
    return col;
}

void RecordSet::requireOpen() const
{
    if (!m_open)
        throw DbError(DbError::Kind::Other, QStringLiteral("记录集已经关闭"));
}

int RecordSet::physicalRow() const
{
    requireOpen();
    if (atBOF() || atEOF())
        throw DbError(DbError::Kind::Other, QStringLiteral("没有当前记录 (BOF 或 EOF)"));
    return rows()[size_t(m_pos)];
}

// Pending values win over stored ones. While a record is being added, a column not yet set reads
// as null instead of showing the current row's value.
QVariant RecordSet::Fields(int col) const
{
    requireOpen();
    if (col < 0 || col >= FieldCount())
        throw DbError(DbError::Kind::Other, QStringLiteral("结果中没有第 %1 列").arg(col));
    if (auto it = m_edit.find(col); it != m_edit.end())
        return it->second;
    if (m_editMode == EditMode::Adding)
        return {};
    return m_shared->table->value(physicalRow(), col);
}

QVariant RecordSet::Fields(const QString& name) const
{
    return Fields(columnOrThrow(name));
}

void RecordSet::setField(int col, const QVariant& value)
{
    requireOpen();
    requireUpdatable();
    if (col < 0 || col >= FieldCount())
        throw DbError(DbError::Kind::Other, QStringLiteral("结果中没有第 %1 列").arg(col));
    const auto& c = m_shared->table->columns()[col];
    if (c.table.compare(m_shared->baseTable, Qt::CaseInsensitive) != 0 || c.origin.isEmpty())
        throw DbError(DbError::Kind::ReadOnlyResult, QStringLiteral("列 %1 不能修改").arg(c.name));
    if (col == m_shared->keyColumn)
        throw DbError(DbError::Kind::ReadOnlyResult, QStringLiteral("主键列 %1 由数据库分配").arg(c.name));
    if (m_editMode == EditMode::None) {
        physicalRow(); // there must be a row to change
        m_editMode = EditMode::Editing;
    }
    m_edit[col] = value;
}

void RecordSet::setField(const QString& name, const QVariant& value)
{
    setField(columnOrThrow(name), value);
}

bool RecordSet::isUpdatable() const
{
    return !m_shared->baseTable.isEmpty() && m_shared->keyColumn >= 0;
}

QString RecordSet::baseTable() const
{
    return m_shared->baseTable;
}

void RecordSet::requireUpdatable() const
{
    if (!isUpdatable())
        throw DbError(DbError::Kind::ReadOnlyResult, QStringLiteral("这个结果来自查询或多个表, 不能修改"));
}

// The set holds the connection weakly and so does not keep it open; the returned pointer keeps it
// alive while the caller works.
std::shared_ptr<clsCurrentDb> RecordSet::database() const
{
    auto db = m_db.lock();
    if (!db)
        throw DbError(DbError::Kind::NotConnected, QStringLiteral("数据库连接已经关闭"));
    return db;
}

void RecordSet::AddNew()
{
    requireOpen();
    requireUpdatable();
    commitPendingEdit();
    m_edit.clear();
    m_editMode = EditMode::Adding;
}

void RecordSet::CancelUpdate()
{
    m_edit.clear();
    m_editMode = EditMode::None;
}

// Reads the row with the given key back as stored. Columns that are not from the base table are
// selected as NULL so that the result keeps the table's column count and order.
std::unique_ptr<ResultTable> RecordSet::reread(clsCurrentDb& db, const QVariant& key) const
{
    Engine& e = db.engine();
    const ResultTable& t = *m_shared->table;
    QStringList select;
    for (const auto& c : t.columns()) {
        if (c.table.compare(m_shared->baseTable, Qt::CaseInsensitive) == 0 && !c.origin.isEmpty())
            select << e.quoteIdentifier(c.origin);
        else
            select << QStringLiteral("NULL");
    }
    const QString keyName = t.columns()[m_shared->keyColumn].origin;
    return e.query(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(select.join(QStringLiteral(", ")), e.quoteIdentifier(m_shared->baseTable), e.quoteIdentifier(keyName)),
        { key });
}

// Writes and then rereads inside the same transaction, so the fresh copy shows this write together
// with anything the database filled in itself.
void RecordSet::Update()
{
    if (m_editMode == EditMode::None)
        return;
    requireOpen();
    requireUpdatable();
    auto db = database();
    const ResultTable& t = *m_shared->table;
    const QString keyName = t.columns()[m_shared->keyColumn].origin;
    std::unique_ptr<ResultTable> fresh;

    db->Transaction([&] {
        Engine& e = db->engine();
        QStringList names;
        QVariantList values;
        for (const auto& [col, value] : m_edit) {
            names << e.quoteIdentifier(t.columns()[col].origin);
            values << value;
        }
        QVariant key;
        const QString table = e.quoteIdentifier(m_shared->baseTable);
        if (m_editMode == EditMode::Adding) {
            if (names.isEmpty()) {
                e.execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table), {});
            } else {
                QStringList marks;
                for (int i = 0; i < names.size(); ++i)
                    marks << QStringLiteral("?");
                e.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                          values);
            }
            key = e.lastInsertKey();
        } else {
            key = t.value(physicalRow(), m_shared->keyColumn);
            if (!names.isEmpty()) {
                QStringList sets;
                for (const QString& n : names)
                    sets << n + QStringLiteral(" = ?");
                values << key;
                const qint64 changed
                    = e.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                    .arg(table, sets.join(QStringLiteral(", ")), e.quoteIdentifier(keyName)),
                                values);
                if (changed == 0)
                    throw DbError(DbError::Kind::RowGone, QStringLiteral("这条记录已经被其他用户删除, 无法保存"));
            }
        }
        fresh = reread(*db, key);
    });

    // Reached only after the transaction has returned: if it throws, m_edit and the mode stay, and
    // the caller can try again or call CancelUpdate().
    const EditMode mode = m_editMode;
    m_edit.clear();
    m_editMode = EditMode::None;
    if (!fresh || fresh->rowCount() == 0)
        return;
    if (mode == EditMode::Adding)
        appendFetched(*fresh);
    else
        replaceFetched(physicalRow(), *fresh);
}

void RecordSet::appendFetched(const ResultTable& fresh)
{
    ResultTable& table = *m_shared->table;
    // RecordCount() also refreshes a stale filtered list. That must happen before the generation
    // moves on, since the new row is then pushed onto m_visible and the list is marked as up to
    // date.
    const int position = RecordCount();
    emit aboutToInsertRow(position);
    const int row = table.appendRow();
    table.copyRow(row, fresh, 0);
    m_shared->live.push_back(row);
    ++m_shared->generation;
    if (!m_filter.isEmpty()) {
        // A new row stays visible whatever the filter says, as the user just made it.
        m_visible.push_back(row);
        m_visibleGeneration = m_shared->generation;
    }
    emit rowInserted(position);
    m_pos = position;
    emit currentChanged(position);
}

// The generation is not raised, so an edited row keeps its place in view even when it no longer
// passes the filter. A row that the filter hides changes without a signal.
void RecordSet::replaceFetched(int row, const ResultTable& fresh)
{
    m_shared->table->copyRow(row, fresh, 0);
    const std::vector<int>& visible = rows();
    const auto it = std::find(visible.begin(), visible.end(), row);
    if (it != visible.end())
        emit rowChanged(int(it - visible.begin()));
}

// `row` is a physical row and must be in live. A row hidden by the filter goes without a signal,
// as no visible position changes.
void RecordSet::removeRow(int row)
{
    const std::vector<int>& visible = rows();
    const auto it = std::find(visible.begin(), visible.end(), row);
    const int position = it == visible.end() ? -1 : int(it - visible.begin());
    if (position >= 0)
        emit aboutToRemoveRow(position);
    auto& live = m_shared->live;
    live.erase(std::find(live.begin(), live.end(), row));
    ++m_shared->generation;
    if (!m_filter.isEmpty()) {
        if (position >= 0)
            m_visible.erase(m_visible.begin() + position);
        m_visibleGeneration = m_shared->generation;
    }
    if (position < 0)
        return;
    emit rowRemoved(position);
    const int n = RecordCount();
    // The current record stays current when an earlier one goes. If the current one goes, the next
    // takes its place, or the last when there is no next: of 3 rows at position 2, removing 2
    // gives min(2, 1) = 1.
    if (position < m_pos)
        --m_pos;
    else if (position == m_pos)
        m_pos = n == 0 ? -1 : std::min(position, n - 1);
    emit currentChanged(AbsolutePosition());
}

// Changes the set in memory only and does not write to the database. It is refused under a filter,
// since a position in the filtered list is not an index into live.
void RecordSet::PlaceRow(int position, const ResultTable& from, int fromRow)
{
    requireOpen();
    if (!m_filter.isEmpty() || position < 0 || position > RecordCount())
        throw DbError(DbError::Kind::Other, QStringLiteral("无法把记录放到第 %1 行").arg(position));
    ResultTable& table = *m_shared->table;
    emit aboutToInsertRow(position);
    const int row = table.appendRow();
    table.copyRow(row, from, fromRow);
    m_shared->live.insert(m_shared->live.begin() + position, row);
    ++m_shared->generation;
    if (m_pos >= position)
        ++m_pos;
    emit rowInserted(position);
}

void RecordSet::TakeRow(int position)
{
    requireOpen();
    if (!m_filter.isEmpty() || position < 0 || position >= RecordCount())
        throw DbError(DbError::Kind::Other, QStringLiteral("没有第 %1 行").arg(position));
    emit aboutToRemoveRow(position);
    m_shared->live.erase(m_shared->live.begin() + position);
    ++m_shared->generation;
    emit rowRemoved(position);
    const int n = RecordCount();
    // Taking an earlier row shifts the position down. The second test catches the last row being
    // taken while current: of 3 rows at position 2, taking row 2 leaves n = 2 and moves to 1.
    if (position < m_pos || m_pos >= n)
        --m_pos;
    if (n == 0)
        m_pos = -1;
}

// Brings one record in line with the database: gone there, it is removed here; known here, it is
// overwritten; otherwise it is appended and becomes current. The search runs over live, so a row
// hidden by the filter is found and not added twice.
void RecordSet::Resync(const QVariant& key)
{
    requireOpen();
    requireUpdatable();
    auto db = database();
    const std::unique_ptr<ResultTable> fresh = reread(*db, key);
    int row = -1;
    for (int r : m_shared->live) {
        if (m_shared->table->matches(r, m_shared->keyColumn, key)) {
            row = r;
            break;
        }
    }
    if (fresh->rowCount() == 0) {
        if (row >= 0)
            removeRow(row);
    } else if (row >= 0) {
        replaceFetched(row, *fresh);
    } else {
        appendFetched(*fresh);
    }
}

void RecordSet::Delete()
{
    requireOpen();
    requireUpdatable();
    // A record not yet stored exists only in m_edit, so dropping the edit is all there is to do.
    if (m_editMode == EditMode::Adding) {
        CancelUpdate();
        return;
    }
    CancelUpdate();
    // The row leaves the list only once the transaction has returned, so a failed DELETE keeps the
    // record in the set.
    const int row = physicalRow();
    const QVariant key = m_shared->table->value(row, m_shared->keyColumn);
    auto db = database();
    db->Transaction([&] {
        Engine& e = db->engine();
        // A row that someone else deleted first is gone as wanted; no error for that.
        e.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                      .arg(e.quoteIdentifier(m_shared->baseTable),
                           e.quoteIdentifier(m_shared->table->columns()[m_shared->keyColumn].origin)),
                  { key });
    });

    removeRow(row);
}

void RecordSet::setFilter(const Conditions& conditions)
{
    requireOpen();
    // The edit is saved while m_pos still counts in the old list. An unknown column then throws
    // before the old filter is replaced.
    commitPendingEdit();
    for (const auto& c : conditions)
        columnOrThrow(c.first);
    emit aboutToReset();
    m_filter = conditions;
    // This value differs from any generation reached in practice, so the next rows() call filters
    // afresh.
    m_visibleGeneration = ~quint64(0);
    m_pos = RecordCount() == 0 ? -1 : 0;
    emit reset();
    emit currentChanged(AbsolutePosition());
}

RecordSetPtr RecordSet::Clone() const
{
    requireOpen();
    return RecordSetPtr(new RecordSet(m_shared, m_db));
}

// A pending edit is dropped, not saved. The shared table stays, so clones go on working.
void RecordSet::Close()
{
    if (!m_open)
        return;
    emit aboutToReset();
    CancelUpdate();
    m_open = false;
    m_pos = -1;
    emit reset();
}

// Reads the stored value, without pending edits and without moving the current position. The
// position must lie between 0 and RecordCount() - 1; it is not checked here.
QVariant RecordSet::valueAt(int position, int col) const
{
    return m_shared->table->value(rows()[size_t(position)], col);
}

ResultTable::Kind RecordSet::kindAt(int position, int col) const
{
    return m_shared->table->kind(rows()[size_t(position)], col);
}

QString RecordSet::textAt(int position, int col) const
{
    return m_shared->table->textAt(rows()[size_t(position)], col);
}

const ResultTable& RecordSet::table() const
{
    return *m_shared->table;
}
