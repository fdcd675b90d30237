// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/RecordSet.h"

#include "core/data/RowOrder.h"
#include "core/data/TextColumnIndex.h"
#include "core/db/DbError.h"

#include <algorithm>

// Keeps a fetched table once and lets several RecordSets arrange it. Deleting a row only drops its
// number from Shared::live, so physical row numbers stay valid. Each set derives its visible rows
// from live by value filter, then text filter, then sort; rows() caches the outcome and derives it
// again when the shared generation has moved on. Positions, m_pos among them, index the visible
// rows, and physicalRow() turns the current one into a table row. Insertions, removals and resets
// that a set shows are bracketed by a signal before and one after.
RecordSet::Shared::~Shared() = default;

// Finds the column's index or makes it, and has it take in the table's present rows. It sits
// behind a unique_ptr, so the reference survives when another column's index is added, as
// keepTextMatches() needs.
TextColumnIndex& RecordSet::Shared::textIndex(int column)
{
    for (const auto& index : textIndexes) {
        if (index->column() == column) {
            index->extend(*table);
            return *index;
        }
    }
    textIndexes.push_back(std::make_unique<TextColumnIndex>(column));
    textIndexes.back()->extend(*table);
    return *textIndexes.back();
}

RecordSet::RecordSet(std::shared_ptr<Shared> shared, std::weak_ptr<Database> db)
    : m_shared(std::move(shared))
    , m_db(std::move(db))
{
    m_pos = rows().empty() ? -1 : 0;
}

RecordSetPtr RecordSet::create(std::unique_ptr<ResultTable> table, const QString& baseTable, int keyColumn,
                               std::weak_ptr<Database> db)
{
    auto shared = std::make_shared<Shared>();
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

bool RecordSet::derivedRows() const
{
    return !m_filter.isEmpty() || !m_text.text.isEmpty() || m_sortColumn >= 0;
}

// Hands out live itself when nothing filters or sorts, so there is no cache to keep in step. The
// reference is good only until the rows, a filter or the sort change.
const std::vector<int>& RecordSet::rows() const
{
    if (!derivedRows())
        return m_shared->live;
    // The rows changed through a clone (or the filters did): derive them again.
    if (m_visibleGeneration != m_shared->generation)
        computeVisible();
    return m_visible;
}

// With 10 live rows, 6 passing the value filter and 2 of those showing the text, m_baseCount
// becomes 6 and m_visible has 2 entries.
void RecordSet::computeVisible() const
{
    const ResultTable& t = *m_shared->table;
    std::vector<int> out;
    if (m_filter.isEmpty()) {
        out = m_shared->live;
    } else {
        QVector<int> cols;
        for (const auto& c : m_filter)
            cols << t.indexOf(c.first);
        for (int r : m_shared->live) {
            bool pass = true;
            for (int i = 0; i < m_filter.size() && pass; ++i)
                pass = t.matches(r, cols[i], m_filter[i].second);
            if (pass)
                out.push_back(r);
        }
    }
    m_baseCount = out.size();
    if (!m_text.text.isEmpty())
        keepTextMatches(out);
    if (m_sortColumn >= 0)
        SortRows(t, m_sortColumn, m_sortOrder, out);
    m_visible.swap(out);
    m_visibleGeneration = m_shared->generation;
}

// Searches each distinct value once instead of each row: 10,000 rows with 12 different values in a
// column cost 12 searches there, and a row then only looks up its value's id. One matching column
// is enough to keep a row; when none of the listed columns exists, no row is kept.
void RecordSet::keepTextMatches(std::vector<int>& rows) const
{
    const ResultTable& t = *m_shared->table;
    // Whether each distinct value of each column shows the text: decided once per value.
    struct Column
    {
        const TextColumnIndex* index;
        std::vector<char> shows;
    };
    std::vector<Column> columns;
    for (int c : m_text.columns) {
        if (c < 0 || c >= t.columnCount())
            continue;
        const TextColumnIndex& index = m_shared->textIndex(c);
        const auto display = m_text.display.constFind(c);
        std::vector<char> shows(size_t(index.distinctCount()));
        for (int id = 0; id < index.distinctCount(); ++id) {
            const int sample = index.sampleRow(quint32(id));
            const QString text
                = display != m_text.display.cend() ? (*display)(t.value(sample, c)) : t.textAt(sample, c);
            shows[size_t(id)] = text.contains(m_text.text, Qt::CaseInsensitive);
        }
        columns.push_back({ &index, std::move(shows) });
    }
    const auto fails = [&columns](int r) {
        for (const Column& c : columns) {
            if (c.shows[c.index->idOf(r)])
                return false;
        }
        return true;
    };
    rows.erase(std::remove_if(rows.begin(), rows.end(), fails), rows.end());
}

int RecordSet::RecordCountBeforeTextFilter() const
{
    if (!m_open)
        return 0;
    if (m_text.text.isEmpty())
        return RecordCount();
    // Called for its side effect: it refreshes m_baseCount when the shared rows have changed.
    rows();
    return int(m_baseCount);
}

void RecordSet::rearrange(const std::function<void()>& change, bool keepCurrent)
{
    requireOpen();
    // Remembered by physical row, as the position may shift: row 7 at position 3 that a sort
    // brings to the front gives m_pos 0.
    const int current = (keepCurrent && AbsolutePosition() >= 0) ? rows()[size_t(m_pos)] : -1;
    emit aboutToReset();
    change();
    // A new filter or sort does not raise the shared generation, so the cache is marked stale with
    // a value that a count from 0 does not reach in practice.
    m_visibleGeneration = ~quint64(0);
    const std::vector<int>& now = rows();
    const auto it = current < 0 ? now.end() : std::find(now.begin(), now.end(), current);
    m_pos = it != now.end() ? int(it - now.begin()) : (now.empty() ? -1 : 0);
    emit reset();
    emit currentChanged(AbsolutePosition());
}

void RecordSet::setTextFilter(const TextFilter& filter)
{
    rearrange([&] { m_text = filter; }, true);
}

void RecordSet::setSort(int column, Qt::SortOrder order)
{
    rearrange(
        [&] {
            m_sortColumn = column < 0 ? -1 : column;
            m_sortOrder = order;
        },
        true);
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

// Clamps to -1 up to n, the ends being BOF and EOF: with 3 rows, a step on from 2 gives 3 and
// currentChanged carries -1. An empty result is held at -1, where the clamp alone would let 0
// through.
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

void RecordSet::MoveFirst()
{
    setPosition(0);
}

void RecordSet::MoveNext()
{
    if (m_pos < RecordCount())
        setPosition(m_pos + 1);
}

void RecordSet::MovePrevious()
{
    if (m_pos >= 0)
        setPosition(m_pos - 1);
}

void RecordSet::MoveLast()
{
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
    // Ignored, not clamped as in setPosition(), so this method cannot move to BOF or EOF.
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

QVariant RecordSet::Fields(int col) const
{
    requireOpen();
    if (col < 0 || col >= FieldCount())
        throw DbError(DbError::Kind::Other, QStringLiteral("结果中没有第 %1 列").arg(col));
    return m_shared->table->value(physicalRow(), col);
}

QVariant RecordSet::Fields(const QString& name) const
{
    return Fields(columnOrThrow(name));
}

bool RecordSet::isUpdatable() const
{
    return !m_shared->baseTable.isEmpty() && m_shared->keyColumn >= 0;
}

QString RecordSet::baseTable() const
{
    return m_shared->baseTable;
}

int RecordSet::keyColumn() const
{
    return m_shared->keyColumn;
}

// The set holds only a weak reference, so it does not keep the connection alive; the pointer
// returned does so while the caller uses it.
std::shared_ptr<Database> RecordSet::database() const
{
    auto db = m_db.lock();
    if (!db)
        throw DbError(DbError::Kind::NotConnected, QStringLiteral("数据库连接已经关闭"));
    return db;
}

void RecordSet::appendFetched(const ResultTable& fresh)
{
    ResultTable& table = *m_shared->table;
    // RecordCount() also brings the cache up to date, so for filtered or sorted rows `wasCurrent`
    // is true below and the new row goes straight into m_visible.
    const int position = RecordCount();
    emit aboutToInsertRow(position);
    const int row = table.appendRow();
    table.copyRow(row, fresh, 0);
    m_shared->live.push_back(row);
    const bool wasCurrent = m_visibleGeneration == m_shared->generation;
    ++m_shared->generation;
    if (derivedRows() && wasCurrent) {
        // A new row stays visible whatever the filters say, and last whatever the order says,
        // as the user just made it.
        m_visible.push_back(row);
        ++m_baseCount;
        m_visibleGeneration = m_shared->generation;
    }
    emit rowInserted(position);
    m_pos = position;
    emit currentChanged(position);
}

// The generation stays as it was, so an up-to-date cache is not derived again and the row keeps
// its place even if its new values would move or hide it. The text indexes go because they group
// rows by the old values.
void RecordSet::replaceFetched(int row, const ResultTable& fresh)
{
    m_shared->table->copyRow(row, fresh, 0);
    m_shared->textIndexes.clear();
    const std::vector<int>& visible = rows();
    const auto it = std::find(visible.begin(), visible.end(), row);
    if (it != visible.end())
        emit rowChanged(int(it - visible.begin()));
}

void RecordSet::removeRow(int row)
{
    const std::vector<int>& visible = rows();
    const auto it = std::find(visible.begin(), visible.end(), row);
    // Kept as a number: without a filter or sort `visible` is live itself, and the erase below
    // invalidates the iterator. The row must still be in live.
    const int position = it == visible.end() ? -1 : int(it - visible.begin());
    if (position >= 0)
        emit aboutToRemoveRow(position);
    auto& live = m_shared->live;
    live.erase(std::find(live.begin(), live.end(), row));
    const bool wasCurrent = m_visibleGeneration == m_shared->generation;
    ++m_shared->generation;
    if (derivedRows() && wasCurrent && position >= 0) {
        m_visible.erase(m_visible.begin() + position);
        --m_baseCount;
        m_visibleGeneration = m_shared->generation;
    }
    if (position < 0)
        return;
    emit rowRemoved(position);
    // With 5 rows and position 3 current, taking out 1 gives 2, the same record; taking out 3
    // leaves 3, now the next record. If the last row was current, the new last one becomes so.
    const int n = RecordCount();
    if (position < m_pos)
        --m_pos;
    else if (position == m_pos)
        m_pos = n == 0 ? -1 : std::min(position, n - 1);
    emit currentChanged(AbsolutePosition());
}

void RecordSet::PlaceRow(int position, const ResultTable& from, int fromRow)
{
    requireOpen();
    // The position indexes live; one equal to its size appends.
    if (!m_filter.isEmpty() || position < 0 || position > int(m_shared->live.size()))
        throw DbError(DbError::Kind::Other, QStringLiteral("无法把记录放到第 %1 行").arg(position));
    ResultTable& table = *m_shared->table;
    // The values go into a new table row, and only the number inserted in live gives it its place.
    // Raising the generation makes filtered or sorted clones derive their rows again.
    const auto place = [&] {
        const int row = table.appendRow();
        table.copyRow(row, from, fromRow);
        m_shared->live.insert(m_shared->live.begin() + position, row);
        ++m_shared->generation;
    };
    if (derivedRows()) {
        // Narrowed or sorted rows are derived again; the row finds its place among them.
        rearrange(place, true);
        return;
    }
    emit aboutToInsertRow(position);
    place();
    // Keeps the same record current: with m_pos 2, a row placed at 2 gives 3.
    if (m_pos >= position)
        ++m_pos;
    emit rowInserted(position);
}

void RecordSet::TakeRow(int position)
{
    requireOpen();
    if (!m_filter.isEmpty() || position < 0 || position >= int(m_shared->live.size()))
        throw DbError(DbError::Kind::Other, QStringLiteral("没有第 %1 行").arg(position));
    const auto take = [&] {
        m_shared->live.erase(m_shared->live.begin() + position);
        ++m_shared->generation;
    };
    if (derivedRows()) {
        rearrange(take, true);
        return;
    }
    emit aboutToRemoveRow(position);
    take();
    emit rowRemoved(position);
    const int n = RecordCount();
    // When the current row is taken out, m_pos already points at the next one, unless it was the
    // last. Of 3 rows with 2 current, taking out 2 leaves n = 2 and steps m_pos back to 1.
    if (position < m_pos || m_pos >= n)
        --m_pos;
    if (n == 0)
        m_pos = -1;
}

// An unknown column gives -1 and does not throw. Searching again from a hit's position plus 1
// finds the next one.
int RecordSet::Find(const Conditions& conditions, int from) const
{
    if (!m_open)
        return -1;
    const ResultTable& t = *m_shared->table;
    QVector<int> cols;
    for (const auto& c : conditions) {
        cols << t.indexOf(c.first);
        if (cols.back() < 0)
            return -1;
    }
    const std::vector<int>& visible = rows();
    for (size_t p = size_t(std::max(0, from)); p < visible.size(); ++p) {
        bool pass = true;
        for (int i = 0; i < conditions.size() && pass; ++i)
            pass = t.matches(visible[p], cols[i], conditions[i].second);
        if (pass)
            return int(p);
    }
    return -1;
}

void RecordSet::setFilter(const Conditions& conditions)
{
    requireOpen();
    // Names are checked before anything changes, so an unknown one throws with the old filter
    // still in place, and computeVisible() can use indexOf() unchecked.
    for (const auto& c : conditions)
        columnOrThrow(c.first);
    rearrange([&] { m_filter = conditions; }, false);
}

// The clone begins unfiltered and unsorted on its first row. It shares the table and live, but
// signals come only from the set a change is made through.
RecordSetPtr RecordSet::Clone() const
{
    requireOpen();
    return RecordSetPtr(new RecordSet(m_shared, m_db));
}

RecordSetPtr RecordSet::Snapshot(int maxRows) const
{
    requireOpen();
    const ResultTable& from = *m_shared->table;
    auto copy = std::make_unique<ResultTable>(from.columns());
    const std::vector<int>& shown = rows();
    const size_t n = maxRows < 0 ? shown.size() : std::min(shown.size(), size_t(maxRows));
    for (size_t p = 0; p < n; ++p)
        copy->copyRow(copy->appendRow(), from, shown[p]);
    return ReadOnly(std::move(copy));
}

void RecordSet::Close()
{
    if (!m_open)
        return;
    emit aboutToReset();
    // Closed between the two signals, so a model that counts again on reset finds 0 rows. The
    // shared rows are left alone, as clones may still use them.
    m_open = false;
    m_pos = -1;
    emit reset();
}

// `position` must lie within 0 and RecordCount() - 1; it is not checked here.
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

// Indexed by physical row; rows taken out of live are still in it, so its count can exceed
// RecordCount() even without a filter.
const ResultTable& RecordSet::table() const
{
    return *m_shared->table;
}
